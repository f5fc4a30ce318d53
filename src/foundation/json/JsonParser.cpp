#include "foundation/json/JsonParser.h"

#include "core/Text.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace lirvo {

namespace {

constexpr bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

// The bytes of `word` (eight, read little-endian) that are not plain ASCII
// text: the double quote, the backslash, a byte below 0x20 or one of 0x80
// and above. The lowest set flag is exact, so its position is the first
// such byte; flags above it may be false.
constexpr std::uint64_t specialBytes(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto zeros = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    std::uint64_t control = (word - ones * 0x20) & ~word & highs;
    return control | zeros(word ^ (ones * '"')) | zeros(word ^ (ones * '\\')) | (word & highs);
}

constexpr bool isStopByte(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Length of the well-formed multi-byte UTF-8 sequence starting at `p` (its
// first byte is 0x80 or above), or 0 when it is malformed: overlong forms,
// surrogates and anything above U+10FFFF are.
std::size_t multiByteLength(const unsigned char* p, std::ptrdiff_t left) {
    unsigned char b0 = p[0];
    auto continuation = [&](std::ptrdiff_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2) || (b0 == 0xE0 && p[1] < 0xA0) ||
            (b0 == 0xED && p[1] > 0x9F))
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3) || (b0 == 0xF0 && p[1] < 0x90) ||
            (b0 == 0xF4 && p[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

// Length of the run of plain string text starting at `p`: up to the first
// stop byte or the end. The run is checked to be well-formed UTF-8 in the
// same pass; `wellFormed` turns false at the first malformed sequence.
std::size_t measurePlainRun(const char* text, const char* textEnd, bool& wellFormed) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = reinterpret_cast<const unsigned char*>(textEnd);
    for (;;) {
        // Plain ASCII eight bytes at a time, then straight to the first
        // byte that is not.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            std::uint64_t special = specialBytes(word);
            if (special == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(special) / 8;
        } else if (p == end) {
            break;
        }
        if (isStopByte(*p))
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // A stretch of multi-byte characters. Most of them here are Chinese:
        // three bytes led by E1..EC, where any two continuation bytes are
        // well-formed.
        do {
            if (*p >= 0xE1 && *p <= 0xEC && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                p += 3;
                continue;
            }
            std::size_t length = multiByteLength(p, end - p);
            if (length == 0) {
                wellFormed = false;
                return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text));
            }
            p += length;
        } while (p < end && *p >= 0x80);
    }
    return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text));
}

std::string hexByteMessage(const char* format, unsigned byte) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, byte);
    return buffer;
}

int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The cursor always points into the caller's text; this restores it to
// nothing when a run ends, however it ends.
class CursorReset final {
public:
    CursorReset(const char*& cursor, const char*& end)
        : m_cursor(cursor)
        , m_end(end) {}
    ~CursorReset() {
        m_cursor = nullptr;
        m_end = nullptr;
    }
    CursorReset(const CursorReset&) = delete;
    CursorReset& operator=(const CursorReset&) = delete;

private:
    const char*& m_cursor; // the parser's cursor; the parser outlives this guard
    const char*& m_end;    // the parser's end; the parser outlives this guard
};

} // namespace

std::optional<core::Value> JsonParser::objectWithString(std::optional<std::string_view> text) {
    return parse(text, false);
}

std::optional<core::Value> JsonParser::objectWithString(std::optional<std::string_view> text,
                                                        core::Error* error) {
    auto result = parse(text, false);
    if (!result && error && errorTrace() && !errorTrace()->empty())
        *error = errorTrace()->back();
    return result;
}

std::optional<core::Value> JsonParser::fragmentWithString(std::optional<std::string_view> text) {
    return parse(text, true);
}

