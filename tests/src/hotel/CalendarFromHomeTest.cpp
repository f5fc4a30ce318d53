/*
 * Runs the home search together with the real calendar, from a tap on the date row to the dates in
 * the search request. The form's stay becomes the calendar's starting dates, the second day tapped
 * sends the new stay back and closes the screen, and going back closes it without sending. The
 * fixture puts one navigation stack in a window, so the stack's top screen tells whether the form
 * or the calendar is open.
 */
#include "src/hotel/CalendarTestSupport.h"
#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "hotel/CalendarViewController.h"
#include "hotel/MyCalendarTitleView.h"
#include "hotel/MyCalendarView.h"
#include "search/RootViewController.h"
#include "shell/MyHomeButton.h"
#include "shell/MyWindow.h"
#include "storage/MengZhaoObject.h"

namespace lirvo::testing {
namespace {

// The home search's date row opens the real calendar, which hands its two
// days back to the form and leaves.
class CalendarFromHomeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The date row is expected to open a CalendarViewController, so the screen is registered
        // before anything can be tapped.
        CalendarViewController::registerScreen();
        MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(true);
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = RootViewController::create();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }
    void TearDown() override {
        // Pending work is settled while the window and the stack still exist.
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<AppNavigationController> stack;
};

TEST_F(CalendarFromHomeTest, TheDateRowChoosesTheStayOnTheRealCalendar) {
    ASSERT_TRUE(ui::test::tap(root->dateButton()));
    settleApp();
    auto calendar = std::dynamic_pointer_cast<CalendarViewController>(stack->topViewController());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->checkInBtn()->dateLabel().text(), "05月01日 星期三");
    EXPECT_EQ(calendar->checkOutBtn()->dateLabel().text(), "05月02日 星期四");

    ASSERT_TRUE(tapDay(*calendar->calendarView(), "2013-05-02"));
    ASSERT_TRUE(tapDay(*calendar->calendarView(), "2013-05-05"));
    ui::test::advance(1);
    EXPECT_EQ(stack->topViewController(), root);
    // From 2 May to 5 May is three nights.
    EXPECT_EQ(root->dateButton().title(), "住3晚");
    EXPECT_EQ(root->dateButton().value(), "2013-05-02 2013-05-05");

    // Opened again, it starts from the form's new dates; back leaves them.
    ASSERT_TRUE(ui::test::tap(root->dateButton()));
    settleApp();
    calendar = std::dynamic_pointer_cast<CalendarViewController>(stack->topViewController());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->checkInBtn()->dateLabel().text(), "05月02日 星期四");
    EXPECT_EQ(calendar->checkOutBtn()->dateLabel().text(), "05月05日 星期日");
    // This moves the check-in on the calendar alone; without a second day nothing is sent, so the
    // form keeps its stay.
    ASSERT_TRUE(tapDay(*calendar->calendarView(), "2013-05-20"));
    calendar->leftNavBtnClicked();
    ui::test::advance(1);
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_EQ(root->dateButton().value(), "2013-05-02 2013-05-05");

    root->selSearchButton();
    settleApp();
    ui::test::advance(4);
    settleApp();
    const auto searches = server.requests("/v20/search.php");
    ASSERT_FALSE(searches.empty());
    // The newest request is the one to read, since the log may hold earlier searches; tm1 carries
    // the check-in and tm2 the check-out.
    EXPECT_NE(searches.back().rawQuery.find("tm1=2013-05-02&tm2=2013-05-05"), std::string::npos);
}

} // namespace
} // namespace lirvo::testing
