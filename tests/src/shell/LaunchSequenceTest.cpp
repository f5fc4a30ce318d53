/*
 * Launches the app against a scripted booking server and checks what the launch leaves behind: the
 * guide or the tabs in the window, the saved files, defaults and shared objects, and the requests
 * sent. A test puts its saved state in place first and launches afterwards, because the launch
 * decides from what it finds there. The large table covers those decisions row by row, and later
 * tests follow the splash, the guide and the city list through time or through a second launch.
 * Shared objects, the kit and the home outlast a single launch, so the loops that launch several
 * times renew them before each pass.
 */
#include "ShellTestSupport.h"

#include "analytics/UncaughtExceptionHandler.h"
#include "analytics/UsageStatsState.h"
#include "device/Pasteboard.h"

#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/GuideView.h"
#include "shell/HomeTabBarController.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "social/ShareView.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileTool.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/ViewAnimation.h"
#include "uitest/Screens.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

// Several rows expect a count of 0 for these paths, which a misspelt path would satisfy as well.
// The rows that expect one request to the same path are what give the zeros their meaning.
const std::string kCityListPath = "/v20/getCitylists.php";
const std::string kLoginPath = "/v20/userLogin.php";

class LaunchSequenceTest : public ShellTest {
protected:
    // Makes the launch skip the guide and build the tabs at once. It has to run before launch(),
    // which reads the value. Being static, it can stand in the table directly as a `prepare`
    // function.
    static void secondRun() {
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    }

    // Names the root screen of a tab's stack, whatever has been pushed above it. The stack must
    // hold at least one controller, because front() is taken unchecked; a controller that is no
    // navigation stack gives "?".
    static std::string screenOf(const std::shared_ptr<ui::ViewController>& controller) {
        if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(controller))
            return ui::test::screenName(*stack->viewControllers().front());
        return "?";
    }
};

// Each row starts from a fresh home prepared by `prepare`, launches, and checks what it promises.
struct LaunchCase {
    const char* name;
    // Runs after the home and the shared state are renewed and before the launch, so what it
    // writes is what the launch finds.
    std::function<void()> prepare;
    // The fixture is handed in because the row lambdas capture nothing. A failed ASSERT inside
    // returns from the lambda alone, so the remaining rows still run.
    std::function<void(LaunchSequenceTest&, AppDelegate&, booking::BookingServer&)> check;
};

