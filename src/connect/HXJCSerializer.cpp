/*
 * Turns an object tree into JSON text and returns it as a string or as bytes. serializeObject
 * checks the delegate, then hands the root to an Encoder that lives for that one call and appends
 * to a single output string. encode is the centre: it sorts a value by kind, writes it or goes
 * down into its members, and turns to the block or the delegate for kinds JSON has no form for.
 * Codec values and platform values have writers of their own. A writer that fails records an error
 * and returns false, its callers stop, and the partial text is dropped.
 */
#include "connect/HXJCSerializer.h"

#include "connect/HXJCArray.h"
#include "connect/HXJCDictionary.h"
#include "connect/HXJCUtf8.h"
#include "core/Hex.h"
#include "core/InvalidArgumentException.h"
#include "core/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lirvo {

namespace {

// The text carries its own 1024 and does not follow kMaxNestingDepth, so the two have to be
// changed together.
constexpr const char* kSerializerMaxDepthMessage = "Maximum nesting depth (1024) exceeded.";

// What an object is to the encoder.
enum class AtomKind { String, Number, Dictionary, Array, Null, None };

// Which identity an encode-cache entry was made for: storage of one kind, or
// a date's instant (a date has no storage; the same instant is the same date).
enum class IdentityKind { None, String, Data, Date };

// Both fields take part in the comparison, so a date whose bits happen to equal a string's address
// is not mistaken for that string.
struct Identity {
    IdentityKind kind{IdentityKind::None};
    std::uintptr_t word{0};
    bool operator==(const Identity&) const = default;
};

// Marks a stretch of the output instead of holding text. This works because the output is only
// appended to while encoding, so an offset stays good.
struct CacheEntry {
    Identity identity;
    std::size_t offset{0};
    std::size_t length{0};
};

std::string formatted(const char* pattern, const std::string& a, const std::string& b = {}) {
    std::string text = pattern;
    auto at = text.find("%@");
    if (at != std::string::npos)
        text.replace(at, 2, a);
    at = text.find("%@");
    if (at != std::string::npos)
        text.replace(at, 2, b);
    return text;
}

// compare: on strings - by UTF-16 code units.
bool utf16Less(std::string_view a, std::string_view b) {
    // This differs from the order of the UTF-8 bytes: U+1F600 is D83D DE00 in UTF-16 and comes
    // before U+FF01, although its first UTF-8 byte, F0, is above EF.
    return core::text::toUtf16(a) < core::text::toUtf16(b);
}

} // namespace

class HXJCSerializer::Encoder final {
public:
    // The block, delegate and selector are kept as references, so an encoder must not outlive the
    // arguments it was made with.
    Encoder(std::uint32_t options, std::uint32_t encodeOption, const Formatter& block,
            const std::shared_ptr<HXJCSerializerDelegate>& delegate, const std::string& selector)
        : m_options(options)
        , m_encodeOption(encodeOption)
        , m_block(block)
        , m_delegate(delegate)
        , m_selector(selector) {}

    // The demands on the root are checked before encode, so a formatter gets no chance to turn an
    // unfit root into a fitting one.
    bool encodeRoot(const HXJCValue& object) {
        const AtomKind kind = kindOf(object);
        if ((m_encodeOption & HXJCEncodeOptionCollectionObj) && kind != AtomKind::Array &&
            kind != AtomKind::Dictionary)
            return fail(formatted("Unable to serialize object class %@, expected a NSArray or NSDictionary.",
                                  object.className()));
        if ((m_encodeOption & HXJCEncodeOptionStringObj) && kind != AtomKind::String)
            return fail(
                formatted("Unable to serialize object class %@, expected a NSString.", object.className()));
        return encode(object, true);
    }

    std::string& output() { return m_output; }
    const std::optional<core::Error>& error() const { return m_error; }
    std::size_t copies() const { return m_copies; }

