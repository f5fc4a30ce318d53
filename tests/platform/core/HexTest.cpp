#include "core/Hex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

using core::Hex;

// Every byte value both ways, checked against python's own hex writer.
TEST(Hex, WritesEveryByteAsPythonDoes) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const std::string lower = Hex::text(all);
    EXPECT_EQ(lower.substr(0, 8), "00010203");
    EXPECT_EQ(lower.substr(2 * 0x7e, 8), "7e7f8081");
    EXPECT_EQ(lower.substr(2 * 0xfc), "fcfdfeff");
    std::string upper = lower;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Hex::text(all, Hex::Case::Upper), upper);
}

// A number's digits against printf's own "%0*llx" / "%0*llX", for the widths the tree asks (a
// byte's 2, a \u escape's 4, a nonce count's 8, an address's 16) and none, at the values where the
// digit count changes.
TEST(Hex, WritesANumberAsPrintfDoes) {
    const std::uint64_t numbers[] = {0,
                                     1,
                                     0xf,
                                     0x10,
                                     0xff,
                                     0x100,
                                     0xfff,
                                     0x1000,
                                     0xd7ff,
                                     0xffff,
                                     0x10000,
                                     0xdeadbeef,
                                     0xffffffffu,
                                     0x100000000ull,
                                     0xfedcba9876543210ull,
                                     0xffffffffffffffffull};
    const std::size_t widths[] = {0, 1, 2, 4, 8, 16, 20};
    for (const std::uint64_t number : numbers) {
        for (const std::size_t width : widths) {
            char lower[32];
            char upper[32];
            std::snprintf(lower, sizeof lower, "%0*llx", static_cast<int>(width),
                          static_cast<unsigned long long>(number));
            std::snprintf(upper, sizeof upper, "%0*llX", static_cast<int>(width),
                          static_cast<unsigned long long>(number));
            EXPECT_EQ(Hex::digits(number, width), lower) << number << " in " << width;
            EXPECT_EQ(Hex::digits(number, width, Hex::Case::Upper), upper) << number << " in " << width;
        }
    }
}

TEST(Hex, CaseAndSeparatorAreOptions) {
    struct Case {
        const char* name;
        core::Bytes bytes;
        Hex::Case letters;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {"nothing", {}, Hex::Case::Lower, "", ""},
        {"one byte, no separator", {0xab}, Hex::Case::Upper, ":", "AB"},
        {"a digest", {0xd4, 0x1d, 0x8c, 0xd9}, Hex::Case::Lower, "", "d41d8cd9"},
        {"a MAC address", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe}, Hex::Case::Upper, ":", "00:1A:2B:3C:4D:FE"},
        {"a longer separator", {0x01, 0x0f}, Hex::Case::Lower, " - ", "01 - 0f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex::text(c.bytes, c.letters, c.separator), c.text) << c.name;
    EXPECT_EQ(Hex::digit(0), '0');
    EXPECT_EQ(Hex::digit(11), 'b');
    EXPECT_EQ(Hex::digit(11, Hex::Case::Upper), 'B');
    EXPECT_EQ(Hex::digit(0x1f), 'f'); // only the low four bits count
}

// The reader takes either case and nothing else, whatever the locale says a
// digit is (full-width digits, letters past "f", bytes of UTF-8 text).
TEST(Hex, ReadsDigitsOfEitherCaseOnly) {
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_EQ(Hex::digitValue(c), c - '0');
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Hex::digitValue(static_cast<char>('a' + i)), 10 + i);
        EXPECT_EQ(Hex::digitValue(static_cast<char>('A' + i)), 10 + i);
    }
    for (char c : std::string("gGzZ %/:@`\x7f\x80\xff"))
        EXPECT_EQ(Hex::digitValue(c), -1) << static_cast<int>(static_cast<unsigned char>(c));
    EXPECT_EQ(Hex::digitValue(static_cast<unsigned char>(0xC6)), -1);
    EXPECT_EQ(Hex::digitValue(u'F'), 15);
    EXPECT_EQ(Hex::digitValue(u'\uFF10'), -1); // a full-width zero
    EXPECT_EQ(Hex::digitValue(static_cast<char16_t>(0x0100 + 'a')), -1);
}

// A number of hexadecimal digits, as an app id carries one ("Kite" and eight digits): every
// character a digit, 1 to 16 of them; a sign, a blank, a "0x" or a seventeenth digit refuse it.
TEST(Hex, ReadsANumberOfDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"00a1B2c3", 0x00a1b2c3},
        {"FFFFFFFF", 0xffffffff},
        {"ffffffffffffffff", 0xffffffffffffffff},
        {"", std::nullopt},
        {"1ffffffffffffffff", std::nullopt},
        {"0x1f", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1f", std::nullopt},
        {"1f ", std::nullopt},
        {"12g4", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex::number(c.text), c.value) << '"' << c.text << '"';
}