std::optional<core::Value> JsonParser::parse(std::optional<std::string_view> text, bool allowFragment) {
    clearErrorTrace();
    if (!text) {
        addErrorWithCode(kNoInput, "Input was 'nil'");
        return std::nullopt;
    }
    resetDepth();
    m_pendingItems.clear();
    m_pendingEntries.clear();
    m_cursor = text->data();
    m_end = text->data() + text->size();
    CursorReset reset(m_cursor, m_end);

    core::Value value;
    if (!scanValue(value))
        return std::nullopt;
    if (!scanIsAtEnd()) {
        addErrorWithCode(kTrailingGarbage, "Garbage after JSON");
        return std::nullopt;
    }
    if (!allowFragment && !value.isDictionary() && !value.isArray()) {
        addErrorWithCode(kFragment, "Valid fragment, but not JSON");
        return std::nullopt;
    }
    return value;
}

bool JsonParser::scanIsAtEnd() {
    skipWhitespace();
    // Only the real end counts: a NUL byte followed by more text is garbage,
    // not a place to stop reading quietly.
    return m_cursor == m_end;
}

bool JsonParser::scanValue(core::Value& out) {
    skipWhitespace();
    unsigned char c = peek();
    if (m_cursor < m_end)
        ++m_cursor;
    switch (c) {
    case '"':
        return scanRestOfString(out);
    case '{':
        return scanRestOfDictionary(out);
    case '[':
        return scanRestOfArray(out);
    case 't':
        return scanRestOfTrue(out);
    case 'f':
        return scanRestOfFalse(out);
    case 'n':
        return scanRestOfNull(out);
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        --m_cursor;
        return scanNumber(out);
    case '+':
        addErrorWithCode(kBadNumber, "Leading + disallowed in number");
        return false;
    case 0:
        addErrorWithCode(kEndOfInput, "Unexpected end of string");
        return false;
    default:
        addErrorWithCode(kParse, "Unrecognised leading character");
        return false;
    }
}

namespace {

bool scanLiteralRest(const char*& cursor, const char* end, std::string_view rest) {
    if (static_cast<std::size_t>(end - cursor) < rest.size() ||
        std::memcmp(cursor, rest.data(), rest.size()) != 0)
        return false;
    cursor += rest.size();
    return true;
}

} // namespace

bool JsonParser::scanRestOfTrue(core::Value& out) {
    if (!scanLiteralRest(m_cursor, m_end, "rue")) {
        addErrorWithCode(kParse, "Expected 'true'");
        return false;
    }
    out = core::Value(true);
    return true;
}

bool JsonParser::scanRestOfFalse(core::Value& out) {
    if (!scanLiteralRest(m_cursor, m_end, "alse")) {
        addErrorWithCode(kParse, "Expected 'false'");
        return false;
    }
    out = core::Value(false);
    return true;
}

bool JsonParser::scanRestOfNull(core::Value& out) {
    if (!scanLiteralRest(m_cursor, m_end, "ull")) {
        addErrorWithCode(kParse, "Expected 'null'");
        return false;
    }
    out = core::Value();
    return true;
}

bool JsonParser::scanRestOfArray(core::Value& out) {
    if (!enterNesting())
        return false;
    const std::size_t first = m_pendingItems.size();
    while (peek() != 0) {
        skipWhitespace();
        if (peek() == ']') {
            ++m_cursor;
            leaveNesting();
            auto begin = m_pendingItems.begin() + static_cast<std::ptrdiff_t>(first);
            out = core::Value::array(std::vector<core::Value>(std::make_move_iterator(begin),
                                                              std::make_move_iterator(m_pendingItems.end())));
            m_pendingItems.erase(begin, m_pendingItems.end());
            return true;
        }
        // Nested containers grow the same pending list, so the item is read
        // into a local first.
        core::Value item;
        if (!scanValue(item)) {
            addErrorWithCode(kParse, "Expected value while parsing array");
            return false;
        }
        m_pendingItems.push_back(std::move(item));
        skipWhitespace();
        if (peek() == ',') {
            ++m_cursor;
            skipWhitespace();
            if (peek() == ']') {
                addErrorWithCode(kTrailingComma, "Trailing comma disallowed in array");
                return false;
            }
        }
    }
    addErrorWithCode(kEndOfInput, "End of input while parsing array");
    return false;
}

