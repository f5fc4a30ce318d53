/*
 * Turns a value tree into JSON text by walking it depth first and appending every piece to one
 * string that the append methods share. The public entry points clear the error trail and the
 * nesting depth, then call appendValue, which picks a method by type; arrays and dictionaries call
 * back into it for their members. A false return travels straight up and leaves the string half
 * written, so the entry points drop it and answer nullopt. The helpers at the top check decimal
 * text and order keys, and string text is checked as UTF-8 while it is copied.
 */
#include "foundation/json/JsonWriter.h"

#include "foundation/json/JsonTextScan.h"

#include "core/Hex.h"
#include "core/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lirvo {

namespace {

constexpr std::size_t kInitialCapacity = 128; // bytes

// True when `text` is a JSON number: what a decimal must hold to be written
// as it stands.
bool isJsonNumber(std::string_view text) {
    // Walks the grammar once from left to right: sign, whole part, fraction, exponent. The cursor
    // must end at the very end of the text, so "-0.5e+3" passes, while "01" stops after the 0 and
    // fails, as do "1.", ".5" and "NaN".
    std::size_t i = 0;
    auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (!digit(i))
        return false;
    if (text[i] == '0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == text.size();
}

// The rank of a code point in UTF-16 unit order.
std::uint32_t utf16Rank(char32_t cp) {
    // U+1F600 gets 0x1CE00 and U+FF01 gets 0x11FF01, so the first sorts lower although its code
    // point is higher.
    if (cp < 0xD800)
        return cp;
    if (cp >= 0x10000)
        return 0xD800 + (cp - 0x10000); // stands as a surrogate pair, 0xD800..0xDBFF first
    return 0x110000 + cp;               // U+E000..U+FFFF sort after every pair
}

// Decodes the character whose first byte is at pos, without validating it. A byte missing at the
// end counts as zero bits, so a cut-off key still yields a rank. E4 B8 AD gives 0x4000 + 0xE00 +
// 0x2D = U+4E2D.
char32_t decodeAt(std::string_view s, std::size_t pos) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    auto next = [&](std::size_t k) {
        return pos + k < s.size() ? static_cast<char32_t>(static_cast<unsigned char>(s[pos + k]) & 0x3F) : 0;
    };
    if (b0 < 0x80)
        return b0;
    if (b0 < 0xE0)
        return (static_cast<char32_t>(b0 & 0x1F) << 6) | next(1);
    if (b0 < 0xF0)
        return (static_cast<char32_t>(b0 & 0x0F) << 12) | (next(1) << 6) | next(2);
    return (static_cast<char32_t>(b0 & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
}

} // namespace

bool JsonWriter::keyLess(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    // One key is a prefix of the other, so the shorter sorts first. Equal keys answer false, as
    // the strict ordering of std::sort requires.
    if (i == n)
        return a.size() < b.size();
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca < 0x80 && cb < 0x80)
        return ca < cb;
    // Differing inside a multi-byte character: compare whole characters.
    std::size_t start = i;
    // The bytes before i are equal, so the lead byte found in a serves b too. For C3 A9 against C3
    // A8 the difference is at 1, start goes back to 0, and U+00E9 is compared with U+00E8.
    while (start > 0 && (static_cast<unsigned char>(a[start]) & 0xC0) == 0x80)
        --start;
    return utf16Rank(decodeAt(a, start)) < utf16Rank(decodeAt(b, start));
}

std::optional<std::string> JsonWriter::stringWithObject(const core::Value& value) {
    clearErrorTrace();
    if (value.isDictionary() || value.isArray()) {
        // A run that failed inside a container never reached its leaveNesting, so the depth has to
        // start afresh.
        resetDepth();
        std::string json;
        json.reserve(kInitialCapacity);
        if (appendValue(value, json))
            return json;
    }
    // Reached for a scalar at the top and also when appendValue fails; then the entries naming the
    // cause come earlier in the trail.
    addErrorWithCode(kFragment, "Not valid type for JSON");
    return std::nullopt;
}

std::optional<std::string> JsonWriter::stringWithObject(const core::Value& value, core::Error* error) {
    auto result = stringWithObject(value);
    // Success leaves *error as the caller had it, and a null error pointer is accepted.
    if (!result && error && errorTrace() && !errorTrace()->empty())
        *error = errorTrace()->back();
    return result;
}

std::optional<std::string> JsonWriter::stringWithFragment(const core::Value& value) {
    clearErrorTrace();
    resetDepth();
    std::string json;
    json.reserve(kInitialCapacity);
    if (!appendValue(value, json))
        return std::nullopt;
    return json;
}

bool JsonWriter::appendValue(const core::Value& value, std::string& json) {
    switch (value.type()) {
    case core::Value::Type::Dictionary:
        return appendDictionary(value, json);
    case core::Value::Type::Array:
        return appendArray(value, json);
    case core::Value::Type::String:
        return appendString(value.asStringView(), json);
    case core::Value::Type::Bool:
        if (value.asBool())
            json.append("true", 4);
        else
            json.append("false", 5);
        return true;
    case core::Value::Type::Integer:
    case core::Value::Type::Double:
    case core::Value::Type::Decimal:
        return appendNumber(value, json);
    case core::Value::Type::Null:
        json.append("null", 4);
        return true;
    // Types with no JSON form leave the switch and share the error below.
    case core::Value::Type::Data:
    case core::Value::Type::Date:
        break;
    }
    addErrorWithCode(kUnsupported, std::string("JSON serialisation not supported for ") + value.typeName());
    return false;
}

bool JsonWriter::appendNumber(const core::Value& number, std::string& json) {
    if (number.isInteger()) {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer has
        // room. to_chars writes no terminating zero, hence the append by range.
        char buffer[24];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number.asInteger());
        json.append(buffer, end);
        return true;
    }
    if (number.isDecimal()) {
        // A decimal whose text is not a number stands for "not a number".
        const std::size_t start = json.size();
        // The text is appended first and checked in place, which avoids a temporary string; on
        // refusal the resize cuts json back to its earlier length.
        number.appendText(json);
        if (!isJsonNumber(std::string_view(json).substr(start))) {
            json.resize(start);
            addErrorWithCode(kUnsupported, "NaN is not a valid number in JSON");
            return false;
        }
        return true;
    }
    double d = number.asDouble();
    if (std::isnan(d)) {
        addErrorWithCode(kUnsupported, "NaN is not a valid number in JSON");
        return false;
    }
    if (std::isinf(d)) {
        addErrorWithCode(kUnsupported, "Infinity is not a valid number in JSON");
        return false;
    }
    json += core::text::describeDouble(d);
    return true;
}

