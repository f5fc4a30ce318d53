#pragma once

#include "core/Value.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lirvo {

// One value handed to a printf-style statement (executeQueryWithFormat and
// executeUpdateWithFormat). It keeps what the caller passed; the placeholder
// it meets in the format decides what it becomes.
class SqlFormatArgument final {
public:
    SqlFormatArgument(std::nullptr_t) {}
    template <std::integral T> SqlFormatArgument(T value) {
        if constexpr (std::is_same_v<T, bool>)
            m_value = static_cast<std::int64_t>(value ? 1 : 0);
        else if constexpr (std::is_signed_v<T>)
            m_value = static_cast<std::int64_t>(value);
        else
            m_value = static_cast<std::uint64_t>(value);
    }
    SqlFormatArgument(double value)
        : m_value(value) {}
    SqlFormatArgument(float value)
        : m_value(static_cast<double>(value)) {}
    SqlFormatArgument(const char* text) {
        if (text)
            m_value = std::string(text);
    }
    SqlFormatArgument(std::string text)
        : m_value(std::move(text)) {}
    SqlFormatArgument(std::string_view text)
        : m_value(std::string(text)) {}
    SqlFormatArgument(core::Value value)
        : m_value(std::move(value)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    // The argument as an object ("%@").
    core::Value object() const;
    // The argument as an integer or a double; false when it is no number.
    bool integer(std::int64_t& out) const;
    bool unsignedInteger(std::uint64_t& out) const;
    bool floating(double& out) const;
    // The argument as a C string ("%s"); false when it is no text.
    bool text(std::string& out) const;

private:
    std::variant<std::monostate, std::int64_t, std::uint64_t, double, std::string, core::Value> m_value;
};

// Turns a printf-style statement into SQL with a "?" per placeholder and the
// values to bind, in order. Fails (false) when an argument is missing for a
// placeholder or does not fit it, so nothing runs with a value it was not given.
bool extractSqlFormat(std::string_view format, std::span<const SqlFormatArgument> arguments, std::string& sql,
                      std::vector<core::Value>& values);

} // namespace lirvo
