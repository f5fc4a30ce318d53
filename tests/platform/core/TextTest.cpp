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
    EXPECT_EQ(text::utf16Truncate("如家酒店上海店", 4), "如家酒店");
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
