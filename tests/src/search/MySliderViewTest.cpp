/*
 * Drives a slider of five search radii through drags, taps and calls from code, and checks where
 * the handle rests, which dots fill and what the delegate hears. A drag moves the handle freely
 * and its end snaps to the nearest step; a tap on a dot snaps too, and setResult moves to the step
 * with the given label. The fixture puts the slider in a window and records the delegate's calls
 * in a Listener. Tests clear or count that record to tell the calls of one action from those of an
 * earlier one.
 */
#include "SearchWidgetTest.h"

#include "search/MySliderView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ViewAnimation.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

const std::vector<std::string> kRadii{"500米内", "1公里内", "3公里内", "5公里内", "10公里内"};

class Listener final : public MySliderViewDelegate {
public:
    void sliderViewResult(const std::string& label) override { told.push_back(label); }
    std::vector<std::string> told;
};

class MySliderViewTest : public SearchWidgetTest {
protected:
    void SetUp() override {
        // The base class goes first: the slider below is added to the window it provides.
        SearchWidgetTest::SetUp();
        slider = MySliderView::create({21, 100, 277, 40}, kRadii);
        slider->setDelegate(listener);
        window->addSubview(slider);
        ui::test::settle();
    }

    double handleCentre() const { return slider->selectHandler()->center().x; }

    // The dots that show filled, as "x" and "o", left to right.
    std::string dots() const {
        // Filled means a background alpha of exactly 1, so a half-transparent dot counts as
        // hollow. The string has one letter per step.
        std::string out;
        for (const auto& dot : slider->dotArray()) {
            out += dot->backgroundColor()->alpha() == 1 ? "x" : "o";
        }
        return out;
    }

    // A drag of the handle by dx, ended (or cancelled).
    bool drag(double dx, ui::GestureRecognizerState end = ui::GestureRecognizerState::Ended) {
        // The chain stops at the first event the recognizer refuses, and the false result fails
        // the caller's assertion. dx is the whole way from the start: a cancelled drag of 50
        // leaves the handle 50 further, not 100.
        auto& pan = *slider->handlePan();
        return ui::test::fire(pan, ui::GestureRecognizerState::Began) &&
               ui::test::fire(pan, ui::GestureRecognizerState::Changed, {dx, 0}) &&
               ui::test::fire(pan, end, {dx, 0});
    }

    std::shared_ptr<MySliderView> slider;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(MySliderViewTest, FiveStepsOnTwoHundredSeventySevenPoints) {
    EXPECT_EQ(slider->rangeWidth(), 65.75);
    const double centres[] = {7, 72.75, 138.5, 204.25, 270};
    ASSERT_EQ(slider->dotArray().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slider->getCenterPointForIndex(i).x, centres[i]);
        EXPECT_EQ(slider->dotArray()[static_cast<std::size_t>(i)]->frame(),
                  (ui::Rect{centres[i] - 7, 5, 15, 15}));
        EXPECT_EQ(slider->labels()[static_cast<std::size_t>(i)]->frame(),
                  (ui::Rect{centres[i] - 32.875, 30, 65.75, 20}));
    }
    EXPECT_EQ(slider->background()->frame(), (ui::Rect{0, 5, 277, 16}));
    EXPECT_EQ(slider->background()->image()->name(), "price_slider_bg.png");
    EXPECT_EQ(slider->slider()->frame(), (ui::Rect{7, 12, 263, 2}));
    EXPECT_EQ(slider->select()->frame(), (ui::Rect{7, 9.75, 263, 6.5}))
        << "the whole track before any result";
    EXPECT_EQ(slider->selectHandler()->frame(), (ui::Rect{-23, -17, 60, 60}));
    EXPECT_EQ(slider->subviews().back(), slider->selectHandler()) << "the handle lies above everything";
    EXPECT_EQ(slider->result(), "");
    EXPECT_EQ(dots(), "ooooo");
    EXPECT_EQ(ui::test::visibleTexts(*slider), kRadii);

