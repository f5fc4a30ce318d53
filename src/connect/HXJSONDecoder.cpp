/*
 * Parses JSON text into HXJCValue trees by recursive descent and reuses equal strings and numbers
 * through a cache kept in the decoder's state. parse builds a Parser for one input; parseIt reads
 * the top-level collection, and objectForToken recurses through parseArray and parseDictionary,
 * with nextToken feeding them one token at a time. Finished members wait on stacks shared by the
 * nesting levels until their collection is created from them. A nil value travels up as the sign
 * of failure, while the first recorded error supplies the message. The cache carries over from one
 * parse to the next until clearCache or releaseState.
 */
#include "connect/HXJSONDecoder.h"

#include "connect/HXJSONDecoderInternals.h"

#include "connect/HXJCArray.h"
#include "connect/HXJCDictionary.h"
#include "connect/HXJCUtf8.h"
#include "core/InternalInconsistencyException.h"
#include "core/InvalidArgumentException.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lirvo {

namespace {

constexpr std::uint32_t kHashSeed = 1402737925;

constexpr const char* kUnexpectedToken =
    "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', 'NUMBER'.";
constexpr const char* kMaxDepthMessage = "Maximum nesting depth (1024) exceeded.";

// The arithmetic wraps modulo 2^32, so bytes below 29 need no special case: byte 10 gives the
// addend 4294967277, which adds like -19.
std::uint32_t hashStep(std::uint32_t hash, unsigned char byte) {
    // ((hash * 33) + byte - 29) ^ (hash >> 19), with the byte's part worked
    // out apart from the hash: the step is the loop's chain, and left to
    // itself the compiler folds the byte in with a slower three-part add.
    std::uint32_t addend = static_cast<std::uint32_t>(byte) - 29u;
#if defined(__GNUC__)
    // lint allows asm 1: an empty barrier, no instruction: it only keeps the byte's part in a register
    __asm__("" : "+r"(addend));
#endif
    return ((hash << 5) + (hash + addend)) ^ (hash >> 19);
}

// Zero bytes leave the hash as it came in, so an empty text hashes to the seed; atom relies on
// this for the empty string.
std::uint32_t hashBytes(std::uint32_t hash, const unsigned char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        hash = hashStep(hash, bytes[i]);
    return hash;
}

// The shared empty string.
const HXJCValue& emptyString() {
    // Made on first use and deliberately not deleted, so it stays valid while other static objects
    // are destroyed. Empty strings from different decoders are this one object.
    static const HXJCValue* empty = new HXJCValue(HXJCValue::string(std::string()));
    return *empty;
}

// For a collection the opening bracket alone counts as the value; objectForToken then reads the
// rest of it.
bool isValueToken(hxjson::TokenType type) {
    switch (type) {
    case hxjson::TokenType::Number:
    case hxjson::TokenType::String:
    case hxjson::TokenType::ObjectBegin:
    case hxjson::TokenType::ArrayBegin:
    case hxjson::TokenType::True:
    case hxjson::TokenType::False:
    case hxjson::TokenType::Null:
        return true;
    default:
        return false;
    }
}

// memcpy allows a load from any address, aligned or not. The byte order is the machine's, which
// does no harm because the result is used for comparing and hashing in memory.
std::uint64_t load64(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint32_t load32(const unsigned char* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Samples up to 24 bytes (both ends and the middle) with the length and type:
// the top kIndexBits bits are the entry, bits from the middle the tag.
std::uint64_t quickHash(const unsigned char* bytes, std::size_t length, std::uint32_t type) {
    // The loads may overlap: 5 bytes are read as 0-3 and 1-4, and 20 bytes as 0-7, 12-19 and 6-13.
    // Of 40 bytes only 0-7, 16-23 and 32-39 are seen, so different long texts can get the same
    // value and a match has to be confirmed on the full text.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::uint64_t c = 0;
    if (length >= 8) {
        a = load64(bytes);
        b = load64(bytes + length - 8);
        if (length > 16)
            c = load64(bytes + length / 2 - 4);
    } else if (length >= 4) {
        a = load32(bytes);
        b = load32(bytes + length - 4);
    } else if (length > 0) {
        // Covers one to three bytes without a loop: one byte is taken three times, two as first,
        // second, second, and three once each.
        a = bytes[0] | (std::uint64_t{bytes[length / 2]} << 8) | (std::uint64_t{bytes[length - 1]} << 16);
    }
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^
                      (c * 0x165667B19E3779F9ull) ^ ((static_cast<std::uint64_t>(length) << 8) | type);
    // The shift brings high bits down before the multiplication carries differences up again,
    // since the entry is taken from the top bits.
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h;
}

std::size_t quickIndexEntry(std::uint64_t quick) {
    return static_cast<std::size_t>(quick >> (64 - hxjson::kIndexBits));
}

// Clears the low bits under kIndexSlotMask, which leaves room to store the slot number plus one
// beside the tag in the same 16 bits.
std::uint16_t quickIndexTag(std::uint64_t quick) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(quick >> 20) & ~hxjson::kIndexSlotMask);
}

// Equal texts of `length` bytes: the short ones (keys, mostly) with a few
// loads that stay within both texts, the rest with memcmp.
bool sameAtomText(const char* a, const char* b, std::size_t length) {
    // The caller must have checked that both texts have this length. Two overlapping loads cover
    // the middle sizes: for 10 bytes they are 0-7 and 2-9, for 5 bytes 0-3 and 1-4.
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    if (length > 16)
        return std::memcmp(x, y, length) == 0;
    if (length >= 8)
        return load64(x) == load64(y) && load64(x + length - 8) == load64(y + length - 8);
    if (length >= 4)
        return load32(x) == load32(y) && load32(x + length - 4) == load32(y + length - 4);
    for (std::size_t i = 0; i < length; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

} // namespace

// Formats twice, first with no buffer to learn the length and then into a string of that size. A
// failed first pass (negative length) gives an empty string.
std::string HXJSONDecoder::Parser::format(const char* pattern, ...) {
    std::va_list arguments;
    va_start(arguments, pattern);
    // The first vsnprintf uses up its argument list, so the second pass needs a copy taken
    // beforehand.
    std::va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// The first message wins. Callers on the way up can therefore report their own general failure
// without hiding the precise one. The index is where reading stands, often just past the token: in
// "[1,,2]" the second comma is at 3 and the error says 4.
void HXJSONDecoder::Parser::error(const std::string& message) {
    if (m_error)
        return;
    m_error = core::Error{
        HXJSONDecoder::kErrorDomain, HXJSONDecoder::kErrorCode, message,
        core::Value::dictionary({{HXJSONDecoder::kDescriptionKey, message},
                                 {HXJSONDecoder::kAtIndexKey, static_cast<long long>(m_atIndex)},
                                 {HXJSONDecoder::kLineNumberKey, static_cast<long long>(m_lineNumber)}})};
}

// Gives the byte length of the newline at this position, or 0 if there is none; the position must
// lie inside the input. CR LF counts as one newline of 2 bytes, so the line number goes up once.
std::size_t HXJSONDecoder::Parser::newlineLength(std::size_t at) const {
    const unsigned char c = m_input[at];
    if (c == '\n')
        return 1;
    if (c == '\r')
        return at + 1 < m_length && m_input[at + 1] == '\n' ? 2 : 1;
    if (has(HXJSONDecoder::HXJCParseOptionUnicodeNewlines)) {
        // The UTF-8 forms of U+0085, and below of U+2028 and U+2029. The length tests keep a
        // sequence cut off by the end of the input from being read past it.
        if (c == 0xC2 && at + 1 < m_length && m_input[at + 1] == 0x85)
            return 2;
        if (c == 0xE2 && at + 2 < m_length && m_input[at + 1] == 0x80 &&
            (m_input[at + 2] == 0xA8 || m_input[at + 2] == 0xA9))
            return 3;
    }
    return 0;
}

void HXJSONDecoder::Parser::skipWhitespace() {
    while (m_atIndex < m_length) {
        const unsigned char c = m_input[m_atIndex];
        // The usual case: a token begins here (no newline, comment or
        // Unicode newline can start with such a byte).
        if (c > ' ' && c != '/' && c < 0x80)
            return;
        if (c == ' ' || c == '\t') {
            ++m_atIndex;
            continue;
        }
        // Newlines are stepped over here and inside both comment forms through the same helper,
        // which keeps the line number in error reports right.
        if (std::size_t newline = newlineLength(m_atIndex)) {
            m_atIndex += newline;
            ++m_lineNumber;
            continue;
        }
        if (has(HXJSONDecoder::HXJCParseOptionComments) && c == '/' && m_atIndex + 1 < m_length) {
            const unsigned char kind = m_input[m_atIndex + 1];
            if (kind == '*') {
                m_atIndex += 2;
                while (m_atIndex < m_length) {
                    if (m_input[m_atIndex] == '*' && m_atIndex + 1 < m_length &&
                        m_input[m_atIndex + 1] == '/') {
                        m_atIndex += 2;
                        break;
                    }
                    if (std::size_t newline = newlineLength(m_atIndex)) {
                        m_atIndex += newline;
                        ++m_lineNumber;
                    } else {
                        ++m_atIndex;
                    }
                }
                continue;
            }
            if (kind == '/') {
                m_atIndex += 2;
                while (m_atIndex < m_length) {
                    if (std::size_t newline = newlineLength(m_atIndex)) {
                        m_atIndex += newline;
                        ++m_lineNumber;
                        break;
                    }
                    ++m_atIndex;
                }
                continue;
            }
        }
        // Anything else stays unread, including a '/' that starts no comment; nextToken then turns
        // it down as an unexpected token.
        return;
    }
}

// Reads one token into m_token and moves m_atIndex past it. False means that an error is recorded,
// which is also what happens at the end of the input.
bool HXJSONDecoder::Parser::nextToken() {
    // Most tokens begin at once (see skipWhitespace).
    if (m_atIndex >= m_length || m_input[m_atIndex] <= ' ' || m_input[m_atIndex] == '/' ||
        m_input[m_atIndex] >= 0x80)
        skipWhitespace();
    // Only what every token sets is reset; a string's or number's value
    // fields are written by its parser before anything reads them.
    m_token.type = TokenType::None;
    m_token.valueType = kNoValue;
    m_token.hash = 0;
    // Taken after the white space, so the start and length stored below cover the token alone and
    // messages can quote it.
    const std::size_t start = m_atIndex;
    bool ok = false;
    if (m_atIndex < m_length) {
        auto single = [&](TokenType type) {
            m_token.type = type;
            ++m_atIndex;
            return true;
        };
        switch (m_input[m_atIndex]) {
        case '"':
            ok = parseString();
            break;
        case ':':
            ok = single(TokenType::Separator);
            break;
        case ',':
            ok = single(TokenType::Comma);
            break;
        case '{':
            ok = single(TokenType::ObjectBegin);
            break;
        case '}':
            ok = single(TokenType::ObjectEnd);
            break;
        case '[':
            ok = single(TokenType::ArrayBegin);
            break;
        case ']':
            ok = single(TokenType::ArrayEnd);
            break;
        case 't':
            ok = parseLiteral("true", TokenType::True);
            break;
        case 'f':
            ok = parseLiteral("false", TokenType::False);
            break;
        case 'n':
            ok = parseLiteral("null", TokenType::Null);
            break;
        default:
            // A number has to begin with '-' or a digit; a leading '+' or '.' fails as an
            // unexpected token.
            if (m_input[m_atIndex] == '-' || (m_input[m_atIndex] >= '0' && m_input[m_atIndex] <= '9'))
                ok = parseNumber();
            break;
        }
    }
    if (!ok) {
        m_token.type = TokenType::None;
        // Has no effect if the token's own parser has already recorded an error.
        error(kUnexpectedToken);
        return false;
    }
    m_token.start = start;
    m_token.length = m_atIndex - start;
    return true;
}

// A shortcut for places where punctuation is likely, not a demand for it: white space, a comment
// or any other token goes through nextToken. Callers still have to check the type they got, and
// the fields set must match those nextToken sets.
bool HXJSONDecoder::Parser::nextPunctuation() {
    if (m_atIndex >= m_length)
        return nextToken();
    TokenType type = TokenType::None;
    switch (m_input[m_atIndex]) {
    case ':':
        type = TokenType::Separator;
        break;
    case ',':
        type = TokenType::Comma;
        break;
    case ']':
        type = TokenType::ArrayEnd;
        break;
    case '}':
        type = TokenType::ObjectEnd;
        break;
    default:
        return nextToken();
    }
    m_token.type = type;
    m_token.valueType = kNoValue;
    m_token.hash = 0;
    m_token.start = m_atIndex;
    m_token.length = 1;
    ++m_atIndex;
    return true;
}

bool HXJSONDecoder::Parser::parseLiteral(const char* word, TokenType type) {
    // A literal sits inside a collection, so at least a closing bracket must follow: in "[true"
    // the word ends at 5, the input's length, and is refused. What follows is not looked at here;
    // in "[truex]" the 'x' fails as the next token.
    const std::size_t length = std::strlen(word);
    // The literal must be spelled out and must not end the input.
    if (m_atIndex + length >= m_length || std::memcmp(m_input + m_atIndex, word, length) != 0)
        return false;
    m_atIndex += length;
    m_token.type = type;
    return true;
}

// A string's hash depends on its text alone and equals stringHash of the same bytes, so the
// dictionary key hashes passed on by parseDictionary agree with it. A number's hash includes its
// type, which keeps a signed and an unsigned number with the same bytes apart.
std::uint32_t HXJSONDecoder::Parser::tokenHash() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_token.bytes.data());
    if (m_token.valueType == kStringValue)
        return hashBytes(kHashSeed, bytes, m_token.bytes.size());
    // A number's: the seed with its type (and an integer's low 32 bits) over its 8 bytes.
    std::uint32_t hash = kHashSeed + m_token.valueType;
    if (m_token.valueType == kSignedValue)
        hash += static_cast<std::uint32_t>(m_token.signedValue);
    else if (m_token.valueType == kUnsignedValue)
        hash += static_cast<std::uint32_t>(m_token.unsignedValue);
    return hashBytes(hash, bytes, m_token.bytes.size());
}

// The final word on a cache hit, since hashes and index tags can agree for different atoms.
// Numbers are compared by their bytes and type, not by numeric value.
bool HXJSONDecoder::Parser::holdsToken(const CacheItem& item) const {
    if (item.type != m_token.valueType || item.size != m_token.bytes.size() || item.object.isNil())
        return false;
    if (item.type == kStringValue)
        return sameAtomText(item.text, m_token.bytes.data(), item.size);
    return std::memcmp(item.numberBytes.data(), m_token.bytes.data(), item.numberBytes.size()) == 0;
}

// Returns the object for the string or number in m_token, from the cache where possible, and
// leaves its hash in m_token.hash for parseDictionary. Strings try the quick index first; after a
// miss there the full hash probes the slots, and a second miss makes a new object and stores it.
HXJCValue HXJSONDecoder::Parser::atom() {
    if (m_token.valueType == kStringValue && m_token.bytes.empty()) {
        m_token.hash = kHashSeed;
        return emptyString();
    }
    const auto size = static_cast<std::uint32_t>(m_token.bytes.size());
    const std::uint32_t type = m_token.valueType;
    // Strings go through the quick index; a number's 8 bytes are hashed about
    // as quickly, and most numbers are new (the index would mostly miss).
    std::uint16_t noEntry = 0;
    std::uint16_t tag = 0;
    // Numbers have no index entry, so the writes through this pointer further down land in a local
    // and leave the index alone.
    std::uint16_t* indexed = &noEntry;
    if (type == kStringValue) {
        const std::uint64_t quick =
            quickHash(reinterpret_cast<const unsigned char*>(m_token.bytes.data()), size, type);
        tag = quickIndexTag(quick);
        indexed = &m_cache.index[quickIndexEntry(quick)];
        // An entry packs the tag into the high bits and the slot number plus one into the low
        // bits; low bits of 0 mean that the entry is unused, which is why slot 0 is stored as 1.
        if ((*indexed & ~hxjson::kIndexSlotMask) == tag && (*indexed & hxjson::kIndexSlotMask) != 0) {
            // The slot may have been given to another atom since the entry was written, so its
            // content is checked before use.
            const CacheItem& item = m_cache.items[(*indexed & hxjson::kIndexSlotMask) - 1u];
            if (holdsToken(item)) {
                m_token.hash = item.hash; // equal bytes, equal hash
                return item.object;
            }
        }
    }

    const std::uint32_t hash = tokenHash();
    m_token.hash = hash;
    std::optional<std::size_t> emptySlot;
    // Looks at up to four slots a fixed step apart: with size + type = 9 the offsets from the hash
    // are 0, 12, 24 and 36. The mask works as a remainder only while kCacheSlots is a power of
    // two.
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::size_t slot = (hash + (size + type + 3u) * k) & (HXJSONDecoder::kCacheSlots - 1);
        // New atoms take the first empty slot on their path and atom empties none, so an equal
        // atom cannot lie beyond this one.
        if (m_cache.types[slot] == kNoValue) {
            emptySlot = slot;
            break;
        }
        // The small hash and type arrays rule out most slots before the larger item is touched.
        if (m_cache.hashes[slot] == hash && m_cache.types[slot] == type && holdsToken(m_cache.items[slot])) {
            *indexed = static_cast<std::uint16_t>(tag | (slot + 1));
            return m_cache.items[slot].object;
        }
    }

