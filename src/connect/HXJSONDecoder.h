#pragma once

#include "connect/HXJCValue.h"
#include "core/Bytes.h"
#include "core/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace lirvo {

// The Kite connect layer's second JSON reader. It turns UTF-8 JSON text whose
// top level is an array or an object into the codec's objects: HXJCArray,
// HXJCDictionary (immutable, or mutable when asked), strings, numbers
// (signed, unsigned or double; -0 is a double), the booleans and the null
// object. A decoder keeps a 1,024-slot cache of the strings and numbers it
// made, so a key met again (also in a later parse) comes back as the same
// string object, until clearCache().
//
// Malformed text never raises: the result is nil and the first error of the
// parse is reported ("HXJCErrorDomain", -1, with "HXJCAtIndexKey" and
// "HXJCLineNumberKey"). Nesting deeper than 1,024 collections fails with
// "Maximum nesting depth (1024) exceeded." instead of exhausting the stack.
// Only misuse raises (options of 16 or more, a null argument, a decoder whose
// state was released).
//
// One thread at a time.
class HXJSONDecoder final {
public:
    // Parse options (bits).
    static constexpr std::uint32_t HXJCParseOptionStrict = 0;
    static constexpr std::uint32_t HXJCParseOptionComments = 1;
    static constexpr std::uint32_t HXJCParseOptionUnicodeNewlines = 2;
    static constexpr std::uint32_t HXJCParseOptionLooseUnicode = 4;
    static constexpr std::uint32_t HXJCParseOptionPermitTextAfterValidJSON = 8;
    static constexpr std::uint32_t kFirstInvalidOptions = 16;

    static constexpr const char* kErrorDomain = "HXJCErrorDomain";
    static constexpr std::int64_t kErrorCode = -1;
    static constexpr const char* kAtIndexKey = "HXJCAtIndexKey";
    static constexpr const char* kLineNumberKey = "HXJCLineNumberKey";
    static constexpr const char* kDescriptionKey = "NSLocalizedDescription";
    static constexpr std::size_t kCacheSlots = 1024;
    static constexpr std::size_t kMaxNestingDepth = 1024; // collections within collections

    static std::shared_ptr<HXJSONDecoder> decoder();
    static std::shared_ptr<HXJSONDecoder> decoderWithParseOptions(std::uint32_t parseOptions);
    // Raises core::InvalidArgumentException "Invalid parse options." for
    // options of 16 or more.
    explicit HXJSONDecoder(std::uint32_t parseOptions = HXJCParseOptionStrict);
    ~HXJSONDecoder();
    HXJSONDecoder(const HXJSONDecoder&) = delete;
    HXJSONDecoder& operator=(const HXJSONDecoder&) = delete;

    // The decoded object with immutable collections (nil on failure).
    HXJCValue objectWithUTF8String(const char* string, std::size_t length, core::Error* error = nullptr);
    // The same with mutable collections.
    HXJCValue mutableObjectWithUTF8String(const char* string, std::size_t length,
                                          core::Error* error = nullptr);
    // A null jsonData raises "The jsonData argument is NULL.".
    HXJCValue objectWithData(const core::Bytes* jsonData, core::Error* error = nullptr);
    HXJCValue objectWithData(const core::Bytes& jsonData, core::Error* error = nullptr);
    HXJCValue mutableObjectWithData(const core::Bytes* jsonData, core::Error* error = nullptr);
    HXJCValue mutableObjectWithData(const core::Bytes& jsonData, core::Error* error = nullptr);
    // Older names of the immutable forms.
    HXJCValue parseUTF8String(const char* string, std::size_t length, core::Error* error = nullptr);
    HXJCValue parseJSONData(const core::Bytes* jsonData, core::Error* error = nullptr);

    // Forgets every cached string and number.
    void clearCache();
    // Tears the parse state (and its cache) down at once, as the one-shot
    // convenience forms do after their parse; parsing afterwards raises
    // core::InternalInconsistencyException "parseState is NULL.".
    void releaseState();

    // The codec's hash step over bytes, from 1402737925: strings and
    // dictionary keys are hashed with it.
    static std::uint32_t stringHash(std::string_view bytes);

private:
    struct ParseState;
    class Parser; // one parse over the caller's bytes
    HXJCValue parse(const char* string, std::size_t length, bool mutableCollections, core::Error* error);

    std::unique_ptr<ParseState> m_state;
};

} // namespace lirvo
