/*
 * Converts loosely typed arguments into bindable values while rewriting a printf-style statement
 * into SQL with "?" marks. extractSqlFormat() scans the format, looks up each "%" form in a table
 * and has read() call the matching FormatReader step. That step takes the next argument, converts
 * it through SqlFormatArgument and appends one value. Arguments are used strictly from left to
 * right, and the first one that is missing or does not fit stops the whole conversion.
 */
#include "foundation/sql/SqlFormatArgument.h"

#include <string>

namespace lirvo {

// Keeps the type the caller passed, with null becoming an empty value. The visitor has one
// overload per variant alternative, so a new alternative needs an overload here too.
core::Value SqlFormatArgument::object() const {
    struct Visitor {
        core::Value operator()(std::monostate) const { return {}; }
        core::Value operator()(std::int64_t v) const { return core::Value(static_cast<long long>(v)); }
        // An unsigned 64-bit number is bound by its bits.
        core::Value operator()(std::uint64_t v) const { return core::Value(static_cast<long long>(v)); }
        core::Value operator()(double v) const { return core::Value(v); }
        core::Value operator()(const std::string& v) const { return core::Value(v); }
        core::Value operator()(const core::Value& v) const { return v; }
    };
    return std::visit(Visitor{}, m_value);
}

bool SqlFormatArgument::integer(std::int64_t& out) const {
    if (auto* v = std::get_if<std::int64_t>(&m_value))
        out = *v;
    else if (auto* u = std::get_if<std::uint64_t>(&m_value))
        out = static_cast<std::int64_t>(*u);
    else if (auto* d = std::get_if<double>(&m_value))
        out = static_cast<std::int64_t>(*d);
    else if (auto* value = std::get_if<core::Value>(&m_value); value && value->isNumber())
        out = value->integerValue();
    else
        return false;
    return true;
}

// Signed input goes through integer() and keeps its bits, so -1 comes out as 18446744073709551615.
bool SqlFormatArgument::unsignedInteger(std::uint64_t& out) const {
    if (auto* u = std::get_if<std::uint64_t>(&m_value)) {
        out = *u;
        return true;
    }
    std::int64_t signedValue = 0;
    if (!integer(signedValue))
        return false;
    out = static_cast<std::uint64_t>(signedValue);
    return true;
}

// Integers beyond 2^53 may be rounded, since a double cannot hold each of them exactly.
bool SqlFormatArgument::floating(double& out) const {
    if (auto* d = std::get_if<double>(&m_value))
        out = *d;
    else if (auto* v = std::get_if<std::int64_t>(&m_value))
        out = static_cast<double>(*v);
    else if (auto* u = std::get_if<std::uint64_t>(&m_value))
        out = static_cast<double>(*u);
    else if (auto* value = std::get_if<core::Value>(&m_value); value && value->isNumber())
        out = value->doubleValue();
    else
        return false;
    return true;
}

// Numbers are not turned into text, and null answers false as well, which is why cString() tests
// for null before it calls this.
bool SqlFormatArgument::text(std::string& out) const {
    if (auto* s = std::get_if<std::string>(&m_value))
        out = *s;
    else if (auto* value = std::get_if<core::Value>(&m_value); value && value->isString())
        out = value->asString();
    else
        return false;
    return true;
}

namespace {

// Walks the format, handing out the arguments in order.
class FormatReader {
public:
    // Keeps a view of the arguments and a reference to the output vector, so both must outlive the
    // reader.
    FormatReader(std::span<const SqlFormatArgument> arguments, std::vector<core::Value>& values)
        : m_arguments(arguments)
        , m_values(values) {}

    // Moves on by one argument per call, even if the caller then finds that it does not fit; null
    // once they have run out.
    const SqlFormatArgument* take() { return m_next < m_arguments.size() ? &m_arguments[m_next++] : nullptr; }

    bool object() {
        const SqlFormatArgument* argument = take();
        if (!argument)
            return false;
        m_values.push_back(argument->object());
        return true;
    }
    // Binds a one-byte string made from the low byte of a number: 65 gives "A", and so does 321,
    // which is 256 + 65. A text argument fails, even one of a single character.
    bool character() {
        std::int64_t code = 0;
        if (!takeInteger(code))
            return false;
        m_values.emplace_back(std::string(1, static_cast<char>(code)));
        return true;
    }
    bool cString() {
        const SqlFormatArgument* argument = take();
        if (!argument)
            return false;
        // Null is a valid argument for "%s" and binds an empty value instead of failing.
        if (argument->isNull()) {
            m_values.emplace_back();
            return true;
        }
        std::string text;
        if (!argument->text(text))
            return false;
        m_values.emplace_back(std::move(text));
        return true;
    }
    // An int (cut to 32 bits) or a 64-bit integer, bound as an integer.
    bool signedNumber(bool wide) {
        std::int64_t value = 0;
        if (!takeInteger(value))
            return false;
        // The narrow case keeps the low 32 bits, so 4294967297 (2^32 + 1) is bound as 1.
        m_values.emplace_back(static_cast<long long>(wide ? value : static_cast<std::int32_t>(value)));
        return true;
    }
    // An unsigned 64-bit integer, bound by its bits.
    bool unsignedWide() {
        const SqlFormatArgument* argument = take();
        std::uint64_t value = 0;
        if (!argument || !argument->unsignedInteger(value))
            return false;
        m_values.emplace_back(static_cast<long long>(value));
        return true;
    }
    // Short and unsigned numbers have always been bound as their text.
    template <typename Narrow> bool numberAsText() {
        std::int64_t value = 0;
        if (!takeInteger(value))
            return false;
        // The cast to Narrow comes before the text is made: 70000 as a 16-bit signed number
        // becomes "4464" (70000 - 65536), and -1 as a 16-bit unsigned one becomes "65535". For the
        // 64-bit unsigned form, the trip through a signed integer keeps the bits, so large values
        // survive.
        m_values.emplace_back(std::to_string(static_cast<Narrow>(value)));
        return true;
    }
    bool floating(bool singlePrecision) {
        const SqlFormatArgument* argument = take();
        double value = 0;
        if (!argument || !argument->floating(value))
            return false;
        // Going through float rounds to single precision before widening again, so "%g" binds 0.1
        // as roughly 0.10000000149, while "%f" keeps the double.
        m_values.emplace_back(singlePrecision ? static_cast<double>(static_cast<float>(value)) : value);
        return true;
    }

private:
    bool takeInteger(std::int64_t& value) {
        const SqlFormatArgument* argument = take();
        return argument && argument->integer(value);
    }

