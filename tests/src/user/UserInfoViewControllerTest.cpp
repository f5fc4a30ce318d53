/*
 * Checks the user centre: a header and rows that follow the shared user, the first-use hint, the
 * taps that lead to orders, hotels and guests, and logout. Tests prepare the shared user and any
 * scripted reply, build the screen with showCentre, then tap and let the slides end. For a
 * signed-in member a list row first asks the service and pushes its screen with the reply, so the
 * checks combine requests counted by path, open alerts and the top of the stack. Request counts
 * and the shared user carry over between the rows of a test, and open alerts must be pressed away
 * before the next step.
 */
#include "src/user/UserCentreTestSupport.h"

#include "service/MyLirvoService.h"
#include "shell/AppTabBar.h"
#include "shell/AppTabBarController.h"
#include "shell/FisrtMengZhao.h"
#include "shell/HomeTabBarController.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileTool.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/TextInput.h"

namespace lirvo::testing {
namespace {

using core::Value;

class UserInfoViewControllerTest : public UserCentreTest {
protected:
    // Compares whole texts, so a longer text that merely contains the words does not count. It
    // looks at everything visible, so a screen left over from an earlier round could answer for
    // the current one.
    bool shows(const std::string& text) const {
        for (const std::string& shown : ui::test::visibleTexts())
            if (shown == text)
                return true;
        return false;
    }
    // Needs showCentre first, as it reads the table of the current user centre.
    std::vector<std::string> rows() { return rowsOf(*centre->table_view()); }
};

TEST_F(UserInfoViewControllerTest, TheHeaderRowsAndLogoutItemFollowWhoIsSignedIn) {
    struct Case {
        const char* what;
        bool signedIn;
        std::vector<std::string> rows;
        std::string name;    // "" hidden
        std::string balance; // "" hidden
        bool logoutItem;
    };
    const std::vector<Case> cases = {
        {"signed out: login and registration, three rows",
         false,
         {"酒店订单", "我的常住酒店", "常用入住人"},
         "",
         "",
         false},
        {"signed in: the masked name, the balance, four rows, the logout item",
         true,
         {"酒店订单", "常住酒店", "常用入住人", "修改密码"},
         "100****5601",
         "余额 ￥120",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared user outlives each round, so it is reset before signIn may fill it again.
        MyLirvoObject::sharedMyLirvoObject()->initializationAll();
        if (c.signedIn)
            signIn();
        showCentre();
        EXPECT_EQ(rows(), c.rows);
        // An empty expected name doubles as the flag that the label is hidden, so this line and
        // the next one both read c.name.
        EXPECT_EQ(centre->label0().isEffectivelyVisible(), !c.name.empty());
        EXPECT_EQ(centre->label0().text(), c.name);
        EXPECT_EQ(centre->label1().text(), c.balance);
        EXPECT_EQ(centre->btn0().isEffectivelyVisible(), !c.signedIn) << "login";
        EXPECT_EQ(centre->btn1().isEffectivelyVisible(), !c.signedIn) << "registration";
        EXPECT_EQ(shows("登出"), c.logoutItem);
        EXPECT_TRUE(shows("我的Lirvo"));
        // The height is 44 for each row: three rows give 132 and four give 176, so the frame has
        // to follow the row count.
        EXPECT_EQ(centre->table_view()->frame(), (ui::Rect{0, 241, 320, 44.0 * c.rows.size()}));
        // The window holds the view as a subview, so it is taken out before the stack is dropped;
        // otherwise its texts could still be found by shows in the next round.
        stack->view()->removeFromSuperview();
        stack.reset();
        centre.reset();
        settleApp();
    }
}

TEST_F(UserInfoViewControllerTest, UserNamesAreMaskedWithoutReachingPastTheirEnd) {
    // The first three characters stay, up to four after them become stars, and the rest follows.
    // "13812345" gives "138", four stars and "5"; "13812" has two characters left to hide and
    // gives two stars. The Chinese name has seven characters of three bytes each in UTF-8, so a
    // cut counted in bytes would keep one character instead of three.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"10012345601", "100****5601"}, // eleven digits: three, four stars, the last four
        {"1381234", "138****"},         // seven: positions 3 to 6
        {"13812345", "138****5"},
        {"138123", "138***"}, // four to six: from position 3 to the end
        {"13812", "138**"},
        {"1381", "138*"},
        {"138", "138"}, // shorter: as it is
        {"", ""},
        {"旅行的猫咪们好", "旅行的****"}, // characters, not bytes
    };
    for (const auto& [name, masked] : cases)
        EXPECT_EQ(UserInfoViewController::maskedUserName(name), masked) << name;
}

TEST_F(UserInfoViewControllerTest, TheTableStandsUnderTheHeaderBySystemVersion) {
    signIn();
    // Both the table and the picture move by 20 between the versions, so the table top stays 177
    // below the picture top: 241 - 64 and 221 - 44. The height is 176 in both because the member's
    // four rows are shown.
    for (const auto& [version, y] : std::vector<std::pair<std::string, double>>{{"6.1", 221}, {"7.0", 241}}) {
        SCOPED_TRACE(version);
        // The version is set before showCentre, so the screen is built under it.
        ui::test::useSystemVersion(version);
        showCentre();
        EXPECT_EQ(centre->table_view()->frame(), (ui::Rect{0, y, 320, 176}));
        EXPECT_EQ(centre->headerPicture()->frame().y(), version == "7.0" ? 64 : 44);
        stack->view()->removeFromSuperview();
        stack.reset();
        centre.reset();
    }
}

TEST_F(UserInfoViewControllerTest, TheHeaderPictureIsDrawnFromThePlatformsRandomSource) {
    core::RandomSource::useSeed(7);
    const std::uint32_t expected = core::RandomSource::uniform(4);
    // Seeding again with 7 rewinds the source, so the screen's draw meets the same state as the
    // expected one. This holds as long as the screen draws the picture before it takes other
    // numbers from the source.
    core::RandomSource::useSeed(7);
    showCentre();
    ASSERT_NE(centre->headerPicture()->image(), nullptr);
    EXPECT_EQ(centre->headerPicture()->image()->name(), "myLirvoPhoto" + std::to_string(expected) + ".png");
}

TEST_F(UserInfoViewControllerTest, TheHintCoversTheScreenUntilItHasBeenSeen) {
    // SetUp marks the hint as seen for the other tests; here the flag is cleared before the screen
    // is built.
    useHintSeen(false);
    showCentre();
    EXPECT_NE(centre->view()->viewWithTag(FisrtMengZhao::kTagBase + 5), nullptr);
    stack->view()->removeFromSuperview();
    // The second showCentre replaces both the centre and the stack, so the tag is looked up in a
    // new screen and not in one whose hint was taken away.
    useHintSeen(true);
    showCentre();
    EXPECT_EQ(centre->view()->viewWithTag(FisrtMengZhao::kTagBase + 5), nullptr);
}

TEST_F(UserInfoViewControllerTest, SignedOutTheHotelsAndGuestsAskForALoginAndSendNothing) {
    showCentre();
    // Row 0 is left out because it opens the orders kept on the phone even when signed out.
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        tapRow(*centre->table_view(), row);
        EXPECT_EQ(alertTexts(), std::vector<std::string>{"提示 / 请登录 [确定]"});
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        settleApp();
        EXPECT_EQ(top(), centre);
    }
    // So do the two large buttons.
    for (const char* action : {"btn00Action", "btn11Action"}) {
        SCOPED_TRACE(action);
        // The large buttons are found by the action registered for a touch up inside. If no
        // control carries the action, nothing is tapped, no alert opens and the expectation below
        // fails.
        for (const auto& control : ui::test::findViews<ui::Control>(*centre->view())) {
            auto actions = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
            if (std::find(actions.begin(), actions.end(), action) != actions.end()) {
                ASSERT_TRUE(ui::test::tap(*control));
            }
        }
        settleApp();
        EXPECT_EQ(alertTexts(), std::vector<std::string>{"提示 / 请登录 [确定]"});
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        settleApp();
    }
    // These totals cover the two rows and the two buttons together.
    EXPECT_EQ(server.requestCount(kHotelsPath), 0u);
    EXPECT_EQ(server.requestCount(kGuestsPath), 0u);
}

TEST_F(UserInfoViewControllerTest, SignedOutTheOrdersRowOpensTheOrdersKeptOnThePhone) {
    // The ids are inserted in rising order, so finding 13030199002 first shows that the list
    // reverses the insertion order.
    for (const char* id : {"13030199001", "13030199002"}) {
        HotelOrderModel order;
        order.orderId = id;
        order.orderstatus = "待确认";
        order.hotelName = std::string("酒店") + id;
        DataFactory::shardDataFactory()->insertToDB(order, DataFactory::kHotelOrder);
    }
    ui::test::NotificationRecorder recorder({"hiddenTabBar"});
    showCentre();
    tapRow(*centre->table_view(), 0);
    auto history = topAs<HotelOrderHistoryViewController>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(recorder.count("hiddenTabBar"), 1u);
    // The list is filled without a request, so it can come only from the rows inserted above.
    EXPECT_EQ(server.requestCount(kOrderListPath), 0u);
    ASSERT_EQ(history->logoutArray().size(), 2u);
    EXPECT_EQ(history->logoutArray()[0]->orderId, "13030199002") << "newest row first";
}

TEST_F(UserInfoViewControllerTest, SignedInEachRowAsksItsFirstPageAndPushesTheListWithIt) {
    signIn();
    showCentre();
    // The recorder starts after the screen has appeared and runs to the end of the test. Each of
    // the four pushes posts "hiddenTabBar" once, which gives the 4 checked last.
    ui::test::NotificationRecorder recorder({"hiddenTabBar"});

    tapRow(*centre->table_view(), 0);
    ASSERT_EQ(server.requestCount(kOrderListPath), 1u);
    auto query = queryOf(server.requests(kOrderListPath)[0]);
    EXPECT_EQ(query["status"], "on");
    EXPECT_EQ(query["page"], "1");
    EXPECT_EQ(query["pagesize"], "10");
    EXPECT_EQ(query["userid"], "5001");
    auto history = topAs<HotelOrderHistoryViewController>();
    ASSERT_NE(history, nullptr);
    // The member has more than ten running orders, so ten is one full page and not the whole list.
    EXPECT_EQ(history->interArrayOn().size(), 10u);
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    // Each pushed screen is popped and its slide finished, so that the next tap meets the user
    // centre again.
    stack->popViewController();
    finishSlides();

    tapRow(*centre->table_view(), 1);
    ASSERT_EQ(server.requestCount(kHotelsPath), 1u);
    EXPECT_EQ(queryOf(server.requests(kHotelsPath)[0])["page"], "1");
    auto hotels = topAs<MyChangZhuHotelViewController>();
    ASSERT_NE(hotels, nullptr);
    EXPECT_EQ(hotels->allArray().size(), 9u);
    stack->popViewController();
    finishSlides();

    tapRow(*centre->table_view(), 2);
    ASSERT_EQ(server.requestCount(kGuestsPath), 1u);
    auto guests = topAs<PlaceholderScreen>();
    // The guest screen is a placeholder here, so the values handed over on the push are what can
    // be checked: the guests under "cellArray" and the number under "gotoInt".
    ASSERT_NE(guests, nullptr);
    EXPECT_EQ(guests->className(), "MyChangZhuPeopleViewController");
    EXPECT_EQ(guests->values().value("cellArray").size(), 2u);
    EXPECT_EQ(guests->values().value("gotoInt"), Value(0));
    stack->popViewController();
    finishSlides();

    // The password row exists only for a signed-in user, and its screen is pushed without a list
    // of its own to wait for.
    tapRow(*centre->table_view(), 3);
    auto password = topAs<PlaceholderScreen>();
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->className(), "ChoosePassViewController");
    EXPECT_EQ(recorder.count("hiddenTabBar"), 4u);
}

