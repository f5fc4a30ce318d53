/*
 * Reads JSON text by recursive descent, in one pass over the caller's bytes. parse sets up the
 * cursor and an arena for the run, scanValue picks a scanner by the first byte, and the array and
 * dictionary scanners call scanValue again for what they hold. Finished items wait in lists shared
 * by every nesting level until their container closes and takes its own tail. A scanner that fails
 * adds an error and returns false, and its callers may add theirs, so the trail ends with the
 * outermost message. Cursor, arena, lists and scratch text are members, so a parser can do only
 * one run at a time.
 */
#include "foundation/json/JsonParser.h"

#include "foundation/json/JsonTextScan.h"

#include "core/Hex.h"
#include "core/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace lirvo {

namespace {

constexpr bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The cursor points into the caller's text and the arena lives on the
// stack of one run; this points them at nothing when a run ends, however it
// ends, and lets go of what a failed run left pending.
class RunReset final {
public:
    RunReset(const char*& cursor, const char*& end, core::ValueArena*& arena, std::vector<core::Value>& items,
             std::vector<core::ValueArena::Member>& members)
        : m_cursor(cursor)
        , m_end(end)
        , m_arena(arena)
        , m_items(items)
        , m_members(members) {}
    // Runs before the arena is destroyed, because the guard is declared after it in parse.
    // Clearing the lists keeps their capacity for the next run.
    ~RunReset() {
        m_cursor = nullptr;
        m_end = nullptr;
        m_arena = nullptr;
        m_items.clear();
        m_members.clear();
    }
    RunReset(const RunReset&) = delete;
    RunReset& operator=(const RunReset&) = delete;

private:
    // All the parser's own; the parser outlives this guard.
    const char*& m_cursor;
    const char*& m_end;
    core::ValueArena*& m_arena;
    std::vector<core::Value>& m_items;
    std::vector<core::ValueArena::Member>& m_members;
};

} // namespace

std::optional<core::Value> JsonParser::objectWithString(std::optional<std::string_view> text) {
    return parse(text, false);
}

std::optional<core::Value> JsonParser::objectWithString(std::optional<std::string_view> text,
                                                        core::Error* error) {
    auto result = parse(text, false);
    // Hands out the last error, which is the outermost: for "[tru]" that is "Expected value while
    // parsing array", with "Expected 'true'" beneath it as the underlying error. On success *error
    // keeps whatever it held.
    if (!result && error && errorTrace() && !errorTrace()->empty())
        *error = errorTrace()->back();
    return result;
}

std::optional<core::Value> JsonParser::fragmentWithString(std::optional<std::string_view> text) {
    return parse(text, true);
}

// An empty result comes with at least one error in the trail, and a successful run leaves the
// trail nullopt, since it is cleared first and scanners add to it only when they fail.
std::optional<core::Value> JsonParser::parse(std::optional<std::string_view> text, bool allowFragment) {
    clearErrorTrace();
    if (!text) {
        addErrorWithCode(kNoInput, "Input was 'nil'");
        return std::nullopt;
    }
    // A failed run returns without leaving the levels it had entered, so the count has to start
    // again from zero here.
    resetDepth();
    m_pendingItems.clear();
    m_pendingMembers.clear();
    // Declared before the guard: pending values go before the arena does
    // (either order is sound; this one gives its storage back at once).
    core::ValueArena arena(text->size());
    m_arena = &arena;
    m_cursor = text->data();
    m_end = text->data() + text->size();
    RunReset reset(m_cursor, m_end, m_arena, m_pendingItems, m_pendingMembers);

    core::Value value;
    if (!scanValue(value))
        return std::nullopt;
    // Checked before the fragment rule, so "1 2" is reported as garbage after the value while "1"
    // alone is reported as a fragment.
    if (!scanIsAtEnd()) {
        addErrorWithCode(kTrailingGarbage, "Garbage after JSON");
        return std::nullopt;
    }
    if (!allowFragment && !value.isDictionary() && !value.isArray()) {
        addErrorWithCode(kFragment, "Valid fragment, but not JSON");
        return std::nullopt;
    }
    // The result is built before the locals are destroyed, so the arena is still alive while
    // settled works on the value.
    return arena.settled(std::move(value));
}

