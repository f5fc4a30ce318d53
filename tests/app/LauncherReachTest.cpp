// The launcher's ways to what no screen button reaches: the keyboard's
// return key, the push service's device token, the analytics' update check.
#include "LauncherTestSupport.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace lirvo::launcher {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

constexpr const char* kHome = "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\n";

TEST(LauncherReachTest, TheStepsRefuseWhatThePhoneDoesNotShow) {
    // A bad argument is refused before the app launches (exit 2); the others when the step runs.
    struct Row {
        const char* script;
        const char* line;
        int status{Launcher::kStepFailed};
    };
    const Row rows[] = {
        {"press-key search\n", "lirvo: press-key: no field is being edited, so no keyboard shows\n"},
        {"tap [loadCityListViewControllerHandler:]\ntype \"yun\"\npress-key return\n",
         "lirvo: press-key: the keyboard shows the search key, not return\n"},
        {"press-key enter\n", "lirvo: press-key takes search, return, done or go: press-key enter\n",
         Launcher::kUsage},
        {"device-token 12345\n",
         "lirvo: device-token takes the token as hexadecimal digits: device-token 12345\n", Launcher::kUsage},
        {"device-token\n", "lirvo: device-token takes HEX: device-token\n", Launcher::kUsage},
        {"analytics update\n", "lirvo: analytics takes nothing or update-check: analytics update\n",
         Launcher::kUsage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const LauncherRun run = runScript(std::string(kHome) + row.script);
        EXPECT_EQ(run.status, row.status) << run.out;
        EXPECT_EQ(run.err, row.line);
    }
}

// The token is reported once the service accepts it; the badge is cleared with it.
TEST(LauncherReachTest, ADeviceTokenIsReportedOnceAndTheBadgeIsClearedWithIt) {
    const std::string token = "7b1c2d3e4f5061728394a5b6c7d8e9f00112233445566778899aabbccddeeff0";
    const LauncherRun run = runScript(
        std::string(kHome) + "device-token " + token + "\ndevice-token " + token + "\n" +
        R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001","title":"入住提醒"}})" +
        "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        count(run.out, "request: POST /utf-8/push/save_device.php dev_name=iPhone dev_token=" + token + "\n"),
        1u)
        << run.out;
    EXPECT_EQ(count(run.out, "save_device.php"), 1u);
    EXPECT_NE(run.out.find("request: POST /utf-8/push/clear_badge.php dev_token=" + token +
                           " apitag=clearBadgeApi"),
              std::string::npos)
        << run.out;
}

// Typed keywords searched with the keyboard's search key: from the home
// form's keyword picker and from the hotel list's keyword screen (whose bar
// starts with the last keyword).
TEST(LauncherReachTest, TheSearchKeySearchesTheTypedKeyword) {
    const LauncherRun run = runScript(
        std::string(kHome) + "tap [loadHotelViewControllerHandler:]\ntype \"揽月\"\npress-key search\n"
                             "tap [selSearchButton:]\ntap [searchButtonClicked:]\ntype \"青禾\"\n"
                             "press-key search\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::size_t first = run.out.find("press-key search ==");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(run.out.find(
                  "request: GET /v20/search.php cityid=0101 page=1 tm1=2013-05-01 tm2=2013-05-02 key=揽月 "),
              std::string::npos)
        << run.out;
    const std::size_t second = run.out.rfind("press-key search ==");
    EXPECT_NE(
        run.out.find(
            "request: GET /v20/search.php cityid=0101 page=1 tm1=2013-05-01 tm2=2013-05-02 key=揽月青禾 ",
            second),
        std::string::npos)
        << run.out.substr(second);
}

// The analytics' update check, which the app never starts on its own: a
// reply telling of a newer version shows the update alert, its log read as
// the UTF-8 the collector's JSON is.
TEST(LauncherReachTest, TheAnalyticsUpdateCheckShowsTheNewVersionsAlert) {
    const LauncherRun run = runScript(
        "collector update {\"update\": \"YES\", \"version\": \"2.2.0\", \"update_log\": \"更快的搜索\", "
        "\"path\": \"https://store.example/lirvo\"}\n"
        "analytics update-check\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_TRUE(hasLine(run.out, "alert: 有可用的新版本2.2.0 / 更快的搜索 [忽略此版本] [访问 Store]"))
        << run.out;
}

} // namespace
} // namespace lirvo::launcher
