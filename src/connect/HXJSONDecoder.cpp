#include "connect/HXJSONDecoder.h"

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

// The value types, as they enter the cache's probe step and the number hash.
enum ValueType : std::uint32_t {
    kNoValue = 0,
    kStringValue = 5,
    kSignedValue = 7,
    kUnsignedValue = 11,
    kDoubleValue = 13
};

enum class TokenType {
    None,
    Number,
    String,
    ObjectBegin,
    ObjectEnd,
    ArrayBegin,
    ArrayEnd,
    Separator,
    Comma,
    True,
    False,
    Null
};

constexpr const char* kUnexpectedToken =
    "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', 'NUMBER'.";
constexpr const char* kMaxDepthMessage = "Maximum nesting depth (1024) exceeded.";
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

std::uint32_t hashStep(std::uint32_t hash, unsigned char byte) {
    // ((hash * 33) + byte - 29) ^ (hash >> 19), with the byte's part worked
    // out apart from the hash: the step is the loop's chain, and left to
    // itself the compiler folds the byte in with a slower three-part add.
    std::uint32_t addend = static_cast<std::uint32_t>(byte) - 29u;
#if defined(__GNUC__)
    __asm__("" : "+r"(addend));
#endif
    return ((hash << 5) + (hash + addend)) ^ (hash >> 19);
}

std::uint32_t hashBytes(std::uint32_t hash, const unsigned char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        hash = hashStep(hash, bytes[i]);
    return hash;
}

// The bytes of eight that end a run of plain text in a string: a double
// quote, a backslash, a control byte or a byte of 0x80 and more. Each such
// byte's high bit is set in the result; the lowest one set is exact (a borrow
// may mark bytes above it).
std::uint64_t stringStops(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    return (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
            ((word - kOnes * 0x20) & ~word) | word) &
           kHighBits;
}

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    std::va_list arguments;
    va_start(arguments, pattern);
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

// The shared empty string.
const HXJCValue& emptyString() {
    static const HXJCValue* empty = new HXJCValue(HXJCValue::string(std::string()));
    return *empty;
}

bool isValueToken(TokenType type) {
    switch (type) {
    case TokenType::Number:
    case TokenType::String:
    case TokenType::ObjectBegin:
    case TokenType::ArrayBegin:
    case TokenType::True:
    case TokenType::False:
    case TokenType::Null:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

struct CacheItem {
    HXJCValue object;
    std::uint32_t hash{0};
    std::uint32_t size{0};
    std::uint32_t type{kNoValue};
    // The value's bytes: a string's are its object's text (which never
    // changes while the slot holds it), a number's are here. A key's hash is
    // its string hash, so a slot needs no key hash of its own.
    union {
        const char* text{nullptr};
        std::array<unsigned char, 8> numberBytes;
    };
};
static_assert(sizeof(CacheItem) == 40, "a cache slot stays small: 1,024 of them are read at random");

// Where a string atom sits in the cache, found without the codec's hash: a
// table of slot numbers (plus one; 0 for none) under a quick hash of the
// string's bytes, each with a tag of five more bits of that hash, so that a
// different string under the same entry is mostly told apart without reading
// the slot. Entries may go stale when a slot is taken by another atom; a hit
// counts only when the slot still holds equal bytes. Slots are never emptied
// one by one (only all together), so an atom found there is the one the probe
// of the cache would find: no slot before it on its probe path is empty and no
// atom is cached twice.
constexpr std::size_t kIndexBits = 12;
constexpr std::size_t kIndexSize = std::size_t{1} << kIndexBits;
constexpr std::uint16_t kIndexSlotBits = 11;
constexpr std::uint16_t kIndexSlotMask = (1u << kIndexSlotBits) - 1;
static_assert(HXJSONDecoder::kCacheSlots < kIndexSlotMask, "slot numbers fit the index");

// The cache: its slots, and for the probe the slots' hashes and value types
// (kNoValue: empty) apart, 5 KiB read where the slots would be 40.
struct AtomCache {
    std::vector<CacheItem> items = std::vector<CacheItem>(HXJSONDecoder::kCacheSlots);
    std::array<std::uint32_t, HXJSONDecoder::kCacheSlots> hashes{};
    std::array<std::uint8_t, HXJSONDecoder::kCacheSlots> types{};
    std::vector<std::uint16_t> index = std::vector<std::uint16_t>(kIndexSize);

    void clear() {
        for (CacheItem& item : items)
            item = CacheItem();
        hashes.fill(0);
        types.fill(kNoValue);
        std::fill(index.begin(), index.end(), std::uint16_t{0});
    }
};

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
        a = bytes[0] | (std::uint64_t{bytes[length / 2]} << 8) | (std::uint64_t{bytes[length - 1]} << 16);
    }
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^
                      (c * 0x165667B19E3779F9ull) ^ ((static_cast<std::uint64_t>(length) << 8) | type);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h;
}

