#include "core/Text.h"

#include <gtest/gtest.h>

namespace text = core::text;

TEST(Text, Utf16LengthsAndSubstrings) {
    EXPECT_EQ(text::utf16Length("abc"), 3u);
    EXPECT_EQ(text::utf16Length("上海市"), 3u);
    EXPECT_EQ(text::utf16Length("a😀b"), 4u); // the emoji is a surrogate pair
    EXPECT_EQ(text::utf16Substring("上海市浦东", 1, 2), "海市");
    EXPECT_EQ(text::utf16Substring("a😀b", 0, 2), "a"); // half a pair is dropped
    EXPECT_EQ(text::utf16Substring("a😀b", 1, 2), "😀");
    EXPECT_EQ(text::utf16Substring("abc", 2, 100), "c");
    EXPECT_EQ(text::utf16Substring("abc", 5, 1), "");
    EXPECT_EQ(text::utf16Truncate("栖云酒店上海店", 4), "栖云酒店");
    EXPECT_EQ(text::fromUtf16(text::toUtf16("a😀上")), "a😀上");
}

TEST(Text, TrimCaseAndReplace) {
    EXPECT_EQ(text::trimWhitespaceAndNewlines(" \t\n上海 \u3000\r\n"), "上海");
    EXPECT_EQ(text::trimWhitespaceAndNewlines(" \n "), "");
    EXPECT_EQ(text::trimWhitespace("\t a b \t"), "a b");
    EXPECT_EQ(text::caseInsensitiveCompare("Content-Type", "content-type"), 0);
    EXPECT_LT(text::caseInsensitiveCompare("abc", "ABD"), 0);
    EXPECT_GT(text::caseInsensitiveCompare("abcd", "ABC"), 0);
    EXPECT_EQ(text::replaceAll("a b c", " ", "%20"), "a%20b%20c");
}

TEST(Text, Formats) {
    EXPECT_EQ(text::formatF(31.2304), "31.230400");
    EXPECT_EQ(text::format02d(7), "07");
    EXPECT_EQ(text::formatD(-12), "-12");
    EXPECT_EQ(text::formatFixed(2.345, 1), "2.3");
    EXPECT_EQ(text::describeDouble(0.1), "0.1");
    EXPECT_EQ(text::describeDouble(121.47370), "121.4737");
    // Whole numbers print without an exponent, as the platform's number description does.
    const std::pair<double, const char*> described[] = {
        {320.0, "320"},  {1000.0, "1000"},   {-4500.0, "-4500"},  {1e15, "1000000000000000"},
        {1e20, "1e+20"}, {0.0001, "0.0001"}, {1.5e-7, "1.5e-07"}, {0.0, "0"},
    };
    for (const auto& [value, expected] : described)
        EXPECT_EQ(text::describeDouble(value), expected) << value;
}

TEST(Text, Utf8Validity) {
    EXPECT_TRUE(text::isValidUtf8("plain 上海 😀"));
    EXPECT_TRUE(text::isValidUtf8("\xEF\xBF\xBD"));  // U+FFFD itself
    EXPECT_FALSE(text::isValidUtf8("\xC3"));         // truncated
    EXPECT_FALSE(text::isValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(text::isValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(text::isValidUtf8("\xFF"));
}

TEST(Text, Utf8WholeSequencesLengthCutsOnlyAnUnfinishedLastSequence) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"abc", 3},
        {"a\xE4\xB8\x8A", 4},        // 上, whole
        {"a\xE4\xB8", 1},            // 上, one byte short
        {"a\xE4", 1},                // its lead alone
        {"\xF0\x9F\x98\x80", 4},     // 😀, whole
        {"x\xF0\x9F\x98", 1},        // three of its four bytes
        {"\xC3\xA9\xC3", 2},         // é, then a lead alone
        {"\x80\x80\x80\x80\x80", 5}, // no lead within reach: left for the check
        {"a\xFF", 2},                // not a lead of anything: left for the check
    };
    for (const auto& [bytes, whole] : cases)
        EXPECT_EQ(text::utf8WholeSequencesLength(bytes), whole) << testing::PrintToString(bytes);
}

