/*
 * Drives the hotel single-date picker, both through its screen and as a bare grid view, and checks
 * which days can be tapped, how they are marked and what is reported back. The fixture builds the
 * picker by name through the screen factory, hands it a recording delegate and pushes it on a
 * navigation stack. The tests then read styles from the day buttons, tap days and compare the
 * recorder's text. Time is moved by hand, so a test must advance past a transition before it looks
 * at the top of the stack.
 */
#include "src/hotel/CalendarTestSupport.h"

#include "hotel/SingleDateView.h"
#include "hotel/SingleDateViewController.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/LayerAnimation.h"
#include "uitest/ViewTree.h"

#include <vector>

namespace lirvo::testing {
namespace {

// Turns the reported day into text such as "2013-12-25 week 3", so one string comparison checks
// both the date and the weekday number carried by the components.
class DayHeard final : public SingleDateViewControllerDelegate {
public:
    void controller(ui::ViewController&, const MyDateComponents& day) override {
        heard.push_back(dayText(day) + " week " + std::to_string(day.week()));
    }
    std::vector<std::string> heard;
};

class SingleDateViewControllerTest : public CalendarScreenTest {
protected:
    // The preset is "check-in check-out", with 0000-00-00 for a date not chosen yet. A new
    // recorder replaces the old one here, so a test that still needs the earlier answers must keep
    // its own pointer first. The delegate is passed weakly; the fixture's member is what keeps it
    // alive.
    std::shared_ptr<SingleDateViewController> open(const std::string& preset) {
        heard = std::make_shared<DayHeard>();
        ScreenFactory::resetForTesting();
        SingleDateViewController::registerScreen();
        picker = std::dynamic_pointer_cast<SingleDateViewController>(ScreenFactory::shared().create(
            "SingleDateViewController",
            ScreenValues()
                .set("defaultValue", core::Value(preset))
                .setObject("delegate", std::weak_ptr<SingleDateViewControllerDelegate>(heard),
                           "<delegate>")));
        // The factory is shared, so the registration is dropped as soon as the picker exists and
        // cannot reach another test.
        ScreenFactory::resetForTesting();
        if (picker)
            push(picker);
        return picker;
    }
    SingleDateView& grid() { return *picker->singleDateView(); }
    // Gives the button's style number as text, or "not shown" when the grid has no button for the
    // date, so a missing day fails the comparison instead of dereferencing null.
    std::string marked(const char* date) {
        auto button = dayButton(grid(), date);
        return button ? std::to_string(button->style()) : "not shown";
    }

    std::shared_ptr<DayHeard> heard;
    std::shared_ptr<SingleDateViewController> picker;
};

TEST_F(SingleDateViewControllerTest, TheGridRunsFromTheCheckinThroughItsWindow) {
    setToday("2013-12-10");
    ASSERT_TRUE(open("2013-11-04 0000-00-00"));
    EXPECT_EQ(gridText(grid()), pythonGrid("2013-11-04", false));
    EXPECT_EQ(grid().monthButtonArray().size(), 3u); // November 2013 to January 2014
    EXPECT_EQ(grid().calendarStyle(), 1);
    EXPECT_EQ(marked("2013-11-03"), "1");
    EXPECT_EQ(marked("2013-11-04"), "3");
    EXPECT_EQ(dayButton(grid(), "2013-11-04")->tagLabel().text(), "入住");
    EXPECT_EQ(marked("2013-12-10"), "2"); // today, inside the window
    // The window is 60 days with the check-in counted: 4 November plus 59 days is 2 January, so 3
    // January is the first day refused.
    EXPECT_TRUE(dayButton(grid(), "2014-01-02")->isUserInteractionEnabled());
    EXPECT_FALSE(dayButton(grid(), "2014-01-03")->isUserInteractionEnabled());
    EXPECT_EQ(grid().checkoutDayButton(), nullptr);
    EXPECT_EQ(grid().frame(), (ui::Rect{0, 64, 320, 568 - 64}));
    auto bars = ui::test::findViews<MyNavigationBar>(*picker->view());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->titleLabel()->text(), "选择离店日期");
    // No ripple on the way in.
    EXPECT_EQ(picker->view()->layer().animationForKey("animation"), nullptr);

    // A month that starts on a Sunday.
    TearDown();
    // The second half needs a fresh stack, because the one from SetUp has just been torn down and
    // open() pushes onto it.
    makeStack();
    ASSERT_TRUE(open("2013-09-01 0000-00-00"));
    EXPECT_EQ(gridText(grid()), pythonGrid("2013-09-01", false));
}

TEST_F(SingleDateViewControllerTest, TheFirstTapAnswersAndLeaves) {
    setToday("2013-12-10");
    ASSERT_TRUE(open("2013-11-04 0000-00-00"));
    // Neither the check-in itself nor the first day past the window is an answer: a refused tap
    // must leave the recorder empty and the picker open for the next tap.
    EXPECT_FALSE(tapDay(grid(), "2013-11-04"));
    EXPECT_FALSE(tapDay(grid(), "2014-01-03"));
    EXPECT_TRUE(heard->heard.empty());
    ASSERT_TRUE(tapDay(grid(), "2013-12-25"));
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"2013-12-25 week 3"}));
    ui::test::advance(0.5);
    EXPECT_EQ(stack->topViewController(), root);

    // open() is about to replace the recorder; this copy lets the end of the test prove that the
    // second visit added nothing to the first one's answers.
    const std::shared_ptr<DayHeard> first = heard;
    // Opened again with that day: it carries "离店", and the check-in month is at the top.
    ASSERT_TRUE(open("2013-11-04 2013-12-25"));
    EXPECT_EQ(marked("2013-12-25"), "4");
    EXPECT_EQ(dayButton(grid(), "2013-12-25")->tagLabel().text(), "离店");
    EXPECT_EQ(grid().scrollView()->contentOffset().y, 0);

    // Back answers nothing.
    picker->leftNavBtnClicked();
    ui::test::advance(0.5);
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_TRUE(heard->heard.empty());
    EXPECT_EQ(first->heard.size(), 1u);
}