TEST_F(LaunchSequenceTest, LaunchTable) {
    const std::vector<LaunchCase> cases = {
        {"no appFirstGO: the guide, then appFirstGO1", [] {},
         [](LaunchSequenceTest&, AppDelegate& app, booking::BookingServer&) {
             ASSERT_TRUE(app.guide());
             EXPECT_EQ(app.guide()->superview(), app.window().get());
             // The guide can be the topmost subview here because the splash has already gone when
             // launch() returns. The splash test below stops earlier and finds the splash in this
             // place.
             EXPECT_EQ(app.window()->subviews().back().get(), app.guide().get());
             EXPECT_FALSE(app.navigationController());
             EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
             // The value is written during the launch, while the guide is still open. Someone who
             // leaves the app before the last page therefore doesn't get the guide again.
             EXPECT_EQ(defaults().stringForKey("appFirstGO"), "appFirstGO1");
         }},
        {"appFirstGO from an older version: the guide too",
         [] { defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kFirstRunValue); },
         [](LaunchSequenceTest&, AppDelegate& app, booking::BookingServer&) {
             EXPECT_TRUE(app.guide());
             // The older value is overwritten as well, so an updated app shows its guide once and
             // then behaves like the row below.
             EXPECT_EQ(defaults().stringForKey("appFirstGO"), "appFirstGO1");
         }},
        {"appFirstGO1: four stacks in the outer stack, no guide", &LaunchSequenceTest::secondRun,
         [](LaunchSequenceTest&, AppDelegate& app, booking::BookingServer&) {
             EXPECT_FALSE(app.guide());
             ASSERT_TRUE(app.navigationController());
             EXPECT_EQ(app.navigationController()->appNavType(), 1);
             EXPECT_TRUE(app.navigationController()->isNavigationBarHidden());
             EXPECT_EQ(app.navigationController()->view()->superview(), app.window().get());
             ASSERT_EQ(app.navigationController()->viewControllers().size(), 1u);
             EXPECT_EQ(app.navigationController()->viewControllers()[0], app.tabbarController());
             ASSERT_EQ(app.tabbarController()->viewControllers().size(), 1u);
             // The nesting from the outside in is window, outer stack (type 1), tabbarController,
             // AppTabBarController, and then one stack for each tab. The outer controllers hold a
             // single child each.
             auto tabs =
                 std::dynamic_pointer_cast<AppTabBarController>(app.tabbarController()->viewControllers()[0]);
             ASSERT_TRUE(tabs);
             std::vector<std::string> roots;
             std::vector<int> types;
             for (const auto& tab : tabs->viewControllers()) {
                 auto stack = std::dynamic_pointer_cast<AppNavigationController>(tab);
                 ASSERT_TRUE(stack);
                 EXPECT_TRUE(stack->isNavigationBarHidden());
                 roots.push_back(screenOf(tab));
                 types.push_back(stack->appNavType());
             }
             EXPECT_EQ(roots, (std::vector<std::string>{"RootViewController", "GuideViewController",
                                                        "MyStoreViewController", "UserInfoViewController"}));
             // The types stand in tab order, so the 3 belongs to the stack of
             // MyStoreViewController.
             EXPECT_EQ(types, (std::vector<int>{2, 2, 3, 2}));
             EXPECT_EQ(ui::test::visibleScreenName(), "RootViewController");
         }},
        {"no cityList: the bundled list is used, nothing fetched", &LaunchSequenceTest::secondRun,
         [](LaunchSequenceTest&, AppDelegate&, booking::BookingServer& server) {
             // With no file at all the bundled list serves. The request count is the telling
             // check, because the fetched list has nine cities too.
             EXPECT_EQ(server.requestCount(kCityListPath), 0u);
             EXPECT_EQ(LocalFileStorage::sharedLocalFileStorage()->cityList().size(), 9u);
         }},
        {"an empty cityList is fetched as a missing one",
         [] {
             secondRun();
             // A file that exists but holds no cities is a different case from no file: the launch
             // asks the service and doesn't fall back to the bundled list.
             LocalFileTool::saveMutableArrayToFile(Value::array(), "cityList", "sav");
         },
         [](LaunchSequenceTest& test, AppDelegate&, booking::BookingServer& server) {
             EXPECT_EQ(server.requestCount(kCityListPath), 1u);
             EXPECT_EQ(LocalFileStorage::sharedLocalFileStorage()->cityList().size(), 9u);
             // The fetched list is also written over the empty file, so that a later launch finds
             // cities there.
             const std::string written = test.plistAsJson("cityList.sav");
             EXPECT_NE(written.find("\"ecityid\": \"0101\""), std::string::npos) << written;
         }},
        {"a saved cityList is used and not fetched",
         [] {
             secondRun();
             // One city is enough to tell this list from the bundled and the fetched ones, which
             // have nine.
             LocalFileTool::saveMutableArrayToFile(
                 Value::array({Value::dictionary({{"cname", Value("北京")}, {"ecityid", Value("0101")}})}),
                 "cityList", "sav");
         },
         [](LaunchSequenceTest&, AppDelegate&, booking::BookingServer& server) {
             EXPECT_EQ(server.requestCount(kCityListPath), 0u);
             EXPECT_EQ(LocalFileStorage::sharedLocalFileStorage()->cityList().size(), 1u);
         }},
        {"no loginInfo: an empty one is written, no login", [] { secondRun(); },
         [](LaunchSequenceTest& test, AppDelegate& app, booking::BookingServer& server) {
             EXPECT_EQ(test.plistAsJson("loginInfo.sav"), "{}");
             EXPECT_EQ(server.requestCount(kLoginPath), 0u);
             // The service object is absent unless a login is attempted, so a null here backs up
             // the request count.
             EXPECT_FALSE(app.myLirvoService());
         }},
        {"a saved name without a keychain password: no login",
         [] {
             secondRun();
             // The file holds the name alone. The password is kept in the keychain, and without it
             // the launch has nothing to sign in with.
             LocalFileTool::saveMutableDictonaryToFile(
                 Value::dictionary({{"userName", Value("10012345601")}}), "loginInfo", "sav");
         },
         [](LaunchSequenceTest&, AppDelegate& app, booking::BookingServer& server) {
             EXPECT_EQ(server.requestCount(kLoginPath), 0u);
             EXPECT_FALSE(app.myLirvoService());
             EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
         }},
        {"a saved name with its password: signed in again",
         [] {
             secondRun();
             LocalFileTool::saveMutableDictonaryToFile(
                 Value::dictionary({{"userName", Value("10012345601")}}), "loginInfo", "sav");
             // The account name here has to be the one saved in loginInfo, as the launch needs
             // both halves for its login.
             KeychainUtils::storeUsername(std::string("10012345601"), std::string("lirvo1234"),
                                          std::string("loginService"), true);
         },
         [](LaunchSequenceTest&, AppDelegate&, booking::BookingServer& server) {
             auto sent = server.requests(kLoginPath);
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].param("mobile"), "10012345601");
             EXPECT_EQ(sent[0].param("password"), "***");
             auto user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
             EXPECT_TRUE(user.loginBool);
             EXPECT_EQ(user.username, "10012345601");
             // The key held by the user object is the one the server gave for this number, which
             // shows that the reply was read and stored.
             EXPECT_EQ(user.key, server.loginKeyFor("10012345601"));
         }},
        {"a four-key MengZhao is replaced by two unseen hints",
         [] {
             secondRun();
             LocalFileTool::saveMutableDictonaryToFile(
                 Value::dictionary(
                     {{"2", Value(true)}, {"3", Value(true)}, {"4", Value(true)}, {"5", Value(true)}}),
                 "MengZhao", "sav");
         },
         [](LaunchSequenceTest& test, AppDelegate&, booking::BookingServer&) {
             // The old values aren't carried over: "4" and "5" were true in the four-key file and
             // are false in the new one, so both hints will be shown again.
             EXPECT_EQ(test.plistAsJson("MengZhao.sav"), "{\"4\": false, \"5\": false}");
             EXPECT_FALSE(MengZhaoObject::sharedMengZhaoObject()->MengZhao0());
             EXPECT_FALSE(MengZhaoObject::sharedMengZhaoObject()->MengZhao1());
         }},
        {"a two-key MengZhao stays and is read",
         [] {
             secondRun();
             // The two values differ on purpose, so a swap of the keys would be noticed: "4" is
             // read as MengZhao0 and "5" as MengZhao1.
             LocalFileTool::saveMutableDictonaryToFile(
                 Value::dictionary({{"4", Value(true)}, {"5", Value(false)}}), "MengZhao", "sav");
         },
         [](LaunchSequenceTest& test, AppDelegate&, booking::BookingServer&) {
             EXPECT_EQ(test.plistAsJson("MengZhao.sav"), "{\"4\": true, \"5\": false}");
             EXPECT_TRUE(MengZhaoObject::sharedMengZhaoObject()->MengZhao0());
             EXPECT_FALSE(MengZhaoObject::sharedMengZhaoObject()->MengZhao1());
         }},
        {"defaults of the settings, the database and its tables", [] {},
         [](LaunchSequenceTest&, AppDelegate&, booking::BookingServer&) {
             // This row doesn't call secondRun(), so it also shows that the settings and the
             // database are prepared when the launch ends in the guide.
             EXPECT_EQ(defaults().stringForKey("NotificationBool"), "yes");
             EXPECT_EQ(defaults().stringForKey("LiuLiangBool"), "no");
             EXPECT_TRUE(core::FileSystem::exists(DataFactory::databasePath()));
             EXPECT_FALSE(defaults().object("DataUpgraded").isNull());
         }},
        {"settings chosen by the user are kept",
         [] {
             // Both values are the opposite of the defaults in the row above, so a launch that
             // wrote its defaults regardless would fail here.
             defaults().setString("NotificationBool", "no");
             defaults().setString("LiuLiangBool", "yes");
         },
         [](LaunchSequenceTest&, AppDelegate&, booking::BookingServer&) {
             EXPECT_EQ(defaults().stringForKey("NotificationBool"), "no");
             EXPECT_EQ(defaults().stringForKey("LiuLiangBool"), "yes");
         }},
    };

    for (const LaunchCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Declared before `app`, so it is destroyed after it and the app doesn't outlive the
        // folder it saves to.
        support::TempHome freshHome;
        // A new keychain for each row keeps a password stored by one row from signing in the app
        // of another.
        device::Keychain::setDefaultKeychain(device::Keychain::createInMemory());
        ui::test::resetKit();
        ui::test::useTallScreen();
        // Comes after the new home is in place, so that shared objects created from here on read
        // this row's files and not those of the row before.
        forgetSharedState();
        // The server is shared by all rows and its counts add up, so without this the expected 0
        // and 1 would include earlier launches.
        server.clearRequests();
        row.prepare();
        auto app = launch();
        row.check(*this, *app, server);
    }
}