std::size_t quickIndexEntry(std::uint64_t quick) {
    return static_cast<std::size_t>(quick >> (64 - kIndexBits));
}

std::uint16_t quickIndexTag(std::uint64_t quick) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(quick >> 20) & ~kIndexSlotMask);
}

// Equal texts of `length` bytes: the short ones (keys, mostly) with a few
// loads that stay within both texts, the rest with memcmp.
bool sameAtomText(const char* a, const char* b, std::size_t length) {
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

// One of a parse's stacks: a vector used up to `top`, grown in large steps,
// so that a push stays a store where the vector's own push is called out of
// line. Values above the top are nil (numbers there are left as they were).
template <class Item> struct DecodeStack {
    std::vector<Item> items;
    std::size_t top{0};

    std::size_t size() const { return top; }
    Item* at(std::size_t index) { return items.data() + index; }
    void push(Item item) {
        if (top == items.size()) [[unlikely]]
            grow();
        items[top++] = std::move(item);
    }
    // Drops the entries from `size` on. Those a collection took over are
    // empty already (moved from).
    void cut(std::size_t size) {
        if constexpr (!std::is_trivially_destructible_v<Item>) {
            for (std::size_t i = size; i < top; ++i)
                if (!items[i].isNil())
                    items[i] = Item();
        }
        top = size;
    }
    [[gnu::noinline]] void grow() { items.resize(items.size() < 256 ? 256 : items.size() * 2); }
};

struct Token {
    TokenType type{TokenType::None};
    std::size_t start{0};
    std::size_t length{0};
    // The value of a string or number token.
    std::uint32_t valueType{kNoValue};
    std::string_view bytes; // a string's decoded bytes, a number's 8 bytes
    std::uint32_t hash{0};
    std::int64_t signedValue{0};
    std::uint64_t unsignedValue{0};
    double doubleValue{0};
    std::array<unsigned char, 8> numberBytes{};
};

} // namespace

struct HXJSONDecoder::ParseState {
    std::uint32_t options{0};
    AtomCache cache;
};

class HXJSONDecoder::Parser final {
public:
    Parser(const unsigned char* input, std::size_t length, std::uint32_t options, bool mutableCollections,
           AtomCache& cache)
        : m_input(input)
        , m_length(length)
        , m_options(options)
        , m_mutable(mutableCollections)
        , m_cache(cache) {}

    HXJCValue parseIt();
    const std::optional<core::Error>& error() const { return m_error; }

private:
    bool has(std::uint32_t option) const { return (m_options & option) != 0; }
    void error(const std::string& message);
    std::size_t newlineLength(std::size_t at) const;
    void skipWhitespace();
    bool nextToken();
    // nextToken, quicker when a ':', ',', ']' or '}' follows at once.
    bool nextPunctuation();
    bool parseString();
    // Where the plain text from `i` ends: at a double quote, a backslash, a
    // control byte, a byte that begins no well-formed, valid UTF-8 sequence,
    // or the end of the input.
    [[gnu::always_inline]] std::size_t plainTextEnd(std::size_t i) const;
    // The rest of a string from `i` on (the fast scan stopped there), decoded
    // into the token buffer.
    [[gnu::noinline]] bool parseStringByteByByte(std::size_t open, std::size_t i);
    bool finishString(std::size_t start, std::string_view bytes);
    bool parseNumber();
    bool convertNumberText(const std::string& text, bool floating, std::uint64_t* bits);
    bool parseLiteral(const char* word, TokenType type);
    HXJCValue objectForToken();
    HXJCValue atom();
    std::uint32_t tokenHash() const;
    bool holdsToken(const CacheItem& item) const;
    HXJCValue parseArray();
    HXJCValue parseDictionary();
    std::string expectation(bool valueAllowed, bool commaAllowed, bool endAllowed, const char* valuePhrase,
                            const char* endPhrase) const;