    HXJCValue made;
    switch (type) {
    case kStringValue:
        made = HXJCValue::string(m_token.bytes);
        break;
    case kSignedValue:
        made = HXJCValue::signedInteger(m_token.signedValue);
        break;
    case kUnsignedValue:
        // Up to 9223372036854775807 the object is a signed number; from 9223372036854775808 on it
        // stays unsigned.
        made = m_token.unsignedValue <= static_cast<std::uint64_t>(INT64_MAX)
                   ? HXJCValue::signedInteger(static_cast<std::int64_t>(m_token.unsignedValue))
                   : HXJCValue::unsignedInteger(m_token.unsignedValue);
        break;
    default:
        made = HXJCValue::real(m_token.doubleValue);
        break;
    }
    // No empty slot met: the first one probed takes the new object.
    const std::size_t slot = emptySlot.value_or(hash & (HXJSONDecoder::kCacheSlots - 1));
    CacheItem& item = m_cache.items[slot];
    // Replacing an older atom drops only the cache's reference, and collections that hold it keep
    // theirs. This reference also keeps alive the characters that item.text points to, so the two
    // must change together.
    item.object = made;
    if (type == kStringValue)
        item.text = made.asString().data();
    else
        std::memcpy(item.numberBytes.data(), m_token.bytes.data(), item.numberBytes.size());
    item.hash = hash;
    item.size = size;
    // The token's type, not the object's: an unsigned token stored as a signed object must still
    // match the next unsigned token. The hashes and types arrays repeat these fields and have to
    // agree with them.
    item.type = type;
    m_cache.hashes[slot] = hash;
    m_cache.types[slot] = static_cast<std::uint8_t>(type);
    *indexed = static_cast<std::uint16_t>(tag | (slot + 1));
    return made;
}

