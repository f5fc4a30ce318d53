/*
 * Drives the calendar screen as a user does and checks the day grid, the marks, the two date tabs
 * and what the caller is told. A test sets today, opens the screen with a preset text of two
 * dates, and taps days. The first tap chooses the check-in and switches to choosing the check-out;
 * the second reports both days to the delegate and leaves the screen. Today must be set before the
 * screen is opened, because the grid and its 60-day window start from it.
 */
#include "src/hotel/CalendarTestSupport.h"

#include "hotel/CalendarViewController.h"
#include "hotel/MyCalendarTitleView.h"
#include "hotel/MyCalendarView.h"
#include "service/Constants.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/LayerAnimation.h"
#include "ui/ViewAnimation.h"
#include "uitest/Alerts.h"
#include "uitest/AppEvents.h"
#include "uitest/ViewTree.h"

#include <vector>

namespace lirvo::testing {
namespace {

// Keeps each reported stay as text, so an empty list proves that the caller was told nothing.
class DatesHeard final : public CalendarViewControllerDelegate {
public:
    void controller(ui::ViewController&, const core::dates::Components& checkin,
                    const core::dates::Components& checkout) override {
        // Months and days are not padded. The weekday counts from Sunday as 1, so Thursday 2 May
        // 2013 reads "2013-5-2 weekday 5".
        auto text = [](const core::dates::Components& day) {
            return std::to_string(day.year) + "-" + std::to_string(day.month) + "-" +
                   std::to_string(day.day) + " weekday " + std::to_string(day.weekday);
        };
        heard.push_back(text(checkin) + " to " + text(checkout));
    }
    std::vector<std::string> heard;
};

class CalendarViewControllerTest : public CalendarScreenTest {
protected:
    // Opens the calendar on top of the stack with a new listener. The screen gets the delegate as
    // a weak pointer, so the heard member is what keeps the listener alive.
    std::shared_ptr<CalendarViewController> open(const std::string& preset) {
        heard = std::make_shared<DatesHeard>();
        calendar = CalendarViewController::create(
            ScreenValues()
                .set("defaultValue", core::Value(preset))
                .setObject("delegate", std::weak_ptr<CalendarViewControllerDelegate>(heard), "<delegate>"));
        push(calendar);
        return calendar;
    }
    MyCalendarView& grid() { return *calendar->calendarView(); }
    std::string checkinLabel() { return calendar->checkInBtn()->dateLabel().text(); }
    std::string checkoutLabel() { return calendar->checkOutBtn()->dateLabel().text(); }
    // The style number of a day, as the tests below expect it: 0 plain, 1 outside the window, 2
    // today with its tag, 3 the check-in, 4 the check-out while its mark is shown.
    std::string marked(const char* date) {
        auto button = dayButton(grid(), date);
        return button ? std::to_string(button->style()) : "not shown";
    }
    std::string checkinDay() {
        return grid().checkinDayButton() ? dayText(*grid().checkinDayButton()->dateComponents()) : "none";
    }
    std::string checkoutDay() {
        return grid().checkoutDayButton() ? dayText(*grid().checkoutDayButton()->dateComponents()) : "none";
    }