TEST_F(LaunchSequenceTest, OutsideInterfacesAreStartedWithTheKeysOfTheSettings) {
    // The key must be overridden before the launch, since that is when it is registered.
    core::Settings::setOverride("RobinAppKey", Value("robin-key"));
    launch();
    // Usage analytics: crash capture and the log off, the app key of the settings, policy 0 (send at
    // each launch).
    EXPECT_FALSE(UsageStats::crashReportEnabled());
    EXPECT_FALSE(UsageStatsState::shared()->logEnabled());
    EXPECT_FALSE(UncaughtExceptionHandler::isInstalled());
    EXPECT_EQ(UsageStatsState::shared()->appKey(), "5fd0cdb58a6bf23507dc6323");
    EXPECT_EQ(UsageStats::reportPolicy(), 1);
    EXPECT_EQ(RobinSDK::registeredAppKey(), std::optional<std::string>("robin-key"));
    auto registered = device::Pasteboard::pasteboardWithName(RobinSDK::kRegisteredAppsPasteboardName, false);
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->numberOfItems(), 1u);
    // The registration can also be seen from outside the SDK: the named pasteboard has one item,
    // and the first entry of that item is named after the key.
    EXPECT_EQ(registered->items()[0][0].first, "robin-key");
    EXPECT_EQ(FNApi::registeredAppId(), std::optional<std::string>("fn8a2c6e0b4d9f1357"));
    EXPECT_EQ(ui::Application::shared().requestedRemoteNotificationTypes(), 7u);
}

