/*
 * Checks the small widgets of the hotel detail page on a fake screen: the score ring, the bottom
 * bar with its favourite button, and the thumbnail of a comment picture. The ring tests are the
 * larger part. They set a score either at once or as a count-up, move time by hand with
 * ui::test::advance, and compare the label, the sector share and whether the count is still
 * running. The fixture resets the UI kit on both sides of a test, so screen size, system version
 * and pending timers do not pass from one test to the next.
 */
#include "hotel/CommentImgView.h"
#include "hotel/DetailBottomView.h"
#include "hotel/MyPercentLayer.h"
#include "hotel/MyPercentView.h"
#include "shell/UrlImageButton.h"
#include "support/ManualClock.h"
#include "ui/GraphicsContext.h"
#include "ui/Window.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lirvo::testing {
namespace {

class DetailWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        // Screen and system version are chosen before the window is made, so the window and its
        // views are built under them.
        ui::test::useShortScreen();
        ui::test::useSystemVersion("7.0");
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        ui::test::resetKit();
    }

    // The window keeps the ring as a subview, so dropping the returned pointer alone does not
    // destroy it. Rings made in a loop stay in the window until TearDown.
    std::shared_ptr<MyPercentView> ring() {
        auto view = std::make_shared<MyPercentView>(ui::Rect{10, 13, 61, 61});
        window->addSubview(view);
        return view;
    }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
};

TEST_F(DetailWidgetsTest, TheRingShowsTheScoreAtOnceWithoutAnimation) {
    struct Case {
        double score;
        std::string text;
        double ring; // the orange share
    };
    // The orange share is what the score lacks of ten: 4.5 leaves 0.55 and 10 leaves 0. For 7.25
    // the expected share is 0.27, in step with the shown 7.3, not 0.275. Below zero the share
    // stays at 1 although the label shows the negative score.
    const std::vector<Case> cases = {
        {4.5, "4.5 ", 0.55}, {10, "10 ", 0}, {0, "0.0 ", 1}, {-1, "-1.0 ", 1}, {7.25, "7.3 ", 0.27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        auto view = ring();
        view->setPercent(c.score, false);
        EXPECT_EQ(view->percentLabel().text(), c.text);
        EXPECT_EQ(view->unitLabel().text(), "分");
        EXPECT_NEAR(view->percentLayer().percent(), c.ring, 1e-9);
        EXPECT_FALSE(view->isCounting());
    }
}

TEST_F(DetailWidgetsTest, TheRingCountsUpInHundredthsEveryTwoHundredthsOfASecond) {
    struct Case {
        double score;
        int ticks;
        std::string text;
    };
    // One tick shows 0.0 and each later one adds 0.1, a hundredth of the ring: 4.5 needs 1 + 45 =
    // 46 ticks and 10 needs 101. Zero and negative scores are done after a single tick.
    const std::vector<Case> cases = {{4.5, 46, "4.5 "}, {10, 101, "10 "}, {0, 1, "0.0 "}, {-2, 1, "-2.0 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        auto view = ring();
        view->setPercent(c.score);
        ASSERT_TRUE(view->isCounting());
        // Stops one tick short of the end, so the checks below see the count still running.
        for (int tick = 1; tick < c.ticks; ++tick)
            ui::test::advance(MyPercentView::kTickSeconds);
        if (c.ticks > 1) {
            EXPECT_NE(view->percentLabel().text(), c.text) << "not before the last tick";
            EXPECT_TRUE(view->isCounting());
        }
        ui::test::advance(MyPercentView::kTickSeconds);
        EXPECT_EQ(view->percentLabel().text(), c.text);
        EXPECT_FALSE(view->isCounting()) << "the count stops at the score";
        ui::test::advance(1);
        EXPECT_EQ(view->percentLabel().text(), c.text);
    }
}

// The count-up is the screen's own short animation: whoever finishes the
// animations under way (the launcher after each step) sees the score, and
// no later timer is run for it.
TEST_F(DetailWidgetsTest, FinishingAnimationsShowsTheRingsScore) {
    auto view = ring();
    view->setPercent(8.5);
    ASSERT_TRUE(view->isCounting());
    // The return value is the time the clock had to move, which is how the number of ticks is
    // checked without counting them.
    const double moved = ui::test::finishAnimations();
    EXPECT_EQ(view->percentLabel().text(), "8.5 ");
    EXPECT_FALSE(view->isCounting());
    EXPECT_NEAR(moved, 86 * MyPercentView::kTickSeconds, 0.001) << "86 ticks from 0.0 to 8.5";
    EXPECT_FALSE(ui::test::secondsUntilNextAnimationEnd());
}

TEST_F(DetailWidgetsTest, TheRingDrawsAnOrangeAndAGreenSector) {
    auto view = ring();
    view->setPercent(4.5, false);
    auto& layer = view->percentLayer();
    EXPECT_EQ(layer.innerRadius(), 26);
    EXPECT_EQ(layer.outerRadius(), 30);
    ui::GraphicsContext context({61, 61}, 1);
    layer.drawInContext(context);
    std::vector<ui::Color> fills;
    // Strokes and operations without a colour are passed over; the order of the remaining fills is
    // the drawing order, orange first.
    for (const auto& operation : context.operations())
        if (operation.color && operation.kind.find("fill") != std::string::npos)
            fills.push_back(*operation.color);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], MyPercentLayer::orangeColor());
    EXPECT_EQ(fills[1], MyPercentLayer::greenColor());
}