    std::shared_ptr<DatesHeard> heard;
    std::shared_ptr<CalendarViewController> calendar;
};

// The months shown and the days that can be picked, by the day the screen
// opens, on both screen heights, checked against python's calendar.
TEST_F(CalendarViewControllerTest, TheGridFollowsTodayAndTheSixtyDayWindow) {
    struct Case {
        const char* today;
        std::vector<std::string> months;
        std::vector<std::pair<const char*, bool>> tappable;
    };
    // The window has 60 days counting today, so it ends 59 days later: 2013-05-01 gives
    // 2013-06-29, and 2013-05-10 gives 2013-07-08. Months are shown whole up to the one holding
    // that last day, which is why 2013-06-30 is in the grid but cannot be picked.
    const Case cases[] = {
        {"2013-05-01",
         {"2013年5月", "2013年6月"},
         {{"2013-05-01", true}, {"2013-06-29", true}, {"2013-06-30", false}}},
        {"2013-05-10",
         {"2013年5月", "2013年6月", "2013年7月"},
         {{"2013-05-01", false},
          {"2013-05-09", false},
          {"2013-05-10", true},
          {"2013-07-08", true},
          {"2013-07-09", false}}},
        {"2013-01-31",
         {"2013年1月", "2013年2月", "2013年3月"},
         {{"2013-01-30", false}, {"2013-03-31", true}}},
        {"2013-09-01",
         {"2013年9月", "2013年10月"},
         {{"2013-09-01", true}, {"2013-10-30", true}, {"2013-10-31", false}}},
        {"2013-12-20",
         {"2013年12月", "2014年1月", "2014年2月"},
         {{"2014-02-17", true}, {"2014-02-18", false}}},
    };
    for (bool tall : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.today) + (tall ? " tall" : " short"));
            // SetUp has already built a stack, so it is taken down by hand for each case. The
            // screen height must be chosen before makeStack, since the window takes its size from
            // the screen.
            TearDown();
            tall ? ui::test::useTallScreen() : ui::test::useShortScreen();
            setToday(c.today);
            makeStack();
            // Today is given for both days. A check-out that is not after the check-in is dropped,
            // so only the check-in mark is left on today.
            open(std::string(c.today) + " " + c.today);
            const std::string shown = gridText(grid());
            EXPECT_EQ(shown, pythonGrid(c.today, true));
            for (const std::string& month : c.months)
                EXPECT_NE(shown.find(month + "\n"), std::string::npos) << month;
            EXPECT_EQ(grid().monthButtonArray().size(), c.months.size());
            // The days named in a case must lie in its shown months, because dayButton gives null
            // for others.
            for (const auto& [day, can] : c.tappable)
                EXPECT_EQ(dayButton(grid(), day)->isUserInteractionEnabled(), can) << day;
            // Today carries its tag; the preset check-in on it shows "入住" over it.
            EXPECT_EQ(dayButton(grid(), c.today)->tagLabel().text(), "入住");
        }
    }
    // A month that starts on a Sunday: the 1st in the seventh column, the 2nd on the next row.
    const std::string september = pythonGrid("2013-09-01", true);
    // This checks the reference itself: column 7, row 0, tappable for the 1st, then column 1, row
    // 1 for the 2nd. The grid was compared with the same reference in the loop.
    EXPECT_NE(september.find("2013-09-01 7 0 1\n2013-09-02 1 1 1\n"), std::string::npos);
}

TEST_F(CalendarViewControllerTest, TodayIsTaggedAndTheLayoutFollowsTheSystemVersion) {
    open("2013-05-03 2013-05-05");
    auto today = dayButton(grid(), "2013-05-01");
    // With the preset check-in on another day, today keeps its own style and tag.
    EXPECT_EQ(today->style(), MyDayButton::kToday);
    EXPECT_EQ(today->tagLabel().text(), "今天");
    EXPECT_TRUE(today->isUserInteractionEnabled());
    // The tabs lie side by side: the first starts at 15 and is 145 wide, so the second starts at
    // 160.
    EXPECT_EQ(calendar->checkInBtn()->frame(), (ui::Rect{15, 74, 145, 49}));
    EXPECT_EQ(calendar->checkOutBtn()->frame(), (ui::Rect{160, 74, 145, 49}));
    EXPECT_EQ(grid().frame(), (ui::Rect{0, 124, 320, 568 - 122}));
    EXPECT_EQ(calendar->checkInBtn()->titleLabel().text(), "入住时间");
    EXPECT_EQ(calendar->checkOutBtn()->titleLabel().text(), "离店时间");
    EXPECT_TRUE(calendar->checkInBtn()->titleSelected());

    // The window and screen are rebuilt because size and layout are settled when they are made.
    // SetUp is not called again, as it would bring back the tall screen and system 7.0.
    TearDown();
    ui::test::useShortScreen();
    ui::test::useSystemVersion("6.1");
    makeStack();
    open("2013-05-03 2013-05-05");
    EXPECT_EQ(calendar->checkInBtn()->frame(), (ui::Rect{15, 54, 145, 49}));
    // Below system 7 the screen's view leaves the status bar out.
    const double height = calendar->view()->bounds().size.height;
    // That is the short screen's 480 less the 20 of the status bar. The tabs and the grid also
    // start 20 higher than on system 7.0.
    EXPECT_EQ(height, 460);
    EXPECT_EQ(grid().frame(), (ui::Rect{0, 104, 320, height - 102}));
    // The scroll view starts 9 below the top of the grid and gives up the same 9 in height: 460 -
    // 102 - 9 = 349.
    EXPECT_EQ(grid().scrollView()->frame(), (ui::Rect{9, 9, 320, height - 102 - 9}));
}

