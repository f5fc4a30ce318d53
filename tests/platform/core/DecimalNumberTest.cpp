/*
 * Feeds text and integers into DecimalNumber and compares what comes out: the printed description,
 * the double, the 64-bit integer and equality. The tables run from ordinary numbers to the limits
 * of precision and exponent, and on to text that yields no number at all. Rows share no state, so
 * they can be added or reordered freely.
 */
#include "core/DecimalNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using core::DecimalNumber;

namespace {

// Spells out long runs of zeros, so that expected texts of over a hundred digits stay readable:
// "1" + zeros(3) is "1000".
std::string zeros(std::size_t count) {
    return std::string(count, '0');
}

} // namespace

TEST(DecimalNumber, DescribesTheShortestExactTextAndReadsTheNumber) {
    struct Case {
        std::string text;
        std::string description;
        double doubleValue;
        std::int64_t integerValue;
    };
    const Case cases[] = {
        {"299.00", "299", 299.0, 299},
        {"1.50", "1.5", 1.5, 1},
        {"1e2", "100", 100.0, 100},
        {"5E+3", "5000", 5000.0, 5000},
        {"-0.0", "0", 0.0, 0},
        {"0.000", "0", 0.0, 0},
        {"1.2E-3", "0.0012", 0.0012, 0},
        {"1e-5", "0.00001", 0.00001, 0},
        {"123.456e1", "1234.56", 1234.56, 1234},
        {"-12.75", "-12.75", -12.75, -12}, // truncated toward zero
        {"31.230400", "31.2304", 31.2304, 31},
        {"12345678901234567890123", "12345678901234567890123", 12345678901234567890123.0, INT64_MAX},
        {"-12345678901234567890123", "-12345678901234567890123", -12345678901234567890123.0, INT64_MIN},
        {"-9223372036854775808", "-9223372036854775808", -9223372036854775808.0, INT64_MIN},
        {"9223372036854775807.9", "9223372036854775807.9", 9223372036854775807.9, INT64_MAX},
        {"1e20", "100000000000000000000", 1e20, INT64_MAX},
        // Read as the prefix readers read text.
        {"  42abc", "42", 42.0, 42},
        {"+7", "7", 7.0, 7},
        {".5", "0.5", 0.5, 0},
        {"00012.3400", "12.34", 12.34, 12},
        {"1e", "1", 1.0, 1}, // an exponent without digits is not part of the number
        {"2e+x", "2", 2.0, 2},
    };
    for (const auto& c : cases) {
        DecimalNumber number = DecimalNumber::fromText(c.text);
        EXPECT_EQ(number.description(), c.description) << c.text;
        // Compared exactly, with no tolerance: the literal is rounded to a double by the compiler,
        // and the parsed text has to land on that same double. 0.0 and -0.0 compare equal, so this
        // line says nothing about the sign of zero.
        EXPECT_EQ(number.doubleValue(), c.doubleValue) << c.text;
        // Values outside the 64-bit range stop at its ends instead of wrapping, so 1e20 gives
        // INT64_MAX.
        EXPECT_EQ(number.integerValue(), c.integerValue) << c.text;
        EXPECT_FALSE(number.isNotANumber()) << c.text;
    }
}

TEST(DecimalNumber, KeepsThirtyEightDigitsWithinItsRange) {
    // These rows fix the smallest step at 1e-128. 1.5e-128 is one and a half steps and becomes 2,
    // 5e-129 is exactly half a step and becomes 1, and 4e-129 falls to zero. At the top, 1.5e164
    // still prints as 15 and 163 zeros, while 1e165 is already NaN.
    const std::pair<std::string, std::string> cases[] = {
        // 39 significant digits round to 38, half away from zero.
        {"123456789012345678901234567890123456789", "123456789012345678901234567890123456790"},
        {"-1.23456789012345678901234567890123456784", "-1.2345678901234567890123456789012345678"},
        {"99999999999999999999999999999999999999.5", "1" + zeros(38)},
        // Large and small magnitudes print every place, never an exponent.
        {"1e127", "1" + zeros(127)},
        {"1.5e164", "15" + zeros(163)},
        {"1e-128", "0." + zeros(127) + "1"},
        // Below the last place: rounded into it, or zero.
        {"1.5e-128", "0." + zeros(127) + "2"},
        {"5e-129", "0." + zeros(127) + "1"},
        {"4e-129", "0"},
        {"1e-400", "0"},
        // Too large for any decimal number.
        {"1e165", "NaN"},
        {"-2e200", "NaN"},
        {"1e99999999999999999999999", "NaN"},
        // No digits at all.
        {"", "NaN"},
        {"-", "NaN"},
        {"abc", "NaN"},
        {"e5", "NaN"},
    };
    for (const auto& [text, description] : cases)
        EXPECT_EQ(DecimalNumber::fromText(text).description(), description) << text;

    // The double can carry NaN onward, but an integer has no such value and reads 0, so a caller
    // that must tell this from a real zero has to ask isNotANumber().
    DecimalNumber nan = DecimalNumber::fromText("1e300");
    EXPECT_TRUE(nan.isNotANumber());
    EXPECT_TRUE(std::isnan(nan.doubleValue()));
    EXPECT_EQ(nan.integerValue(), 0);
}

TEST(DecimalNumber, EqualValuesAreEqualWhateverTheirText) {
    // "abc" has no digits and 1e999 is too large, yet both NaNs compare equal, unlike
    // floating-point NaN, which differs even from itself.
    const std::pair<const char*, const char*> equal[] = {
        {"1.50", "1.5"}, {"100", "1e2"}, {"-0.0", "0"}, {"0.0012", "12e-4"}, {"abc", "1e999"},
    };
    for (const auto& [a, b] : equal)
        EXPECT_EQ(DecimalNumber::fromText(a), DecimalNumber::fromText(b)) << a << " " << b;
    // The third pair differs far beyond a double's 17 or so digits, so a comparison made through
    // doubles would wrongly call it equal.
    const std::pair<const char*, const char*> different[] = {
        {"1.5", "-1.5"},
        {"1.5", "15"},
        {"1", "1.0000000000000000000001"},
        {"NaN", "0"},
    };
    for (const auto& [a, b] : different)
        EXPECT_FALSE(DecimalNumber::fromText(a) == DecimalNumber::fromText(b)) << a << " " << b;

    // The magnitude of INT64_MIN does not fit in a signed 64-bit integer, so a plain negation on
    // the way to the digits would overflow.
    EXPECT_EQ(DecimalNumber::fromInteger(INT64_MIN).description(), "-9223372036854775808");
    EXPECT_EQ(DecimalNumber::fromInteger(1200), DecimalNumber::fromText("1.2e3"));
    EXPECT_EQ(DecimalNumber::fromInteger(0), DecimalNumber());
    EXPECT_TRUE(DecimalNumber().isZero());
}