TEST_F(DetailWidgetsTest, AStoppedCountUpNeverTicksAgain) {
    auto view = ring();
    view->setPercent(8);
    // A count to 8 takes 81 ticks, so after a tenth of a second it is stopped partway and the
    // label holds a value in between.
    ui::test::advance(0.1);
    const std::string shown = view->percentLabel().text();
    view->stopCounting();
    ui::test::advance(1);
    EXPECT_EQ(view->percentLabel().text(), shown);
    std::weak_ptr<MyPercentView> weak = view;
    view->setPercent(9);
    // The window's reference goes first, then the test's own. That the ring expires during a
    // running count shows that its timer does not own it.
    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(weak.expired());
    ui::test::advance(1); // a ring that is gone is never ticked
}

TEST_F(DetailWidgetsTest, TheFavouriteButtonReadsCollectedWhenSelected) {
    DetailBottomView bar({0, 435, 320, 45});
    ui::Button& collect = bar.collectButton();
    EXPECT_EQ(collect.currentTitle(), DetailBottomView::kCollectTitle);
    EXPECT_EQ(bar.shareButton().currentTitle(), DetailBottomView::kShareTitle);
    collect.setSelected(true);
    EXPECT_EQ(collect.currentTitle(), DetailBottomView::kCollectedTitle);
    // The image is checked for null with ASSERT because the next line dereferences it.
    ASSERT_NE(collect.currentBackgroundImage(), nullptr);
    EXPECT_EQ(collect.currentBackgroundImage()->name(), DetailBottomView::kCollectSelectedImage);
    EXPECT_EQ(collect.currentTitleColor(), ui::Color::colorWithRGB255(255, 106, 6));
}

TEST_F(DetailWidgetsTest, TheCommentThumbnailHasItsFrameButtonAndCaption) {
    CommentImgView thumb({0, 0, 63, 62});
    EXPECT_EQ(thumb.imageBgView().frame(), (ui::Rect{0, 0, 63, 49}));
    // The caption starts 3 points below the 49-point picture and ends at 52 + 10 = 62, the full
    // height of the thumbnail.
    EXPECT_EQ(thumb.titleLabel().frame(), (ui::Rect{0, 52, 63, 10}));
    ASSERT_NE(thumb.imageButton().currentBackgroundImage(), nullptr);
    EXPECT_EQ(thumb.imageButton().currentBackgroundImage()->name(), "hotel_comment_normal.png");
}

} // namespace
} // namespace lirvo::testing