    // Keeps the first message and ignores later ones. The false it returns lets a writer record
    // the error and leave in one statement.
    bool fail(const std::string& message) {
        if (!m_error)
            m_error = core::Error{kErrorDomain, -1, message,
                                  core::Value::dictionary({{"NSLocalizedDescription", message}})};
        return false;
    }

private:
    bool pretty() const { return (m_options & HXJCSerializeOptionPretty) != 0; }

    static AtomKind kindOf(const core::Value& value) {
        switch (value.type()) {
        case core::Value::Type::Null:
            return AtomKind::Null;
        case core::Value::Type::Bool:
        case core::Value::Type::Integer:
        case core::Value::Type::Double:
        case core::Value::Type::Decimal:
            return AtomKind::Number;
        case core::Value::Type::String:
            return AtomKind::String;
        case core::Value::Type::Array:
            return AtomKind::Array;
        case core::Value::Type::Dictionary:
            return AtomKind::Dictionary;
        // Bytes and dates have no JSON form of their own, so they are left to the formatter.
        case core::Value::Type::Data:
        case core::Value::Type::Date:
            return AtomKind::None;
        }
        return AtomKind::None;
    }

    static AtomKind kindOf(const HXJCValue& value) {
        switch (value.kind()) {
        case HXJCValue::Kind::Null:
            return AtomKind::Null;
        case HXJCValue::Kind::Bool:
        case HXJCValue::Kind::Signed:
        case HXJCValue::Kind::Unsigned:
        case HXJCValue::Kind::Double:
            return AtomKind::Number;
        case HXJCValue::Kind::String:
            return AtomKind::String;
        case HXJCValue::Kind::Array:
            return AtomKind::Array;
        case HXJCValue::Kind::Dictionary:
            return AtomKind::Dictionary;
        // A wrapped platform value is sorted by what it holds; encode tests for Kind::Value again
        // to pick the writer.
        case HXJCValue::Kind::Value:
            return kindOf(value.platformValue());
        // nil is treated as an unsupported object and not written as null.
        case HXJCValue::Kind::Nil:
            return AtomKind::None;
        }
        return AtomKind::None;
    }

    // Strings and bytes are known by address and not by content, so equal strings in different
    // storage are each written out. Numbers, null and collections get the empty identity, which is
    // not cached.
    static Identity identityOf(const HXJCValue& value) {
        if (value.kind() == HXJCValue::Kind::String)
            return {IdentityKind::String, reinterpret_cast<std::uintptr_t>(value.stringStorage())};
        if (value.kind() != HXJCValue::Kind::Value)
            return {};
        const core::Value& platform = value.platformValue();
        switch (platform.type()) {
        case core::Value::Type::String:
            return {IdentityKind::String, reinterpret_cast<std::uintptr_t>(&platform.asString())};
        case core::Value::Type::Data:
            return {IdentityKind::Data, reinterpret_cast<std::uintptr_t>(&platform.asData())};
        case core::Value::Type::Date:
            // The bits of the double take the place of an address; bit_cast compiles only where a
            // pointer-sized word is as wide as the double.
            return {IdentityKind::Date,
                    std::bit_cast<std::uintptr_t>(platform.asDate().timeIntervalSince1970())};
        default:
            return {};
        }
    }

    // Mixes shifted address bits to pick a slot: 4096 gives 0 xor 8, plus 256, so 264 before the
    // mask. The mask acts as a remainder only while kCacheSlots is a power of two. Two identities
    // can land in one slot, and the later one then takes it.
    CacheEntry& slotFor(const Identity& identity) {
        const std::uintptr_t address = identity.word;
        const std::size_t slot = (((address >> 21) ^ (address >> 9)) + (address >> 4)) & (kCacheSlots - 1);
        return m_cache[slot];
    }

    // Copies the earlier text of an object met again; false when not cached.
    bool copyCached(const Identity& identity) {
        if (identity.kind == IdentityKind::None)
            return false;
        const CacheEntry& entry = slotFor(identity);
        // The slot may belong to another identity that shares it, so its range is used only after
        // a full comparison.
        if (entry.identity != identity)
            return false;
        const std::string earlier = m_output.substr(entry.offset, entry.length);
        m_output += earlier;
        ++m_copies;
        return true;
    }

