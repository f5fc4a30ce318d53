/*
 * Checks Base64 and hex conversion in both directions against fixed tables and one round trip.
 * Decoders return an optional, so bad input (no value) stays distinct from empty input, which
 * decodes to zero bytes.
 */
#include "foundation/encoding/BinaryText.h"

#include <gtest/gtest.h>

using namespace lirvo::encoding;
using core::Bytes;
using core::bytesFromString;

TEST(BinaryText, Base64MatchesRfc4648Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abcd", "YWJjZA=="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encoding(bytesFromString(plain)), encoded);
        EXPECT_EQ(dataWithBase64EncodedString(encoded), bytesFromString(plain)) << encoded;
    }
    // Sends all 256 byte values through both directions, so a mistake with zero or high bytes
    // would show.
    Bytes all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(dataWithBase64EncodedString(base64Encoding(all)), all);
    // The bits split into 62, 63 and 60, which are '+', '/' and '8' in the standard alphabet; the
    // URL variant would give other signs.
    EXPECT_EQ(base64Encoding({0xFB, 0xFF}), "+/8=");
}

TEST(BinaryText, Base64DecodingIsLenientAboutSpaceAndPaddingOnly) {
    // Padding is ignored wherever it stands, so "Y=W=J=j" reads as "YWJj". A lone last character
    // is refused, since its 6 bits cannot fill a byte: "YWJjZ" has one left over after a full
    // group of four.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"YWJjZA", "abcd"},
        {"YW Jj ZA==", "abcd"},
        {"YWJjZA==", "abcd"},
        {"YW\r\nJj\tZA", "abcd"},
        {"Y=W=J=j", "abc"},
        {"", ""},
        {"   ", ""},
        {"====", ""},
        {"Y", std::nullopt},
        {"YWJjZ", std::nullopt},
        {"YW*j", std::nullopt},
        {"YW-j", std::nullopt},
        {"YWJj\xc3\xa9", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        auto decoded = dataWithBase64EncodedString(text);
        if (!expected) {
            EXPECT_FALSE(decoded) << text;
            continue;
        }
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(*decoded, bytesFromString(*expected)) << text;
    }
}

TEST(BinaryText, HexBothWays) {
    // The zero byte shows that each byte keeps two digits. The functions differ in letter case.
    const Bytes bytes{0x00, 0xAB};
    EXPECT_EQ(base16Encoding(bytes), "00AB");
    EXPECT_EQ(stringWithHexBytes2(bytes), "00AB");
    EXPECT_EQ(stringWithHexBytes1(bytes), "00ab");
    EXPECT_EQ(base16Encoding({}), "");
    // RFC 4648 base16 vectors.
    EXPECT_EQ(base16Encoding(bytesFromString("foobar")), "666F6F626172");

    // Letter case may be mixed and spaces are skipped, but unlike in Base64 a tab is refused. An
    // odd number of digits, as in "abc", has no value either.
    const std::pair<std::string, std::optional<Bytes>> cases[] = {
        {"0a bC", Bytes{0x0A, 0xBC}},
        {"666F6F626172", bytesFromString("foobar")},
        {"", Bytes{}},
        {" ", Bytes{}},
        {"abc", std::nullopt},
        {"0G", std::nullopt},
        {"0\t1", std::nullopt},
        {"é0", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(dataFromHex16String(text), expected) << text;
}
