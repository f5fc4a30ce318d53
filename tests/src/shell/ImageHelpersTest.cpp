/*
 * Checks the helpers that scale images, make a one-colour image and fit a label to its text,
 * comparing exact sizes, scales and frames. The set-up puts the kit into a known state with the
 * tall screen, since the screen's scale enters several of the results. The scaling test then
 * configures its own screen for every row, while the other two keep the one from the set-up.
 */
#include "shell/ColorImage.h"
#include "shell/FittedLabel.h"
#include "shell/ImageScale.h"
#include "shell/UtilMethod.h"
#include "ui/Screen.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

class ImageHelpersTest : public ::testing::Test {
protected:
    // The plain image test relies on the screen scale of 2 that this leaves behind.
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useTallScreen();
    }
};

TEST_F(ImageHelpersTest, ScalingToASize) {
    const ui::ImagePtr square = ui::Image::imageNamed("100-100.png"); // 100 x 100 points
    ASSERT_TRUE(square);
    struct Row {
        double screenScale;
        ui::Size wanted;
        // True when the wanted size, after the screen's scale is allowed for, already equals the
        // image's size, so no drawing is made.
        bool same;          // the image itself comes back
        ui::Size drawnSize; // else: a scale-1 drawing of this many points
    };
    // On a scale-2 screen the wanted size is doubled before it is compared and drawn: 50 x 50
    // becomes 100 x 100, which is the image's own size, and 40 x 30 becomes 80 x 60. At scale 1
    // and also at scale 3 the wanted size is taken as it stands, so 50 x 50 at scale 3 gives 50 x
    // 50 and not 150 x 150.
    const Row rows[] = {
        {2, {50, 50}, true, {}},   {2, {40, 30}, false, {80, 60}}, {2, {100, 100}, false, {200, 200}},
        {1, {100, 100}, true, {}}, {1, {50, 50}, false, {50, 50}}, {3, {50, 50}, false, {50, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.screenScale) + " " + row.wanted.description());
        ui::Screen::mainScreen().configure({320, 568}, row.screenScale);
        const ui::ImagePtr scaled = imageScale::scaleToSize(square, row.wanted);
        if (row.same) {
            EXPECT_EQ(scaled, square);
            continue;
        }
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->size(), row.drawnSize);
        EXPECT_EQ(scaled->scale(), 1);
        EXPECT_EQ(scaled->kind(), ui::Image::Kind::Scaled);
        EXPECT_EQ(scaled->source(), square);
    }
    // Nothing to scale: the image itself.
    const auto empty = std::make_shared<const ui::Image>(ui::Image::Kind::Drawn, ui::Size{0, 10}, 2);
    // A width of 0 is enough to count as empty, although the height is 10.
    EXPECT_EQ(imageScale::scaleToSize(empty, {50, 50}), empty);
    EXPECT_EQ(imageScale::scaleToSize(nullptr, {50, 50}), nullptr);
}

TEST_F(ImageHelpersTest, PlainColourAndSimplyScaledImages) {
    const ui::Color grey = ui::Color::colorWithRGB255(233, 233, 233);
    const ui::ImagePtr plain = colorImage::imageWithColor(grey);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), (ui::Size{1, 1}));
    EXPECT_EQ(plain->scale(), 2); // the screen's
    EXPECT_EQ(plain->solidColor(), grey);
    // Not opaque: a colour with alpha keeps it.
    const ui::Color faint = ui::Color::colorWithRGB255(0, 51, 84, 0.5);
    EXPECT_EQ(colorImage::imageWithColor(faint)->solidColor(), faint);

    const ui::ImagePtr icon = ui::Image::imageNamed("refresh");
    // This helper ignores the screen's scale: 60 x 20 stays 60 x 20 on the scale-2 screen, where
    // scaleToSize would have doubled it.
    const ui::ImagePtr simple = UtilMethod::imageWithImageSimple(icon, {60, 20});
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->size(), (ui::Size{60, 20}));
    EXPECT_EQ(simple->scale(), 1);
    EXPECT_EQ(simple->source(), icon);
    EXPECT_EQ(UtilMethod::imageWithImageSimple(nullptr, {60, 20}), nullptr);
}

TEST_F(ImageHelpersTest, LabelsFittedToTheirText) {
    const ui::Font font = ui::Font::systemFontOfSize(19);
    auto title = fittedLabel::initWithText("酒店搜索", font, ui::Color::blackColor(), {5, 6});
    // Four characters at 19 points are 4 x 19 = 76 wide, and one line is 23 high. The origin is
    // the point passed in.
    EXPECT_EQ(title->frame(), (ui::Rect{5, 6, 76, 23}));
    EXPECT_EQ(title->text(), "酒店搜索");
    EXPECT_EQ(title->font(), font);
    EXPECT_EQ(title->textColor(), ui::Color::blackColor());
    EXPECT_EQ(title->backgroundColor(), ui::Color::clearColor());
    EXPECT_TRUE(title->isUserInteractionEnabled());

    // Within a limit the text wraps at words and keeps whole lines.
    auto wrapped = fittedLabel::initWithText("一二三四五六七八九十一二三四五", font, ui::Color::redColor(),
                                             {0, 0}, {100, 40});
    // Five characters take 5 x 19 = 95 of the 100 points, as a sixth would need 114. The fifteen
    // characters would fill three lines, but two already need 46 points and the limit is 40, so
    // the height stays at one line.
    EXPECT_EQ(wrapped->frame().size, (ui::Size{95, 23}));
    auto empty = fittedLabel::initWithText("", font, ui::Color::blackColor(), {3, 4}, {220, 40});
    // An empty text gives a zero size at the given origin; the limit doesn't act as a minimum.
    EXPECT_EQ(empty->frame(), (ui::Rect{3, 4, 0, 0}));
}

} // namespace
} // namespace lirvo