// Builds the value that the current token begins. Nil means failure, which is why a JSON null
// comes back as the null object instead.
HXJCValue HXJSONDecoder::Parser::objectForToken() {
    switch (m_token.type) {
    case TokenType::ArrayBegin:
    case TokenType::ObjectBegin: {
        // Tested before going deeper, so the recursion, and with it the call stack, stays bounded.
        // The depth is restored below whether or not the collection was read.
        if (m_depth >= HXJSONDecoder::kMaxNestingDepth) {
            error(kMaxDepthMessage);
            return HXJCValue();
        }
        ++m_depth;
        HXJCValue collection = m_token.type == TokenType::ArrayBegin ? parseArray() : parseDictionary();
        --m_depth;
        return collection;
    }
    case TokenType::String:
    case TokenType::Number:
        return atom();
    case TokenType::True:
        return HXJCValue::boolean(true);
    case TokenType::False:
        return HXJCValue::boolean(false);
    case TokenType::Null:
        return HXJCValue::null();
    default:
        return HXJCValue();
    }
}

std::string HXJSONDecoder::Parser::expectation(bool valueAllowed, bool commaAllowed, bool endAllowed,
                                               const char* valuePhrase, const char* endPhrase) const {
    std::vector<const char*> alternatives;
    if (valueAllowed)
        alternatives.push_back(valuePhrase);
    if (commaAllowed)
        alternatives.push_back("a comma");
    if (endAllowed)
        alternatives.push_back(endPhrase);
    // Used as both width and precision, so the format reads at most the token's bytes and the
    // input needs no zero byte at its end. For "[1 :]" the message is "Expected a comma or a ']',
    // not ':'".
    const int length = static_cast<int>(m_token.length);
    const char* text = reinterpret_cast<const char*>(m_input + m_token.start);
    switch (alternatives.size()) {
    case 1:
        return format("Expected %s, not '%*.*s'", alternatives[0], length, length, text);
    case 2:
        return format("Expected %s or %s, not '%*.*s'", alternatives[0], alternatives[1], length, length,
                      text);
    default:
        return format("Expected %s, %s, or %s, not '%*.*s", alternatives[0], alternatives[1], alternatives[2],
                      length, length, text);
    }
}