TEST_F(UserInfoViewControllerTest, AFailedOrEmptyReplyPushesNothing) {
    signIn();
    showCentre();
    // The last argument limits the scripted reply to one request. An "isok" of 0 is a refusal with
    // a reason, so its "msg" is shown under an empty title, unlike the general load error used for
    // unreadable replies.
    server.replaceReply(kOrderListPath, R"({"isok":0,"msg":"登录已失效"})", 1);
    tapRow(*centre->table_view(), 0);
    // The service's reason is told, with nothing to try again.
    EXPECT_EQ(alertTexts(), std::vector<std::string>{" / 登录已失效 [确定]"});
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    server.failWithStatus(kHotelsPath, 500, 1);
    tapRow(*centre->table_view(), 1);
    // Closes whatever alerts the 500 opened without fixing their number or text here; the next
    // test checks both for the same reply.
    while (!ui::test::alerts().empty()) {
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        settleApp();
    }
    EXPECT_EQ(top(), centre);
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
}

// A list that comes back unreadable opens nothing and says so, rather than
// leaving the user with no answer or an empty list that is not the user's.
TEST_F(UserInfoViewControllerTest, AnUnreadableListSaysTheLoadFailed) {
    struct Case {
        const char* what;
        int row;
        const char* path;
        std::function<void()> script;
    };
    // The first row is valid JSON with "isok" 1 but a string where the list belongs, so the shape
    // must be checked as well as the parsing. Each script is run just before its own tap because
    // it is used up by one reply.
    const std::vector<Case> cases = {
        {"guests that are no list", 2, kGuestsPath,
         [&] { server.replaceReply(kGuestsPath, R"({"isok":1,"result":"x"})", 1); }},
        {"guests that are no JSON", 2, kGuestsPath, [&] { server.replaceReply(kGuestsPath, "<html>", 1); }},
        {"hotels answered 500", 1, kHotelsPath, [&] { server.failWithStatus(kHotelsPath, 500, 1); }},
        {"orders that are no JSON", 0, kOrderListPath,
         [&] { server.replaceReply(kOrderListPath, "维护中", 1); }},
    };
    signIn();
    showCentre();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts add up over the rows, and two rows use the guests path: the second of them starts
        // at 1 and must end at 2. The difference also shows that a failed load is not asked again
        // by itself.
        const std::size_t before = server.requestCount(c.path);
        c.script();
        tapRow(*centre->table_view(), c.row);
        EXPECT_EQ(server.requestCount(c.path), before + 1);
        auto open = ui::test::alerts();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].title, "提示");
        EXPECT_EQ(open[0].message, "数据加载失败，请稍后重试");
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        settleApp();
        EXPECT_EQ(top(), centre);
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    }
}