TEST_F(LaunchSequenceTest, TheWindowAndTheSharePanelFollowTheScreen) {
    ui::test::useShortScreen();
    auto app = launch();
    EXPECT_EQ(app->window()->frame(), (ui::Rect{0, 0, 320, 480}));
    EXPECT_TRUE(app->window()->isKeyWindow());
    // The panel's top edge is at 480, the height of the short screen, so all of its 246 points lie
    // below the visible area until it is moved up.
    EXPECT_EQ(app->shareView()->frame(), (ui::Rect{0, 480, 320, 246}));
    EXPECT_TRUE(ui::UncaughtExceptionHandler::isSet());
}

// The splash of each screen, shown above the guide and gone after the 1.0 s fade.
TEST_F(LaunchSequenceTest, TheSplashFitsTheScreenAndFadesOutInOneSecond) {
    struct Row {
        const char* name;
        std::function<void()> screen;
        const char* image;
    };
    // The splash is chosen by the screen's current mode and not by its bounds. The last row has
    // the tall bounds of 320 x 568 but no mode, and gets the short screen's image.
    const Row rows[] = {
        {"tall", [] { ui::test::useTallScreen(); }, "splash_4.0.png"},
        {"short", [] { ui::test::useShortScreen(); }, "splash.png"},
        {"no current mode",
         [] {
             ui::test::useScreenWithoutCurrentMode({320, 568});
         },
         "splash.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        support::TempHome freshHome;
        ui::test::resetKit();
        forgetSharedState();
        row.screen();
        // The app is created and launched by hand because the fixture's launch() returns with the
        // splash already gone.
        auto app = AppDelegate::create();
        ASSERT_TRUE(ui::test::launch(app));
        ui::test::settle();
        ASSERT_TRUE(app->topImage());
        EXPECT_EQ(app->topImage()->image()->name(), row.image);
        EXPECT_EQ(app->window()->subviews().back(), app->topImage());
        // The alpha has its final value as soon as the fade begins, while the image is still in
        // the window. Whether the splash has gone must therefore be judged by topImage() and not
        // by its alpha.
        EXPECT_EQ(app->topImage()->alpha(), 0);
        // The fade is expected to be the latest record in the log, so another animation started
        // after it during the launch would make the following checks look at the wrong one.
        const ui::AnimationRecord& fade = ui::ViewAnimation::log().back();
        EXPECT_EQ(fade.duration, 1.0);
        EXPECT_TRUE(fade.changed(app->topImage().get(), "alpha"));
        EXPECT_TRUE(fade.transitionCache);

        // The two steps add up to the full 1.0 s: the splash is still held at 0.9 and released at
        // 1.0, when the fade completes.
        ui::test::advance(0.9);
        EXPECT_TRUE(app->topImage());
        ui::test::advance(0.1);
        EXPECT_FALSE(app->topImage());
        // Lets the app finish its outstanding work before this row's home is removed and the next
        // row resets the kit.
        settleApp();
    }
}

TEST_F(LaunchSequenceTest, TheGuidesLastPageBuildsTheTabs) {
    auto app = launch();
    ASSERT_TRUE(app->guide());
    // Keeps the guide alive after the app drops it, so that its missing superview can still be
    // checked.
    auto guide = app->guide();
    EXPECT_EQ(guide->guideImageArray().front(), "1guideImage_320_568_0.png");
    // Calls the button's handler directly, without paging or touches;
    // TheGuideClosesFromItsLastPageOnly covers the way through the pages.
    guide->onStartButton();
    EXPECT_FALSE(app->guide());
    EXPECT_FALSE(guide->superview());
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(ui::test::visibleScreenName(), "RootViewController");
}

TEST_F(LaunchSequenceTest, AFailedCityFetchLeavesNoListAndTheNextLaunchTriesAgain) {
    LocalFileTool::saveMutableArrayToFile(Value::array(), "cityList", "sav");
    // The failing reply is used for one request, after which the server answers normally again.
    // That is what lets the relaunch below succeed.
    server.replaceReply(kCityListPath, R"({"isok":0,"msg":"busy"})", 1);
    launch();
    // After the failure the list is null, not an empty array, and the bundled list doesn't step
    // in.
    EXPECT_TRUE(LocalFileStorage::sharedLocalFileStorage()->cityList().isNull());
    // The file keeps its empty array, and this is what makes the next launch fetch again.
    EXPECT_EQ(plistAsJson("cityList.sav"), "[]");
    relaunch();
    // The count runs across both launches: one failed request and one that succeeded.
    EXPECT_EQ(server.requestCount(kCityListPath), 2u);
    EXPECT_EQ(LocalFileStorage::sharedLocalFileStorage()->cityList().size(), 9u);
}

TEST_F(LaunchSequenceTest, AFetchedListThatCannotBeSavedIsNotUsed) {
    // A folder where the file should go: the save fails.
    ASSERT_TRUE(
        core::FileSystem::createDirectories(core::FileSystem::documentsDirectory() + "/cityList.sav"));
    // The folder doesn't count as a saved list, nor as a missing one that the bundled list would
    // replace, so the launch asks the service.
    launch();
    EXPECT_EQ(server.requestCount(kCityListPath), 1u);
    // The reply itself was good. The list is taken into memory only once it has been saved, so
    // memory and file can't disagree.
    EXPECT_TRUE(LocalFileStorage::sharedLocalFileStorage()->cityList().isNull());
}

} // namespace
} // namespace lirvo::testing