TEST_F(CalendarViewControllerTest, PickingBothDaysTellsTheCallerAndLeaves) {
    open("2013-05-01 2013-05-03");
    EXPECT_EQ(checkinLabel(), "05月01日 星期三");
    EXPECT_EQ(checkoutLabel(), "05月03日 星期五");
    EXPECT_EQ(marked("2013-05-01"), "3");
    EXPECT_EQ(marked("2013-05-03"), "0"); // the check-out mark hides while the check-in is chosen
    EXPECT_EQ(stack->topViewController(), calendar);

    ASSERT_TRUE(tapDay(grid(), "2013-05-02"));
    // Labels from the preset have two-digit months and days; once a day is picked both labels are
    // written again without the leading zeros.
    EXPECT_EQ(checkinLabel(), "5月2日 星期四");
    EXPECT_EQ(checkoutLabel(), "5月3日 星期五");
    // Style 0 means the next tap chooses the check-in, style 1 the check-out.
    EXPECT_EQ(grid().calendarStyle(), 1);
    EXPECT_TRUE(calendar->checkOutBtn()->titleSelected());
    EXPECT_FALSE(calendar->checkInBtn()->titleSelected());
    // The ripple is read right after the tap, before any time is advanced that could end it.
    const ui::LayerAnimation* ripple = calendar->view()->layer().animationForKey("animation");
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(ripple->type, "rippleEffect");
    EXPECT_DOUBLE_EQ(ripple->duration, 0.3);
    // Today, before the check-in, keeps its tag on the disabled background.
    EXPECT_EQ(marked("2013-05-01"), "2");
    EXPECT_FALSE(dayButton(grid(), "2013-05-01")->isUserInteractionEnabled());
    EXPECT_EQ(dayButton(grid(), "2013-05-01")->backgroundImageForState(ui::controlState::kNormal)->name(),
              "calendar_disabled_btn.png");
    // The check-in cannot be tapped as the check-out too, so a stay has at least one night.
    EXPECT_FALSE(dayButton(grid(), "2013-05-02")->isUserInteractionEnabled());
    EXPECT_EQ(marked("2013-05-03"), "4");
    EXPECT_TRUE(heard->heard.empty());

    // The second day completes the stay. The caller hears of it within the tap itself, and the
    // advance below gives the screen time to leave.
    ASSERT_TRUE(tapDay(grid(), "2013-05-04"));
    EXPECT_EQ(checkinLabel(), "5月2日 星期四");
    EXPECT_EQ(checkoutLabel(), "5月4日 星期六");
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"2013-5-2 weekday 5 to 2013-5-4 weekday 7"}));
    ui::test::advance(0.5);
    EXPECT_EQ(stack->topViewController(), root);
}