// Called with the '[' already read. Elements are pushed onto the shared stack from begin upwards,
// and a nested collection works above them and cuts back to its own start before it returns.
HXJCValue HXJSONDecoder::Parser::parseArray() {
    const std::size_t begin = m_objects.size();
    // Whatever happens, the stack goes back to where this collection began.
    struct Unwind {
        DecodeStack<HXJCValue>& objects;
        std::size_t begin;
        ~Unwind() { objects.cut(begin); }
    } unwind{m_objects, begin};
    // The three flags are the grammar's state: a value or the end at first, a comma or the end
    // after an element, and only a value after a comma.
    bool valueAllowed = true;
    bool commaAllowed = false;
    bool endAllowed = true;
    // A collection cut off by the end of the input stops without a message of
    // its own; the element or the top level that wanted it says what is missing.
    while (m_atIndex < m_length) {
        // After an element, a ',' or ']' usually follows at once.
        if (!(commaAllowed ? nextPunctuation() : nextToken()))
            return HXJCValue();
        const TokenType type = m_token.type;
        if (isValueToken(type)) {
            if (!valueAllowed) {
                error("Unexpected value.");
                return HXJCValue();
            }
            HXJCValue object = objectForToken();
            // A nested failure usually has its message already, which stays. For "[[" the inner
            // array stops silently at the end of the input, so this message is the one recorded.
            if (object.isNil()) {
                error("Internal error: Object == NULL");
                return HXJCValue();
            }
            m_objects.push(std::move(object));
            valueAllowed = false;
            commaAllowed = true;
            endAllowed = true;
        } else if (type == TokenType::Comma) {
            if (!commaAllowed) {
                error("Unexpected ','.");
                return HXJCValue();
            }
            valueAllowed = true;
            commaAllowed = false;
            // A comma must be followed by a value, so "[1,]" fails with "Unexpected ']'."
            endAllowed = false;
        } else if (type == TokenType::ArrayEnd) {
            if (!endAllowed) {
                error("Unexpected ']'.");
                return HXJCValue();
            }
            // The array is created before unwind's destructor cuts the stack, so the span is still
            // valid while create reads it.
            return HXJCArray::create(std::span<HXJCValue>(m_objects.at(begin), m_objects.size() - begin),
                                     m_mutable, m_storage);
        } else {
            error(expectation(valueAllowed, commaAllowed, endAllowed, "a value", "a ']'"));
            return HXJCValue();
        }
    }
    return HXJCValue();
}

