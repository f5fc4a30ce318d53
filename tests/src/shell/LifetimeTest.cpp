#include "ShellTestSupport.h"

#include "service/MyLirvoService.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileTool.h"
#include "ui/test/Alerts.h"
#include "ui/test/NotificationRecorder.h"

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kLoginPath = "/v20/userLogin.php";

// The app goes away while the service still holds its automatic login; the
// answer that comes later reaches nothing of the old app.
TEST_F(ShellTest, ARelaunchWhileTheLoginIsHeldLeavesNothingToCallBack) {
    defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"userName", Value("10012345601")}}),
                                              "loginInfo", "sav");
    KeychainUtils::storeUsername(std::string("10012345601"), std::string("lirvo1234"),
                                 std::string("loginService"), true);
    server.holdReplies(kLoginPath);

    auto first = AppDelegate::create();
    ASSERT_TRUE(ui::test::launch(first));
    ASSERT_TRUE(server.waitForRequests(kLoginPath, 1, 5));
    std::weak_ptr<AppDelegate> oldApp = first;
    std::weak_ptr<MyLirvoService> oldService = first->myLirvoService();
    std::weak_ptr<MyLirvoObject> oldUser = first->myLirvoObject();
    first.reset();

    // The old process ends: nothing but files survives.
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
    EXPECT_EQ(server.requestCount(kLoginPath), 2u);
    EXPECT_TRUE(MyLirvoObject::sharedMyLirvoObject()->loginBool());

    // The held answer goes out now; the old app is gone and hears nothing.
    server.releaseReplies(kLoginPath);
    settleApp();
    support::spinMainFor(0.1);
    if (auto user = oldUser.lock()) {
        EXPECT_FALSE(user->loginBool());
    }
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(AppDelegate::shared(), second);
}

TEST_F(ShellTest, TheOnlineConfigurationArrivesOneTurnLater) {
    ui::test::NotificationRecorder arrived({UsageStats::kOnlineConfigDidFinishedNotification});
    UsageStats::updateOnlineConfig();
    EXPECT_EQ(arrived.count(UsageStats::kOnlineConfigDidFinishedNotification), 0u);
    ui::test::settle();
    EXPECT_EQ(arrived.count(UsageStats::kOnlineConfigDidFinishedNotification), 1u);
    EXPECT_EQ(UsageStats::recordedCalls(), (std::vector<std::string>{"updateOnlineConfig"}));
}

} // namespace
} // namespace lirvo::testing
