#pragma once

#include "connect/HXJCSerializer.h"
#include "connect/HXJCValue.h"
#include "core/Bytes.h"
#include "core/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The writing forms on strings, arrays and dictionaries, each one call of
// HXJCSerializer::serialize with the encode option of its receiver: a string
// receiver is written as a string (18 as text, 17 as data; 50 and 49 without
// its quotes), any other as a collection (10 and 9), which must be an array
// or a dictionary. A core::Value converts to HXJCValue without copying.
namespace HXJSONCodecSerializing {

std::optional<std::string> JSONString(const HXJCValue& object);
std::optional<core::Bytes> JSONData(const HXJCValue& object);

// Strings.
std::optional<std::string> JSONStringWithOptionsIncludeQuotes(const HXJCValue& string, std::uint32_t options,
                                                              bool includeQuotes,
                                                              core::Error* error = nullptr);
std::optional<core::Bytes> JSONDataWithOptionsIncludeQuotes(const HXJCValue& string, std::uint32_t options,
                                                            bool includeQuotes, core::Error* error = nullptr);

// Arrays and dictionaries.
std::optional<std::string> JSONStringWithOptions(const HXJCValue& collection, std::uint32_t options,
                                                 core::Error* error = nullptr);
std::optional<core::Bytes> JSONDataWithOptions(const HXJCValue& collection, std::uint32_t options,
                                               core::Error* error = nullptr);
std::optional<std::string> JSONStringWithOptionsSerializeUnsupportedClassesUsingDelegate(
    const HXJCValue& collection, std::uint32_t options,
    const std::shared_ptr<HXJCSerializerDelegate>& delegate, const std::string& selector,
    core::Error* error = nullptr);
std::optional<core::Bytes> JSONDataWithOptionsSerializeUnsupportedClassesUsingDelegate(
    const HXJCValue& collection, std::uint32_t options,
    const std::shared_ptr<HXJCSerializerDelegate>& delegate, const std::string& selector,
    core::Error* error = nullptr);
std::optional<std::string>
JSONStringWithOptionsSerializeUnsupportedClassesUsingBlock(const HXJCValue& collection, std::uint32_t options,
                                                           const HXJCSerializer::Formatter& block,
                                                           core::Error* error = nullptr);
std::optional<core::Bytes>
JSONDataWithOptionsSerializeUnsupportedClassesUsingBlock(const HXJCValue& collection, std::uint32_t options,
                                                         const HXJCSerializer::Formatter& block,
                                                         core::Error* error = nullptr);

} // namespace HXJSONCodecSerializing

} // namespace lirvo