// Works like parseArray, with keys and their hashes on two further stacks. A key is held in a
// local until its value is complete, then key, hash and value are pushed together.
HXJCValue HXJSONDecoder::Parser::parseDictionary() {
    const std::size_t begin = m_objects.size();
    // Needs its own mark because arrays push values without keys: in {"a":[1,{"b":2}]} the inner
    // dictionary begins at 1 on the object stack but at 0 on the key stack.
    const std::size_t keyBegin = m_keys.size();
    struct Unwind {
        Parser& parser;
        std::size_t begin;
        std::size_t keyBegin;
        ~Unwind() {
            parser.m_objects.cut(begin);
            parser.m_keys.cut(keyBegin);
            parser.m_hashes.cut(keyBegin);
        }
    } unwind{*this, begin, keyBegin};
    bool keyAllowed = true;
    bool commaAllowed = false;
    bool endAllowed = true;
    constexpr const char* kKeyPhrase = "a \"STRING\"";
    while (m_atIndex < m_length) {
        // After a pair, a ',' or '}' usually follows at once.
        if (!(commaAllowed ? nextPunctuation() : nextToken()))
            return HXJCValue();
        const TokenType type = m_token.type;
        if (type == TokenType::String) {
            if (!keyAllowed) {
                error("Unexpected string.");
                return HXJCValue();
            }
            HXJCValue key = atom();
            if (key.isNil()) {
                error("Internal error: Key == NULL.");
                return HXJCValue();
            }
            // Saved at once, because reading the ':' resets m_token.hash to 0.
            const std::uint32_t keyHash = m_token.hash;
            if (!nextPunctuation())
                return HXJCValue();
            if (m_token.type != TokenType::Separator) {
                error("Expected ':'.");
                return HXJCValue();
            }
            // The value may start with any token, so the punctuation shortcut would gain nothing
            // here.
            if (!nextToken())
                return HXJCValue();
            if (!isValueToken(m_token.type)) {
                error(expectation(keyAllowed, commaAllowed, endAllowed, "a value", "a '}'"));
                return HXJCValue();
            }
            HXJCValue object = objectForToken();
            if (object.isNil()) {
                error("Internal error: Object == NULL.");
                return HXJCValue();
            }
            // A collection inside this value has taken its elements (and
            // keys) off the stacks again.
            m_keys.push(std::move(key));
            m_hashes.push(keyHash);
            m_objects.push(std::move(object));
            keyAllowed = false;
            commaAllowed = true;
            endAllowed = true;
        } else if (type == TokenType::Comma) {
            if (!commaAllowed) {
                error("Unexpected ','.");
                return HXJCValue();
            }
            keyAllowed = true;
            commaAllowed = false;
            // After a comma another key is required, so {"a":1,} fails with "Unexpected '}'."
            endAllowed = false;
        } else if (type == TokenType::ObjectEnd) {
            if (!endAllowed) {
                error("Unexpected '}'.");
                return HXJCValue();
            }
            // Valid for all three stacks, as each pair adds one entry to each. Repeated keys are
            // not filtered here; create receives the pairs in input order.
            const std::size_t count = m_objects.size() - begin;
            return HXJCDictionary::create(std::span<HXJCValue>(m_keys.at(keyBegin), count),
                                          std::span<const std::uint32_t>(m_hashes.at(keyBegin), count),
                                          std::span<HXJCValue>(m_objects.at(begin), count), m_mutable,
                                          m_storage);
        } else {
            error(expectation(keyAllowed, commaAllowed, endAllowed, kKeyPhrase, "a '}'"));
            return HXJCValue();
        }
    }
    return HXJCValue();
}

