/*
 * Turns JSON held in a string or a byte buffer into an HXJCValue tree, with a decoder that lives
 * for one call. The public functions are thin wrappers that choose options, mutability and error
 * pointer and pass them to one of two helpers. The string helper checks the encoding first; the
 * data helper leaves the bytes to the decoder. A nil result means failure, and the forms without
 * an error parameter give no further reason.
 */
#include "connect/HXJSONCodecDeserializing.h"

#include "connect/HXJSONDecoder.h"
#include "core/Text.h"

namespace lirvo::HXJSONCodecDeserializing {

namespace {

// The encoding check comes before the decoder is made, so bad text is reported through error even
// where the options would make the decoder's constructor throw.
HXJCValue fromString(const std::string& string, std::uint32_t parseOptions, bool mutableCollections,
                     core::Error* error) {
    if (!core::text::isValidUtf8(string)) {
        if (error) {
            const std::string message = "An error occurred converting the contents of a NSString to UTF8.";
            *error = core::Error{HXJSONDecoder::kErrorDomain, HXJSONDecoder::kErrorCode, message,
                                 core::Value::dictionary({{HXJSONDecoder::kDescriptionKey, message}})};
        }
        return HXJCValue();
    }
    HXJSONDecoder decoder(parseOptions);
    HXJCValue result = mutableCollections
                           ? decoder.mutableObjectWithUTF8String(string.c_str(), string.size(), error)
                           : decoder.objectWithUTF8String(string.c_str(), string.size(), error);
    // Drops the cache's references to strings and numbers; result holds its own, so the tree
    // outlives the decoder.
    decoder.releaseState();
    return result;
}

// An empty buffer reaches the decoder as zero bytes and fails with "Reached the end of the
// buffer."
HXJCValue fromData(const core::Bytes& data, std::uint32_t parseOptions, bool mutableCollections,
                   core::Error* error) {
    HXJSONDecoder decoder(parseOptions);
    HXJCValue result =
        mutableCollections ? decoder.mutableObjectWithData(data, error) : decoder.objectWithData(data, error);
    decoder.releaseState();
    return result;
}

} // namespace

HXJCValue objectFromJSONString(const std::string& string) {
    return fromString(string, 0, false, nullptr);
}

HXJCValue objectFromJSONStringWithParseOptions(const std::string& string, std::uint32_t parseOptions,
                                               core::Error* error) {
    return fromString(string, parseOptions, false, error);
}

HXJCValue mutableObjectFromJSONString(const std::string& string) {
    return fromString(string, 0, true, nullptr);
}

HXJCValue mutableObjectFromJSONStringWithParseOptions(const std::string& string, std::uint32_t parseOptions,
                                                      core::Error* error) {
    return fromString(string, parseOptions, true, error);
}

HXJCValue objectFromJSONData(const core::Bytes& data) {
    return fromData(data, 0, false, nullptr);
}

HXJCValue objectFromJSONDataWithParseOptions(const core::Bytes& data, std::uint32_t parseOptions,
                                             core::Error* error) {
    return fromData(data, parseOptions, false, error);
}

HXJCValue mutableObjectFromJSONData(const core::Bytes& data) {
    return fromData(data, 0, true, nullptr);
}

HXJCValue mutableObjectFromJSONDataWithParseOptions(const core::Bytes& data, std::uint32_t parseOptions,
                                                    core::Error* error) {
    return fromData(data, parseOptions, true, error);
}

} // namespace lirvo::HXJSONCodecDeserializing