TEST_F(CalendarViewControllerTest, TheStayLastsAtMostTwentyEightNights) {
    open("2013-05-01 2013-05-03");
    ASSERT_TRUE(tapDay(grid(), "2013-05-02"));
    ASSERT_TRUE(tapDay(grid(), "2013-05-31")); // 29 nights
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    // The alert names the limit and the hotline, and offers to cancel or to call.
    const ui::test::AlertInfo alert = ui::test::alerts()[0];
    EXPECT_EQ(alert.title, "");
    EXPECT_NE(alert.message.find("28"), std::string::npos);
    EXPECT_NE(alert.message.find(Constants::bookingHotline()), std::string::npos);
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"取消", "呼叫"}));
    // A refused day changes nothing: both days keep their places and the tapped one gets no mark.
    EXPECT_EQ(checkinDay(), "2013-05-02");
    EXPECT_EQ(checkoutDay(), "2013-05-03");
    EXPECT_EQ(marked("2013-05-31"), "0");
    EXPECT_TRUE(heard->heard.empty());

    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    EXPECT_TRUE(ui::test::openedURLs().empty());
    // The same day is refused again, this time to take the call button. Calling opens the tel:
    // address and leaves the calendar on top.
    ASSERT_TRUE(tapDay(grid(), "2013-05-31"));
    ASSERT_TRUE(ui::test::pressAlertButton("呼叫"));
    ASSERT_EQ(ui::test::openedURLs().size(), 1u);
    EXPECT_EQ(ui::test::openedURLs()[0].url, "tel:" + Constants::bookingHotline());
    EXPECT_EQ(stack->topViewController(), calendar);

    // From 2 May to 30 May is exactly 28 nights, the longest stay accepted, and the refusals
    // before it do not stand in the way.
    ASSERT_TRUE(tapDay(grid(), "2013-05-30")); // 28 nights
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"2013-5-2 weekday 5 to 2013-5-30 weekday 5"}));
}

TEST_F(CalendarViewControllerTest, ANewCheckinMovesACheckoutThatIsNotLater) {
    struct Step {
        const char* tap; // the check-in tab first, then this day
        const char* checkin;
        const char* checkout;
    };
    // Each step goes on from the days the one before it left. The check-out moves from 4 May to 11
    // May in the second step, and the last two steps find it there and leave it.
    const Step steps[] = {
        {"2013-05-03", "2013-05-03", "2013-05-04"}, // on the check-out: the next day
        {"2013-05-10", "2013-05-10", "2013-05-11"}, // after it: the next day
        {"2013-05-06", "2013-05-06", "2013-05-11"}, // before it: it stays
        {"2013-05-01", "2013-05-01", "2013-05-11"}, // today may be the check-in
    };
    open("2013-05-01 2013-05-03");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tap);
        // Picking a check-in switches to the check-out, so without going back to the check-in tab
        // the next tap would complete a stay.
        calendar->checkinBtnClicked();
        EXPECT_EQ(grid().calendarStyle(), 0);
        ASSERT_TRUE(tapDay(grid(), step.tap));
        EXPECT_EQ(checkinDay(), step.checkin);
        EXPECT_EQ(checkoutDay(), step.checkout);
        EXPECT_EQ(marked(step.checkin), "3");
        EXPECT_EQ(marked(step.checkout), "4");
        EXPECT_EQ(grid().calendarStyle(), 1);
    }
    // The earlier check-in days went back: today to its tag, another day to plain.
    calendar->checkinBtnClicked();
    EXPECT_EQ(marked("2013-05-03"), "0");
    // The 11th is still the check-out, but its mark hides while the check-in is chosen.
    EXPECT_EQ(marked("2013-05-11"), "0");
    EXPECT_TRUE(dayButton(grid(), "2013-05-01")->isUserInteractionEnabled()); // the check-in, pickable again
    EXPECT_TRUE(heard->heard.empty());
}

TEST_F(CalendarViewControllerTest, BackSendsNothing) {
    open("2013-05-01 2013-05-03");
    // One day is picked first, so there is a half-made choice for Back to throw away.
    ASSERT_TRUE(tapDay(grid(), "2013-05-02"));
    auto bars = ui::test::findViews<MyNavigationBar>(*calendar->view());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->titleLabel()->text(), "日期选择");
    // The real button in the bar is tapped here, which also checks that it is wired to leaving.
    ASSERT_TRUE(ui::test::tap(*bars[0]->leftBtn()));
    ui::test::advance(0.5);
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_TRUE(heard->heard.empty());
}

