/*
 * Checks a scroll view's offsets and the order in which its delegate hears of them. The fixture
 * puts a view 320 by 400 into the window with a recording delegate; the tests then drag it, let it
 * decelerate or set its offset, and compare the recorded events or the resting place. Deceleration
 * and animation do not finish by themselves: a test ends them with endDecelerating() or by
 * advancing the clock.
 */
#include "platform/ui/KitTest.h"

#include "ui/ScrollView.h"
#include "ui/ViewAnimation.h"
#include "uitest/Tables.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

// Records what a screen hears from its scroll view, with the offset then.
class Listener : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    void scrollViewDidScroll(ScrollView& s) override { add("scroll", s); }
    void scrollViewWillBeginDragging(ScrollView& s) override { add("willBeginDragging", s); }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        add(decelerate ? "didEndDragging decelerate" : "didEndDragging", s);
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override { add("didEndDecelerating", s); }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override { add("didEndScrollingAnimation", s); }

private:
    // Reads the offset at the moment of the call, so an entry such as "scroll 400,0" proves the
    // offset was already in place when the delegate was told.
    void add(const std::string& what, ScrollView& s) {
        events.push_back(what + " " + formatNumber(s.contentOffset().x) + "," +
                         formatNumber(s.contentOffset().y));
    }
};

class ScrollViewTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        scroll->setDelegate(listener);
        window->addSubview(scroll);
    }

    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
};

TEST_F(ScrollViewTest, ScrollingNearTheEndFiresDidScrollWithTheOffsetsAPagingListReads) {
    // A list of 20 rows of 74 points that asks for its next page 160 points
    // before the end: content height - offset - bounds height < 160.
    scroll->setContentSize({320, 20 * 74});
    std::vector<double> remaining;
    // Overrides the scroll callback without calling the base, so it gathers distances through the
    // pointer and leaves events without scroll entries.
    struct Pager : Listener {
        std::vector<double>* remaining{nullptr};
        void scrollViewDidScroll(ScrollView& s) override {
            remaining->push_back(s.contentSize().height - s.contentOffset().y - s.bounds().height());
        }
    };
    auto pager = std::make_shared<Pager>();
    pager->remaining = &remaining;
    scroll->setDelegate(pager);
    ASSERT_TRUE(test::dragTo(*scroll, {0, 1000}, false, 4));
    // Four steps stop at 250, 500, 750 and 1000. The first leaves 1480 - 250 - 400 = 830 and the
    // last 80, the first value below the 160 at which such a list would load more.
    EXPECT_EQ(remaining, (std::vector<double>{830, 580, 330, 80}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 1000}));
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, ADragTellsTheDelegateInOrderAndADecelerationEndsOnAWholePage) {
    scroll->setContentSize({320 * 3, 400});
    scroll->setPagingEnabled(true);
    // Lets go at 400, a quarter of the way from page 1 (320) to page 2 (640), so the content comes
    // to rest on page 1.
    ASSERT_TRUE(test::dragTo(*scroll, {400, 0}, true));
    EXPECT_TRUE(scroll->isDecelerating());
    ASSERT_TRUE(test::endDecelerating(*scroll));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"willBeginDragging 0,0", "scroll 400,0",
                                                          "didEndDragging decelerate 400,0", "scroll 320,0",
                                                          "didEndDecelerating 320,0"}));
    EXPECT_FALSE(test::endDecelerating(*scroll)) << "already at rest";
}

TEST_F(ScrollViewTest, APullPastTheTopBouncesBackUnlessBouncingIsOff) {
    scroll->setContentSize({320, 1000});
    ASSERT_TRUE(test::dragTo(*scroll, {0, -70}));
    EXPECT_EQ(scroll->contentOffset().y, -70) << "a pull-to-refresh header can read the pull";
    EXPECT_TRUE(scroll->isDecelerating()) << "a bounced content always moves on";
    test::endDecelerating(*scroll);
    // The top of the range is 0 without an inset; with the inset of 65 below it becomes -65, so
    // the pull to -100 settles there.
    EXPECT_EQ(scroll->contentOffset().y, 0);

    scroll->setContentInset({65, 0, 0, 0});
    test::dragTo(*scroll, {0, -100});
    test::endDecelerating(*scroll);
    EXPECT_EQ(scroll->contentOffset().y, -65) << "the inset is part of the range";

    scroll->setBounces(false);
    test::dragTo(*scroll, {0, 5000});
    // With bouncing off the offset stops at the end of the range, 1000 - 400 = 600, so nothing is
    // left to decelerate.
    EXPECT_EQ(scroll->contentOffset().y, 600);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, DisabledScrollingOrAHiddenViewTakesNoDrag) {
    scroll->setContentSize({320, 1000});
    scroll->setScrollEnabled(false);
    EXPECT_FALSE(test::dragTo(*scroll, {0, 100}));
    // Scrolling is switched on again before hiding, so the second refusal can come only from the
    // hidden view.
    scroll->setScrollEnabled(true);
    scroll->setHidden(true);
    EXPECT_FALSE(test::dragTo(*scroll, {0, 100}));
    EXPECT_TRUE(listener->events.empty());
}

TEST_F(ScrollViewTest, AnAnimatedOffsetAppliesAtOnceAndEndsWithTheClock) {
    scroll->setContentSize({320, 1000});
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(listener->events, std::vector<std::string>{"scroll 0,300"});
    // Settling does not carry the clock to the end of the animation, so the closing event is still
    // missing; advancing by 0.3 seconds brings it.
    test::settle();
    EXPECT_EQ(listener->events.size(), 1u);
    test::advance(0.3);
    EXPECT_EQ(listener->events.back(), "didEndScrollingAnimation 0,300");
}

TEST_F(ScrollViewTest, SubviewsMoveWithTheOffset) {
    scroll->setContentSize({320, 1000});
    auto row = View::create({0, 500, 320, 44});
    scroll->addSubview(row);
    scroll->setContentOffset({0, 480});
    // The scroll view sits at the window's origin, so the row shows at 500 - 480 = 20.
    EXPECT_EQ(row->convertPointToView({0, 0}, window.get()), (Point{0, 20}));
}

} // namespace
