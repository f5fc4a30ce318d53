// What a newcomer meets first, from the README: texts as the eye reads them,
// options written either way, journeys that refuse a run at once rather than
// failing part-way, and failures that name their script line and their step.

#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

// The lines of the step whose header names `command` (the last such step).
std::vector<std::string> lastStepOf(const std::string& transcript, const std::string& command) {
    const std::size_t header = transcript.rfind(". " + command + " == ");
    if (header == std::string::npos)
        return {};
    const std::size_t start = transcript.find('\n', header) + 1;
    const std::size_t end = transcript.find("\n== ", start);
    return lines(transcript.substr(start, end == std::string::npos ? std::string::npos : end - start + 1));
}

std::string lineStarting(const std::vector<std::string>& step, const std::string& start) {
    for (const std::string& line : step)
        if (line.rfind(start, 0) == 0)
            return line;
    return {};
}

constexpr const char* kToTheList = "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\n"
                                   "tap [selSearchButton:]\n";

// The list's sort buttons read "价格 " and "筛选 ", the detail's "      收藏": a text
// differing only by the blanks around it finds them; the transcript shows the blanks.
TEST(LauncherNewcomerTest, PaddedTextsAreFoundAsTheyReadAndShowTheirBlanks) {
    const LauncherRun run =
        runScript(std::string(kToTheList) + "tap \"价格\"\nexpect \"筛选\"\nopen-hotel 1\n"
                                            "expect \"收藏\"\ntap \"收藏\"\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> sorted = lastStepOf(run.out, "tap \"价格\"");
    EXPECT_TRUE(hasLine(run.out, "request: GET /v20/search.php cityid=0101 page=1 tm1=2013-05-01 "
                                 "tm2=2013-05-02 px=1 os=ios agent_id=182"))
        << "the sort searched by price";
    EXPECT_NE(lineStarting(sorted, "texts: ").find(" | 评分 | \"筛选 \" | \"价格 \" | "), std::string::npos)
        << lineStarting(sorted, "texts: ");
    EXPECT_NE(lineStarting(lastStepOf(run.out, "tap \"收藏\""), "texts: ").find(" | \"      已收藏\""),
              std::string::npos)
        << run.out;

    // Nothing reads so: the failure names the nearest texts on show, blanks and all.
    struct Row {
        const char* step;
        const char* says;
    };
    const Row rows[] = {
        {"tap \"价钱\"", "nothing to tap on the screen for tap \"价钱\" (the nearest shown: \"价格 \")\n"},
        {"expect \"筛\"", "expected \"筛\" is not on the screen (the nearest shown: \"筛选 \")\n"},
        {"expect \"no such words\"", "expected \"no such words\" is not on the screen\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        const LauncherRun missed = runScript(std::string(kToTheList) + row.step + "\n");
        EXPECT_EQ(missed.status, Launcher::kStepFailed);
        EXPECT_EQ(missed.err, std::string("lirvo: ") + row.says);
    }
}

// A failure names the script's line and the step the transcript numbers (the launch is step 1),
// after that step's header.
TEST(LauncherNewcomerTest, AFailureNamesItsLineAndItsStepAfterItsHeader) {
    const LauncherRun run = runScript("# the guide first\nscroll-to-end\n\nexpect \"RootViewController\"\n");
    EXPECT_EQ(run.status, Launcher::kStepFailed);
    EXPECT_EQ(run.failedLines, std::vector<int>{4});
    EXPECT_EQ(run.failedSteps, std::vector<int>{3});
    EXPECT_EQ(run.err, "lirvo: expected \"RootViewController\" is not on the screen\n");
    EXPECT_NE(run.out.find("\n== 3. expect \"RootViewController\" == "), std::string::npos) << run.out;
}

// --name=value as well as --name value; an option given twice, or a value for one that takes none,
// is refused before anything runs.
TEST(LauncherNewcomerTest, OptionsTakeTheirValueEitherWayAndOnce) {
    const LauncherRun spaced = runLauncher("--journey first-launch --now '2014-02-01 20:30'");
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    const LauncherRun joined = runLauncher("--journey=first-launch '--now=2014-02-01 20:30'");
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);

    struct Row {
        const char* arguments;
        const char* says;
    };
    const Row rows[] = {
        {"--journey hotel --journey road", "lirvo: --journey is given twice"},
        {"--journey=hotel --journey=road", "lirvo: --journey is given twice"},
        {"-h --help", "lirvo: --help is given twice"},
        {"--log=yes", "lirvo: --log takes no value"},
        {"--screen=320x400", "lirvo: --screen is 320x480 or 320x568, not 320x400"},
        {"--frobnicate=1", "lirvo: unknown option --frobnicate"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        const LauncherRun run = runLauncher(row.arguments);
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), row.says);
    }
}

