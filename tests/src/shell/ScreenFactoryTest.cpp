/*
 * Checks how screens are made by name and how the launched app shows them. ScreenFactory::create()
 * turns a class name and a ScreenValues into a screen: a PlaceholderScreen that keeps both, or the
 * class registered under that name. Later tests launch the app and reach screens through tabs, the
 * outer navigation stack or a presented login, then read back the values and what is visible. The
 * clock is manual, so an animated push, pop or dismissal needs ui::test::advance() before its end
 * state can be checked.
 */
#include "ShellTestSupport.h"

#include "shell/AppNavigationController.h"
#include "shell/AppTabBar.h"
#include "shell/AppTabBarController.h"
#include "shell/CalendarViewControllerDelegate.h"
#include "shell/FisrtMengZhao.h"
#include "shell/HomeTabBarController.h"
#include "shell/PlaceholderScreen.h"
#include "storage/LocalFileTool.h"
#include "uitest/Screens.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

using core::Value;

class ScreenFactoryTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Must be stored before launch(), since a launch reads as a first run without it and the
        // tests expect the tabs to be in front.
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    }

    // Null when the visible screen is of another class, so callers assert the result before using
    // it.
    static std::shared_ptr<PlaceholderScreen> visiblePlaceholder() {
        return std::dynamic_pointer_cast<PlaceholderScreen>(ui::test::visibleScreen());
    }

    // The outer container's first child is the tab bar controller, whose own children are the
    // navigation stacks of the tabs. Needs a launched app, because index 0 is taken without a
    // check.
    static std::shared_ptr<AppTabBarController> tabs(AppDelegate& app) {
        return std::dynamic_pointer_cast<AppTabBarController>(app.tabbarController()->viewControllers()[0]);
    }
};

TEST_F(ScreenFactoryTest, APlaceholderKeepsItsNameAndValuesInOrder) {
    ScreenValues values;
    // The order matters: sorted by name, "bark" would come first and "endTime" before "startTime",
    // so the description expected below can only come from insertion order. A block has no text of
    // its own and is listed as <block>.
    values.set("startTime", Value("2013-05-01")).set("endTime", Value("2013-05-02")).setBlock("bark", [] {});
    auto screen = ScreenFactory::shared().create("HotelDetailViewController", values);
    auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(screen);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(ui::test::screenName(*screen), "HotelDetailViewController");
    EXPECT_EQ(placeholder->values().description(),
              "startTime = \"2013-05-01\", endTime = \"2013-05-02\", bark = <block>");
    EXPECT_EQ(ui::test::visibleTexts(*screen->view()),
              (std::vector<std::string>{"HotelDetailViewController"}));
}

class RealScreen final : public ui::ViewController {
public:
    std::string orderId;
};

TEST_F(ScreenFactoryTest, ARegisteredClassReplacesItsPlaceholder) {
    // Registration goes into the shared factory, while the push dispatch test expects a
    // placeholder under this same name. That works because the base SetUp resets the factory
    // before each test.
    ScreenFactory::shared().registerScreen("OrderDetailsViewController", [](const ScreenValues& values) {
        auto screen = std::make_shared<RealScreen>();
        screen->orderId = values.value("orderId").asString();
        return screen;
    });
    // The cast yields null for a placeholder, so a non-null result already shows that the
    // registered maker ran.
    auto screen = std::dynamic_pointer_cast<RealScreen>(ScreenFactory::shared().create(
        "OrderDetailsViewController", ScreenValues().set("orderId", Value("77"))));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->orderId, "77");
}

TEST_F(ScreenFactoryTest, TabsShowTheIconsOfTheirRootScreensAndSwitch) {
    auto app = launch();
    auto tabBar = tabs(*app);
    std::vector<std::string> icons;
    // A button without a picture adds "none", which keeps the list at one entry per tab and makes
    // a missing icon show up as a mismatch at its position instead of a null dereference.
    for (const auto& button : tabBar->tabBar()->tabs())
        icons.push_back(button->imageForState(ui::controlState::kNormal)
                            ? button->imageForState(ui::controlState::kNormal)->name()
                            : "none");
    EXPECT_EQ(icons, (std::vector<std::string>{"menu_search.png", "menu_guide.png", "menu_store.png",
                                               "menu_user.png"}));
    ASSERT_TRUE(ui::test::tap(*tabBar->tabBar()->tabs()[1]));
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    EXPECT_EQ(ui::test::visibleScreenName(), "GuideViewController");
    EXPECT_TRUE(ui::test::visibleScreen()->isVisible());
    // The first tab's stack still holds its root after the switch; that root just no longer counts
    // as visible.
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(tabBar->viewControllers()[0]);
    EXPECT_FALSE(home->topViewController()->isVisible());
}

