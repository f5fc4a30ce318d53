#include "foundation/json/JsonWriter.h"

#include "core/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lirvo {

namespace {

constexpr std::size_t kInitialCapacity = 128; // bytes

// True when one of the eight bytes of `word` must be escaped: a byte below
// 0x20, the double quote or the backslash.
constexpr bool wordHasEscape(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto hasZero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    bool control = ((word - ones * 0x20) & ~word & highs) != 0;
    return control || hasZero(word ^ (ones * '"')) || hasZero(word ^ (ones * '\\'));
}

constexpr bool needsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// True when `text` is a JSON number: what a decimal must hold to be written
// as it stands.
bool isJsonNumber(std::string_view text) {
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
    if (cp < 0xD800)
        return cp;
    if (cp >= 0x10000)
        return 0xD800 + (cp - 0x10000); // stands as a surrogate pair, 0xD800..0xDBFF first
    return 0x110000 + cp;               // U+E000..U+FFFF sort after every pair
}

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
    if (i == n)
        return a.size() < b.size();
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca < 0x80 && cb < 0x80)
        return ca < cb;
    // Differing inside a multi-byte character: compare whole characters.
    std::size_t start = i;
    while (start > 0 && (static_cast<unsigned char>(a[start]) & 0xC0) == 0x80)
        --start;
    return utf16Rank(decodeAt(a, start)) < utf16Rank(decodeAt(b, start));
}

std::optional<std::string> JsonWriter::stringWithObject(const core::Value& value) {
    clearErrorTrace();
    if (value.isDictionary() || value.isArray()) {
        resetDepth();
        std::string json;
        json.reserve(kInitialCapacity);
        if (appendValue(value, json))
            return json;
    }
    addErrorWithCode(kFragment, "Not valid type for JSON");
    return std::nullopt;
}

std::optional<std::string> JsonWriter::stringWithObject(const core::Value& value, core::Error* error) {
    auto result = stringWithObject(value);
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
        return appendString(value.asString(), json);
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
    case core::Value::Type::Data:
    case core::Value::Type::Date:
        break;
    }
    addErrorWithCode(kUnsupported, std::string("JSON serialisation not supported for ") + value.typeName());
    return false;
}

bool JsonWriter::appendNumber(const core::Value& number, std::string& json) {
    if (number.isInteger()) {
        char buffer[24];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number.asInteger());
        json.append(buffer, end);
        return true;
    }
    if (number.isDecimal()) {
        // A decimal whose text is not a number stands for "not a number".
        if (!isJsonNumber(number.asString())) {
            addErrorWithCode(kUnsupported, "NaN is not a valid number in JSON");
            return false;
        }
        json += number.asString();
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
    if (!enterNesting())
        return false;
    json.push_back('[');
    const auto& items = array.items();
    bool first = true;
    for (const auto& item : items) {
        if (!first)
            json.push_back(',');
        first = false;
        if (m_humanReadable)
            indent(json);
        if (!appendValue(item, json))
            return false;
    }
    leaveNesting();
    if (m_humanReadable && !items.empty())
        indent(json);
    json.push_back(']');
    return true;
}

bool JsonWriter::appendDictionary(const core::Value& dictionary, std::string& json) {
    if (!enterNesting())
        return false;
    json.push_back('{');
    const auto& entries = dictionary.entries();
    bool first = true;
    auto appendMember = [&](const core::DictionaryStorage::Entry& entry) {
        if (!first)
            json.push_back(',');
        first = false;
        if (m_humanReadable)
            indent(json);
        // Keys are strings by construction of a dictionary value.
        if (!appendString(entry.first, json))
            return false;
        if (m_humanReadable)
            json.append(" : ", 3);
        else
            json.push_back(':');
        if (!appendValue(entry.second, json)) {
            addErrorWithCode(kUnsupported, "Unsupported value for key " + entry.first + " in object");
            return false;
        }
        return true;
    };
    if (m_sortKeys) {
        std::vector<const core::DictionaryStorage::Entry*> order;
        order.reserve(entries.size());
        for (const auto& entry : entries)
            order.push_back(&entry);
        std::sort(order.begin(), order.end(),
                  [](const auto* a, const auto* b) { return keyLess(a->first, b->first); });
        for (const auto* entry : order) {
            if (!appendMember(*entry))
                return false;
        }
    } else {
        for (const auto& entry : entries) {
            if (!appendMember(entry))
                return false;
        }
    }
    leaveNesting();
    if (m_humanReadable && !entries.empty())
        indent(json);
    json.push_back('}');
    return true;
}

bool JsonWriter::appendString(std::string_view text, std::string& json) {
    const char* p = text.data();
    const char* end = p + text.size();
    // Most keys and values are plain ASCII: find the first byte that is not,
    // eight bytes at a time.
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (wordHasEscape(word) || (word & 0x8080808080808080ULL) != 0)
            break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80 && !needsEscape(static_cast<unsigned char>(*p)))
        ++p;
    // A string must be well-formed UTF-8 to have a JSON form at all.
    if (p != end && !core::text::isValidUtf8(std::string_view(p, static_cast<std::size_t>(end - p)))) {
        addErrorWithCode(kUnsupported, "Invalid UTF-8 in string");
        return false;
    }
    const char* plain = text.data();
    json.push_back('"');
    for (;;) {
        // Skip eight bytes at a time while none needs an escape.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (wordHasEscape(word))
                break;
            p += 8;
        }
        while (p < end && !needsEscape(static_cast<unsigned char>(*p)))
            ++p;
        if (p == end)
            break;
        json.append(plain, p);
        auto c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\b':
            json += "\\b";
            break;
        case '\t':
            json += "\\t";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\f':
            json += "\\f";
            break;
        case '\r':
            json += "\\r";
            break;
        default: {
            static const char* hex = "0123456789abcdef";
            char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            json.append(escape, sizeof escape);
        }
        }
        plain = ++p;
    }
    json.append(plain, end);
    json.push_back('"');
    return true;
}

void JsonWriter::indent(std::string& json) const {
    json.push_back('\n');
    json.append(static_cast<std::size_t>(depth()) * 2, ' ');
}

} // namespace lirvo
