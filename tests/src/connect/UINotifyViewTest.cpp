/*
 * Pins the layout, starting look and timing of a toast, and the delayed block helper. Time moves
 * in steps through ui::test::advance, so a test can stop just before and just after a deadline.
 * The presentation tests start a toast, step the time, and then read its opacity, its completion
 * counter and the kit's animation log. The kit is reset before each test, and the log sizes
 * expected below count from that empty start.
 */
#include "connect/UINotifyView.h"
#include "connect/PerformBlockAfterDelay.h"

#include "core/DateFormat.h"
#include "support/ManualClock.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MainLoop.h"
#include "ui/ViewAnimation.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo::testing {
namespace {

class UINotifyViewTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a time
    // zone that was not set.
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
    }

    static ui::ImagePtr icon(double side) {
        return ui::Image::imageWithColor(ui::Color::whiteColor(), {side, side}, 1);
    }
    // The panel's opacity as shown: its background's alpha.
    static double panelAlpha(UINotifyView& toast) {
        return toast.backgroundView()->backgroundColor()->alpha();
    }

    support::ManualClock clock;
};

// The kit measures bold 14 text at 7 points a Latin character and 14 a
// Chinese one, so "Kite head done" is 98 wide and "设置成功" 56.
TEST_F(UINotifyViewTest, IconAndTextSitSideBySideCentredAsAPair) {
    // The icon is drawn at half its image side, and the pair is centred in the 280 by 45 panel.
    // With a 40-point image and 98-point text the pair is 20 + 98 = 118 wide, so it starts at (280
    // - 118) / 2 = 81 and the text at 101; the icon's top is (45 - 20) / 2 = 12.5. Without an
    // image the icon frame shrinks to a point at 112, 22.5.
    struct Case {
        const char* name;
        double iconSide; // 0: no image
        const char* text;
        ui::Rect icon;
        ui::Rect label;
    } cases[] = {
        {"40 x 40 icon, 98-point text", 40, "Kite head done", {81, 12.5, 20, 20}, {101, 0, 98, 45}},
        {"no icon: the text alone, centred", 0, "设置成功", {112, 22.5, 0, 0}, {112, 0, 56, 45}},
        {"icon, empty text", 40, "", {130, 12.5, 20, 20}, {150, 0, 0, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto toast = UINotifyView::notifyViewWithImage(c.iconSide > 0 ? icon(c.iconSide) : nullptr, c.text);
        EXPECT_EQ(toast->frame(), ui::Rect(0, 0, 280, 45));
        EXPECT_EQ(toast->imageView()->frame(), c.icon);
        EXPECT_EQ(toast->textLabel()->frame(), c.label);
    }

    // A new text or icon lays the pair out again.
    auto toast = UINotifyView::notifyViewWithImage(icon(40), "Kite head done");
    // The pair is now 20 + 56 = 76 wide, so it starts at (280 - 76) / 2 = 102.
    toast->setText("设置成功");
    EXPECT_EQ(toast->imageView()->frame(), ui::Rect(102, 12.5, 20, 20));
    EXPECT_EQ(toast->textLabel()->frame(), ui::Rect(122, 0, 56, 45));
    // A 60-point image shows at 30, which makes the pair 86 wide: the start is 97 and the icon's
    // top (45 - 30) / 2 = 7.5.
    toast->setImage(icon(60));
    EXPECT_EQ(toast->imageView()->frame(), ui::Rect(97, 7.5, 30, 30));
    EXPECT_EQ(toast->textLabel()->frame(), ui::Rect(127, 0, 56, 45));
}

TEST_F(UINotifyViewTest, ANewToastIsAHiddenRoundedPanel) {
    auto toast = UINotifyView::notifyViewWithImage(icon(40), "设置成功");
    // Later subviews are drawn over earlier ones, so the panel has to come first to lie behind the
    // icon and text. The check is fatal because the entries are indexed next.
    ASSERT_EQ(toast->subviews().size(), 3u); // panel, icon, text in that order
    EXPECT_EQ(toast->subviews()[0], toast->backgroundView());
    EXPECT_EQ(toast->subviews()[1], toast->imageView());
    EXPECT_EQ(toast->subviews()[2], toast->textLabel());
    EXPECT_EQ(toast->backgroundView()->frame(), ui::Rect(0, 0, 280, 45));
    EXPECT_EQ(toast->backgroundView()->layer().cornerRadius(), 10);
    EXPECT_EQ(toast->backgroundView()->layer().borderWidth(), 1);
    EXPECT_EQ(toast->backgroundView()->layer().borderColor(), ui::Color::clearColor());
    EXPECT_EQ(panelAlpha(*toast), 0);
    EXPECT_EQ(toast->imageView()->alpha(), 0);
    EXPECT_EQ(toast->textLabel()->alpha(), 0);
    EXPECT_EQ(toast->textLabel()->font(), ui::Font::boldSystemFontOfSize(14));
    EXPECT_EQ(toast->textLabel()->textColor(), ui::Color::whiteColor());
    // Zero lines means no limit on the number of lines.
    EXPECT_EQ(toast->textLabel()->numberOfLines(), 0);
    EXPECT_EQ(toast->textLabel()->textAlignment(), ui::TextAlignment::Center);
    // The opacity to reach is already set while the panel is still at 0; the fade-in goes towards
    // it.
    EXPECT_EQ(toast->destinationOpacity(), 0.75);
    EXPECT_FALSE(toast->isAnimating());

    // Both setters take effect on the existing panel's layer at once, without a new toast.
    toast->setRoundness(4);
    toast->setBorderColor(ui::Color::whiteColor());
    EXPECT_EQ(toast->backgroundView()->layer().cornerRadius(), 4);
    EXPECT_EQ(toast->backgroundView()->layer().borderColor(), ui::Color::whiteColor());
}

// Hold 1.0 s, fade 0.5 s: fully shown at 0.5 s, fading from 1.5 s, gone
// with its completion at 2.0 s.
TEST_F(UINotifyViewTest, APresentationFadesInHoldsAndFadesOut) {
    auto toast = UINotifyView::notifyViewWithImage(icon(40), "设置成功");
    int completions = 0;
    // Log entries carry main-loop times, so the start is kept in order to compare the fade-out's
    // time relative to it.
    const double start = ui::MainLoop::now();
    toast->presentWithDuration(1.0, 0.5, nullptr, [&] { ++completions; });
    // The toast counts as animating from the call itself, before any time has passed.
    EXPECT_TRUE(toast->isAnimating());

    ui::test::advance(0.5);
    EXPECT_EQ(toast->currentOpacity(), 0.75);
    // The panel stops at 0.75 while text and icon reach 1: the panel fades through its background
    // colour, the other two through their own alpha.
    EXPECT_EQ(panelAlpha(*toast), 0.75);
    EXPECT_EQ(toast->textLabel()->alpha(), 1);
    EXPECT_EQ(toast->imageView()->alpha(), 1);
    ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
    EXPECT_TRUE(ui::ViewAnimation::log()[0].completed);

    // The stops at 1.49 s and 1.51 s bracket the start of the fade-out, due at 0.5 + 1.0 = 1.5 s.
    ui::test::advance(0.99);                        // 1.49 s
    EXPECT_EQ(ui::ViewAnimation::log().size(), 1u); // still holding
    ui::test::advance(0.02);                        // 1.51 s
    ASSERT_EQ(ui::ViewAnimation::log().size(), 2u);
    EXPECT_NEAR(ui::ViewAnimation::log()[1].startTime - start, 1.5, 1e-6);
    EXPECT_EQ(ui::ViewAnimation::log()[1].duration, 0.5);

    // These two steps bracket the end in the same way: 1.5 + 0.5 = 2.0 s.
    ui::test::advance(0.48); // 1.99 s
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(toast->isAnimating());
    ui::test::advance(0.02); // 2.01 s
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(toast->isAnimating());
    EXPECT_EQ(toast->currentOpacity(), 0);
    EXPECT_EQ(toast->textLabel()->alpha(), 0);
    // Waiting far past the end shows that the completion is not called a second time.
    ui::test::advance(10);
    EXPECT_EQ(completions, 1);
}

// A fade-in cut short (the application left the screen) starts no hold and
// no fade-out: the toast stays up, still animating, for its owner to present again.
TEST_F(UINotifyViewTest, AnInterruptedFadeInStartsNoHold) {
    auto toast = UINotifyView::notifyViewWithImage(icon(40), "设置成功");
    int completions = 0;
    toast->presentWithDuration(1.0, 0.5, nullptr, [&] { ++completions; });
    // 0.2 s lies inside the 0.5 s fade-in, so removing the layer's animations cuts it short
    // instead of finding it finished.
    ui::test::advance(0.2);
    toast->backgroundView()->layer().removeAllAnimations();
    ui::test::advance(5);
    ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
    EXPECT_TRUE(ui::ViewAnimation::log()[0].interrupted);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(toast->isAnimating());
    // The opacity already reads as its target although the fade was stopped part of the way.
    EXPECT_EQ(toast->currentOpacity(), 0.75);

    // Presented again, it runs its whole course.
    toast->presentWithDuration(1.0, 0.5, nullptr, [&] { ++completions; });
    // Just past the full 2.0 s course. The count becomes 1 and not 2, so the completion of the
    // interrupted presentation is dropped for good.
    ui::test::advance(2.01);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(toast->isAnimating());
}

TEST_F(UINotifyViewTest, ADelayedBlockRunsOnceAfterItsDelayWhileItsReceiverLives) {
    auto receiver = std::make_shared<int>(0);
    int runs = 0;
    performBlockAfterDelay::performBlock(
        receiver, [&] { ++runs; }, 0.3);
    // The stops at 0.29 s and 0.31 s bracket the 0.3 s delay.
    ui::test::advance(0.29);
    EXPECT_EQ(runs, 0);
    ui::test::advance(0.02);
    EXPECT_EQ(runs, 1);
    ui::test::advance(1);
    EXPECT_EQ(runs, 1);

    // A receiver that is gone hears nothing; a toast dropped while holding
    // never fades out nor calls its completion.
    auto gone = std::make_shared<int>(0);
    performBlockAfterDelay::performBlock(
        gone, [&] { ++runs; }, 0.3);
    // Releases the last owner before the delay is over. The pending block does not keep its
    // receiver alive, otherwise it would still run.
    gone.reset();
    int completions = 0;
    auto toast = UINotifyView::notifyViewWithImage(icon(40), "设置成功");
    toast->presentWithDuration(1.0, 0.5, nullptr, [&] { ++completions; });
    // At 0.6 s the fade-in has ended at 0.5 s and the hold lasts until 1.5 s, so the toast is
    // dropped in mid-hold.
    ui::test::advance(0.6);
    toast.reset();
    ui::test::advance(5);
    // Still 1 from the first receiver's block; the second block added nothing.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(completions, 0);
}

} // namespace
} // namespace lirvo::testing