TEST_F(UserInfoViewControllerTest, ALoginOnTheLoginScreenRefreshesTheHeaderAndRowsAtOnce) {
    showCentre();
    ASSERT_TRUE(ui::test::tap(centre->btn0()));
    finishSlides();
    auto login = topAs<LoginViewController>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->goIntoInt(), 0);
    // Each field is tapped before typing, so the text goes in the way a user would enter it.
    ASSERT_TRUE(ui::test::tapInto(login->textField0()));
    ui::test::typeText(login->textField0(), kMember);
    ASSERT_TRUE(ui::test::tapInto(login->textField1()));
    ui::test::typeText(login->textField1(), kMemberPassword);
    login->login();
    settleApp();
    // Still on the login's alert: the user centre below has changed already.
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"提示 / 登录成功 [确定]"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"酒店订单", "常住酒店", "常用入住人", "修改密码"}));
    EXPECT_EQ(centre->label0().text(), "100****5601");
    EXPECT_EQ(centre->label1().text(), "余额 ￥120");
    // The frame must grow with the reloaded rows, from 132 for three to 176 for four.
    EXPECT_EQ(centre->table_view()->frame().height(), 176);
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    finishSlides();
    EXPECT_EQ(top(), centre);
}

TEST_F(UserInfoViewControllerTest, LogoutDeletesTheKeychainItemAndBringsBackTheThreeRows) {
    // signIn fills just the shared user, so the keychain item and the account file are put in
    // place by hand. The logout must delete the first and leave the second.
    ASSERT_TRUE(KeychainUtils::storeUsername(std::string(kMember), std::string(kMemberPassword),
                                             std::string("loginService"), true));
    ASSERT_TRUE(LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"userName", Value(kMember)}}),
                                                          "loginInfo", "sav"));
    signIn();
    showCentre();
    // The recorder starts before the tap so that it would catch a "LOGIN" posted by the logout
    // itself.
    ui::test::NotificationRecorder recorder({"LOGIN"});
    ASSERT_TRUE(centre->navigationBar()->rightBtn());
    ASSERT_TRUE(ui::test::tap(*centre->navigationBar()->rightBtn()));
    settleApp();

    EXPECT_EQ(KeychainUtils::getPasswordForUsername(std::string(kMember), std::string("loginService")),
              std::nullopt);
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    EXPECT_FALSE(user.loginBool);
    // Joining the five texts gives an empty string only if every one of them is empty.
    EXPECT_EQ(user.username + user.userid + user.key + user.money + user.nickname, "");
    EXPECT_EQ(rows(), (std::vector<std::string>{"酒店订单", "我的常住酒店", "常用入住人"}));
    EXPECT_FALSE(shows("登出"));
    EXPECT_TRUE(centre->btn0().isEffectivelyVisible());
    EXPECT_EQ(centre->table_view()->frame().height(), 132);
    EXPECT_EQ(recorder.count("LOGIN"), 0u) << "nobody else is told";
    EXPECT_EQ(plistAsJson("loginInfo.sav"), "{\"userName\": \"10012345601\"}") << "the account file stays";
}