    // Has to be called once the text is complete, as the length is whatever was added since
    // offset. Overwriting another entry only means that its object is written out afresh next
    // time.
    void remember(const Identity& identity, std::size_t offset) {
        if (identity.kind != IdentityKind::None)
            slotFor(identity) = {identity, offset, m_output.size() - offset};
    }

    // original is set only when object is a formatter's answer for it, and formatterAllowed is
    // then false, so an answer is not itself formatted. Members of a collection given as an answer
    // may go to the formatter again; the limit in enter stops a formatter that keeps nesting that
    // way.
    bool encode(const HXJCValue& object, bool formatterAllowed, const HXJCValue* original = nullptr) {
        // A formatter's answer may live only as long as this call, and a later one could get the
        // same address, so it is not cached under its own identity.
        const Identity identity = original ? Identity() : identityOf(object);
        // A hit also saves asking the formatter again, for example for the second of two equal
        // dates.
        if (copyCached(identity))
            return true;
        // Taken before anything is written, so that remember measures the whole text, including
        // the quotes of a string.
        const std::size_t start = m_output.size();
        const AtomKind kind = kindOf(object);
        bool ok = true;
        switch (kind) {
        case AtomKind::String:
            ok = writeString(object.asString());
            break;
        case AtomKind::Number:
            ok = object.kind() == HXJCValue::Kind::Value ? writeNumber(object.platformValue())
                                                         : writeNumber(object);
            break;
        case AtomKind::Null:
            m_output += "null";
            break;
        case AtomKind::Array:
            ok = object.kind() == HXJCValue::Kind::Value ? writeArray(object.platformValue())
                                                         : writeArray(object);
            break;
        case AtomKind::Dictionary:
            ok = object.kind() == HXJCValue::Kind::Value ? writeDictionary(object.platformValue())
                                                         : writeDictionary(object);
            break;
        case AtomKind::None: {
            if (!formatterAllowed)
                return fail(
                    formatted("Unable to serialize object class %@ that was returned by the unsupported "
                              "class formatter.  Original object class was %@.",
                              object.className(), original ? original->className() : "(null)"));
            HXJCValue answer;
            // The block wins when both are given; the delegate is asked only without one.
            if (m_block)
                answer = m_block(object);
            else if (m_delegate)
                answer = m_delegate->performSelector(m_selector, object);
            // Having neither block nor delegate ends here too, as answer is then still nil.
            if (answer.isNil())
                return fail(formatted("Unable to serialize object class %@.", object.className()));
            // Passing object along lets an error name the class that was first met as well as the
            // class of the answer.
            ok = encode(answer, false, &object);
            break;
        }
        }
        // Atoms remember their text (the given object's, also when a formatter
        // answered for it); collections do not.
        if (ok && kind != AtomKind::Array && kind != AtomKind::Dictionary)
            remember(identity, start);
        return ok;
    }

    // A core::Value member: wrapped without copying (values share storage).
    bool encode(const core::Value& value) { return encode(HXJCValue(value), true); }