TEST_F(SingleDateViewControllerTest, TheScrollBringsTheCheckinMonthUpOrStopsAtTheEnd) {
    ASSERT_TRUE(open("2013-05-01 0000-00-00"));
    // The frame is 300 high, less than the picker's own 504, and the check-in is set to the second
    // month, so the view has a reason to scroll.
    auto view = SingleDateView::create({0, 0, 320, 300}, *dayButton(grid(), "2013-05-01")->dateComponents());
    auto june = std::make_shared<MyDateComponents>();
    june->setYear(2013);
    june->setMonth(6);
    june->setDay(3);
    view->setCheckinDateComponents(june);
    view->setCalendarStyle(1);
    const ui::ScrollView& scroll = *view->scrollView();
    const double end = scroll.contentSize().height - scroll.frame().size.height;
    // The offset is the top of June unless that lies past the furthest scroll position. If June
    // began at 280 and the end were 250, the view would stop at 250.
    EXPECT_EQ(scroll.contentOffset().y, std::min(view->monthButtonArray()[1]->frame().origin.y, end));
    EXPECT_EQ(scroll.contentSize().height, view->monthButtonArray().back()->frame().origin.y +
                                               view->monthButtonArray().back()->frame().size.height + 20);
    // The scroll's animation lasts 0.2 s.
    EXPECT_NEAR(ui::test::secondsUntilNextAnimationEnd().value_or(0), 0.2, 1e-6);
}

// A check-in that names no day: the grid shows today's months and, with
// nothing to count from, no day can be tapped.
TEST_F(SingleDateViewControllerTest, AnUnreadableCheckinLeavesNothingToTap) {
    // The last preset is well formed but names a day that February 2013 does not have. Its
    // readable check-out must not make up for that.
    for (const char* preset : {"abcd-ef-gh 0000-00-00", "", "2013-02-30 2013-03-01"}) {
        SCOPED_TRACE(preset);
        ASSERT_TRUE(open(preset));
        EXPECT_EQ(grid().monthButtonArray().size(), 2u);
        EXPECT_EQ(dayText(*grid().dayButtonArray().front()->dateComponents()), "2013-05-01");
        EXPECT_EQ(grid().checkinDayButton(), nullptr);
        for (const auto& button : grid().dayButtonArray())
            EXPECT_FALSE(button->isUserInteractionEnabled()) << dayText(*button->dateComponents());
        picker->leftNavBtnClicked();
        ui::test::advance(0.5);
    }
    EXPECT_TRUE(heard->heard.empty());
}

// In check-in style the view moves a check-out that is not later, and on the
// grid's last day leaves none.
TEST_F(SingleDateViewControllerTest, TheCheckinStyleKeepsItsRules) {
    ASSERT_TRUE(open("2013-05-01 2013-05-03"));
    picker.reset();
    auto start = std::make_shared<MyDateComponents>();
    start->setYear(2013);
    start->setMonth(5);
    start->setDay(2); // the window then ends on 30 June, the last day shown
    // The window is 60 days here too: 2 May plus 59 days is 30 June.
    auto view = SingleDateView::create({0, 0, 320, 400}, *start, 0);
    window->addSubview(view);
    auto out = std::make_shared<MyDateComponents>();
    out->setYear(2013);
    out->setMonth(5);
    out->setDay(3);
    view->setCheckinDateComponents(start);
    view->setCheckoutDateComponents(out);
    view->setCalendarStyle(0);
    // 3 May is also the check-out, and a check-out has to be later than the check-in, so it moves
    // on to 4 May.
    ASSERT_TRUE(tapDay(*view, "2013-05-03"));
    EXPECT_EQ(dayText(*view->checkinDayButton()->dateComponents()), "2013-05-03");
    EXPECT_EQ(dayText(*view->checkoutDayButton()->dateComponents()), "2013-05-04");
    ASSERT_TRUE(tapDay(*view, "2013-06-30")); // the last day shown
    EXPECT_EQ(dayText(*view->checkinDayButton()->dateComponents()), "2013-06-30");
    // The day after 30 June has no button on this grid, so there is nothing the check-out could
    // move to.
    EXPECT_EQ(view->checkoutDayButton(), nullptr);
    view->removeFromSuperview();
}

} // namespace
} // namespace lirvo::testing
