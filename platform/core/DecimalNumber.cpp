#include "core/DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace core {

namespace {

// An exponent this large already puts any number far outside the range, and
// keeps the arithmetic on it away from overflow.
constexpr std::int64_t kExponentCap = 1'000'000'000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Keeps the first `keep` digits, rounding half away from zero on the first
// digit dropped; the exponent grows by the number of places dropped.
void roundToLength(std::string& digits, std::int64_t& exponent, std::size_t keep) {
    if (digits.size() <= keep)
        return;
    bool up = digits[keep] >= '5';
    exponent += static_cast<std::int64_t>(digits.size() - keep);
    digits.resize(keep);
    if (!up)
        return;
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9')
        --i;
    if (i == 0) {
        // All nines (or nothing kept): the carry makes a one in the next place.
        exponent += static_cast<std::int64_t>(digits.size());
        digits.assign(1, '1');
        return;
    }
    ++digits[i - 1];
    digits.resize(i);
    exponent += static_cast<std::int64_t>(keep - i);
}

void stripTrailingZeros(std::string& digits, std::int64_t& exponent) {
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
}

} // namespace

DecimalNumber DecimalNumber::notANumber() {
    DecimalNumber number;
    number.m_notANumber = true;
    return number;
}

DecimalNumber DecimalNumber::fromText(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Significant digits (leading zeros skipped) and the power of ten that
    // scales them to the number.
    std::string digits;
    std::int64_t exponent = 0;
    bool anyDigit = false;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        anyDigit = true;
        if (!digits.empty() || text[pos] != '0')
            digits.push_back(text[pos]);
    }
    if (pos < text.size() && text[pos] == '.') {
        for (++pos; pos < text.size() && isDigit(text[pos]); ++pos) {
            anyDigit = true;
            --exponent;
            if (!digits.empty() || text[pos] != '0')
                digits.push_back(text[pos]);
        }
    }
    if (!anyDigit)
        return notANumber();
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t at = pos + 1;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negativeExponent = text[at] == '-';
            ++at;
        }
        // An exponent without digits is not part of the number ("1e" reads as 1).
        if (at < text.size() && isDigit(text[at])) {
            std::int64_t written = 0;
            for (; at < text.size() && isDigit(text[at]); ++at)
                written = std::min(written * 10 + (text[at] - '0'), kExponentCap);
            exponent += negativeExponent ? -written : written;
        }
    }

    DecimalNumber number;
    number.m_negative = negative;
    number.assign(digits, exponent);
    return number;
}

DecimalNumber DecimalNumber::fromInteger(std::int64_t value) {
    // The magnitude as unsigned, so that the most negative value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    DecimalNumber number;
    number.m_negative = value < 0;
    number.assign(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), 0);
    return number;
}

void DecimalNumber::assign(std::string_view text, std::int64_t exponent) {
    std::string digits(text);
    stripTrailingZeros(digits, exponent);
    roundToLength(digits, exponent, kMaxDigits);
    stripTrailingZeros(digits, exponent);
    if (!digits.empty() && exponent < kMinExponent) {
        // Too small for the last place: keep the places that remain.
        std::int64_t excess = kMinExponent - exponent;
        if (excess > static_cast<std::int64_t>(digits.size())) {
            digits.clear();
        } else {
            roundToLength(digits, exponent, digits.size() - static_cast<std::size_t>(excess));
            stripTrailingZeros(digits, exponent);
        }
    }
    if (digits.empty()) {
        // Either zero is zero: no sign, no exponent.
        m_negative = false;
        m_count = 0;
        m_exponent = 0;
        return;
    }
    // The largest number is 38 nines times 10^127: anything with more places
    // before the point has no decimal form.
    if (static_cast<std::int64_t>(digits.size()) + exponent >
        static_cast<std::int64_t>(kMaxDigits) + kMaxExponent) {
        *this = notANumber();
        return;
    }
    std::copy(digits.begin(), digits.end(), m_digits.begin());
    m_count = static_cast<std::uint8_t>(digits.size());
    m_exponent = static_cast<int>(exponent);
}

std::string DecimalNumber::description() const {
    if (m_notANumber)
        return "NaN";
    if (m_count == 0)
        return "0";
    std::string_view digits(m_digits.data(), m_count);
    std::string out;
    if (m_negative)
        out.push_back('-');
    if (m_exponent >= 0) {
        out.append(digits);
        out.append(static_cast<std::size_t>(m_exponent), '0');
        return out;
    }
    // Places before the point: may be none, or fewer than none (leading
    // zeros after the point).
    int whole = static_cast<int>(m_count) + m_exponent;
    if (whole > 0) {
        out.append(digits.substr(0, static_cast<std::size_t>(whole)));
        out.push_back('.');
        out.append(digits.substr(static_cast<std::size_t>(whole)));
    } else {
        out.append("0.");
        out.append(static_cast<std::size_t>(-whole), '0');
        out.append(digits);
    }
    return out;
}

double DecimalNumber::doubleValue() const {
    if (m_notANumber)
        return std::nan("");
    if (m_count == 0)
        return 0.0;
    // Digits and exponent in scientific form, without a point, so the
    // locale's decimal separator never matters.
    std::string text;
    if (m_negative)
        text.push_back('-');
    text.append(m_digits.data(), m_count);
    text.push_back('e');
    text += std::to_string(m_exponent);
    return std::strtod(text.c_str(), nullptr);
}

std::int64_t DecimalNumber::integerValue() const {
    if (m_notANumber || m_count == 0)
        return 0;
    int whole = static_cast<int>(m_count) + m_exponent; // places before the point
    if (whole <= 0)
        return 0;
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (m_negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (int i = 0; i < whole; ++i) {
        unsigned digit = i < m_count ? static_cast<unsigned>(m_digits[static_cast<std::size_t>(i)] - '0') : 0;
        if (magnitude > (limit - digit) / 10)
            return m_negative ? INT64_MIN : INT64_MAX;
        magnitude = magnitude * 10 + digit;
    }
    return m_negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

bool DecimalNumber::operator==(const DecimalNumber& other) const {
    if (m_notANumber || other.m_notANumber)
        return m_notANumber == other.m_notANumber;
    return m_negative == other.m_negative && m_exponent == other.m_exponent && m_count == other.m_count &&
           std::equal(m_digits.begin(), m_digits.begin() + m_count, other.m_digits.begin());
}

} // namespace core
