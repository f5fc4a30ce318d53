#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/PropertyList.h"
#include "core/Value.h"

#include <optional>

namespace core {

// The platform's property-list serialisation entry points as the vendor
// interfaces call them: data of a value in binary format v1.0 ("bplist00"),
// and a value from data of any format. Both give nothing for null input or
// on failure, with the error of PropertyList.
class PropertyListSerialization final {
public:
    // dataWithPropertyList:format:options:error: (binary unless asked for XML).
    static std::optional<Bytes>
    dataWithPropertyList(const Value& value, PropertyList::Format format = PropertyList::Format::Binary,
                         Error* error = nullptr);
    // propertyListWithData:options:format:error: - XML or binary; *format
    // says which it was.
    static Value propertyListWithData(const Bytes& data, PropertyList::Format* format = nullptr,
                                      Error* error = nullptr);
};

} // namespace core
