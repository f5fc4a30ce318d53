#pragma once

#include "connect/HXJCSerializerDelegate.h"
#include "connect/HXJCValue.h"
#include "core/Error.h"
#include "core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lirvo {

// The Kite connect layer's second JSON writer: a tree of strings, numbers,
// arrays, dictionaries and null objects - the codec's own (HXJCValue) or
// platform values (core::Value, a decimal being a number of type 'd') - as
// UTF-8 JSON text, compact or pretty, as a string or data value.
//
// Objects of no kind (data, dates) go to the formatter, a block or a
// delegate's method, consulted once per object; its answer is written in
// their place. Failures give null and the first error ("HXJCErrorDomain",
// -1): unsupported objects, non-string keys, non-finite doubles, nesting past
// 1,024 levels ("Maximum nesting depth (1024) exceeded.", also for a
// collection that holds itself). Misuse of the delegate arguments raises
// core::InvalidArgumentException.
//
// Within one call a string object met again is written by copying its
// earlier text (the encode cache, by identity), which never changes the output.
class HXJCSerializer final {
public:
    // Serialize options (bits; others are ignored).
    static constexpr std::uint32_t HXJCSerializeOptionNone = 0;
    static constexpr std::uint32_t HXJCSerializeOptionPretty = 1;
    static constexpr std::uint32_t HXJCSerializeOptionEscapeUnicode = 2;
    static constexpr std::uint32_t HXJCSerializeOptionEscapeForwardSlashes = 16;
    // Encode options.
    static constexpr std::uint32_t HXJCEncodeOptionAsData = 1;
    static constexpr std::uint32_t HXJCEncodeOptionAsString = 2;
    static constexpr std::uint32_t HXJCEncodeOptionAsTypeMask = 7;
    static constexpr std::uint32_t HXJCEncodeOptionCollectionObj = 8;
    static constexpr std::uint32_t HXJCEncodeOptionStringObj = 16;
    static constexpr std::uint32_t HXJCEncodeOptionStringObjTrimQuotes = 32;

    static constexpr const char* kErrorDomain = "HXJCErrorDomain";
    static constexpr std::size_t kCacheSlots = 1024;
    static constexpr std::size_t kMaxNestingDepth = 1024; // collections within collections

    // The replacement for an object of no kind; nil for none.
    using Formatter = std::function<HXJCValue(const HXJCValue& object)>;

    HXJCSerializer();
    ~HXJCSerializer();
    HXJCSerializer(const HXJCSerializer&) = delete;
    HXJCSerializer& operator=(const HXJCSerializer&) = delete;

    // The class method serializeObject:options:encodeOption:block:delegate:selector:error:
    // - a new serializer for one call.
    static core::Value serialize(const HXJCValue& object, std::uint32_t options, std::uint32_t encodeOption,
                                 const Formatter& block = nullptr,
                                 const std::shared_ptr<HXJCSerializerDelegate>& delegate = nullptr,
                                 const std::string& selector = {}, core::Error* error = nullptr);
    // A string value (HXJCEncodeOptionAsString) or a data value
    // (HXJCEncodeOptionAsData); null on failure.
    core::Value serializeObject(const HXJCValue& object, std::uint32_t options, std::uint32_t encodeOption,
                                const Formatter& block = nullptr,
                                const std::shared_ptr<HXJCSerializerDelegate>& delegate = nullptr,
                                const std::string& selector = {}, core::Error* error = nullptr);
    // How many texts the last call copied from its encode cache.
    std::size_t copiesFromCache() const { return m_copiesFromCache; }
    void releaseState();

private:
    class Encoder;
    std::size_t m_copiesFromCache{0};
};

} // namespace lirvo