    const unsigned char* m_input;
    std::size_t m_length;
    std::uint32_t m_options;
    bool m_mutable;
    AtomCache& m_cache;

    std::size_t m_atIndex{0};
    std::size_t m_lineNumber{1};
    std::size_t m_depth{0};
    Token m_token;
    std::string m_buffer; // strings with escapes or repairs are decoded here
    // The object stack: the elements of the collections being parsed, each
    // collection's from where it began; the keys and their hashes of the
    // dictionaries being parsed on stacks of their own, each dictionary's
    // from where it began, so its pairs are level at its end.
    DecodeStack<HXJCValue> m_objects;
    DecodeStack<HXJCValue> m_keys;
    DecodeStack<std::uint32_t> m_hashes;
    HXJCStorageBlock::Cursor m_storage; // where this parse's collections are made
    std::optional<core::Error> m_error;
};

void HXJSONDecoder::Parser::error(const std::string& message) {
    if (m_error)
        return;
    m_error = core::Error{
        HXJSONDecoder::kErrorDomain, HXJSONDecoder::kErrorCode, message,
        core::Value::dictionary({{HXJSONDecoder::kDescriptionKey, message},
                                 {HXJSONDecoder::kAtIndexKey, static_cast<long long>(m_atIndex)},
                                 {HXJSONDecoder::kLineNumberKey, static_cast<long long>(m_lineNumber)}})};
}

std::size_t HXJSONDecoder::Parser::newlineLength(std::size_t at) const {
    const unsigned char c = m_input[at];
    if (c == '\n')
        return 1;
    if (c == '\r')
        return at + 1 < m_length && m_input[at + 1] == '\n' ? 2 : 1;
    if (has(HXJSONDecoder::HXJCParseOptionUnicodeNewlines)) {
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
        return;
    }
}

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
            if (m_input[m_atIndex] == '-' || (m_input[m_atIndex] >= '0' && m_input[m_atIndex] <= '9'))
                ok = parseNumber();
            break;
        }
    }
    if (!ok) {
        m_token.type = TokenType::None;
        error(kUnexpectedToken);
        return false;
    }
    m_token.start = start;
    m_token.length = m_atIndex - start;
    return true;
}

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
    const std::size_t length = std::strlen(word);
    // The literal must be spelled out and must not end the input.
    if (m_atIndex + length >= m_length || std::memcmp(m_input + m_atIndex, word, length) != 0)
        return false;
    m_atIndex += length;
    m_token.type = type;
    return true;
}

bool HXJSONDecoder::Parser::finishString(std::size_t end, std::string_view bytes) {
    m_token.type = TokenType::String;
    m_token.valueType = kStringValue;
    m_token.bytes = bytes; // hashed when the cache needs it (atom)
    m_atIndex = end;
    return true;
}

inline std::size_t HXJSONDecoder::Parser::plainTextEnd(std::size_t i) const {
    // Plain text eight or sixteen bytes at a time, a UTF-8 sequence at once.
    while (true) {
        bool stopFound = false;
#if defined(__SSE2__)
        // Sixteen bytes at a time: as signed bytes, the control bytes and
        // those of 0x80 and more are the ones below a space.
        const __m128i quotes = _mm_set1_epi8('"');
        const __m128i backslashes = _mm_set1_epi8('\\');
        const __m128i spaces = _mm_set1_epi8(' ');
        while (i + sizeof(__m128i) <= m_length) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_input + i));
            const __m128i stops =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quotes), _mm_cmpeq_epi8(chunk, backslashes)),
                             _mm_cmplt_epi8(chunk, spaces));
            if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops))) {
                i += static_cast<std::size_t>(std::countr_zero(mask));
                stopFound = true;
                break;
            }
            i += sizeof(__m128i);
        }