namespace lirvo::testing {
namespace {

// The bundled list a first launch uses is the service's own list: same
// cities, same ids, same names and index letters, in the same order.
TEST_F(LaunchSequenceTest, TheBundledCityListIsTheServicesList) {
    // Nothing has been saved in this test's home, so the load falls back to the bundled copy. No
    // launch is needed.
    const core::Value bundled = LocalFileTool::loadMutableArrayFromFile("cityList", "sav");
    const auto& cities = server.catalog().cities();
    // The loop indexes the bundled list by the server's count, so the sizes must agree before it
    // starts.
    ASSERT_EQ(bundled.size(), cities.size());
    // Comparing entries at the same index checks the order together with the contents.
    for (std::size_t i = 0; i < cities.size(); ++i) {
        for (const char* key : {"cname", "ecityid", "abcd", "pinyin", "suoxie"}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(bundled.at(i)[key].asString(), cities[i][key].get<std::string>());
        }
    }
}

} // namespace
} // namespace lirvo::testing

namespace lirvo::testing {
namespace {

// Only the last page closes the guide; the page follows the swipe.
TEST_F(LaunchSequenceTest, TheGuideClosesFromItsLastPageOnly) {
    auto app = launch();
    auto guide = app->guide();
    ASSERT_TRUE(guide);
    ui::ScrollView& pages = *guide->guideScrollView();
    // Three pages of 320 points side by side make 960.
    EXPECT_EQ(pages.contentSize(), (ui::Size{960, 568}));
    EXPECT_TRUE(pages.isPagingEnabled());
    // The same point is tapped on all three pages. Here and on the second page the guide has to
    // stay, whatever the tap meets.
    ui::test::tapAt({160, 300});
    EXPECT_TRUE(app->guide());

    ASSERT_TRUE(ui::test::dragTo(pages, {320, 0}));
    ui::test::endDecelerating(pages);
    guide->scrollViewDidEndDecelerating(pages);
    // Pages count from 0, and an offset of 320 is one page width, so this is the middle page.
    EXPECT_EQ(guide->currentPage(), 1);
    ui::test::tapAt({160, 300});
    EXPECT_TRUE(app->guide());

    ASSERT_TRUE(ui::test::dragTo(pages, {640, 0}));
    ui::test::endDecelerating(pages);
    // At offset 640 the last page is showing, and the tap now has to reach something that takes
    // it. The guide closes and the tabs are built within that tap.
    ASSERT_TRUE(ui::test::tapAt({160, 300}));
    EXPECT_FALSE(app->guide());
    EXPECT_EQ(ui::test::visibleScreenName(), "RootViewController");
    EXPECT_FALSE(defaults().object(GuideView::kAppVersionKey).isNull());
}

} // namespace
} // namespace lirvo::testing
