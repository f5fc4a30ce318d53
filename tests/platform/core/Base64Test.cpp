#include "core/Base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using core::Base64;
using Reading = core::Base64::Reading;

namespace {

std::optional<std::string> decodedText(std::string_view text, Reading reading) {
    const std::optional<core::Bytes> bytes = Base64::decode(text, reading);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace

// The encoder: RFC 4648's own examples, the padding of a last group of one and two bytes, and
// every byte value once (checked by reading it back).
TEST(Base64, EncodesAsTheStandardDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abcd", "YWJjZA=="},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Base64::encode(std::string_view(bytes)), text) << bytes;
    core::Bytes all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    const std::string text = Base64::encode(all);
    EXPECT_EQ(text.size(), 4u * 86u);
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
    EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
    for (Reading reading : {Reading::OptionalPadding, Reading::WholeGroups})
        EXPECT_EQ(Base64::decode(text, reading), all);
}

// The encoding helpers' reading: padding may be left out and blanks and "=" stand anywhere, but a
// character outside the alphabet, text that is not ASCII, or a last group of one symbol refuse the
// text; nothing (or blanks and "=" alone) is no bytes, not a refusal.
TEST(Base64, OptionalPaddingRefusesCharactersOutsideTheAlphabet) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"YWJjZA==", "abcd"},
        {"YWJjZA", "abcd"},
        {"YW Jj ZA==", "abcd"},
        {"YWJj\r\nZA=\t=", "abcd"},
        {"YW=Jj", "abc"},
        {"YWI", "ab"},
        {"", ""},
        {" \n ", ""},
        {"==", ""},
        {"Y", std::nullopt},
        {"YWJjZ", std::nullopt},
        {"YW*j", std::nullopt},
        {"YW-_", std::nullopt},
        {"YWJj\xc3\xa9", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodedText(c.text, Reading::OptionalPadding), c.bytes) << '"' << c.text << '"';
}

// The Kite kit's reading: bytes outside the alphabet and "=" are skipped wherever they stand, and
// what is left must be whole groups of four, at least one; each "=" at the end (two at most)
// takes a byte off.
TEST(Base64, WholeGroupsSkipBytesOutsideTheAlphabet) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"YWJj", "abc"},          {"YW Jj", "abc"},          {"Y\nW\r\nJ j", "abc"}, {"YW*Jj", "abc"},
        {"YWJj\xc3\xa9", "abc"},  {"YWJjZA==", "abcd"},      {"YWI=", "ab"},         {"YWJ", std::nullopt},
        {"YWJjZA", std::nullopt}, {"YWJjZA=", std::nullopt}, {"", std::nullopt},     {" *\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodedText(c.text, Reading::WholeGroups), c.bytes) << '"' << c.text << '"';
}