#endif
        if (std::endian::native == std::endian::little && !stopFound) {
            while (i + sizeof(std::uint64_t) <= m_length) {
                std::uint64_t word;
                std::memcpy(&word, m_input + i, sizeof word);
                if (const std::uint64_t stops = stringStops(word)) {
                    i += static_cast<std::size_t>(std::countr_zero(stops)) / 8;
                    break;
                }
                i += sizeof word;
            }
        }
        if (i >= m_length)
            return i;
        const unsigned char c = m_input[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\' || c < 0x20)
                return i;
            ++i;
            continue;
        }
        // Three bytes led by E1-EC (U+1000-CFFF, where the CJK text lies)
        // need no more than two continuation bytes: no overlong form, no
        // surrogate and no invalid code point can be written with them.
        if (c >= 0xE1 && c <= 0xEC && i + 2 < m_length && (m_input[i + 1] & 0xC0) == 0x80 &&
            (m_input[i + 2] & 0xC0) == 0x80) {
            i += 3;
            // CJK text runs on: the next characters are likely the same.
            while (i + 2 < m_length && m_input[i] >= 0xE1 && m_input[i] <= 0xEC &&
                   (m_input[i + 1] & 0xC0) == 0x80 && (m_input[i + 2] & 0xC0) == 0x80)
                i += 3;
            continue;
        }
        const std::size_t sequence = HXJCUtf8::validSequenceLength(m_input + i, m_length - i);
        if (sequence == 0)
            return i;
        i += sequence;
    }
}

bool HXJSONDecoder::Parser::parseString() {
    const std::size_t open = m_atIndex;
    // The fast scan passes plain text and well-formed, valid UTF-8 without
    // copying.
    std::size_t i = plainTextEnd(open + 1);
    if (i < m_length && m_input[i] == '"')
        return finishString(
            i + 1, std::string_view(reinterpret_cast<const char*>(m_input + open + 1), i - open - 1));
    return parseStringByteByByte(open, i);
}

bool HXJSONDecoder::Parser::parseStringByteByByte(std::size_t open, std::size_t i) {
    const bool loose = has(HXJSONDecoder::HXJCParseOptionLooseUnicode);
    auto failed = [&](const std::string& message) {
        error(message);
        error("Invalid string.");
        return false;
    };
    auto readHex = [&](std::size_t at, std::uint32_t* value) -> std::optional<std::string> {
        std::uint32_t result = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            if (at + k >= m_length)
                return std::string("Invalid string.");
            const int digit = hexValue(m_input[at + k]);
            if (digit < 0)
                return format(
                    "Unexpected character found in \\u Unicode escape sequence.  Found '%c', expected "
                    "[0-9a-fA-F].",
                    m_input[at + k]);
            result = result * 16 + static_cast<std::uint32_t>(digit);
        }
        *value = result;
        return std::nullopt;
    };

    m_buffer.assign(reinterpret_cast<const char*>(m_input + open + 1), i - open - 1);
    while (true) {
        // The text up to the next byte that needs a look of its own goes in
        // unchanged.
        if (const std::size_t plainEnd = plainTextEnd(i); plainEnd != i) {
            m_buffer.append(reinterpret_cast<const char*>(m_input + i), plainEnd - i);
            i = plainEnd;
        }
        if (i >= m_length)
            return failed("Invalid string.");
        const unsigned char c = m_input[i];
        if (c == '"')
            return finishString(i + 1, m_buffer);
        if (c < 0x20)
            return failed(format("Invalid character < 0x20 found in string: 0x%2.2x.", c));
        if (c >= 0x80) {
            HXJCUtf8::Sequence sequence = HXJCUtf8::convertSingleCodePointInUTF8(m_input + i, m_length - i);
            if (sequence.status == HXJCUtf8::Status::Ok) {
                m_buffer.append(reinterpret_cast<const char*>(m_input + i), sequence.length);
                i += sequence.length;
                continue;
            }
            if (sequence.status == HXJCUtf8::Status::CutOff)
                return failed("End of buffer reached while parsing UTF8 in \"\" string.");
            if (!loose)
                return failed("Illegal UTF8 sequence found in \"\" string.");
            // The lead byte and the continuation bytes after it, at most as
            // many as it announces, become one U+FFFD.
            m_buffer += kReplacementCharacter;
            std::size_t announced = static_cast<std::size_t>(std::countl_one(c)) - 1;
            ++i;
            for (std::size_t k = 0; k < announced && i < m_length && (m_input[i] & 0xC0) == 0x80; ++k)
                ++i;
            continue;
        }
        if (c != '\\') {
            m_buffer += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= m_length)
            return failed("Invalid string.");
        const unsigned char escaped = m_input[i + 1];
        i += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            m_buffer += static_cast<char>(escaped);
            continue;
        case 'b':
            m_buffer += '\b';
            continue;
        case 'f':
            m_buffer += '\f';
            continue;
        case 'n':
            m_buffer += '\n';
            continue;
        case 'r':
            m_buffer += '\r';
            continue;
        case 't':
            m_buffer += '\t';
            continue;
        case 'u':
            break;
        default:
            return failed("Invalid escape sequence found in \"\" string.");
        }
        std::uint32_t codePoint = 0;
        if (std::optional<std::string> bad = readHex(i, &codePoint))
            return failed(*bad);
        i += 4;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (!(i + 1 < m_length && m_input[i] == '\\' && m_input[i + 1] == 'u')) {
                if (!loose)
                    return failed(
                        "Required a second \\u Unicode escape sequence following a surrogate \\u Unicode "
                        "escape sequence.");
                // The byte that broke the pair is read again as text.
                m_buffer += kReplacementCharacter;
                continue;
            }
            std::uint32_t low = 0;
            if (std::optional<std::string> bad = readHex(i + 2, &low))
                return failed(*bad);
            i += 6;
            if (low < 0xDC00 || low > 0xDFFF) {
                if (!loose)
                    return failed("Illegal \\u Unicode escape sequence.");
                m_buffer += kReplacementCharacter;
                continue;
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        if (HXJCUtf8::isInvalidCodePoint(codePoint)) {
            if (!loose)
                return failed("Illegal \\u Unicode escape sequence.");
            m_buffer += kReplacementCharacter;
            continue;
        }
        HXJCUtf8::append(m_buffer, codePoint);
    }
}