TEST_F(ScreenFactoryTest, TheUserCentreShowsHintFiveUntilItIsTapped) {
    auto app = launch();
    auto tabBar = tabs(*app);
    tabBar->setSelectedIndex(3);
    auto userCentre = visiblePlaceholder();
    ASSERT_TRUE(userCentre);
    auto hint = std::dynamic_pointer_cast<FisrtMengZhao>(userCentre->view()->viewWithTag(1005));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->currentBackgroundImage()->name(), "5MengZhaoPhoto5.png");
    EXPECT_EQ(hint->frame().origin.y, 20);
    ASSERT_TRUE(ui::test::tap(*hint));
    EXPECT_FALSE(userCentre->view()->viewWithTag(1005));
    EXPECT_TRUE(MengZhaoObject::sharedMengZhaoObject()->MengZhao1());
    // The tap has to reach the file as well as the shared object. Key 4 staying false shows that
    // dismissing this hint leaves the other one unseen.
    EXPECT_EQ(plistAsJson("MengZhao.sav"), "{\"4\": false, \"5\": true}");

    // Leaving the tab and coming back shows the user centre again, which must not bring the
    // dismissed hint back.
    tabBar->setSelectedIndex(0);
    tabBar->setSelectedIndex(3);
    EXPECT_FALSE(userCentre->view()->viewWithTag(1005));
}

TEST_F(ScreenFactoryTest, ThePushDispatchOpensAnOrderAndAPromotionOnTheOuterStack) {
    auto app = launch();
    app->tabbarController()->openOrderDetail("10086");
    ui::test::advance(0.3);
    auto order = visiblePlaceholder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->className(), "OrderDetailsViewController");
    // The number prints bare and the order id in quotes, so this also pins the id as text.
    EXPECT_EQ(order->values().description(), "gotoType = 1, orderId = \"10086\"");
    EXPECT_EQ(app->navigationController()->topViewController(), order);

    app->tabbarController()->openActivityView(2, "http://example.invalid/promo");
    ui::test::advance(0.3);
    auto page = visiblePlaceholder();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "AppListActivityViewController");
    EXPECT_EQ(page->values().description(), "url = \"http://example.invalid/promo\"");
    // The root container, the order and the promotion: the second page goes on top of the first
    // and does not replace it.
    EXPECT_EQ(app->navigationController()->viewControllers().size(), 3u);
}

// The login of the camera button and the user centre: goIntoInt 2 dismisses
// the login's stack without animation, then runs the block.
TEST_F(ScreenFactoryTest, ALoginWithGoIntoTwoDismissesThenRunsItsBlock) {
    auto app = launch();
    std::vector<std::string> events;
    auto login = std::dynamic_pointer_cast<PlaceholderScreen>(ScreenFactory::shared().create(
        "LoginViewController", ScreenValues().set("goIntoInt", Value(2)).setBlock("bark", [&] {
            // Records whether the login was still presented at the moment the block ran, so the
            // event text itself proves the order of dismissal and block.
            events.push_back(app->navigationController()->presentedViewController()
                                 ? "block while shown"
                                 : "block after dismissal");
        })));
    ASSERT_TRUE(login);
    auto stack = std::make_shared<AppNavigationController>(login);
    ASSERT_TRUE(app->navigationController()->presentViewController(stack, false));
    EXPECT_EQ(ui::test::visibleScreenName(), "LoginViewController");
    ASSERT_TRUE(ui::test::tapText("登录"));
    // Checked without advancing the clock, so a dismissal that waited for an animation would fail
    // here.
    EXPECT_EQ(events, (std::vector<std::string>{"block after dismissal"}));
    EXPECT_FALSE(app->navigationController()->presentedViewController());

    // The back button dismisses with animation and runs nothing.
    events.clear();
    auto again = std::dynamic_pointer_cast<PlaceholderScreen>(ScreenFactory::shared().create(
        "LoginViewController",
        ScreenValues().set("goIntoInt", Value(2)).setBlock("bark", [&] { events.push_back("block"); })));
    ASSERT_TRUE(app->navigationController()->presentViewController(
        std::make_shared<AppNavigationController>(again), false));
    ASSERT_TRUE(ui::test::tapText("返回"));
    ui::test::advance(0.3);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(app->navigationController()->presentedViewController());
    // Creating a screen must not build its view; that waits until the view is first needed.
    EXPECT_FALSE(ScreenFactory::shared().create("RootViewController")->isViewLoaded());
}