bool JsonWriter::appendArray(const core::Value& array, std::string& json) {
    // When the nesting is refused, nothing of this container has been written yet.
    if (!enterNesting())
        return false;
    json.push_back('[');
    // By position: an array read from JSON then makes no vector of items.
    const std::size_t size = array.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (i != 0)
            json.push_back(',');
        if (m_humanReadable)
            indent(json);
        if (!appendValue(array.at(i), json))
            return false;
    }
    // Leaving before the indent measures the closing bracket at the enclosing level's depth. An
    // empty array stays "[]" even in the readable form.
    leaveNesting();
    if (m_humanReadable && size != 0)
        indent(json);
    json.push_back(']');
    return true;
}

bool JsonWriter::appendDictionary(const core::Value& dictionary, std::string& json) {
    if (!enterNesting())
        return false;
    json.push_back('{');
    // By position: a dictionary read from JSON then makes no entry list.
    const std::size_t size = dictionary.size();
    auto appendMember = [&](std::size_t index, bool first) {
        if (!first)
            json.push_back(',');
        if (m_humanReadable)
            indent(json);
        // Keys are strings by construction of a dictionary value.
        const std::string_view key = dictionary.keyAt(index);
        if (!appendString(key, json))
            return false;
        if (m_humanReadable)
            json.append(" : ", 3);
        else
            json.push_back(':');
        // Each enclosing dictionary adds its own entry as a failure passes up: a data value under
        // key b, inside a dictionary under key a, leaves entries for the type, then b, then a.
        if (!appendValue(dictionary.valueAt(index), json)) {
            addErrorWithCode(kUnsupported, "Unsupported value for key " + std::string(key) + " in object");
            return false;
        }
        return true;
    };
    if (m_sortKeys) {
        // Positions are sorted instead of members, so keys and values can still be fetched by
        // index.
        std::vector<std::size_t> order(size);
        for (std::size_t i = 0; i < size; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return keyLess(dictionary.keyAt(a), dictionary.keyAt(b));
        });
        for (std::size_t i = 0; i < size; ++i) {
            if (!appendMember(order[i], i == 0))
                return false;
        }
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            if (!appendMember(i, i == 0))
                return false;
        }
    }
    leaveNesting();
    if (m_humanReadable && size != 0)
        indent(json);
    json.push_back('}');
    return true;
}

bool JsonWriter::appendString(std::string_view text, std::string& json) {
    const char* p = text.data();
    const char* const end = p + text.size();
    json.push_back('"');
    for (;;) {
        // Plain text up to the next byte to escape, checked to be UTF-8 on
        // the way (a string must be well-formed UTF-8 to have a JSON form).
        bool wellFormed = true;
        const std::size_t run = jsontext::measurePlainRun(p, end, wellFormed);
        if (!wellFormed) {
            addErrorWithCode(kUnsupported, "Invalid UTF-8 in string");
            return false;
        }
        json.append(p, run);
        p += run;
        if (p == end)
            break;
        // The run stopped short of the end, so this byte is a quote, a backslash or a control
        // byte. Moving past it lets the next run start behind it.
        const auto c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '"':
            json.append("\\\"", 2);
            break;
        case '\\':
            json.append("\\\\", 2);
            break;
        case '\b':
            json.append("\\b", 2);
            break;
        case '\t':
            json.append("\\t", 2);
            break;
        case '\n':
            json.append("\\n", 2);
            break;
        case '\f':
            json.append("\\f", 2);
            break;
        case '\r':
            json.append("\\r", 2);
            break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', core::Hex::digit(c >> 4), core::Hex::digit(c)};
            json.append(escape, sizeof escape);
        }
        }
    }
    json.push_back('"');
    return true;
}

void JsonWriter::indent(std::string& json) const {
    // Two spaces per level, so at depth 3 the line starts with six.
    json.push_back('\n');
    json.append(static_cast<std::size_t>(depth()) * 2, ' ');
}

} // namespace lirvo