bool HXJSONDecoder::Parser::parseNumber() {
    const std::size_t start = m_atIndex;
    std::size_t i = start;
    auto isDigit = [&](std::size_t at) { return at < m_length && m_input[at] >= '0' && m_input[at] <= '9'; };
    auto invalid = [&]() {
        error("Invalid number.");
        return false;
    };
    bool floating = false;
    const bool negative = m_input[i] == '-';
    if (negative)
        ++i;
    if (!isDigit(i))
        return invalid();
    // The integer part's value as it is read; it is exact up to 19 digits.
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    if (m_input[i] == '0') {
        ++i;
        digits = 1;
    } else {
        while (isDigit(i)) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(m_input[i] - '0');
            ++digits;
            ++i;
        }
    }
    // A decimal fraction's digits, all of them read as one integer while
    // there are at most 19 digits in all.
    std::uint64_t mantissa = magnitude;
    std::size_t mantissaDigits = digits;
    std::size_t fractionDigits = 0;
    bool exponent = false;
    if (i < m_length && m_input[i] == '.') {
        ++i;
        if (!isDigit(i))
            return invalid();
        while (isDigit(i)) {
            if (mantissaDigits < 19)
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(m_input[i] - '0');
            ++mantissaDigits;
            ++fractionDigits;
            ++i;
        }
        floating = true;
    }
    if (i < m_length && (m_input[i] == 'e' || m_input[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < m_length && (m_input[i] == '+' || m_input[i] == '-'))
            ++i;
        if (!isDigit(i))
            return invalid();
        while (isDigit(i))
            ++i;
        floating = true;
    }
    // A number that runs to the end of the input is never finished.
    if (i >= m_length)
        return invalid();
    // -0 has no integer of its own: it is the double -0.0.
    if (!floating && negative && digits == 1 && magnitude == 0)
        floating = true;

    const char* first = reinterpret_cast<const char*>(m_input + start);
    const char* last = reinterpret_cast<const char*>(m_input + i);
    std::uint64_t bits = 0;
    bool converted = false;
    if (floating && !exponent && mantissa != 0 && mantissaDigits <= 15 &&
        fractionDigits < kExactPowersOfTen.size()) {
        // Digits and power of ten are both exact doubles, so the one rounding
        // of the division gives the nearest double, as from_chars would.
        double value = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
        if (negative)
            value = -value;
        m_token.valueType = kDoubleValue;
        m_token.doubleValue = value;
        std::memcpy(&bits, &value, sizeof bits);
        converted = true;
    } else if (floating) {
        double value = 0;
        const std::from_chars_result read = std::from_chars(first, last, value);
        // Zero and the infinities are where the range ends: the C library
        // decides those (and anything else from_chars does not take).
        if (read.ec == std::errc() && read.ptr == last && value != 0.0 && !std::isinf(value)) {
            m_token.valueType = kDoubleValue;
            m_token.doubleValue = value;
            std::memcpy(&bits, &value, sizeof bits);
            converted = true;
        }
    } else if (negative) {
        if (digits < 19 || (digits == 19 && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1)) {
            const auto value = static_cast<std::int64_t>(0 - magnitude);
            m_token.valueType = kSignedValue;
            m_token.signedValue = value;
            std::memcpy(&bits, &value, sizeof bits);
            converted = true;
        }
    } else if (digits <= 19) {
        m_token.valueType = kUnsignedValue;
        m_token.unsignedValue = magnitude;
        bits = magnitude;
        converted = true;
    }
    if (!converted && !convertNumberText(std::string(first, last), floating, &bits))
        return invalid();

    std::memcpy(m_token.numberBytes.data(), &bits, sizeof bits);
    m_token.bytes = std::string_view(reinterpret_cast<const char*>(m_token.numberBytes.data()), 8);
    m_token.type = TokenType::Number;
    m_atIndex = i;
    return true;
}