    // Checks the whole text first, so the loop can copy bytes from 0x80 up one at a time and still
    // pass on complete characters.
    bool writeString(std::string_view text) {
        if (!core::text::isValidUtf8(text))
            return fail("An error occurred converting the contents of a NSString to UTF8.");
        const bool quotes = (m_encodeOption & HXJCEncodeOptionStringObjTrimQuotes) == 0;
        const bool escapeSlashes = (m_options & HXJCSerializeOptionEscapeForwardSlashes) != 0;
        const bool escapeUnicode = (m_options & HXJCSerializeOptionEscapeUnicode) != 0;
        // Twice the input plus some spare covers ordinary text. A control character can take six
        // bytes, and the string then grows by itself.
        m_output.reserve(m_output.size() + text.size() * 2 + 256);
        if (quotes)
            m_output += '"';
        // Read as unsigned, because a plain char may be signed and bytes from 0x80 up would then
        // compare below 0x20.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = bytes[i];
            if (c >= 0x80) {
                if (!escapeUnicode) {
                    m_output += static_cast<char>(c);
                    ++i;
                    continue;
                }
                HXJCUtf8::Sequence sequence =
                    HXJCUtf8::convertSingleCodePointInUTF8(bytes + i, text.size() - i);
                if (sequence.status != HXJCUtf8::Status::Ok)
                    return fail("Error converting UTF8.");
                const std::uint32_t codePoint = sequence.codePoint;
                // One escape holds 16 bits, so larger code points take a surrogate pair. 0xD7C0 is
                // 0xD800 less 0x40, which takes off the 0x10000 offset in the same step. U+1F600
                // shifted right by 10 is 0x7D, giving D83D, and its low ten bits are 0x200, giving
                // DE00.
                if (codePoint <= 0xFFFF)
                    m_output += "\\u" + core::Hex::digits(codePoint, 4);
                else
                    m_output += "\\u" + core::Hex::digits(0xD7C0 + (codePoint >> 10), 4) + "\\u" +
                                core::Hex::digits(0xDC00 + (codePoint & 0x3FF), 4);
                // Steps over the whole sequence, since one escape or pair stands for all its
                // bytes.
                i += sequence.length;
                continue;
            }
            switch (c) {
            case '"':
                m_output += "\\\"";
                break;
            case '\\':
                m_output += "\\\\";
                break;
            case '/':
                m_output += escapeSlashes ? "\\/" : "/";
                break;
            case '\b':
                m_output += "\\b";
                break;
            case '\t':
                m_output += "\\t";
                break;
            case '\n':
                m_output += "\\n";
                break;
            case '\f':
                m_output += "\\f";
                break;
            case '\r':
                m_output += "\\r";
                break;
            default:
                // JSON does not allow raw control characters below 0x20. Those without a short
                // form get the four-digit one, so byte 1 ends in 0001.
                if (c < 0x20) {
                    m_output += "\\u" + core::Hex::digits(c, 4);
                } else {
                    m_output += static_cast<char>(c);
                }
                break;
            }
            ++i;
        }
        if (quotes)
            m_output += '"';
        return true;
    }

    // Fills the buffer from its end because the lowest digit comes out first: 305 gives 5, then 0,
    // then 3. The loop body runs once even for 0, so zero still prints a digit. The largest value
    // has 20 digits, which fits in 24 with a sign.
    void writeUnsigned(std::uint64_t magnitude, bool negative) {
        char digits[24];
        std::size_t at = sizeof digits;
        do {
            digits[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            digits[--at] = '-';
        m_output.append(digits + at, sizeof digits - at);
    }

    // Seventeen significant digits are enough to read the same double back, at the price of longer
    // text: 0.1 is written as 0.10000000000000001, while 1.0 is just 1. The longest results take
    // 24 characters, so the buffer of 32 holds them with the closing zero.
    bool writeDouble(double value) {
        if (!std::isfinite(value))
            return fail("Floating point values must be finite.  JSON does not support NaN or Infinity.");
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        m_output += text;
        return true;
    }

    // For -5 the magnitude is 5 and the sign is passed apart. The smallest value,
    // -9223372036854775808, has a magnitude that fits only the unsigned type.
    void writeSigned(std::int64_t value) {
        const bool negative = value < 0;
        // The magnitude in unsigned arithmetic, so the smallest value prints too.
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        writeUnsigned(magnitude, negative);
    }

    bool writeNumber(const HXJCValue& number) {
        switch (number.kind()) {
        // kindOf counts a bool as a number, so it is picked out here to be written as a word.
        case HXJCValue::Kind::Bool:
            m_output += number.asBool() ? "true" : "false";
            return true;
        case HXJCValue::Kind::Signed:
            writeSigned(number.asSigned());
            return true;
        case HXJCValue::Kind::Unsigned:
            writeUnsigned(number.asUnsigned(), false);
            return true;
        // Only Kind::Double is left here, as encode calls this overload just for codec values that
        // kindOf named numbers.
        default:
            return writeDouble(number.asDouble());
        }
    }

    bool writeNumber(const core::Value& number) {
        switch (number.type()) {
        case core::Value::Type::Bool:
            m_output += number.asBool() ? "true" : "false";
            return true;
        case core::Value::Type::Integer:
            writeSigned(number.asInteger());
            return true;
        default: // a double, or a decimal as the double it stands for
            return writeDouble(number.asDouble());
        }
    }

    // Structural characters; pretty output changes the depth first, then
    // writes ": ", or a closing bracket after a new line and the indentation,
    // or any other character before them.
    void write(char c, int depthChange) {
        // Compact output returns before m_depth changes, so the nesting limit needs the separate
        // m_level.
        if (!pretty()) {
            m_output += c;
            return;
        }
        // m_depth is unsigned, and adding -1 comes out right by wraparound as long as each leave
        // follows its enter.
        m_depth += depthChange;
        if (c == ':') {
            m_output += ": ";
        } else if (depthChange < 0) {
            // An array holding 1 at the top gives the bracket, a new line, two spaces, 1, a new
            // line and the closing bracket. An empty collection still gets both line breaks.
            m_output += '\n';
            m_output.append(2 * m_depth, ' ');
            m_output += c;
        } else {
            m_output += c;
            m_output += '\n';
            m_output.append(2 * m_depth, ' ');
        }
    }

    // Refuses the collection that would pass the limit before writing anything for it. The writers
    // call each other recursively, so this also bounds the stack and ends a collection that
    // contains itself.
    bool enter(char c) {
        if (m_level >= kMaxNestingDepth)
            return fail(kSerializerMaxDepthMessage);
        ++m_level;
        write(c, 1);
        return true;
    }

    // Reached only when the members were written without failure. A failed collection stays open,
    // which does no harm because encoding stops there.
    void leave(char c) {
        --m_level;
        write(c, -1);
    }

    bool writeArray(const HXJCValue& array) {
        if (!enter('['))
            return false;
        bool first = true;
        for (const HXJCValue& item : array.array()->objects()) {
            // The comma goes before an item and not after it, so none is left in front of the
            // closing bracket.
            if (!first)
                write(',', 0);
            first = false;
            if (!encode(item, true))
                return false;
        }
        leave(']');
        return true;
    }

    bool writeArray(const core::Value& array) {
        if (!enter('['))
            return false;
        bool first = true;
        for (const core::Value& item : array.items()) {
            if (!first)
                write(',', 0);
            first = false;
            if (!encode(item))
                return false;
        }
        leave(']');
        return true;
    }

    bool writeDictionary(const HXJCValue& dictionary) {
        if (!enter('{'))
            return false;
        std::vector<HXJCValue> keys;
        std::vector<HXJCValue> objects;
        dictionary.dictionary()->getObjects(&objects, &keys);
        // Sorting indexes instead of the pairs keeps the two vectors in step. Compact output skips
        // the sort and follows the table's slot order.
        std::vector<std::size_t> order(keys.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        if (pretty())
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return keys[a].isString() && keys[b].isString() &&
                       utf16Less(keys[a].asString(), keys[b].asString());
            });
        bool first = true;
        for (std::size_t i : order) {
            if (!first)
                write(',', 0);
            first = false;
            // Checked pair by pair, so earlier pairs may already be in the output when this fails.
            if (!keys[i].isString())
                return fail("Key must be a string object.");
            // Goes through encode and not straight to writeString, so a key whose storage was met
            // before can be copied from the cache.
            if (!encode(keys[i], true))
                return false;
            write(':', 0);
            if (!encode(objects[i], true))
                return false;
        }
        leave('}');
        return true;
    }

    // The keys are plain strings here, so they need no kind check and go straight to writeString,
    // past the cache. The values still pass through encode.
    bool writeDictionary(const core::Value& dictionary) {
        if (!enter('{'))
            return false;
        const auto& entries = dictionary.entries();
        std::vector<std::size_t> order(entries.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        if (pretty())
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return utf16Less(entries[a].first, entries[b].first);
            });
        bool first = true;
        for (std::size_t i : order) {
            if (!first)
                write(',', 0);
            first = false;
            if (!writeString(entries[i].first))
                return false;
            write(':', 0);
            if (!encode(entries[i].second))
                return false;
        }
        leave('}');
        return true;
    }

    std::uint32_t m_options;
    std::uint32_t m_encodeOption;
    const Formatter& m_block;
    const std::shared_ptr<HXJCSerializerDelegate>& m_delegate;
    const std::string& m_selector;

    std::string m_output;
    // New entries have the kind None, which copyCached turns away before looking, so an unused
    // slot cannot match.
    std::vector<CacheEntry> m_cache = std::vector<CacheEntry>(kCacheSlots);
    std::size_t m_depth{0}; // indentation of pretty output
    std::size_t m_level{0}; // collections open
    std::size_t m_copies{0};
    std::optional<core::Error> m_error;
};