// What the run's own choices rule out is refused before the launch: a tab the bar does not have, a
// touch off the screen chosen.
TEST(LauncherNewcomerTest, TabsAndPointsTheRunCannotHaveAreRefusedBeforeTheLaunch) {
    struct Row {
        const char* options;
        const char* script;
        const char* says;
    };
    const Row rows[] = {
        {"", "tap-tab 99\n", "tap-tab takes 1 to 4 (the tab bar's tabs) or camera: tap-tab 99\n"},
        {"", "tap-tab 5\n", "tap-tab takes 1 to 4 (the tab bar's tabs) or camera: tap-tab 5\n"},
        {"", "tap-at 500 300\n",
         "tap-at starts off the screen (320x568: X from 0 to 319, Y from 0 to 567): tap-at 500 300\n"},
        {"", "tap-at 1e9 1\n",
         "tap-at starts off the screen (320x568: X from 0 to 319, Y from 0 to 567): tap-at 1e9 1\n"},
        {"", "drag -1 300 120 0\n",
         "drag starts off the screen (320x568: X from 0 to 319, Y from 0 to 567): drag -1 300 120 0\n"},
        {"--screen 320x480", "long-press 100 500\n",
         "long-press starts off the screen (320x480: X from 0 to 319, Y from 0 to 479): long-press 100 "
         "500\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const LauncherRun run = runScript(row.script, row.options);
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "") << "nothing runs";
        EXPECT_EQ(run.err, std::string("lirvo: ") + row.says);
        EXPECT_EQ(run.failedLines, std::vector<int>{1});
    }
    // A drag may end past the edge, as a finger leaves the glass.
    const LauncherRun edge = runScript("drag 300 300 100 0\n");
    EXPECT_NE(edge.status, Launcher::kUsage) << edge.err;
}

// --now is Shanghai's time: a wait from the last minute of 2260 there goes past the clock's end.
TEST(LauncherNewcomerTest, AWaitPastTheLastYearFails) {
    const LauncherRun run = runScript("wait 120\n", "--now '2260-12-31 23:59'");
    EXPECT_EQ(run.status, Launcher::kStepFailed);
    EXPECT_EQ(run.err, "lirvo: wait would take the clock past the year 2260: wait 120\n");
    const LauncherRun inTime = runScript("wait 30\n", "--now '2260-12-31 23:59'");
    EXPECT_EQ(inTime.status, 0) << inTime.err;
}

// A journey with steps only the stand-in of this process takes (its reply script, its text
// messages) refuses a running service at once, naming the need.
TEST(LauncherNewcomerTest, JourneysThatNeedTheStandInOfThisProcessRefuseARunningService) {
    struct Row {
        const char* journey;
        const char* says;
    };
    const Row rows[] = {
        {"failures", "lirvo: failures needs a fresh home, the default screen (320x568), the default clock "
                     "(--now 2013-05-01 09:00) and the booking stand-in of this process (for its service "
                     "steps); this run has --service http://127.0.0.1:9\n"},
        {"account-new", "lirvo: account-new needs a fresh home, the default screen (320x568) and the booking "
                        "stand-in of this process (for its sms and type-sms steps); this run has --service "
                        "http://127.0.0.1:9\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.journey);
        const LauncherRun run =
            runLauncher(std::string("--journey ") + row.journey + " --service http://127.0.0.1:9");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, row.says);
    }
}

