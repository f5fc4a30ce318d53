/*
 * Checks which view a point in a window reaches, and which views are passed over. Most cases use
 * one scene of overlapping tagged views, and the hit view is identified by its tag. The remaining
 * tests place buttons and labels over one another and compare the hit view itself, or count the
 * actions that fire.
 */
#include "platform/ui/KitTest.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "uitest/Touches.h"

using namespace ui;

namespace {

using HitTestTest = KitTest;

std::shared_ptr<View> tagged(int tag, Rect frame) {
    auto v = View::create(frame);
    v->setTag(tag);
    return v;
}

// Turns a missed hit into -1, which no view here uses as a tag, so that "nothing" and "the window"
// (99) stay apart.
int hitTag(Window& window, Point p) {
    auto hit = window.hitTest(p, nullptr);
    return hit ? hit->tag() : -1;
}

// Two overlapping siblings and a child reaching outside its parent:
//   back  (1) at (0, 0, 200, 200)
//     deep (11) at (10, 10, 50, 50), with child (111) at (40, 40, 100, 100)
//   front (2) at (100, 100, 200, 200)
struct Scene {
    std::shared_ptr<View> back = tagged(1, {0, 0, 200, 200});
    std::shared_ptr<View> deep = tagged(11, {10, 10, 50, 50});
    // In window coordinates it spans 50 to 150, while its parent ends at 60. Just the part from 50
    // to 60 can be hit; (55, 55) reaches it, (105, 105) does not.
    std::shared_ptr<View> child = tagged(111, {40, 40, 100, 100});
    std::shared_ptr<View> front = tagged(2, {100, 100, 200, 200});

    explicit Scene(Window& window) {
        window.setTag(99);
        deep->addSubview(child);
        back->addSubview(deep);
        window.addSubview(back);
        // Added after `back`, so it lies in front where the two overlap, from 100 to 200.
        window.addSubview(front);
    }
};

TEST_F(HitTestTest, FrontMostDeepestViewWins) {
    Scene s(*window);
    struct Case {
        Point p;
        int tag;
    } cases[] = {
        {{5, 5}, 1},      // only the back view
        {{20, 20}, 11},   // inside deep, outside its child
        {{55, 55}, 111},  // the deepest view
        {{150, 150}, 2},  // overlap: the front view is later in the list
        {{105, 105}, 2},  // the child reaches here too, but its parent does not
        {{250, 250}, 2},  // only the front view
        {{310, 470}, 99}, // the window itself
        {{320, 100}, -1}, // the right edge lies outside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hitTag(*window, c.p), c.tag) << c.p.description();
    }
}

// The two alpha rows pin the threshold: at 0.01 a view is skipped, at 0.02 it is hit. A parent
// that is skipped takes its child along, so (55, 55) falls through to `back`.
TEST_F(HitTestTest, HiddenTransparentAndNonInteractiveViewsAreSkippedWithTheirSubviews) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        Point p;
        int tag;
    } cases[] = {
        {"hidden front", [](Scene& s) { s.front->setHidden(true); }, {150, 150}, 1},
        {"alpha 0.01", [](Scene& s) { s.front->setAlpha(0.01); }, {150, 150}, 1},
        {"alpha 0.02", [](Scene& s) { s.front->setAlpha(0.02); }, {150, 150}, 2},
        {"interaction off", [](Scene& s) { s.front->setUserInteractionEnabled(false); }, {150, 150}, 1},
        {"parent interaction off", [](Scene& s) { s.deep->setUserInteractionEnabled(false); }, {55, 55}, 1},
        {"hidden parent", [](Scene& s) { s.deep->setHidden(true); }, {55, 55}, 1},
        {"hidden child", [](Scene& s) { s.child->setHidden(true); }, {55, 55}, 11},
        {"all off",
         [](Scene& s) {
             s.back->setHidden(true);
             s.front->setHidden(true);
         },
         {55, 55},
         99},
    };
    for (const auto& c : cases) {
        test::resetKit();
        // Each case changes its scene for good, so it gets a window and a scene of its own.
        auto w = std::make_shared<Window>();
        w->makeKeyAndVisible();
        Scene s(*w);
        c.change(s);
        EXPECT_EQ(hitTag(*w, c.p), c.tag) << c.what;
    }
}

TEST_F(HitTestTest, AHiddenWindowTakesNoTouches) {
    Scene s(*window);
    window->setHidden(true);
    EXPECT_EQ(hitTag(*window, {150, 150}), -1);
    // The tap reports false because no view was there to receive it.
    EXPECT_FALSE(test::tapAt(*window, {150, 150}));
}

TEST_F(HitTestTest, ADisabledControlIsStillHitAndKeepsTheTouchFromWhatLiesBeneath) {
    int below = 0;
    auto under = Button::buttonWithType(ButtonType::Custom);
    under->setFrame({0, 0, 100, 100});
    under->addAction(
        "under:", [&](Control&, const Event*) { ++below; }, controlEvent::kTouchUpInside);
    auto over = Button::buttonWithType(ButtonType::Custom);
    over->setFrame({0, 0, 100, 100});
    over->setEnabled(false);
    window->addSubview(under);
    window->addSubview(over);

    EXPECT_EQ(window->hitTest({50, 50}, nullptr), over);
    // True although the button is disabled: the touch found a view, but no action fires, neither
    // its own nor that of the button beneath.
    EXPECT_TRUE(test::tapAt({50, 50}));
    EXPECT_EQ(below, 0);
}

TEST_F(HitTestTest, LabelsAndImageViewsLetTouchesThroughUnlessTold) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 100, 40});
    auto label = std::make_shared<Label>(Rect{0, 0, 100, 40});
    window->addSubview(button);
    window->addSubview(label);
    // The label lies in front and covers the same area, yet the button is hit because labels start
    // with interaction off; switching it on below makes the label the hit view.
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), button);
    label->setUserInteractionEnabled(true);
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), label);
}

} // namespace