// The C library's conversions, for what the quick ones leave: integers of 19
// digits and more, doubles at the ends of the range. Their range errors are
// the messages.
bool HXJSONDecoder::Parser::convertNumberText(const std::string& text, bool floating, std::uint64_t* bits) {
    char* end = nullptr;
    errno = 0;
    if (floating) {
        const double value = std::strtod(text.c_str(), &end);
        // The C library also reports a range error for a subnormal result,
        // which is a number all the same (it would be called an "overflow");
        // only a result of 0 or an infinity is out of range.
        if (errno == ERANGE && (value == 0.0 || std::isinf(value))) {
            error(format("The value '%s' could not be represented as a 'double' due to %s.", text.c_str(),
                         value == 0.0 ? "underflow" : "overflow"));
            return false;
        }
        m_token.valueType = kDoubleValue;
        m_token.doubleValue = value;
        std::memcpy(bits, &value, sizeof *bits);
    } else if (text.front() == '-') {
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (errno == ERANGE) {
            error(format("The value '%s' exceeded the minimum value that could be represented: %lld.",
                         text.c_str(), value));
            return false;
        }
        m_token.valueType = kSignedValue;
        m_token.signedValue = value;
        std::memcpy(bits, &value, sizeof *bits);
    } else {
        const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        if (errno == ERANGE) {
            error(format("The value '%s' exceeded the maximum value that could be represented: %llu.",
                         text.c_str(), value));
            return false;
        }
        m_token.valueType = kUnsignedValue;
        m_token.unsignedValue = value;
        std::memcpy(bits, &value, sizeof *bits);
    }
    if (end != text.c_str() + text.size()) {
        error("The conversion function did not consume all of the number tokens characters.");
        return false;
    }
    return true;
}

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

bool HXJSONDecoder::Parser::holdsToken(const CacheItem& item) const {
    if (item.type != m_token.valueType || item.size != m_token.bytes.size() || item.object.isNil())
        return false;
    if (item.type == kStringValue)
        return sameAtomText(item.text, m_token.bytes.data(), item.size);
    return std::memcmp(item.numberBytes.data(), m_token.bytes.data(), item.numberBytes.size()) == 0;
}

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
    std::uint16_t* indexed = &noEntry;
    if (type == kStringValue) {
        const std::uint64_t quick =
            quickHash(reinterpret_cast<const unsigned char*>(m_token.bytes.data()), size, type);
        tag = quickIndexTag(quick);
        indexed = &m_cache.index[quickIndexEntry(quick)];
        if ((*indexed & ~kIndexSlotMask) == tag && (*indexed & kIndexSlotMask) != 0) {
            const CacheItem& item = m_cache.items[(*indexed & kIndexSlotMask) - 1u];
            if (holdsToken(item)) {
                m_token.hash = item.hash; // equal bytes, equal hash
                return item.object;
            }
        }
    }

    const std::uint32_t hash = tokenHash();
    m_token.hash = hash;
    std::optional<std::size_t> emptySlot;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::size_t slot = (hash + (size + type + 3u) * k) & (HXJSONDecoder::kCacheSlots - 1);
        if (m_cache.types[slot] == kNoValue) {
            emptySlot = slot;
            break;
        }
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
    item.object = made;
    if (type == kStringValue)
        item.text = made.asString().data();
    else
        std::memcpy(item.numberBytes.data(), m_token.bytes.data(), item.numberBytes.size());
    item.hash = hash;
    item.size = size;
    item.type = type;
    m_cache.hashes[slot] = hash;
    m_cache.types[slot] = static_cast<std::uint8_t>(type);
    *indexed = static_cast<std::uint16_t>(tag | (slot + 1));
    return made;
}