bool JsonParser::scanRestOfDictionary(core::Value& out) {
    if (!enterNesting())
        return false;
    const std::size_t first = m_pendingEntries.size();
    while (peek() != 0) {
        skipWhitespace();
        if (peek() == '}') {
            ++m_cursor;
            leaveNesting();
            // A JSON null is a present member, so it stays an entry; a
            // repeated key keeps its last value.
            auto begin = m_pendingEntries.begin() + static_cast<std::ptrdiff_t>(first);
            out = core::Value::dictionary(std::vector<core::DictionaryStorage::Entry>(
                std::make_move_iterator(begin), std::make_move_iterator(m_pendingEntries.end())));
            m_pendingEntries.erase(begin, m_pendingEntries.end());
            return true;
        }
        if (peek() != '"') {
            addErrorWithCode(kParse, "Object key string expected");
            return false;
        }
        ++m_cursor;
        m_pendingEntries.emplace_back();
        std::string& key = m_pendingEntries.back().first;
        if (!scanRestOfString(key)) {
            addErrorWithCode(kParse, "Object key string expected");
            return false;
        }
        skipWhitespace();
        if (peek() != ':') {
            addErrorWithCode(kParse, "Expected ':' separating key and value");
            return false;
        }
        ++m_cursor;
        const std::size_t mine = m_pendingEntries.size() - 1;
        core::Value value;
        if (!scanValue(value)) {
            addErrorWithCode(kParse, "Object value expected for key: " + m_pendingEntries[mine].first);
            return false;
        }
        m_pendingEntries[mine].second = std::move(value);
        skipWhitespace();
        if (peek() == ',') {
            ++m_cursor;
            skipWhitespace();
            if (peek() == '}') {
                addErrorWithCode(kTrailingComma, "Trailing comma disallowed in object");
                return false;
            }
        }
    }
    addErrorWithCode(kEndOfInput, "End of input while parsing object");
    return false;
}

bool JsonParser::scanRestOfString(core::Value& out) {
    std::string text;
    if (!scanRestOfString(text))
        return false;
    out = core::Value(std::move(text));
    return true;
}

bool JsonParser::measureRun(std::size_t& length) {
    bool wellFormed = true;
    length = measurePlainRun(m_cursor, m_end, wellFormed);
    if (!wellFormed)
        addErrorWithCode(kParse, "Invalid UTF-8 in string");
    return wellFormed;
}

bool JsonParser::scanRestOfString(std::string& out) {
    out.clear();
    // Most strings hold no escape: take them from the input in one piece.
    std::size_t run = 0;
    if (!measureRun(run))
        return false;
    if (m_cursor + run < m_end && m_cursor[run] == '"') {
        out.assign(m_cursor, run);
        m_cursor += run + 1;
        return true;
    }

    for (bool first = true;; first = false) {
        if (!first && !measureRun(run))
            return false;
        out.append(m_cursor, run);
        m_cursor += run;
        unsigned char c = peek();
        if (c == '"') {
            ++m_cursor;
            return true;
        }
        if (c == '\\') {
            ++m_cursor;
            unsigned char escaped = peek();
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out.push_back(static_cast<char>(escaped));
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u':
                ++m_cursor;
                if (!scanUnicodeChar(out)) {
                    addErrorWithCode(kUnicode, "Broken unicode character");
                    return false;
                }
                break;
            default:
                // The byte itself, read unsigned, so 0x80 and above print as
                // they are.
                addErrorWithCode(kEscape, hexByteMessage("Illegal escape sequence '0x%x'", escaped));
                return false;
            }
            if (escaped != 'u')
                ++m_cursor;
            if (peek() == 0) {
                addErrorWithCode(kEndOfInput, "Unexpected EOF while parsing string");
                return false;
            }
            continue;
        }
        addErrorWithCode(kControlCharacter, hexByteMessage("Unescaped control character '0x%x'", c));
        return false;
    }
}

