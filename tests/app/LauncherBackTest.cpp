// `back` is the screen's own back control, as a finger finds it: what that
// control does happens (a form's leave alert, a result's way home), and where
// no back control shows (a root, a screen that hides it, an alert in the way)
// the step fails and says why.

#include "LauncherTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo::launcher {
namespace {

// From the launch to the home screen of a fresh home: the guide, its start, the first-use hint.
constexpr const char* kBackToHome = "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\n";
// A member signed in by the launch, on the booking form of the first hotel's plan.
constexpr const char* kBackToBookingForm = "remember-login 10012345602 lirvo1235\nrelaunch\n"
                                           "tap [MengZhaoAction:]\ntap [selSearchButton:]\nopen-hotel 1\n"
                                           "scroll-to-end\nbook-plan 4\nexpect \"提交订单\"\n";

struct BackCase {
    const char* name;
    std::string script; // ends with `back` (and what it should show)
    int status;
    const char* error; // part of the failure line; empty when the run passes
};

TEST(LauncherBackTest, BackTapsTheBackControlTheScreenShows) {
    const BackCase cases[] = {
        {"the booking form asks before it is left",
         std::string(kBackToBookingForm) + "back\nexpect \"温馨提示\"\n" +
             "expect \"离开\"\nexpect \"OrderFormViewController\"\n",
         0, ""},
        {"the order result goes home and cannot be booked again",
         std::string(kBackToBookingForm) +
             "tap \"姓名\"\ntype \"张三\"\ntap \"10012345602\"\nclear\n"
             "type \"000012345678\"\ntap \"完成\"\ntap \"提交订单\"\n"
             "expect \"OrderViewController\"\nback\nexpect \"RootViewController\"\n"
             "requests\ntap \"提交订单\"\n",
         1, "nothing to tap on the screen for tap \"提交订单\""},
        {"the calendar under its 28-day alert",
         std::string(kBackToHome) + "tap \"住1晚\"\ntap \"2\"\ntap \"4\" 2\nback\n", 1,
         "an alert is in the way of back: 最多只能选择28天，如需预订更长时间"},
        {"the hotel list turned to its map",
         std::string(kBackToHome) + "tap [selSearchButton:]\n"
                                    "tap [mapButtonClicked:]\nback\n",
         1, "no back control on the screen of HotelListViewController (no back arrow or back button shows"},
        {"a tab's root screen", std::string(kBackToHome) + "back\n", 1,
         "no back control on the screen of RootViewController (no back arrow or back button shows"},
        {"the login presented over the tabs",
         std::string(kBackToHome) + "tap-tab camera\nexpect \"LoginViewController\"\n"
                                    "back\nexpect \"RootViewController\"\n",
         0, ""},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun run = runScript(c.script);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (*c.error != '\0')
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err, "");
    }
}

// The order result's back leaves the submitted form behind: the order is booked once.
TEST(LauncherBackTest, TheOrderResultsBackBooksNothingTwice) {
    const LauncherRun run =
        runScript(std::string(kBackToBookingForm) +
                  "tap \"姓名\"\ntype \"张三\"\ntap \"10012345602\"\nclear\n"
                  "type \"000012345678\"\ntap \"完成\"\ntap \"提交订单\"\nback\nrequests\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string all = run.out.substr(run.out.find(" requests == "));
    std::size_t booked = 0;
    for (std::size_t at = all.find("POST /v20/postBook.php"); at != std::string::npos;
         at = all.find("POST /v20/postBook.php", at + 1))
        ++booked;
    EXPECT_EQ(booked, 1u) << all;
    EXPECT_TRUE(hasLine(lastScreen(run.out), "screen: RootViewController")) << all;
}

} // namespace
} // namespace lirvo::launcher