HXJCValue HXJSONDecoder::Parser::objectForToken() {
    switch (m_token.type) {
    case TokenType::ArrayBegin:
    case TokenType::ObjectBegin: {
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

HXJCValue HXJSONDecoder::Parser::parseArray() {
    const std::size_t begin = m_objects.size();
    // Whatever happens, the stack goes back to where this collection began.
    struct Unwind {
        DecodeStack<HXJCValue>& objects;
        std::size_t begin;
        ~Unwind() { objects.cut(begin); }
    } unwind{m_objects, begin};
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
            endAllowed = false;
        } else if (type == TokenType::ArrayEnd) {
            if (!endAllowed) {
                error("Unexpected ']'.");
                return HXJCValue();
            }
            return HXJCArray::create(std::span<HXJCValue>(m_objects.at(begin), m_objects.size() - begin),
                                     m_mutable, m_storage);
        } else {
            error(expectation(valueAllowed, commaAllowed, endAllowed, "a value", "a ']'"));
            return HXJCValue();
        }
    }
    return HXJCValue();
}

HXJCValue HXJSONDecoder::Parser::parseDictionary() {
    const std::size_t begin = m_objects.size();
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
            const std::uint32_t keyHash = m_token.hash;
            if (!nextPunctuation())
                return HXJCValue();
            if (m_token.type != TokenType::Separator) {
                error("Expected ':'.");
                return HXJCValue();
            }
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
            endAllowed = false;
        } else if (type == TokenType::ObjectEnd) {
            if (!endAllowed) {
                error("Unexpected '}'.");
                return HXJCValue();
            }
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

HXJCValue HXJSONDecoder::Parser::parseIt() {
    HXJCValue result;
    if (m_length > 0 && nextToken()) {
        if (m_token.type == TokenType::ArrayBegin || m_token.type == TokenType::ObjectBegin)
            result = objectForToken();
        else
            error("Expected either '[' or '{'.");
    }
    if (result.isNil() && m_atIndex >= m_length)
        error("Reached the end of the buffer.");
    if (result.isNil()) {
        error("Unable to parse JSON.");
        return result;
    }
    if (m_atIndex < m_length) {
        skipWhitespace();
        if (m_atIndex < m_length && !has(HXJSONDecoder::HXJCParseOptionPermitTextAfterValidJSON)) {
            error("A valid JSON object was parsed but there were additional non-white-space characters "
                  "remaining.");
            return HXJCValue();
        }
    }
    return result;
}

std::uint32_t HXJSONDecoder::stringHash(std::string_view bytes) {
    return hashBytes(kHashSeed, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::shared_ptr<HXJSONDecoder> HXJSONDecoder::decoder() {
    return decoderWithParseOptions(HXJCParseOptionStrict);
}

std::shared_ptr<HXJSONDecoder> HXJSONDecoder::decoderWithParseOptions(std::uint32_t parseOptions) {
    return std::make_shared<HXJSONDecoder>(parseOptions);
}

HXJSONDecoder::HXJSONDecoder(std::uint32_t parseOptions) {
    if (parseOptions >= kFirstInvalidOptions)
        throw core::InvalidArgumentException("Invalid parse options.");
    m_state = std::make_unique<ParseState>();
    m_state->options = parseOptions;
}

HXJSONDecoder::~HXJSONDecoder() = default;

HXJCValue HXJSONDecoder::parse(const char* string, std::size_t length, bool mutableCollections,
                               core::Error* error) {
    if (!m_state)
        throw core::InternalInconsistencyException("parseState is NULL.");
    if (!string)
        throw core::InvalidArgumentException("The string argument is NULL.");
    Parser parser(reinterpret_cast<const unsigned char*>(string), length, m_state->options,
                  mutableCollections, m_state->cache);
    HXJCValue result = parser.parseIt();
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

HXJCValue HXJSONDecoder::objectWithData(const core::Bytes* jsonData, core::Error* error) {
    if (!jsonData)
        throw core::InvalidArgumentException("The jsonData argument is NULL.");
    return objectWithData(*jsonData, error);
}

HXJCValue HXJSONDecoder::objectWithData(const core::Bytes& jsonData, core::Error* error) {
    static const char kNoBytes = 0;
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

void HXJSONDecoder::clearCache() {
    if (!m_state)
        return;
    m_state->cache.clear();
}

void HXJSONDecoder::releaseState() {
    m_state.reset();
}

} // namespace lirvo
