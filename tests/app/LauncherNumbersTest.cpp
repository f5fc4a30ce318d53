// Every numbered command counts from 1, as its help line says: 1 picks the
// first, and a 0 (a line written for counting from 0) is refused before the
// app launches.

#include "LauncherTestSupport.h"
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo::launcher {
namespace {

constexpr const char* kNumbersHome = "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\n";

TEST(LauncherNumbersTest, ZeroIsRefusedBeforeTheLaunchForEveryNumberedCommand) {
    struct Case {
        const char* line;
        const char* error;
    };
    // A 0 is refused as counting from the wrong base, while 1.5 or x is refused as not a number,
    // so the two groups expect different wording.
    const Case cases[] = {
        {"open-hotel 0", "open-hotel counts from 1 (1 the first), not from 0: open-hotel 0"},
        {"book-plan 0", "book-plan counts from 1 (1 the first), not from 0: book-plan 0"},
        {"swipe-row 0", "swipe-row counts from 1 (1 the first), not from 0: swipe-row 0"},
        {"tap-tab 0", "tap-tab counts from 1 (1 the first), not from 0: tap-tab 0"},
        {"tap-pin 0", "tap-pin counts from 1 (1 the first), not from 0: tap-pin 0"},
        {"tap \"1\" 0", "the showing (occurrence number) must be 1 or more: tap \"1\" 0"},
        {"swipe-row 1.5", "swipe-row takes a number, 1 the first: swipe-row 1.5"},
        {"tap-tab x", "tap-tab takes a number, 1 the first (or camera): tap-tab x"},
        {"book-plan x", "book-plan takes a number, 1 the first: book-plan x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LauncherRun run = runScript(std::string(kNumbersHome) + c.line + "\n");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "") << "nothing runs";
        EXPECT_EQ(run.err, std::string("lirvo: ") + c.error + "\n");
        // The 4 follows from the three lines of kNumbersHome and changes if that constant gains or
        // loses a line.
        EXPECT_EQ(run.failedLines, std::vector<int>{4});
    }
}

TEST(LauncherNumbersTest, OnePicksTheFirst) {
    struct Case {
        const char* name;
        // Owns its text because the scripts are joined at run time; a pointer into the temporary
        // would dangle.
        std::string script;
        const char* line; // a line of the last step
    };
    const Case cases[] = {
        {"the first tab, numbered as tap-tab counts", std::string(kNumbersHome) + "tap-tab 2\ntap-tab 1\n",
         "tab: 1 menu_search"},
        {"the list's first hotel", std::string(kNumbersHome) + "tap [selSearchButton:]\nopen-hotel 1\n",
         "request: GET /e/json_app.php hid=1001 tm1=2013-05-01 tm2=2013-05-02 orderfrom=182 ver=20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun run = runScript(c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        // Cuts the output at its last step header, so a match printed by an earlier step cannot
        // satisfy the check.
        const std::string last = run.out.substr(run.out.rfind("\n== "));
        EXPECT_TRUE(hasLine(last, c.line)) << last;
    }
}

} // namespace
} // namespace lirvo::launcher