namespace {

// The well-formed sequences read plainly, one code point at a time: what the
// fast check of long texts must agree with.
bool decodesAsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        std::uint32_t point = lead;
        std::uint32_t least = 0;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0)
                length = 2, point = lead & 0x1F, least = 0x80;
            else if ((lead & 0xF0) == 0xE0)
                length = 3, point = lead & 0x0F, least = 0x800;
            else if ((lead & 0xF8) == 0xF0)
                length = 4, point = lead & 0x07, least = 0x10000;
            else
                return false;
        }
        if (i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

class Utf8CheckWidths : public ::testing::TestWithParam<text::Utf8CheckWidth> {
protected:
    void SetUp() override { text::setUtf8CheckWidthForTesting(GetParam()); }
    void TearDown() override { text::setUtf8CheckWidthForTesting(text::Utf8CheckWidth::Widest); }
};

INSTANTIATE_TEST_SUITE_P(Text, Utf8CheckWidths,
                         ::testing::Values(text::Utf8CheckWidth::Widest, text::Utf8CheckWidth::Scalar),
                         [](const auto& info) {
                             return info.param == text::Utf8CheckWidth::Widest ? "Widest" : "Scalar";
                         });

TEST_P(Utf8CheckWidths, LongTextsAgreeWithAPlainDecoder) {
    // Long texts are checked many bytes at a time: every short sequence is put
    // where a block begins, inside one, across the boundaries of 16-, 32- and
    // 64-byte blocks, ending right at the end of a block (the next block all
    // ASCII), and at the end of the text.
    const std::string filler(100, 'a');
    int checked = 0;
    auto check = [&](const std::string& piece) {
        for (std::size_t at : {std::size_t{0}, std::size_t{13}, std::size_t{30}, 32 - piece.size(),
                               std::size_t{46}, std::size_t{62}, 64 - piece.size(), filler.size()}) {
            std::string text = filler;
            text.insert(at, piece);
            if (text::isValidUtf8(text) != decodesAsUtf8(text)) {
                ADD_FAILURE() << "bytes " << ::testing::PrintToString(piece) << " at " << at;
                return false;
            }
            ++checked;
        }
        return true;
    };
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_TRUE(check({static_cast<char>(a), static_cast<char>(b)}));
    for (int a :
         {0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF})
        for (int b = 0; b < 256; ++b)
            for (int c = 0; c < 256; c += (c >= 0x78 && c <= 0xC8) ? 1 : 7)
                ASSERT_TRUE(check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)}));
    for (int a = 0xF0; a <= 0xF5; ++a)
        for (int b = 0x70; b < 0xD0; ++b)
            for (int c : {0x41, 0x80, 0x9F, 0xBF, 0xC0})
                for (int d : {0x00, 0x41, 0x80, 0xA5, 0xBF, 0xC0, 0xF0})
                    ASSERT_TRUE(check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                       static_cast<char>(d)}));

    // Random mixtures of valid sequences and stray bytes, of every length.
    const std::vector<std::string> pieces{"a",
                                          "z{\"",
                                          "\xC2\x80",
                                          "\xDF\xBF",
                                          "上",
                                          "\xEF\xBF\xBD",
                                          "😀",
                                          "\xF4\x8F\xBF\xBF",
                                          "\x80",
                                          "\xC3",
                                          "\xE4\xB8",
                                          "\xF0\x9F\x98",
                                          "\xED\xA0\x80",
                                          "\xC0\xAF",
                                          "\xF5\x80\x80\x80",
                                          "\xFF"};
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t count = next() % 120;
        for (std::size_t i = 0; i < count; ++i) {
            // Mostly valid text, so that a stray byte is the one thing wrong.
            const std::uint32_t pick = next() % 100;
            text += pieces[pick < 90 ? pick % 8 : 8 + pick % 8];
        }
        ASSERT_EQ(text::isValidUtf8(text), decodesAsUtf8(text)) << ::testing::PrintToString(text);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