// The last shown day has no next day to leave on: as a check-in it is refused.
TEST_F(CalendarViewControllerTest, TheLastShownDayCannotBeTheCheckin) {
    // From 31 January the window ends on 31 March, also the end of the last month shown, so the
    // grid has no button for the day after.
    setToday("2013-01-31");
    open("2013-01-31 2013-02-01");
    ASSERT_TRUE(dayButton(grid(), "2013-03-31")->isUserInteractionEnabled());
    // The tap itself succeeds because the day takes touches; it is the choice that is turned down,
    // with days, mark, tab and label left as they were.
    ASSERT_TRUE(tapDay(grid(), "2013-03-31"));
    EXPECT_EQ(checkinDay(), "2013-01-31");
    EXPECT_EQ(marked("2013-03-31"), "0");
    EXPECT_EQ(grid().calendarStyle(), 0);
    EXPECT_EQ(checkinLabel(), "01月31日 星期四");
    // As a check-out it is fine.
    ASSERT_TRUE(tapDay(grid(), "2013-03-03"));
    // From 3 March to 31 March is 28 nights, just within the longest stay.
    ASSERT_TRUE(tapDay(grid(), "2013-03-31"));
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"2013-3-3 weekday 1 to 2013-3-31 weekday 1"}));
}

// The day after the window's last one may be left on, but its mark gone it
// cannot be the check-in.
TEST_F(CalendarViewControllerTest, TheDayAfterTheWindowIsOnlyACheckout) {
    // Today is 1 May, so the window ends on 29 June while the grid shows June to its 30th.
    open("2013-06-28 2013-06-29");
    ASSERT_FALSE(dayButton(grid(), "2013-06-30")->isUserInteractionEnabled());
    // The tapped day is the current check-out, so the check-out moves to the next day, past the
    // window's end.
    ASSERT_TRUE(tapDay(grid(), "2013-06-29"));
    EXPECT_EQ(checkoutDay(), "2013-06-30");
    EXPECT_EQ(marked("2013-06-30"), "4");
    calendar->checkinBtnClicked();
    // Hiding the mark gives the day back its out-of-window style, and with it the touch is gone.
    EXPECT_EQ(marked("2013-06-30"), "1");
    EXPECT_FALSE(tapDay(grid(), "2013-06-30"));
    ASSERT_TRUE(tapDay(grid(), "2013-06-28")); // an earlier check-in keeps that check-out
    // The mark is back on the 30th, so it takes the tap and the stay is sent.
    ASSERT_TRUE(tapDay(grid(), "2013-06-30"));
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"2013-6-28 weekday 6 to 2013-6-30 weekday 1"}));
}