bool JsonParser::scanHexQuad(unsigned& out) {
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = hexDigitValue(peek());
        if (digit < 0) {
            addErrorWithCode(kUnicode, "Missing hex digit in quad");
            return false;
        }
        ++m_cursor;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    out = unit;
    return true;
}

bool JsonParser::scanUnicodeChar(std::string& out) {
    unsigned high = 0;
    if (!scanHexQuad(high)) {
        addErrorWithCode(kUnicode, "Missing hex quad");
        return false;
    }
    if (high < 0xD800 || high >= 0xE000) {
        core::text::appendUtf8(out, static_cast<char32_t>(high));
        return true;
    }
    if (high >= 0xDC00) {
        addErrorWithCode(kUnicode, "Invalid high character in surrogate pair");
        return false;
    }
    unsigned low = 0;
    bool escapeFollows = peek() == '\\' && m_end - m_cursor >= 2 && m_cursor[1] == 'u';
    if (escapeFollows)
        m_cursor += 2;
    if (!escapeFollows || !scanHexQuad(low)) {
        addErrorWithCode(kUnicode, "Missing low character in surrogate pair");
        return false;
    }
    if (low < 0xDC00 || low > 0xDFFF) {
        addErrorWithCode(kUnicode, "Invalid low surrogate char");
        return false;
    }
    char32_t codePoint = (high - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
    core::text::appendUtf8(out, codePoint);
    return true;
}

bool JsonParser::scanNumber(core::Value& out) {
    const char* start = m_cursor;
    bool negative = peek() == '-';
    if (negative)
        ++m_cursor;

    const char* digits = m_cursor;
    if (peek() == '0' && m_end - m_cursor >= 2 && isDigit(static_cast<unsigned char>(m_cursor[1]))) {
        addErrorWithCode(kBadNumber, "Leading 0 disallowed in number");
        return false;
    }
    if (!isDigit(peek())) {
        addErrorWithCode(kBadNumber, "No digits after initial minus");
        return false;
    }
    while (isDigit(peek()))
        ++m_cursor;
    const char* digitsEnd = m_cursor;

    bool simple = true;
    if (peek() == '.') {
        simple = false;
        ++m_cursor;
        if (!isDigit(peek())) {
            addErrorWithCode(kBadNumber, "No digits after decimal point");
            return false;
        }
        while (isDigit(peek()))
            ++m_cursor;
    }
    if (peek() == 'e' || peek() == 'E') {
        simple = false;
        ++m_cursor;
        if (peek() == '+' || peek() == '-')
            ++m_cursor;
        if (!isDigit(peek())) {
            addErrorWithCode(kBadNumber, "No digits after exponent");
            return false;
        }
        while (isDigit(peek()))
            ++m_cursor;
    }

    if (simple && m_numbers == Numbers::IntegersAndDecimals) {
        // The magnitude must fit a signed 64-bit value as it is, so
        // -9223372036854775808 goes the decimal way like anything larger.
        constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX);
        std::uint64_t magnitude = 0;
        bool fits = true;
        for (const char* p = digits; p < digitsEnd; ++p) {
            auto digit = static_cast<std::uint64_t>(*p - '0');
            if (magnitude > (limit - digit) / 10) {
                fits = false;
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        if (fits) {
            auto value = static_cast<long long>(magnitude);
            out = core::Value(negative ? -value : value);
            return true;
        }
    }
    // A decimal made from the exact text cannot fail here: the text has just
    // been checked to be a well-formed number.
    out = core::Value::decimal(std::string(start, m_cursor));
    return true;
}

} // namespace lirvo