HXJCSerializer::HXJCSerializer() = default;
HXJCSerializer::~HXJCSerializer() = default;

// The serializer is gone when this returns, and its count of cache copies with it; to read that
// count, call serializeObject on an instance that is kept.
core::Value HXJCSerializer::serialize(const HXJCValue& object, std::uint32_t options,
                                      std::uint32_t encodeOption, const Formatter& block,
                                      const std::shared_ptr<HXJCSerializerDelegate>& delegate,
                                      const std::string& selector, core::Error* error) {
    HXJCSerializer serializer;
    return serializer.serializeObject(object, options, encodeOption, block, delegate, selector, error);
}

// Reports trouble in two ways: a misused delegate throws before any encoding, while a failed
// encoding fills error, if given, and returns an empty value.
core::Value HXJCSerializer::serializeObject(const HXJCValue& object, std::uint32_t options,
                                            std::uint32_t encodeOption, const Formatter& block,
                                            const std::shared_ptr<HXJCSerializerDelegate>& delegate,
                                            const std::string& selector, core::Error* error) {
    releaseState();
    // Cleared at the start, so an error left from an earlier call is not taken for one of this
    // call.
    if (error)
        *error = core::Error();
    // Checked even when a block is given, although encode would then not ask the delegate.
    if (delegate) {
        if (selector.empty())
            throw core::InvalidArgumentException(
                "The delegate argument is not NULL, but the selector argument is NULL.");
        if (!delegate->respondsToSelector(selector))
            throw core::InvalidArgumentException("The serializeUnsupportedClassesUsingDelegate: delegate "
                                                 "does not respond to the selector argument.");
    }
    Encoder encoder(options, encodeOption, block, delegate, selector);
    core::Value result;
    if (encoder.encodeRoot(object)) {
        // The type is looked at only once the text is complete, so an unknown one is reported only
        // when the encoding itself worked.
        switch (encodeOption & HXJCEncodeOptionAsTypeMask) {
        case HXJCEncodeOptionAsString:
            // Moves the text out without copying it; the encoder's output must not be read after
            // this.
            result = core::Value(std::move(encoder.output()));
            break;
        case HXJCEncodeOptionAsData: {
            const std::string& text = encoder.output();
            result = core::Value(core::Bytes(text.begin(), text.end()));
            break;
        }
        default:
            encoder.fail("Unknown encode as type.");
            break;
        }
    }
    // Stored ahead of the error test, so the count is also set after a failed encoding.
    m_copiesFromCache = encoder.copies();
    // The recorded error decides here and not the result of encodeRoot, because an unknown type
    // sets an error after a successful encoding.
    if (encoder.error()) {
        if (error)
            *error = *encoder.error();
        return core::Value();
    }
    return result;
}

// Runs first in serializeObject, so a call that throws over its delegate leaves 0 and not the
// count of the call before.
void HXJCSerializer::releaseState() {
    m_copiesFromCache = 0;
}

} // namespace lirvo