    struct Case {
        double x;
        int step;
    };
    // The step is (x - 7) / 65.75, rounded with halves going up and kept within 0 to 4. So 39.875
    // gives 0.5 and step 1, 105.625 gives 1.5 and step 2, while 300 and -50 end at the outer
    // steps.
    const Case nearest[] = {{7, 0}, {39.874, 0}, {39.875, 1}, {105.625, 2}, {300, 4}, {-50, 0}};
    for (const Case& c : nearest) {
        EXPECT_EQ(slider->getSelectedTitleInPoint(c.x), c.step) << c.x;
    }
}

TEST_F(MySliderViewTest, AReleasedDragSnapsToTheNearerStep) {
    struct Case {
        double dx;
        double centreWhileHeld;
        int step;
        const char* dotsAfter;
    };
    const Case cases[] = {
        {30, 37, 0, "ooooo"},                                // nearer the first step
        {32.875, 39.875, 1, "xoooo"},                        // exactly halfway: to the right
        {150, 157, 2, "xxooo"},       {-100, 7, 0, "ooooo"}, // beyond the left end
        {400, 270, 4, "xxxxo"},                              // beyond the right end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        listener->told.clear();
        // Put the handle back at the left end first.
        slider->setResult(kRadii[1]);
        slider->setResult(kRadii[0]);
        listener->told.clear();

        auto& pan = *slider->handlePan();
        ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Began));
        ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Changed, {c.dx, 0}));
        EXPECT_EQ(handleCentre(), c.centreWhileHeld) << "the handle follows the finger at once";
        // The coloured bar grows with the handle during the drag: after 150 points the centre is 7
        // + 150 = 157 and so is the bar's width. Past either end the centre stops at 7 or 270.
        EXPECT_EQ(slider->select()->frame().width(), c.centreWhileHeld);
        ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Ended, {c.dx, 0}));

        EXPECT_EQ(slider->selectedIndex(), c.step);
        EXPECT_EQ(handleCentre(), slider->getCenterPointForIndex(c.step).x);
        EXPECT_EQ(slider->result(), kRadii[static_cast<std::size_t>(c.step)]);
        // Exactly one call per release, even when the drag ends on the step it began on, as with
        // 30 and -100.
        EXPECT_EQ(listener->told, std::vector<std::string>{kRadii[static_cast<std::size_t>(c.step)]});
        EXPECT_EQ(ui::ViewAnimation::log().back().duration, 0.1);
    }
    // While held, the dots the handle has passed fill.
    ASSERT_TRUE(ui::test::fire(*slider->handlePan(), ui::GestureRecognizerState::Began));
    // The last case left the handle at 270, so 140 to the left puts it at 130. Its left edge is
    // then 100 and the limit 109: dots 0 and 1, starting at 0 and 65.75, lie before it.
    ASSERT_TRUE(ui::test::fire(*slider->handlePan(), ui::GestureRecognizerState::Changed, {-140, 0}));
    EXPECT_EQ(handleCentre(), 130);
    EXPECT_EQ(dots(), "xxooo") << "dot 2 starts at 131.5, past the handle's left edge + 9";
}

// Cancelling neither snaps nor chooses: the handle stays at 7 + 50 = 57, between two steps, and
// the result stays empty.
TEST_F(MySliderViewTest, ACancelledDragReportsNothing) {
    ASSERT_TRUE(drag(50, ui::GestureRecognizerState::Cancelled));
    EXPECT_EQ(handleCentre(), 57) << "left off-step";
    EXPECT_TRUE(listener->told.empty());
    EXPECT_EQ(slider->result(), "");
}

// setResult acts when the label is one of the steps and differs from the current result. An
// unknown label leaves the result, the handle and the delegate as they were.
TEST_F(MySliderViewTest, ChoosingInCodeTellsOnlyOfANewStep) {
    slider->setResult("3公里内");
    EXPECT_EQ(listener->told, std::vector<std::string>{"3公里内"});
    EXPECT_EQ(slider->selectedIndex(), 2);
    EXPECT_EQ(handleCentre(), 138.5);
    EXPECT_EQ(dots(), "xxooo");

    slider->setResult("3公里内");
    EXPECT_EQ(listener->told.size(), 1u) << "the label already chosen tells nobody";

    slider->setResult("2公里内");
    EXPECT_EQ(listener->told.size(), 1u) << "a label that is no step changes nothing";
    EXPECT_EQ(slider->result(), "3公里内");
    EXPECT_EQ(handleCentre(), 138.5);
}

