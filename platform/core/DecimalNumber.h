#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// A base-ten number as the platform's decimal number holds it: at most 38
// significant digits times a power of ten from -128 to 127, or "not a number".
// A JSON number that is not a plain 64-bit integer is kept as its text and
// read through this class whenever it is used as a number, so "299.00" prints
// as "299", "1e2" reads as 100 and "1.50" equals 1.5.
//
// Reading a text: leading white space, an optional sign, digits with at most
// one point, then an optional exponent, as the prefix readers take them; what
// follows the number is ignored. A text without a digit is not a number.
// - More than 38 significant digits are rounded to 38, half away from zero.
// - A magnitude too large for 38 digits times 10^127 (10^165 and above) is
//   not a number; one smaller than the last place of 10^-128 rounds to zero.
// - The description is the shortest exact text, never with an exponent:
//   no leading or trailing zeros, no point for a whole number, "0" for
//   either zero, "NaN" for not a number.
class DecimalNumber final {
public:
    static constexpr std::size_t kMaxDigits = 38;
    static constexpr int kMinExponent = -128;
    static constexpr int kMaxExponent = 127;

    // Zero.
    DecimalNumber() = default;
    static DecimalNumber fromText(std::string_view text);
    static DecimalNumber fromInteger(std::int64_t value);
    static DecimalNumber notANumber();

    bool isNotANumber() const { return m_notANumber; }
    bool isZero() const { return !m_notANumber && m_count == 0; }
    bool isNegative() const { return m_negative; }

    std::string description() const;
    // The nearest double; NaN for not a number.
    double doubleValue() const;
    // Truncated toward zero and held to the int64 range; 0 for not a number.
    std::int64_t integerValue() const;

    // Equal values compare equal whatever text they came from; not a number
    // equals only itself.
    bool operator==(const DecimalNumber& other) const;

private:
    // Stores digits (without leading zeros) times 10^exponent, brought into
    // the decimal range: rounded to 38 digits, not a number when too large.
    void assign(std::string_view digits, std::int64_t exponent);

    // value = (m_negative ? -1 : 1) * m_digits[0, m_count) * 10^m_exponent,
    // the digits without leading or trailing zeros (none at all for zero).
    std::array<char, kMaxDigits> m_digits{};
    std::uint8_t m_count{0};
    bool m_negative{false};
    bool m_notANumber{false};
    int m_exponent{0};
};

} // namespace core