// A member row tapped, its reply held, the search tab chosen, then the reply:
// the search tab keeps its bar and nothing is pushed into the hidden stack.
TEST_F(UserInfoViewControllerTest, AReplyAfterTheUserLeftTheTabPushesNothing) {
    // Set before launch, because the lines below need the application to start with its tabs.
    defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    auto app = launch();
    signIn();
    auto& tabs = static_cast<AppTabBarController&>(*app->tabbarController()->viewControllers()[0]);
    // Index 3 is the fourth tab. Both references point into objects owned by the application, so
    // app must stay in scope for the whole test.
    auto& centreStack = static_cast<AppNavigationController&>(*tabs.viewControllers()[3]);
    struct Case {
        int row;
        const char* title;
        const char* path;
    };
    for (const Case& c : {Case{0, "酒店订单", kOrderListPath}, Case{1, "常住酒店", kHotelsPath},
                          Case{2, "常用入住人", kGuestsPath}}) {
        SCOPED_TRACE(c.title);
        tabs.setSelectedIndex(3);
        settleApp();
        auto screen = std::dynamic_pointer_cast<UserInfoViewController>(centreStack.topViewController());
        ASSERT_NE(screen, nullptr);
        // The first-use hint goes at the user's first touch.
        if (auto hint = std::dynamic_pointer_cast<FisrtMengZhao>(
                screen->view()->viewWithTag(FisrtMengZhao::kTagBase + 5))) {
            hint->MengZhaoAction();
            settleApp();
        }
        // signIn posts no "LOGIN", so the handler is called directly to bring the member's rows
        // up; without it the hotel row could still carry its signed-out title.
        screen->LOGINNotification();
        ASSERT_EQ(rowsOf(*screen->table_view()).at(static_cast<std::size_t>(c.row)), c.title);
        // The order matters: the reply is held, old requests are cleared so that the wait below
        // counts this tap alone, and then the row is tapped. The tap does not go through the
        // fixture's tapRow, which would settle and finish slides at once.
        server.holdReplies(c.path);
        server.clearRequests();
        ASSERT_TRUE(ui::test::tapRow(*screen->table_view(), {0, c.row})) << ui::test::lastRefusal();
        ASSERT_TRUE(server.waitForRequests(c.path, 1, 10));
        tabs.setSelectedIndex(0);
        ui::test::settle();
        // The bar is measured after the tab change and before the release, so a later difference
        // can come only from the late reply. The recorder starts here for the same reason.
        const ui::Rect searchBar = tabs.tabBar()->frame();
        ui::test::NotificationRecorder recorder({"hiddenTabBar"});
        server.releaseReplies(c.path);
        settleApp();
        EXPECT_EQ(recorder.count("hiddenTabBar"), 0u);
        EXPECT_EQ(tabs.tabBar()->frame(), searchBar) << "the search tab's bar stays";
        EXPECT_EQ(tabs.selectedIndex(), 0);
        // One controller means that the stack still holds just its root.
        EXPECT_EQ(centreStack.viewControllers().size(), 1u) << "nothing pushed into the hidden stack";
        EXPECT_EQ(centreStack.topViewController(), screen);
    }
}

TEST_F(UserInfoViewControllerTest, TheMenuOpensTheSideMenuAndAppearingAsksForTheTabBar) {
    // The recorder must exist before showCentre, since "showTabBar" is posted while the screen
    // appears.
    ui::test::NotificationRecorder recorder({"showTabBar", "HandlePanFromEnd"});
    showCentre();
    EXPECT_EQ(recorder.count("showTabBar"), 1u);
    ASSERT_TRUE(ui::test::tap(*centre->navigationBar()->leftBtn()));
    EXPECT_EQ(recorder.count("HandlePanFromEnd"), 1u);
    EXPECT_EQ(centre->iconImageName(), "menu_user.png");
}

} // namespace
} // namespace lirvo::testing