// Presets that name no shown day: today becomes the check-in, unreadable
// dates leave their tab empty, a check-out not after the check-in is dropped.
TEST_F(CalendarViewControllerTest, UnreadableOrUnshownPresetsMarkToday) {
    struct Case {
        const char* preset;
        const char* checkinLabel;
        const char* checkoutLabel;
        const char* checkout;
    };
    // A tab shows a date that can be read even when the grid does not hold it, as with 20 April.
    // Impossible dates such as 30 February leave the tab empty instead of rolling over, and text
    // after the second date is ignored.
    const Case cases[] = {
        {"", "", "", "none"},
        {"2013-05", "", "", "none"},
        {"abcd-ef-gh 2013-05-03", "", "05月03日 星期五", "2013-05-03"},
        {"2013-04-20 2013-05-03", "04月20日 星期六", "05月03日 星期五", "2013-05-03"},
        {"2013-04-20 2013-05-01", "04月20日 星期六", "05月01日 星期三", "none"},
        {"2013-05-05 2013-05-02", "05月05日 星期日", "05月02日 星期四", "none"},
        {"2013-02-30 2013-13-01", "", "", "none"},
        {"2013-05-03 2013-05-04 and more", "05月03日 星期五", "05月04日 星期六", "2013-05-04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        open(c.preset);
        EXPECT_EQ(checkinLabel(), c.checkinLabel);
        EXPECT_EQ(checkoutLabel(), c.checkoutLabel);
        // In these cases a preset starts with this text exactly when its check-in is a day in the
        // grid; the first ten characters are then that day.
        const bool shownCheckin = std::string(c.preset).rfind("2013-05-0", 0) == 0;
        EXPECT_EQ(checkinDay(), shownCheckin ? std::string(c.preset).substr(0, 10) : "2013-05-01");
        EXPECT_EQ(checkoutDay(), c.checkout);
        // The check-out mark is hidden while the check-in is chosen, so the tab is switched before
        // the marks are read.
        calendar->checkoutBtnClicked();
        EXPECT_EQ(marked(checkinDay().c_str()), "3");
        if (std::string(c.checkout) != "none") {
            EXPECT_EQ(marked(c.checkout), "4");
        }
        // The screen is taken off so that the next case opens on the plain root again.
        stack->popViewControllerAnimated(false);
        ui::test::advance(0.5);
    }
}

// Leaving during the ripple or the scroll leaves nothing behind that reaches the screen.
TEST_F(CalendarViewControllerTest, LeavingDuringItsAnimationsReachesNobody) {
    // Watches the screen without keeping it alive.
    std::weak_ptr<CalendarViewController> gone;
    {
        open("2013-05-01 2013-05-03");
        ASSERT_TRUE(tapDay(grid(), "2013-06-10")); // ripple and scroll to June under way
        ASSERT_NE(calendar->view()->layer().animationForKey("animation"), nullptr);
        // June's block comes up, or the end of the content when less than a view is left.
        const ui::ScrollView& scroll = *grid().scrollView();
        const double end = scroll.contentSize().height - scroll.frame().size.height;
        // June's top is the target, but the offset cannot pass the content height less the view
        // height, so the smaller of the two is expected.
        EXPECT_EQ(scroll.contentOffset().y, std::min(grid().monthButtonArray()[1]->frame().origin.y, end));
        const auto& log = ui::ViewAnimation::log();
        ASSERT_FALSE(log.empty());
        // The newest logged animation must be the one that scrolls this view.
        EXPECT_TRUE(log.back().changed(&scroll));
        EXPECT_DOUBLE_EQ(log.back().duration, 0.3);
        calendar->leftNavBtnClicked();
        gone = calendar;
        // The fixture's own pointer is dropped, since it would keep the screen alive and make the
        // expiry check fail.
        calendar.reset();
    }
    // Two seconds go well past the 0.3 of the ripple and of the scroll, so a late callback would
    // have come by now.
    ui::test::advance(2);
    ui::test::finishAnimations();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_TRUE(heard->heard.empty());
}

TEST_F(CalendarViewControllerTest, TheFactoryMakesTheRealScreen) {
    ScreenFactory::resetForTesting();
    // With the factory reset, the name alone does not give the real calendar; registerScreen makes
    // the difference below.
    EXPECT_FALSE(std::dynamic_pointer_cast<CalendarViewController>(
        ScreenFactory::shared().create("CalendarViewController")));
    CalendarViewController::registerScreen();
    heard = std::make_shared<DatesHeard>();
    calendar = std::dynamic_pointer_cast<CalendarViewController>(ScreenFactory::shared().create(
        "CalendarViewController",
        ScreenValues()
            .set("defaultValue", core::Value("2013-05-01 2013-05-02"))
            .setObject("delegate", std::weak_ptr<CalendarViewControllerDelegate>(heard), "<delegate>")));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->defaultValue(), "2013-05-01 2013-05-02");
    EXPECT_EQ(calendar->delegate(), heard);
    // The registration is undone so that it does not carry over into other tests.
    ScreenFactory::resetForTesting();
}

} // namespace
} // namespace lirvo::testing
