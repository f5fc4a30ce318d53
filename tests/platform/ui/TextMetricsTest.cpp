#include "ui/TextMetrics.h"

#include <gtest/gtest.h>

using ui::Font;
using ui::LineBreakMode;
using ui::Size;
using ui::TextMetrics;

namespace {

struct SizeCase {
    const char* name;
    const char* text;
    double fontSize;
    Size constraint; // 0 width: unbounded
    LineBreakMode mode;
    int maxLines;
    Size expected;
};

// Test names show the text measured.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class TextSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextSize, FollowsTheDocumentedMetric) {
    const SizeCase& c = GetParam();
    Font font = Font::systemFontOfSize(c.fontSize);
    Size constraint =
        c.constraint.width == 0 ? Size{TextMetrics::kUnbounded, TextMetrics::kUnbounded} : c.constraint;
    EXPECT_EQ(TextMetrics::sizeOfText(c.text, font, constraint, c.mode, c.maxLines), c.expected) << c.text;
}

// Line height ceil(1.2 x size): 15 -> 18, 19 -> 23, 10 -> 12, 14 -> 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSize,
    ::testing::Values(
        // ASCII 0.5 x size per character, widths rounded up to whole points
        SizeCase{"AsciiHalfWidth", "hello", 15, {}, LineBreakMode::WordWrap, 0, {38, 18}},
        // CJK and full-width forms 1.0 x size
        SizeCase{"CjkFullWidth", "酒店搜索", 19, {}, LineBreakMode::WordWrap, 0, {76, 23}},
        SizeCase{"FullWidthYuanSign", "￥150", 10, {}, LineBreakMode::WordWrap, 0, {25, 12}},
        SizeCase{"MixedCaption", "住3晚", 15, {}, LineBreakMode::WordWrap, 0, {38, 18}},
        // emoji are wide
        SizeCase{"EmojiIsWide", "a😊", 10, {}, LineBreakMode::WordWrap, 0, {15, 12}},
        // empty text takes no room
        SizeCase{"EmptyText", "", 15, {100, 100}, LineBreakMode::WordWrap, 0, {0, 0}},
        // a newline starts a line; width of the widest line
        SizeCase{"NewlineStartsALine", "ab\nabcd", 10, {}, LineBreakMode::WordWrap, 0, {20, 24}},
        // word wrap breaks after the space; the trailing space takes no room
        SizeCase{"WordWrapAfterSpace", "aaaa bbbb", 10, {30, 1000}, LineBreakMode::WordWrap, 0, {20, 24}},
        // a word wider than the line is cut by character
        SizeCase{"LongWordCutByCharacter", "abcdefgh", 10, {30, 1000}, LineBreakMode::WordWrap, 0, {30, 24}},
        // CJK breaks between any two characters
        SizeCase{"CjkBreaksAnywhere", "一二三四五", 10, {25, 1000}, LineBreakMode::WordWrap, 0, {20, 36}},
        // character wrap breaks inside words
        SizeCase{"CharacterWrap", "aaaa bbbb", 10, {30, 1000}, LineBreakMode::CharacterWrap, 0, {30, 24}},
        // only whole lines that fit the height, at least one
        SizeCase{"WholeLinesThatFit", "一二三四五", 10, {25, 30}, LineBreakMode::WordWrap, 0, {20, 24}},
        SizeCase{"AtLeastOneLine", "一二三四五", 10, {25, 5}, LineBreakMode::WordWrap, 0, {20, 12}},
        // a line limit
        SizeCase{"LineLimit", "一二三四五", 10, {25, 1000}, LineBreakMode::WordWrap, 2, {20, 24}},
        // one line: no wrapping, the width clipped to the constraint
        SizeCase{
            "SingleLineClipped", "aaaa bbbb", 10, {30, 1000}, LineBreakMode::TruncatingTail, 1, {30, 12}}));

TEST(TextMetricsTest, LinesBreakWhereTheSizeSays) {
    Font font = Font::systemFontOfSize(10);
    EXPECT_EQ(TextMetrics::lines("aaaa bbbb cc", font, 50), (std::vector<std::string>{"aaaa bbbb", "cc"}));
    EXPECT_EQ(TextMetrics::lines("价格/星级", font, 25), (std::vector<std::string>{"价格/", "星级"}));
    EXPECT_EQ(TextMetrics::lines("a\n\nb", font, 100), (std::vector<std::string>{"a", "", "b"}));
}

TEST(TextMetricsTest, LineHeightIsCeilingOfOnePointTwoTimesTheSize) {
    for (auto [size, height] : {std::pair{10.0, 12.0},
                                {14.0, 17.0},
                                {15.0, 18.0},
                                {17.0, 21.0},
                                {19.0, 23.0},
                                {24.0, 29.0},
                                {9.0, 11.0}}) {
        EXPECT_EQ(Font::systemFontOfSize(size).lineHeight(), height) << size;
    }
}

} // namespace
