#include "ShellTestSupport.h"

#include "service/MyLirvoService.h"
#include "shell/AppNavigationController.h"
#include "shell/HomeTabBarController.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileTool.h"
#include "support/MainLoop.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kLifetimeLoginPath = "/v20/userLogin.php";
const std::string kAppListPath = "/v20/AppList.php";

// The app goes away while the service still holds its automatic login; the
// answer that comes later reaches nothing of the old app.
TEST_F(ShellTest, ARelaunchWhileTheLoginIsHeldLeavesNothingToCallBack) {
    defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"userName", Value("10012345601")}}),
                                              "loginInfo", "sav");
    KeychainUtils::storeUsername(std::string("10012345601"), std::string("lirvo1234"),
                                 std::string("loginService"), true);
    server.holdReplies(kLifetimeLoginPath);

    auto first = AppDelegate::create();
    ASSERT_TRUE(ui::test::launch(first));
    ASSERT_TRUE(server.waitForRequests(kLifetimeLoginPath, 1, 5));
    std::weak_ptr<AppDelegate> oldApp = first;
    std::weak_ptr<MyLirvoService> oldService = first->myLirvoService();
    std::weak_ptr<MyLirvoObject> oldUser = first->myLirvoObject();
    first.reset();

    // The old process ends: nothing but files survives.
    // Usage analytics' queues first: they use the defaults the old process leaves.
    ASSERT_TRUE(support::spinMainUntil([] { return !UsageStats::busy(); }, 10));
    core::UserDefaults::standard().synchronize();
    ui::test::resetKit();
    ui::test::useTallScreen();
    core::UserDefaults::resetStandardForTesting();
    forgetSharedState();
    EXPECT_TRUE(oldApp.expired());
    EXPECT_TRUE(oldService.expired());

    // The new launch signs in again on its own.
    server.clearScripts();
    auto second = launch();
    EXPECT_EQ(server.requestCount(kLifetimeLoginPath), 2u);
    EXPECT_TRUE(MyLirvoObject::sharedMyLirvoObject()->loginBool());

    // The held answer goes out now; the old app is gone and hears nothing.
    server.releaseReplies(kLifetimeLoginPath);
    settleApp();
    support::spinMainFor(0.1);
    if (auto user = oldUser.lock()) {
        EXPECT_FALSE(user->loginBool());
    }
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(AppDelegate::shared(), second);
}

// The app goes away while the service holds a token report and the
// recommended apps; the answers that come later reach nothing of it.
TEST_F(ShellTest, ARelaunchWhileThePushAndMenuRequestsAreHeldLeavesNothingToCallBack) {
    defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    auto first = launch();
    std::shared_ptr<HomeTabBarController> menu = first->tabbarController();
    core::NotificationCenter::defaultCenter().post(HomeTabBarController::kHandlePanFromEndNotification);
    ui::test::advance(HomeTabBarController::kOpenSeconds);
    server.holdReplies(AppDelegate::kSaveDevicePath);
    server.holdReplies(kAppListPath);
    // The list first: a GET waits while another request is on the network.
    ASSERT_TRUE(ui::test::tapText("应用推荐"));
    ASSERT_TRUE(server.waitForRequests(kAppListPath, 1, 5));
    ui::test::deliverDeviceToken(core::Bytes{0xde, 0xad, 0xbe, 0xef});
    first->joinTokenThreads();
    ASSERT_TRUE(server.waitForRequests(AppDelegate::kSaveDevicePath, 1, 5));
    std::weak_ptr<AppDelegate> oldApp = first;
    std::weak_ptr<HomeTabBarController> oldMenu = menu;
    first.reset();
    menu.reset();

    // The old process ends: only files survive.
    // Usage analytics' queues first: they use the defaults the old process leaves.
    ASSERT_TRUE(support::spinMainUntil([] { return !UsageStats::busy(); }, 10));
    core::UserDefaults::standard().synchronize();
    ui::test::resetKit();
    ui::test::useTallScreen();
    core::UserDefaults::resetStandardForTesting();
    forgetSharedState();
    EXPECT_TRUE(oldApp.expired());
    EXPECT_TRUE(oldMenu.expired());

    auto second = AppDelegate::create();
    ASSERT_TRUE(ui::test::launch(second));
    server.releaseReplies(AppDelegate::kSaveDevicePath);
    server.releaseReplies(kAppListPath);
    settleApp();
    support::spinMainFor(0.1);
    ui::test::advance(0.3);
    // The accepted report would have marked the token; the list would have pushed a page.
    EXPECT_TRUE(defaults().object(AppDelegate::kTokenNoPostKey).isNull());
    EXPECT_EQ(second->navigationController()->viewControllers().size(), 1u);
    EXPECT_TRUE(
        ui::test::findViewsWithTag(*ui::Application::shared().keyWindow(), HomeTabBarController::kCoverTag)
            .empty());
}

TEST_F(ShellTest, TheOnlineConfigurationArrivesLaterOnTheMainThread) {
    ui::test::NotificationRecorder arrived({UsageStats::kOnlineConfigDidFinishedNotification});
    UsageStats::updateOnlineConfig();
    EXPECT_EQ(arrived.count(UsageStats::kOnlineConfigDidFinishedNotification), 0u);
    // Its hosts answer nothing here; the notification comes all the same.
    EXPECT_TRUE(support::spinMainUntil(
        [&] { return arrived.count(UsageStats::kOnlineConfigDidFinishedNotification) == 1u; }, 10));
}

} // namespace
} // namespace lirvo::testing