TEST_F(MySliderViewTest, TappingTheChosenDotSnapsAndTellsAgain) {
    auto& dot = *slider->dotArray()[3];
    ASSERT_TRUE(ui::test::tap(dot)) << ui::test::lastRefusal();
    EXPECT_EQ(slider->result(), "5公里内");
    EXPECT_EQ(dots(), "xxxoo") << "the tapped dot itself stays hollow";
    EXPECT_EQ(handleCentre(), 204.25);
    // The handle is 60 wide and lies above the dots, so on step 3 it would cover the dot and take
    // the tap. Moved by 40 its left edge is at 214.25, past the dot's right edge at 212.25.
    ASSERT_TRUE(drag(40, ui::GestureRecognizerState::Cancelled));
    EXPECT_EQ(handleCentre(), 244.25) << "off the step, clear of its dot";
    ASSERT_TRUE(ui::test::tap(dot)) << ui::test::lastRefusal();
    // A tap on the chosen step tells the delegate again, unlike setResult with the chosen label.
    EXPECT_EQ(listener->told, (std::vector<std::string>{"5公里内", "5公里内"}));
    EXPECT_EQ(handleCentre(), 204.25) << "snapped back onto the step";
}

TEST_F(MySliderViewTest, ANewListBuildsTheControlAgain) {
    slider->setResult("5公里内");
    const auto oldHandle = slider->selectHandler();
    slider->setDataArray(kRadii);
    EXPECT_EQ(slider->selectHandler(), oldHandle) << "the same list changes nothing";
    EXPECT_EQ(slider->result(), "5公里内");

    slider->setDataArray({"近", "中", "远"});
    EXPECT_NE(slider->selectHandler(), oldHandle);
    EXPECT_EQ(oldHandle->superview(), nullptr);
    // Three steps share the same 263 points of track: 263 / 2 = 131.5. A new list also drops the
    // old result and puts the handle back at the left end.
    EXPECT_EQ(slider->rangeWidth(), 131.5);
    EXPECT_EQ(slider->dotArray().size(), 3u);
    EXPECT_EQ(slider->subviews().size(), 3u + 2 * 3 + 1) << "track, line, bar, dots, labels, handle";
    EXPECT_EQ(slider->result(), "") << "no step chosen on the new list";
    EXPECT_EQ(handleCentre(), 7);
    EXPECT_EQ(ui::test::visibleTexts(*slider), (std::vector<std::string>{"近", "中", "远"}));

    // One step sits at the left end; no step, no dots.
    slider->setDataArray({"全部"});
    EXPECT_EQ(slider->rangeWidth(), 0);
    EXPECT_EQ(slider->getCenterPointForIndex(0).x, 7);
    // With a range width of 0 a drag still ends on the one step and reports its label. With an
    // empty list the drag must be accepted and leave the result empty.
    ASSERT_TRUE(drag(100));
    EXPECT_EQ(slider->result(), "全部");
    slider->setDataArray({});
    EXPECT_TRUE(slider->dotArray().empty());
    ASSERT_TRUE(drag(100));
    EXPECT_EQ(slider->result(), "");
}

TEST_F(MySliderViewTest, AGoneDelegateHearsNothing) {
    listener.reset();
    // The drag must still end at a step once the test has let its listener go: 70 / 65.75 rounds
    // to step 1.
    ASSERT_TRUE(drag(70));
    EXPECT_EQ(slider->result(), "1公里内");

    // A delegate may let the slider go while it is told.
    struct Dropper final : MySliderViewDelegate {
        std::shared_ptr<MySliderView> held;
        void sliderViewResult(const std::string&) override {
            held->removeFromSuperview();
            held.reset();
        }
    };
    auto dropper = std::make_shared<Dropper>();
    dropper->held = slider;
    slider->setDelegate(dropper);
    std::weak_ptr<MySliderView> gone = slider;
    // From here the window and the dropper hold the slider, and the dropper lets both go inside
    // the callback. setResult is still running on the slider at that moment, so it must get
    // through the loss of its outside owners; the expired pointer then shows that nobody kept it.
    slider.reset();
    dropper->held->setResult("10公里内");
    EXPECT_TRUE(gone.expired());
}

} // namespace
} // namespace lirvo::testing