bool JsonParser::scanIsAtEnd() {
    skipWhitespace();
    // Only the real end counts: a NUL byte followed by more text is garbage,
    // not a place to stop reading quietly.
    return m_cursor == m_end;
}

// Steps over the first byte before choosing, which is why the scanRestOf methods start just after
// it. At the end of the text the cursor stays put, so it cannot pass m_end.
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
        // The sign or first digit belongs to the number's exact text, so the cursor goes back to
        // it.
        --m_cursor;
        return scanNumber(out);
    case '+':
        addErrorWithCode(kBadNumber, "Leading + disallowed in number");
        return false;
    // A peek of 0 is taken as the end of input, here and in the container loops, so a raw NUL byte
    // between tokens ends the run in the same way.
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
    // The length is compared first, so that memcmp reads nothing beyond the text when it ends in
    // the middle of a word, as in "tr".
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
    // Marks where this array's items begin in the shared list. For "[1,[2,3]]" the outer array
    // starts at 0 and holds 1 when the inner one starts at 1; the inner takes entries 1 and 2,
    // cuts the list back to one entry, and is then pushed by the outer as its second item.
    const std::size_t first = m_pendingItems.size();
    while (peek() != 0) {
        skipWhitespace();
        if (peek() == ']') {
            ++m_cursor;
            leaveNesting();
            out = m_arena->array(m_pendingItems.data() + first, m_pendingItems.size() - first);
            m_pendingItems.resize(first);
            return true;
        }
        // Nested containers grow the same pending list, so the item is read
        // into a local first.
        core::Value item;
        if (!scanValue(item)) {
            // Added on top of the error that scanValue left, so a fault deep inside gains one
            // entry for each container around it.
            addErrorWithCode(kParse, "Expected value while parsing array");
            return false;
        }
        m_pendingItems.push_back(std::move(item));
        skipWhitespace();
        if (peek() == ',') {
            ++m_cursor;
            skipWhitespace();
            // Looked for here because the test at the head of the loop would take the bracket in
            // "[1,]" for an ordinary end of the array.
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
    // Works like the start mark in scanRestOfArray, but on the members' own list, so arrays and
    // dictionaries nested in each other do not disturb one another's entries.
    const std::size_t first = m_pendingMembers.size();
    while (peek() != 0) {
        skipWhitespace();
        if (peek() == '}') {
            ++m_cursor;
            leaveNesting();
            // A JSON null is a present member, so it stays an entry; a
            // repeated key keeps its last value.
            out = m_arena->dictionary(m_pendingMembers.data() + first, m_pendingMembers.size() - first);
            m_pendingMembers.resize(first);
            return true;
        }
        if (peek() != '"') {
            addErrorWithCode(kParse, "Object key string expected");
            return false;
        }
        ++m_cursor;
        std::string_view keyText;
        if (!scanRestOfString(keyText)) {
            addErrorWithCode(kParse, "Object key string expected");
            return false;
        }
        // keyText may point into m_scratch, which the next string with an escape overwrites, so
        // the key has to be made before the value is scanned.
        const core::ValueArena::Key key = m_arena->key(keyText);
        skipWhitespace();
        if (peek() != ':') {
            addErrorWithCode(kParse, "Expected ':' separating key and value");
            return false;
        }
        ++m_cursor;
        // Nested containers grow the same pending list, so the value is
        // read into a local first.
        core::Value value;
        if (!scanValue(value)) {
            addErrorWithCode(kParse, "Object value expected for key: " + std::string(key.text()));
            return false;
        }
        m_pendingMembers.push_back({key, std::move(value)});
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
    std::string_view text;
    if (!scanRestOfString(text))
        return false;
    // The view may lie in m_scratch, so the value is made at once, before another string is
    // scanned.
    out = m_arena->string(text);
    return true;
}

// Measures from the cursor without moving it; callers advance by the length themselves, and only
// when this returns true.
bool JsonParser::measureRun(std::size_t& length) {
    bool wellFormed = true;
    length = jsontext::measurePlainRun(m_cursor, m_end, wellFormed);
    if (!wellFormed)
        addErrorWithCode(kParse, "Invalid UTF-8 in string");
    return wellFormed;
}

// Starts after the opening quote and leaves the cursor after the closing one. The view points into
// the input when there is no escape, otherwise into m_scratch, where it holds only until the next
// string with an escape.
bool JsonParser::scanRestOfString(std::string_view& text) {
    // Most strings hold no escape: take them from the input in one piece.
    std::size_t run = 0;
    if (!measureRun(run))
        return false;
    if (m_cursor + run < m_end && m_cursor[run] == '"') {
        text = std::string_view(m_cursor, run);
        m_cursor += run + 1;
        return true;
    }
    std::string& out = m_scratch;
    out.clear();

    // The first turn uses the run already measured above; later turns measure again from behind
    // the escape. For "a\tb" the turns append "a", then the tab, then "b".
    for (bool first = true;; first = false) {
        if (!first && !measureRun(run))
            return false;
        out.append(m_cursor, run);
        m_cursor += run;
        unsigned char c = peek();
        if (c == '"') {
            ++m_cursor;
            text = out;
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
                // scanUnicodeChar expects the cursor on the first hex digit and consumes the
                // digits itself, which is why the single step after the switch leaves out 'u'.
                ++m_cursor;
                if (!scanUnicodeChar(out)) {
                    addErrorWithCode(kUnicode, "Broken unicode character");
                    return false;
                }
                break;
            default:
                // The byte itself, read unsigned, so 0x80 and above print as
                // they are.
                addErrorWithCode(kEscape, "Illegal escape sequence '0x" + core::Hex::digits(escaped) + "'");
                return false;
            }
            if (escaped != 'u')
                ++m_cursor;
            // Catches text that stops right after an escape; otherwise the next turn would report
            // the end as a control character.
            if (peek() == 0) {
                addErrorWithCode(kEndOfInput, "Unexpected EOF while parsing string");
                return false;
            }
            continue;
        }
        addErrorWithCode(kControlCharacter, "Unescaped control character '0x" + core::Hex::digits(c) + "'");
        return false;
    }
}

// Builds the unit from the highest digit down: "0041" gives 0, 0, 4 and then 4 * 16 + 1 = 65. On a
// bad digit the cursor stays on it and out is left unchanged.
bool JsonParser::scanHexQuad(unsigned& out) {
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = core::Hex::digitValue(peek());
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
    // From 0xDC00 on it is the second half of a pair with no first half before it.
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

// Checks the grammar first, then picks the form that keeps the value exact: a 64-bit integer if
// the parser's number mode allows it, a word of digits with a count of decimal places, or a
// decimal made from the text itself.
bool JsonParser::scanNumber(core::Value& out) {
    // A local cursor: the digit loops stay in registers.
    const char* p = m_cursor;
    const char* const end = m_end;
    auto digitAt = [end](const char* at) { return at < end && isDigit(static_cast<unsigned char>(*at)); };
    auto skipDigits = [end](const char* at) { return jsontext::skipDigits(at, end); };
    const char* const start = p;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;

    const char* const digits = p;
    // Refuses "01" and "-01" but lets "0" and "0.5" through; digitAt checks the bound, so a lone 0
    // at the end of the text is fine.
    if (p < end && *p == '0' && digitAt(p + 1)) {
        m_cursor = p;
        addErrorWithCode(kBadNumber, "Leading 0 disallowed in number");
        return false;
    }
    if (!digitAt(p)) {
        m_cursor = p;
        addErrorWithCode(kBadNumber, "No digits after initial minus");
        return false;
    }
    p = skipDigits(p);
    const char* const digitsEnd = p;

    bool simple = true;
    bool exponent = false;
    const char* const fractionStart = p;
    if (p < end && *p == '.') {
        // A point or an exponent rules out the integer form even for a whole value, so "1.0" keeps
        // its decimal place.
        simple = false;
        ++p;
        if (!digitAt(p)) {
            m_cursor = p;
            addErrorWithCode(kBadNumber, "No digits after decimal point");
            return false;
        }
        p = skipDigits(p);
    }
    const char* const fractionEnd = p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        simple = false;
        exponent = true;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (!digitAt(p)) {
            m_cursor = p;
            addErrorWithCode(kBadNumber, "No digits after exponent");
            return false;
        }
        p = skipDigits(p);
    }
    m_cursor = p;

    if (simple && m_numbers == Numbers::IntegersAndDecimals) {
        // The magnitude must fit a signed 64-bit value as it is, so
        // -9223372036854775808 goes the decimal way like anything larger.
        constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX);
        std::uint64_t magnitude = 0;
        bool fits = true;
        for (const char* d = digits; d < digitsEnd; ++d) {
            auto digit = static_cast<std::uint64_t>(*d - '0');
            // Tests before multiplying, so the word cannot overflow. After 922337203685477580 a
            // final 7 still fits, since (limit - 7) / 10 is that same number; a final 8 makes the
            // quotient one less and is refused.
            if (magnitude > (limit - digit) / 10) {
                fits = false;
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        if (fits) {
            auto value = static_cast<long long>(magnitude);
            // The magnitude is at most INT64_MAX, so negating it cannot overflow. "-0" becomes
            // plain 0 here.
            out = core::Value(negative ? -value : value);
            return true;
        }
    }
    // The digit form has no place for an exponent, so "1e3" goes straight to the decimal made from
    // its text.
    if (!exponent) {
        // Up to 19 significant digits (leading zeros are not) fit a word:
        // the decimal is kept as its digits, its sign and how many of them
        // follow the point, which give its exact text back.
        const char* whole = digits;
        if (digitsEnd - digits == 1 && *digits == '0')
            whole = digitsEnd; // "0.5": no whole digits worth keeping
        const char* fraction = fractionEnd == fractionStart ? fractionEnd : fractionStart + 1;
        // Counted before leading zeros are dropped, because they still place the point: "0.05"
        // becomes magnitude 5 with two fraction digits.
        const auto fractionDigits = static_cast<std::size_t>(fractionEnd - fraction);
        // Zeros after the point are dropped only when no whole digits precede them; in "1.05" the
        // zero counts, and the magnitude is 105.
        if (whole == digitsEnd) {
            while (fraction < fractionEnd && *fraction == '0')
                ++fraction;
        }
        const auto significant =
            static_cast<std::size_t>(digitsEnd - whole) + static_cast<std::size_t>(fractionEnd - fraction);
        // Nineteen nines are still below 2^64, so appendDigits cannot overflow the word; longer
        // digit strings fall through to the exact text.
        if (significant <= 19 && fractionDigits <= core::ValueArena::kMostFractionDigits) {
            std::uint64_t magnitude = jsontext::appendDigits(0, whole, digitsEnd);
            magnitude = jsontext::appendDigits(magnitude, fraction, fractionEnd);
            out = m_arena->number(negative, magnitude, static_cast<unsigned>(fractionDigits));
            return true;
        }
    }
    // A decimal made from the exact text cannot fail here: the text has just
    // been checked to be a well-formed number.
    out = m_arena->decimal(std::string_view(start, static_cast<std::size_t>(p - start)));
    return true;
}

} // namespace lirvo