// Reads one top-level array or object and then checks what follows it. Its errors run from
// specific to general, and since the first one is kept, the later ones fill in only where nothing
// was recorded.
HXJCValue HXJSONDecoder::Parser::parseIt() {
    HXJCValue result;
    if (m_length > 0 && nextToken()) {
        if (m_token.type == TokenType::ArrayBegin || m_token.type == TokenType::ObjectBegin)
            result = objectForToken();
        else
            error("Expected either '[' or '{'.");
    }
    // Covers empty input and a top-level collection that was cut off, such as "[", which stops
    // without a message of its own.
    if (result.isNil() && m_atIndex >= m_length)
        error("Reached the end of the buffer.");
    if (result.isNil()) {
        error("Unable to parse JSON.");
        return result;
    }
    if (m_atIndex < m_length) {
        skipWhitespace();
        // White space, and comments where the option allows them, may follow the value. Other
        // text, as in "[1] x", makes the whole parse fail unless the option permits it.
        if (m_atIndex < m_length && !has(HXJSONDecoder::HXJCParseOptionPermitTextAfterValidJSON)) {
            error("A valid JSON object was parsed but there were additional non-white-space characters "
                  "remaining.");
            return HXJCValue();
        }
    }
    return result;
}

// Uses the same seed and steps as tokenHash does for strings, so a text hashed here matches a
// parsed key; the two must change together.
std::uint32_t HXJSONDecoder::stringHash(std::string_view bytes) {
    return hashBytes(kHashSeed, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::shared_ptr<HXJSONDecoder> HXJSONDecoder::decoder() {
    return decoderWithParseOptions(HXJCParseOptionStrict);
}

std::shared_ptr<HXJSONDecoder> HXJSONDecoder::decoderWithParseOptions(std::uint32_t parseOptions) {
    return std::make_shared<HXJSONDecoder>(parseOptions);
}

// Options from kFirstInvalidOptions upwards are a caller's mistake and throw, before any state is
// made.
HXJSONDecoder::HXJSONDecoder(std::uint32_t parseOptions) {
    if (parseOptions >= kFirstInvalidOptions)
        throw core::InvalidArgumentException("Invalid parse options.");
    m_state = std::make_unique<ParseState>();
    m_state->options = parseOptions;
}

// Defined here because the unique_ptr needs ParseState to be a complete type in order to delete
// it.
HXJSONDecoder::~HXJSONDecoder() = default;

// Misuse by the caller throws, while bad JSON is reported through error with a nil result. The
// Parser is new for each call but works on the decoder's cache, so one decoder must not parse on
// two threads at once.
HXJCValue HXJSONDecoder::parse(const char* string, std::size_t length, bool mutableCollections,
                               core::Error* error) {
    if (!m_state)
        throw core::InternalInconsistencyException("parseState is NULL.");
    if (!string)
        throw core::InvalidArgumentException("The string argument is NULL.");
    Parser parser(reinterpret_cast<const unsigned char*>(string), length, m_state->options,
                  mutableCollections, m_state->cache);
    HXJCValue result = parser.parseIt();
    // On success the caller's error is left untouched, so the result, not error, tells whether
    // parsing worked.
    if (parser.error() && error)
        *error = *parser.error();
    return parser.error() ? HXJCValue() : result;
}

HXJCValue HXJSONDecoder::objectWithUTF8String(const char* string, std::size_t length, core::Error* error) {
    return parse(string, length, false, error);
}

HXJCValue HXJSONDecoder::mutableObjectWithUTF8String(const char* string, std::size_t length,
                                                     core::Error* error) {
    return parse(string, length, true, error);
}

// The pointer form exists for the null check, which throws; the reference form does the work.
HXJCValue HXJSONDecoder::objectWithData(const core::Bytes* jsonData, core::Error* error) {
    if (!jsonData)
        throw core::InvalidArgumentException("The jsonData argument is NULL.");
    return objectWithData(*jsonData, error);
}

HXJCValue HXJSONDecoder::objectWithData(const core::Bytes& jsonData, core::Error* error) {
    static const char kNoBytes = 0;
    // An empty buffer may have a null data pointer, which parse would reject with an exception.
    // Pointing at a dummy byte with length 0 makes it an ordinary parse error instead.
    const char* bytes = jsonData.empty() ? &kNoBytes : reinterpret_cast<const char*>(jsonData.data());
    return parse(bytes, jsonData.size(), false, error);
}

HXJCValue HXJSONDecoder::mutableObjectWithData(const core::Bytes* jsonData, core::Error* error) {
    if (!jsonData)
        throw core::InvalidArgumentException("The jsonData argument is NULL.");
    return mutableObjectWithData(*jsonData, error);
}

HXJCValue HXJSONDecoder::mutableObjectWithData(const core::Bytes& jsonData, core::Error* error) {
    static const char kNoBytes = 0;
    const char* bytes = jsonData.empty() ? &kNoBytes : reinterpret_cast<const char*>(jsonData.data());
    return parse(bytes, jsonData.size(), true, error);
}

HXJCValue HXJSONDecoder::parseUTF8String(const char* string, std::size_t length, core::Error* error) {
    return objectWithUTF8String(string, length, error);
}

HXJCValue HXJSONDecoder::parseJSONData(const core::Bytes* jsonData, core::Error* error) {
    return objectWithData(jsonData, error);
}

// Does nothing after releaseState. Objects already returned keep their own references to cached
// strings and numbers.
void HXJSONDecoder::clearCache() {
    if (!m_state)
        return;
    m_state->cache.clear();
}

// Ends the decoder's use: a later parse throws because the state is gone. A second call does
// nothing.
void HXJSONDecoder::releaseState() {
    m_state.reset();
}

} // namespace lirvo
