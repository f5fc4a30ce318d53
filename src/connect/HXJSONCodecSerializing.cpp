/*
 * Writes an HXJCValue as JSON text or bytes by calling HXJCSerializer::serialize with an encode
 * option fixed by the form called. That option says two things at once: which kind of receiver is
 * expected, string or collection, and whether the result comes back as a string or as data.
 * serialize hands back a core::Value, which asString or asData unwraps into an optional, so a
 * result of another type reaches the caller as nullopt. The delegate and block forms differ from
 * the plain ones in which hook for unsupported classes they pass on.
 */
#include "connect/HXJSONCodecSerializing.h"

namespace lirvo::HXJSONCodecSerializing {

namespace {

using S = HXJCSerializer;

// Each constant joins one receiver bit with one result bit: 16 | 2 here, 16 | 1, 8 | 2 and 8 | 1
// below.
constexpr std::uint32_t kStringAsString = S::HXJCEncodeOptionStringObj | S::HXJCEncodeOptionAsString; // 18
constexpr std::uint32_t kStringAsData = S::HXJCEncodeOptionStringObj | S::HXJCEncodeOptionAsData;     // 17
constexpr std::uint32_t kCollectionAsString =
    S::HXJCEncodeOptionCollectionObj | S::HXJCEncodeOptionAsString; // 10
constexpr std::uint32_t kCollectionAsData = S::HXJCEncodeOptionCollectionObj | S::HXJCEncodeOptionAsData; // 9

// An empty string is still a result; nullopt stands for a value that is not a string at all.
std::optional<std::string> asString(const core::Value& result) {
    if (!result.isString())
        return std::nullopt;
    return result.asString();
}

std::optional<core::Bytes> asData(const core::Value& result) {
    if (!result.isData())
        return std::nullopt;
    return result.asData();
}

// Adds one bit and keeps the others, so 18 becomes 50 and 17 becomes 49.
std::uint32_t withoutQuotes(std::uint32_t option, bool includeQuotes) {
    return includeQuotes ? option : option | S::HXJCEncodeOptionStringObjTrimQuotes;
}

} // namespace

// Any receiver that is not a string, scalars included, gets the collection option. No error
// pointer is passed, so the caller sees a failure just as nullopt.
std::optional<std::string> JSONString(const HXJCValue& object) {
    return asString(S::serialize(object, 0, object.isString() ? kStringAsString : kCollectionAsString));
}

std::optional<core::Bytes> JSONData(const HXJCValue& object) {
    return asData(S::serialize(object, 0, object.isString() ? kStringAsData : kCollectionAsData));
}

// Uses the string option without looking at the receiver, unlike JSONString, which picks by kind;
// the caller has to pass a string.
std::optional<std::string> JSONStringWithOptionsIncludeQuotes(const HXJCValue& string, std::uint32_t options,
                                                              bool includeQuotes, core::Error* error) {
    return asString(S::serialize(string, options, withoutQuotes(kStringAsString, includeQuotes), nullptr,
                                 nullptr, {}, error));
}

std::optional<core::Bytes> JSONDataWithOptionsIncludeQuotes(const HXJCValue& string, std::uint32_t options,
                                                            bool includeQuotes, core::Error* error) {
    return asData(S::serialize(string, options, withoutQuotes(kStringAsData, includeQuotes), nullptr, nullptr,
                               {}, error));
}

std::optional<std::string> JSONStringWithOptions(const HXJCValue& collection, std::uint32_t options,
                                                 core::Error* error) {
    return asString(S::serialize(collection, options, kCollectionAsString, nullptr, nullptr, {}, error));
}

std::optional<core::Bytes> JSONDataWithOptions(const HXJCValue& collection, std::uint32_t options,
                                               core::Error* error) {
    return asData(S::serialize(collection, options, kCollectionAsData, nullptr, nullptr, {}, error));
}

// The block stays null here; delegate and selector are passed on as a pair.
std::optional<std::string> JSONStringWithOptionsSerializeUnsupportedClassesUsingDelegate(
    const HXJCValue& collection, std::uint32_t options,
    const std::shared_ptr<HXJCSerializerDelegate>& delegate, const std::string& selector,
    core::Error* error) {
    return asString(
        S::serialize(collection, options, kCollectionAsString, nullptr, delegate, selector, error));
}

std::optional<core::Bytes> JSONDataWithOptionsSerializeUnsupportedClassesUsingDelegate(
    const HXJCValue& collection, std::uint32_t options,
    const std::shared_ptr<HXJCSerializerDelegate>& delegate, const std::string& selector,
    core::Error* error) {
    return asData(S::serialize(collection, options, kCollectionAsData, nullptr, delegate, selector, error));
}

std::optional<std::string>
JSONStringWithOptionsSerializeUnsupportedClassesUsingBlock(const HXJCValue& collection, std::uint32_t options,
                                                           const HXJCSerializer::Formatter& block,
                                                           core::Error* error) {
    return asString(S::serialize(collection, options, kCollectionAsString, block, nullptr, {}, error));
}

std::optional<core::Bytes>
JSONDataWithOptionsSerializeUnsupportedClassesUsingBlock(const HXJCValue& collection, std::uint32_t options,
                                                         const HXJCSerializer::Formatter& block,
                                                         core::Error* error) {
    return asData(S::serialize(collection, options, kCollectionAsData, block, nullptr, {}, error));
}

} // namespace lirvo::HXJSONCodecSerializing