// A journey that books a room runs once against a service kept running; the second run meets the
// room booked out, and its failure says the journey expects a fresh service.
TEST(LauncherNewcomerTest, AJourneyThatChangesTheServiceSaysSoWhenItFailsOnAKeptOne) {
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const std::string service = " --service " + server.baseAddress();
    const LauncherRun first = runLauncher("--journey saved-card" + service);
    ASSERT_EQ(first.status, 0) << first.err;
    const LauncherRun second = runLauncher("--journey saved-card" + service);
    EXPECT_EQ(second.status, Launcher::kStepFailed);
    const std::vector<std::string> said = lines(second.err);
    ASSERT_EQ(said.size(), 2u) << second.err;
    const std::size_t header = second.out.rfind("\n== ");
    ASSERT_NE(header, std::string::npos);
    const std::string step = second.out.substr(header + 4, second.out.find('.', header) - header - 4);
    EXPECT_EQ(said[0].rfind("lirvo: step " + step + ": ", 0), 0u) << second.err << "\n" << step;
    EXPECT_EQ(said[1],
              "lirvo: saved-card changes the service (it books, uploads or adds a guest) and expects "
              "a fresh one: start the service at " +
                  server.baseAddress() + " again (scripts/run --serve) before running it again");
    // Against the stand-in of this process every run starts fresh.
    EXPECT_EQ(runLauncher("--journey saved-card").status, 0);
}

// A step that leaves the screen as the step before left it prints one line naming the step that
// printed it whole; its own lines print as ever; a step that changes any of it prints it whole,
// and so does a dump.
TEST(LauncherNewcomerTest, AnUnchangedScreenPrintsOneLine) {
    const LauncherRun run = runScript("expect \"GuideView\"\nrequests\ndump\nwait 1\nscroll-to-end\n"
                                      "tap [onStartButton:]\nexpect \"RootViewController\"\n");
    ASSERT_EQ(run.status, 0) << run.err;
    struct Row {
        const char* step;
        const char* first; // the step's first line
        bool whole;        // the screen printed whole
    };
    const Row rows[] = {
        {"launch", "screen: (none)", true},
        {"expect \"GuideView\"", "screen: unchanged (as in step 1)", false},
        {"requests", "all requests:", false},
        {"dump", "MyWindow (0 0; 320 568)", true},
        {"wait 1", "screen: unchanged (as in step 4)", false},
        {"scroll-to-end", "screen: unchanged (as in step 4)", false},
        {"tap [onStartButton:]", "screen: RootViewController", true},
        {"expect \"RootViewController\"", "screen: unchanged (as in step 7)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        const std::vector<std::string> step = lastStepOf(run.out, row.step);
        ASSERT_FALSE(step.empty()) << run.out;
        EXPECT_EQ(step[0].rfind(row.first, 0), 0u) << step[0];
        EXPECT_EQ(!lineStarting(step, "texts: ").empty(), row.whole) << run.out;
        EXPECT_EQ(!lineStarting(step, "screen: unchanged").empty(), !row.whole) << run.out;
    }
    // The launch's requests are its own lines; the requests step lists them again under its screen line.
    EXPECT_FALSE(lineStarting(lastStepOf(run.out, "launch"), "request: GET /v20/").empty()) << run.out;
    EXPECT_EQ(lineStarting(lastStepOf(run.out, "requests"), "screen: "), "screen: unchanged (as in step 1)");
    // Read with the screen in force, a collapsed step shows what it left.
    EXPECT_TRUE(hasLine(lastScreen(run.out), "screen: RootViewController")) << lastScreen(run.out);
}

} // namespace
} // namespace lirvo::launcher
