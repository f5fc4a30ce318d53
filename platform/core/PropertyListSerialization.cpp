/*
 * Passes both directions of conversion on to PropertyList, which does the work and reports its
 * errors; a null root is turned away before it gets there.
 */
#include "core/PropertyListSerialization.h"

namespace core {

std::optional<Bytes> PropertyListSerialization::dataWithPropertyList(const Value& value,
                                                                     PropertyList::Format format,
                                                                     Error* error) {
    if (value.isNull()) {
        if (error)
            *error = Error{PropertyList::kErrorDomain, PropertyList::kWriteInvalidError,
                           "There is no property list to write.", Value()};
        return std::nullopt;
    }
    return PropertyList::serialize(value, format, error);
}

Value PropertyListSerialization::propertyListWithData(const Bytes& data, PropertyList::Format* format,
                                                      Error* error) {
    // The last two arguments change places, since parse takes the error before the format.
    return PropertyList::parse(data, error, format);
}

} // namespace core