    std::span<const SqlFormatArgument> m_arguments;
    std::size_t m_next{0};
    std::vector<core::Value>& m_values; // owned by the caller of extractSqlFormat
};

} // namespace

namespace {

// How the next argument is converted. The forms ending in Text bind a number as a string, while
// Int, Wide and UnsignedWide bind an integer. A new form needs a case in read() and an entry in
// kPlaceholders.
enum class Form {
    Object,
    Character,
    CString,
    Int,
    Wide,
    UnsignedWide,
    Double,
    Float,
    UnsignedText,
    ShortText,
    UnsignedShortText,
    UnsignedLongText
};

struct Placeholder {
    std::string_view pattern; // what follows the "%"
    Form form;
};

// Longest forms first, so "%lld" is not read as "%l" and so on.
constexpr Placeholder kPlaceholders[] = {
    {"lld", Form::Wide},       {"llu", Form::UnsignedWide},
    {"ld", Form::Wide},        {"lu", Form::UnsignedLongText},
    {"qi", Form::Wide},        {"qu", Form::UnsignedWide},
    {"hi", Form::ShortText},   {"hu", Form::UnsignedShortText},
    {"@", Form::Object},       {"c", Form::Character},
    {"s", Form::CString},      {"d", Form::Int},
    {"D", Form::Int},          {"i", Form::Int},
    {"u", Form::UnsignedText}, {"U", Form::UnsignedText},
    {"f", Form::Double},       {"g", Form::Float},
};

bool read(FormatReader& reader, Form form) {
    switch (form) {
    case Form::Object:
        return reader.object();
    case Form::Character:
        return reader.character();
    case Form::CString:
        return reader.cString();
    case Form::Int:
        return reader.signedNumber(false);
    case Form::Wide:
        return reader.signedNumber(true);
    case Form::UnsignedWide:
        return reader.unsignedWide();
    case Form::Double:
        return reader.floating(false);
    case Form::Float:
        return reader.floating(true);
    case Form::UnsignedText:
        return reader.numberAsText<std::uint32_t>();
    case Form::ShortText:
        return reader.numberAsText<std::int16_t>();
    case Form::UnsignedShortText:
        return reader.numberAsText<std::uint16_t>();
    case Form::UnsignedLongText:
        return reader.numberAsText<std::uint64_t>();
    }
    // Reached only by a value without a case above; it counts as an argument that does not fit.
    return false;
}

} // namespace

bool extractSqlFormat(std::string_view format, std::span<const SqlFormatArgument> arguments, std::string& sql,
                      std::vector<core::Value>& values) {
    // The outputs are emptied first, so format must not be a view into sql, nor arguments refer
    // into values. After a false return both may hold a partly built result that must not be run.
    // For example, "a = %d AND b = %@" with 5 and "x" gives "a = ? AND b = ?" and the values 5 and
    // "x". Arguments left over at the end are ignored.
    sql.clear();
    values.clear();
    FormatReader reader(arguments, values);
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            sql += c;
            continue;
        }
        // A "%" is held back; what follows decides.
        const std::string_view rest = format.substr(i);
        // When "%" is the last character, rest is empty and no pattern matches, so placeholder
        // stays null.
        const Placeholder* placeholder = nullptr;
        // The first match wins, which makes the table order matter. Widths and precisions are not
        // in the table: "%5d" matches nothing, is written as "5d" and takes no argument.
        for (const Placeholder& candidate : kPlaceholders) {
            if (rest.starts_with(candidate.pattern)) {
                placeholder = &candidate;
                break;
            }
        }
        if (placeholder) {
            if (!read(reader, placeholder->form))
                return false;
            // Written only after the value was appended, so the "?" marks and the values stay
            // equal in number and order.
            sql += '?';
            i += placeholder->pattern.size();
        } else if (!rest.empty()) {
            // Any other character is written as it is, without the "%"; an
            // unfinished "h", "q" or "l" form writes its first letter and the
            // rest is read as plain text. A "%" at the very end stands for nothing.
            sql += rest.front();
            ++i;
        }
    }
    return true;
}

} // namespace lirvo
