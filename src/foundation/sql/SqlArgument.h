#pragma once

#include "core/Bytes.h"
#include "core/Date.h"
#include "core/Value.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace lirvo {

// One value handed straight to a statement call (executeQuery(sql, a, b, ...)).
// It only looks at the caller's value: binding happens within the call and
// SQLite copies text and blobs, so nothing is copied here first.
class SqlArgument final {
public:
    enum class Kind { Null, Integer, Double, Text, Blob, Value };

    SqlArgument(std::nullptr_t) {}
    // Booleans bind as 1 or 0; unsigned 64-bit numbers go in by their bits.
    template <std::integral T>
    SqlArgument(T number)
        : m_kind(Kind::Integer)
        , m_integer(static_cast<std::int64_t>(number)) {}
    SqlArgument(double number)
        : m_kind(Kind::Double)
        , m_double(number) {}
    SqlArgument(float number)
        : SqlArgument(static_cast<double>(number)) {}
    // A date binds as its seconds since 1970.
    SqlArgument(core::Date date)
        : SqlArgument(date.timeIntervalSince1970()) {}
    // A null C string binds as NULL.
    SqlArgument(const char* text)
        : m_kind(text ? Kind::Text : Kind::Null)
        , m_text(text ? std::string_view(text) : std::string_view()) {}
    SqlArgument(std::string_view text)
        : m_kind(Kind::Text)
        , m_text(text) {}
    SqlArgument(const std::string& text)
        : SqlArgument(std::string_view(text)) {}
    // Empty data is a zero-length blob, not NULL.
    SqlArgument(const core::Bytes& data)
        : m_kind(Kind::Blob)
        , m_blob(data) {}
    SqlArgument(const core::Value& value)
        : m_kind(Kind::Value)
        , m_value(&value) {}

    Kind kind() const { return m_kind; }
    std::int64_t integer() const { return m_integer; }
    double floating() const { return m_double; }
    std::string_view text() const { return m_text; }
    std::span<const std::uint8_t> blob() const { return m_blob; }
    const core::Value& value() const { return *m_value; }

private:
    Kind m_kind{Kind::Null};
    std::int64_t m_integer{0};
    double m_double{0};
    std::string_view m_text;              // the caller's text; valid for the call
    std::span<const std::uint8_t> m_blob; // the caller's bytes; valid for the call
    const core::Value* m_value{nullptr};  // the caller's value; valid for the call
};

} // namespace lirvo