// Writes each callback as one line of text, with months and days unpadded. Weekdays count from
// Sunday as 1, so Thursday 2013-05-02 gives "week 5" and Saturday 2013-05-04 gives "week 7".
class DatesHeard final : public CalendarViewControllerDelegate {
public:
    void controller(ui::ViewController& calendar, const core::dates::Components& checkin,
                    const core::dates::Components& checkout) override {
        heard.push_back(calendar.className() + " " + std::to_string(checkin.year) + "-" +
                        std::to_string(checkin.month) + "-" + std::to_string(checkin.day) + " week " +
                        std::to_string(checkin.weekday) + " to " + std::to_string(checkout.month) + "-" +
                        std::to_string(checkout.day) + " week " + std::to_string(checkout.weekday));
    }
    std::vector<std::string> heard;
};

// The calendar placeholder tells its delegate the two days, then leaves its
// stack; the user's actions are checked before anything happens.
TEST_F(ScreenFactoryTest, TheCalendarReportsTwoDaysAndLeaves) {
    auto app = launch();
    // The calendar gets only a weak pointer, so this local is what keeps the delegate alive until
    // the dates are chosen.
    auto heard = std::make_shared<DatesHeard>();
    auto home = std::dynamic_pointer_cast<AppNavigationController>(tabs(*app)->viewControllers()[0]);
    auto calendar = std::dynamic_pointer_cast<PlaceholderScreen>(ScreenFactory::shared().create(
        "CalendarViewController",
        ScreenValues()
            .set("defaultValue", Value("2013-05-01 2013-05-02"))
            .setObject("delegate", std::weak_ptr<CalendarViewControllerDelegate>(heard), "<delegate>")));
    ASSERT_TRUE(calendar);
    home->pushViewController(calendar);
    ui::test::advance(0.3);

    struct Row {
        const char* action;
        std::vector<std::string> arguments;
        const char* note;
    };
    // An unknown action, a missing day, a day that has the right shape but does not exist (30
    // February), and an argument where none is taken.
    const Row refused[] = {
        {"login", {}, "CalendarViewController has no action login (it has: dates, back)"},
        {"dates", {"2013-05-02"}, "dates takes two days, yyyy-MM-dd each"},
        {"dates", {"2013-05-02", "2013-02-30"}, "dates takes two days, yyyy-MM-dd each"},
        {"back", {"now"}, "back takes no arguments"},
    };
    for (const Row& row : refused) {
        std::string note;
        EXPECT_FALSE(calendar->runTestAction(row.action, row.arguments, &note));
        EXPECT_EQ(note, row.note);
    }
    // Looked at after all the refusals, which ran on the same calendar: none of them may have told
    // the delegate or popped the screen.
    EXPECT_TRUE(heard->heard.empty());
    EXPECT_EQ(home->topViewController(), calendar);

    std::string note;
    ASSERT_TRUE(calendar->runTestAction("dates", {"2013-05-02", "2013-05-04"}, &note));
    EXPECT_EQ(note, "chose 2013-05-02 to 2013-05-04");
    // The delegate has heard the days before the clock moves, while the pop is only checked after
    // the advance below.
    EXPECT_EQ(heard->heard,
              (std::vector<std::string>{"CalendarViewController 2013-5-2 week 5 to 5-4 week 7"}));
    ui::test::advance(0.3);
    EXPECT_EQ(home->viewControllers().size(), 1u);
    EXPECT_EQ(home->getIndexCount(), 0);

    // A delegate that is gone is not told.
    auto again = std::dynamic_pointer_cast<PlaceholderScreen>(ScreenFactory::shared().create(
        "CalendarViewController",
        ScreenValues().setObject(
            "delegate", std::weak_ptr<CalendarViewControllerDelegate>(std::make_shared<DatesHeard>()),
            "<delegate>")));
    // The delegate's sole owner was a temporary that died at the end of the statement above, so
    // the weak pointer has expired before the calendar is even pushed.
    home->pushViewController(again);
    ui::test::advance(0.3);
    ASSERT_TRUE(again->runTestAction("dates", {"2013-06-01", "2013-06-03"}, &note));
    // Choosing still succeeds without a delegate; only the note tells the difference.
    EXPECT_EQ(note, "chose 2013-06-01 to 2013-06-03 (no delegate to tell)");
}

} // namespace
} // namespace lirvo::testing
