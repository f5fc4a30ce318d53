// What a newcomer meets first, from the README: texts as the eye reads them,
// options written either way, journeys that refuse a run at once rather than
// failing part-way, and failures that name their script line and their step.

#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "booking/Catalog.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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
    LauncherRun run = runScript(std::string(kToTheList) + "tap \"价格\"\nexpect \"筛选\"\nopen-hotel 1\n"
                                                          "expect \"收藏\"\ntap \"收藏\"\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    run.out = unwrapped(run.out);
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

// A word of any size (a minified file given as the script by mistake) is refused at once, with no
// command suggested and its first 80 characters echoed: its step header, its "failed:" line and what
// standard error says stay short. (The nearest-command search once built a table as large as the word
// for every command: tens of seconds and hundreds of megabytes before a refusal that echoed it whole.)
TEST(LauncherNewcomerTest, AWordOfAnySizeIsRefusedAtOnceAndEchoedShort) {
    const std::string head(80, 'x');
    struct Row {
        std::size_t bytes;
        const char* before; // the verb a long argument follows, or none: the long word is the verb
        int status;
        std::string says;
    };
    // Within a line's bound (64 KiB) a word is read and refused, or looked for; past it the line is
    // refused by its size, as the prompt refuses it.
    const std::string pastTheBound = " bytes long, past the 65536 bytes a line may hold\n";
    const Row rows[] = {
        {60'000, "", Launcher::kUsage,
         "lirvo: unknown command: " + head + "… (60000 bytes) (lirvo --help lists the commands)\n"},
        {1'000'000, "", Launcher::kUsage, "lirvo: the line is 1000000" + pastTheBound},
        {10'000'000, "", Launcher::kUsage, "lirvo: the line is 10000000" + pastTheBound},
        {60'000, "tap-tab ", Launcher::kUsage,
         "lirvo: tap-tab takes a number, 1 the first (or camera): tap-tab " + head + "… (60000 bytes)\n"},
        {60'000, "expect ", Launcher::kStepFailed,
         "lirvo: expected \"" + head + "… (60000 bytes)\" is not on the screen\n"},
        {10'000'000, "expect ", Launcher::kUsage, "lirvo: the line is 10000009" + pastTheBound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.before) + std::to_string(row.bytes));
        const bool quoted = std::string(row.before) == "expect ";
        const std::string word(row.bytes, 'x');
        const auto started = std::chrono::steady_clock::now();
        const LauncherRun run = runScript(row.before + (quoted ? "\"" + word + "\"" : word) + "\n");
        // A loose limit: the refusal's own time is measured in bench/launch.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.err, row.says);
        EXPECT_EQ(run.err.find("did you mean"), std::string::npos);
        // The lines of the word's step (the launch's own request lines are long).
        const std::size_t step = run.out.find("\n== 2. ");
        for (const std::string& line :
             lines(step == std::string::npos ? std::string() : run.out.substr(step)))
            if (line.rfind("request: ", 0) != 0) {
                EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
            }
        if (row.status == Launcher::kStepFailed) {
            EXPECT_NE(run.out.find("\n== 2. expect \"" + head + "… (" + std::to_string(row.bytes) +
                                   " bytes)\" == "),
                      std::string::npos);
            EXPECT_NE(run.out.find("\nfailed: expected \"" + head + "… ("), std::string::npos);
        }
    }
    // Up to 80 characters a word is echoed whole; a Chinese word is cut between characters.
    const LauncherRun eighty = runScript(head + "\n");
    EXPECT_EQ(eighty.err, "lirvo: unknown command: " + head + " (lirvo --help lists the commands)\n");
    std::string wide;
    for (int i = 0; i < 81; ++i)
        wide += "价";
    const LauncherRun chinese = runScript(wide + "\n");
    EXPECT_EQ(chinese.err, "lirvo: unknown command: " + wide.substr(0, 240) +
                               "… (243 bytes) (lirvo --help lists the commands)\n");
}

// `over it:` names a cover for a user, its class after it ("the guide (GuideView)"): a step that looks
// for the words alone is told that the cover goes by its class.
TEST(LauncherNewcomerTest, ACoversDescriptionIsToldItsClass) {
    struct Row {
        const char* step;
        const char* says;
    };
    const Row rows[] = {
        {"expect \"the guide\"", "expected \"the guide\" is not on the screen (\"the guide\" is the cover "
                                 "GuideView: expect \"GuideView\")\n"},
        {"tap \"the guide\"",
         "nothing to tap on the screen for tap \"the guide\" (\"the guide\" is the cover GuideView: expect "
         "\"GuideView\")\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        const LauncherRun run = runScript(std::string(row.step) + "\n");
        EXPECT_EQ(run.status, Launcher::kStepFailed);
        EXPECT_EQ(run.err, std::string("lirvo: ") + row.says);
        EXPECT_NE(lastScreen(run.out).find("\nover it: the guide (GuideView)\n"), std::string::npos)
            << run.out;
    }
    // Its class, and the whole of what `over it:` prints, are found.
    EXPECT_EQ(runScript("expect \"GuideView\"\nexpect \"the guide (GuideView)\"\n").status, 0);
}

// A launcher killed past its clean-up (SIGKILL, a test's time limit) leaves its temporary home and
// its "-world" folder: the next launcher without --home removes those of processes no longer
// running, and says so once; a running launcher's stay.
// The run's temporary folder is one of the test's own (TMPDIR), so that no launcher of another test
// running beside it removes the planted homes first or leaves one of its own there.
TEST(LauncherNewcomerTest, TemporaryHomesOfLaunchersNoLongerRunningAreRemoved) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/lirvo-tmpdir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const char* before = std::getenv("TMPDIR");
    const std::string tmpdirBefore = before ? before : "";
    setenv("TMPDIR", folder.c_str(), 1);
    // A process id that ran and runs no more: a child that has ended.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string gone = folder + "/lirvo-home-" + std::to_string(ended) + "-Gone01";
    const std::string kept = folder + "/lirvo-home-" + std::to_string(getpid()) + "-Kept01";
    const std::string other = folder + "/lirvo-homework-" + std::to_string(ended);
    // A number no process id can be (past what a pid_t holds): a name it cannot read, left alone.
    const std::string unreadable = folder + "/lirvo-home-9999999999-abcdef";
    for (const std::string& made : {gone, gone + "-world", kept, kept + "-world", other, unreadable}) {
        std::filesystem::create_directories(made + "/Library");
        std::ofstream(made + "/Library/left.txt") << "left behind\n";
    }
    const LauncherRun run = runScript("expect \"GuideView\"\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.removedHomes.find(" of temporary homes in " + folder +
                                    " that launchers no longer running left ("),
              std::string::npos)
        << run.removedHomes;
    EXPECT_EQ(run.err, "") << "said once";
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_FALSE(std::filesystem::exists(gone + "-world"));
    for (const std::string& stays : {kept, kept + "-world", other, unreadable}) {
        EXPECT_TRUE(std::filesystem::exists(stays + "/Library/left.txt")) << stays;
        std::filesystem::remove_all(stays);
    }
    // Nothing left to remove: nothing said.
    const LauncherRun again = runScript("expect \"GuideView\"\n");
    EXPECT_EQ(again.removedHomes, "");
    EXPECT_EQ(again.err, "");
    if (before)
        setenv("TMPDIR", tmpdirBefore.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::filesystem::remove_all(folder);
}

// Scripts are UTF-8. A byte-order mark (as some editors write one) is left out and said once; a
// UTF-16 file is refused naming its encoding; a line with bytes that are not UTF-8 is named by its
// line, the bytes never echoed. (The mark once made the first line an unknown command that looked
// right.)
TEST(LauncherNewcomerTest, AScriptsEncodingIsReadOrNamed) {
    struct Row {
        std::string bytes;
        int status;
        std::string says; // standard error, the script's path written FILE
    };
    const Row rows[] = {
        {"\xEF\xBB\xBF"
         "expect \"GuideView\"\n",
         0, "lirvo: FILE starts with a byte-order mark; read without it\n"},
        {std::string("\xFF\xFEs\0c\0r\0o\0l\0l\0\n\0", 16), Launcher::kUsage,
         "lirvo: the script FILE is UTF-16 text (little-endian: it starts with FF FE); scripts are read as "
         "UTF-8: save it so\n"},
        {std::string("\xFE\xFF\0s\0c\0r\0o\0l\0l\0\n", 16), Launcher::kUsage,
         "lirvo: the script FILE is UTF-16 text (big-endian: it starts with FE FF); scripts are read as "
         "UTF-8: save it so\n"},
        {"scroll-to-end\ntap \"caf\xE9\"\n", Launcher::kUsage,
         "lirvo: FILE:2: the line holds bytes that are not UTF-8 text (lines are read as UTF-8)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        support::TempDir dir;
        const std::string file = dir.file("steps.txt");
        std::ofstream(file, std::ios::binary) << row.bytes;
        const LauncherRun run = runLauncher("--script '" + file + "'");
        EXPECT_EQ(run.status, row.status) << run.err;
        std::string err = run.err;
        for (std::size_t at = err.find(file); at != std::string::npos; at = err.find(file))
            err.replace(at, file.size(), "FILE");
        EXPECT_EQ(err, row.says);
        if (row.status == 0) {
            EXPECT_NE(run.out.find("\n== 2. expect \"GuideView\" == "), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out, "") << "nothing runs";
        }
    }
}

// --service is read as the run reads an address: one the run would refuse is a usage error naming
// its fault (it once passed the option check and ended the run with exit 4); exit 4 stays for an
// address where nothing answers.
TEST(LauncherNewcomerTest, AServiceAddressTheRunCannotUseIsAUsageError) {
    struct Row {
        const char* address;
        int status;
        const char* says;
    };
    const Row rows[] = {
        {"http://127.0.0.1:99999", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http://127.0.0.1:99999: its "
         "port "
         "99999 is out of range (1 to 65535)"},
        {"http://127.0.0.1:0", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http://127.0.0.1:0: its port 0 "
         "is "
         "out of range (1 to 65535)"},
        {"https://127.0.0.1:20001", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not https://127.0.0.1:20001: the "
         "launcher speaks plain http to a service, not https"},
        {"127.0.0.1:8080", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not 127.0.0.1:8080"},
        {"http:///x", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http:///x: it names no host"},
        {"http://127.0.0.1:9", Launcher::kServiceFailed,
         "lirvo: the service at http://127.0.0.1:9 cannot be reached"},
        // A path, a query or a fragment would be left out of every call (the run once failed at its
        // sixth step, each request marked 404 without the path).
        {"http://127.0.0.1:9/api", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http://127.0.0.1:9/api: it has "
         "the path /api: the service is given as scheme, host and port (http://HOST:PORT), its calls' paths "
         "going after it"},
        {"http://127.0.0.1:9/?x=1", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http://127.0.0.1:9/?x=1: it has "
         "the query ?x=1: the service is given as scheme, host and port (http://HOST:PORT), its calls' paths "
         "going after it"},
        {"http://127.0.0.1:9#f", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http://127.0.0.1:9#f: it has "
         "the fragment #f: the service is given as scheme, host and port (http://HOST:PORT), its calls' "
         "paths going after it"},
        // An IPv6 address as a stand-in on ::1 once printed it, without brackets.
        {"http://::1:25932", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http://::1:25932: ::1 is an "
         "IPv6 address, which goes in brackets: http://[::1]:25932"},
        {"http://fe80::1", Launcher::kUsage,
         "lirvo: --service is the service's address, http://HOST[:PORT], not http://fe80::1: fe80::1 is an "
         "IPv6 address, which goes in brackets: http://[fe80::1]"},
        {"http://[::1]:9", Launcher::kServiceFailed,
         "lirvo: the service at http://[::1]:9 cannot be reached"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        const LauncherRun run = runLauncher(std::string("--journey hotel --service '") + row.address + "'");
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), row.says);
    }
}

// The booking stand-in on an IPv6 host names its address in brackets, and the launcher runs against
// that address as printed, with a slash at its end too.
TEST(LauncherNewcomerTest, AStandInOnAnIpv6HostIsUsedByTheAddressItPrints) {
    booking::BookingServer::Options options;
    options.host = "::1";
    booking::BookingServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    EXPECT_EQ(server.baseAddress(), "http://[::1]:" + std::to_string(server.port()));
    for (const std::string& address : {server.baseAddress(), server.baseAddress() + "/"}) {
        SCOPED_TRACE(address);
        const LauncherRun run = runLauncher("--journey hotel --service '" + address + "'");
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

// The stand-in programs answer --help with their options, as the launcher does; it names the way
// to start the booking stand-in alone.
TEST(LauncherNewcomerTest, TheStandInProgramsAnswerHelp) {
    struct Row {
        std::string program;
        const char* names; // an option the help explains
    };
    const Row rows[] = {
        {LIRVO_BOOKING_SERVICE, "  --port N "},
        {LIRVO_BOOKING_SERVICE + std::string(" --port 1"), "  --data DIR "},
        {LIRVO_KITEWEB, "  --plain-port N "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        for (const char* help : {" --help", " -h"}) {
            int status = -1;
            const std::string out = support::runCommand(row.program + help + " 2>&1", &status);
            EXPECT_EQ(status, 0) << out;
            EXPECT_EQ(out.rfind("usage: ", 0), 0u) << out;
            EXPECT_NE(out.find(row.names), std::string::npos) << out;
            EXPECT_NE(out.find("  --help, -h "), std::string::npos) << out;
        }
    }
    const LauncherRun help = runLauncher("--help");
    EXPECT_NE(help.out.find("scripts/run --serve [PORT] starts the stand-in alone"), std::string::npos);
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
        // An empty value (a shell variable left unset) once ran the default journey, or no script.
        {"--journey=", "lirvo: --journey is given an empty value (it takes NAME)"},
        {"--journey ''", "lirvo: --journey is given an empty value (it takes NAME)"},
        {"--script=", "lirvo: --script is given an empty value (it takes FILE)"},
        {"--home= --journey first-launch", "lirvo: --home is given an empty value (it takes DIR)"},
        {"--service=", "lirvo: --service is given an empty value (it takes URL)"},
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
// messages) refuses a running service at once, naming what blocks it: the needs the run meets (a
// fresh home, the default clock) are not listed.
TEST(LauncherNewcomerTest, JourneysThatNeedTheStandInOfThisProcessRefuseARunningService) {
    struct Row {
        const char* options;
        const char* says;
    };
    const Row rows[] = {
        {"--journey failures", "lirvo: failures needs the booking stand-in of this process (for its service "
                               "steps); this run has --service http://127.0.0.1:9\n"},
        {"--journey account-new",
         "lirvo: account-new needs the booking stand-in of this process (for its sms "
         "and type-sms steps); this run has --service http://127.0.0.1:9\n"},
        {"--journey failures --screen 320x480",
         "lirvo: failures needs the default screen (320x568) and the booking stand-in of this process (for "
         "its service steps); this run has --screen 320x480 and --service http://127.0.0.1:9\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options);
        const LauncherRun run = runLauncher(std::string(row.options) + " --service http://127.0.0.1:9");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, row.says);
    }
}

// The journey list says what each journey needs of a service: one that signs in as the stand-in's
// members or taps its names needs its sample data, which another service does not hold.
TEST(LauncherNewcomerTest, TheJourneyListSaysWhatEachNeedsOfAService) {
    const LauncherRun list = runLauncher("--list-journeys");
    ASSERT_EQ(list.status, 0) << list.err;
    struct Row {
        const char* journey;
        const char* needs; // how its line ends; "" for a journey any service suits
    };
    const Row rows[] = {
        {"road", " (needs the stand-in's sample data)"},
        {"account", " (needs the stand-in's sample data)"},
        {"booking", " (needs the stand-in's sample data, a service no earlier run of it changed)"},
        {"failures", " (needs the booking stand-in of this process, the stand-in's sample data, a service no "
                     "earlier run of it changed)"},
        {"account-new", " (needs the booking stand-in of this process)"},
        {"first-launch", ""},
        // It opens orders of the sample data (the pushed messages name them).
        {"push", " (needs the stand-in's sample data)"},
        {"keyword-search", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.journey);
        std::string line;
        for (const std::string& listed : lines(list.out))
            if (listed.rfind(std::string(row.journey) + "  ", 0) == 0)
                line = listed;
        ASSERT_FALSE(line.empty()) << list.out;
        const std::string needs = row.needs;
        if (needs.empty()) {
            EXPECT_EQ(line.find("(needs "), std::string::npos) << line;
        } else {
            ASSERT_GE(line.size(), needs.size());
            EXPECT_EQ(line.substr(line.size() - needs.size()), needs) << line;
        }
    }
}

// A journey that books a room runs once against a service kept running; the second run meets the
// room booked out (guarantee takes the first hotel's one guaranteed room), and its failure says the
// condition that may hold: an earlier journey changed what it relies on, an earlier run of itself or
// one of those that change the service and sign in as its member or book its plan, each named.
TEST(LauncherNewcomerTest, AJourneyThatChangesTheServiceSaysSoWhenItFailsOnAKeptOne) {
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const std::string service = " --service " + server.baseAddress();
    const LauncherRun first = runLauncher("--journey guarantee" + service);
    ASSERT_EQ(first.status, 0) << first.err;
    const LauncherRun second = runLauncher("--journey guarantee" + service);
    EXPECT_EQ(second.status, Launcher::kStepFailed);
    const std::vector<std::string> said = lines(second.err);
    ASSERT_EQ(said.size(), 2u) << second.err;
    const std::size_t header = second.out.rfind("\n== ");
    ASSERT_NE(header, std::string::npos);
    const std::string step = second.out.substr(header + 4, second.out.find('.', header) - header - 4);
    EXPECT_EQ(said[0].rfind("lirvo: step " + step + ": ", 0), 0u) << second.err << "\n" << step;
    // Worded as the condition it is: the launcher cannot tell the service is the stand-in.
    EXPECT_EQ(said[1],
              "lirvo: the failure meets what an earlier run leaves (a room booked out, as plan row 3 "
              "shows no book button at step " +
                  step + "): if the service at " + server.baseAddress() +
                  " is the booking stand-in and an earlier journey changed what guarantee relies on "
                  "(an earlier run of guarantee itself; booking, which leans on its member "
                  "10012345602), start it again (scripts/run --serve) and run the journey again");
    // Against the stand-in of this process every run starts fresh.
    EXPECT_EQ(runLauncher("--journey guarantee").status, 0);
}

// A journey that adds a guest meets the name already there (as a run cut short, or another journey
// adding that name, leaves it): it fails where the refusal happened, at the list it expects after the
// add's alert (it once went on with the typed name still in the field and failed a step later with no
// reason), and the hint quotes the refusal and names who may have left it.
TEST(LauncherNewcomerTest, ARefusalAnEarlierRunCausesFailsWhereItHappenedAndSaysSo) {
    struct Row {
        const char* journey;
        const char* member;   // who the guest is planted for
        const char* changers; // who the hint names
    };
    const Row rows[] = {
        {"account", "10012345601",
         "an earlier run of account itself cut short; photos, which leans on its member 10012345601; "
         "my-comments, which leans on its member 10012345601; booking-guests, which leans on its member "
         "10012345601"},
        // No journey that changes the service signs in as its member.
        {"frequent-guests", "10012345603", "an earlier run of frequent-guests itself cut short"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.journey);
        support::TempDir dir;
        const std::string data = dir.file("data");
        std::filesystem::copy(booking::BookingServer::defaultDataDirectory(), data,
                              std::filesystem::copy_options::recursive);
        booking::Json users = booking::Json::parse(std::ifstream(data + "/users.json"));
        for (booking::Json& user : users)
            if (user["mobile"] == row.member)
                user["guests"].push_back({{"id", "399"}, {"name", "张伟"}, {"phone", "000012345678"}});
        std::ofstream(data + "/users.json", std::ios::trunc) << users.dump();
        booking::BookingServer::Options options;
        options.dataDirectory = data;
        booking::BookingServer server(options);
        ASSERT_TRUE(server.start());
        const LauncherRun run =
            runLauncher(std::string("--journey ") + row.journey + " --service " + server.baseAddress());
        EXPECT_EQ(run.status, Launcher::kStepFailed);
        const std::vector<std::string> said = lines(run.err);
        ASSERT_FALSE(said.empty()) << run.err;
        // The step after the alert's button: the list, not its new row.
        EXPECT_NE(said[0].find(": expected \"MyChangZhuPeopleViewController\" is not on the screen"),
                  std::string::npos)
            << run.err;
        const std::string alertStep =
            std::to_string(std::stoi(said[0].substr(said[0].find("step ") + 5)) - 2);
        const std::string left =
            "lirvo: the failure meets what an earlier run leaves (a guest already there, as "
            "the alert of step " +
            alertStep + " says: 提示 / 该常用入住人已存在): if the service at " + server.baseAddress() +
            " is the booking stand-in and an earlier journey changed "
            "what " +
            row.journey + " relies on (";
        ASSERT_EQ(said.size(), 2u) << run.err;
        EXPECT_EQ(said[1],
                  left + row.changers + "), start it again (scripts/run --serve) and run the journey again");
    }
}

// scripts/run --serve starts the booking stand-in alone, its port given either way
// (`--serve=PORT` once went to the launcher, which knows no such option); an empty port or another
// option beside it is refused before anything is built. The script runs itself, in a folder where
// the build's helpers do nothing and the two programs say what they were given.
TEST(LauncherNewcomerTest, ScriptsRunServeTakesItsPortEitherWay) {
    support::TempDir tree;
    namespace fs = std::filesystem;
    fs::create_directories(tree.file("scripts"));
    fs::copy_file(support::sourceDir() + "/scripts/run", tree.file("scripts/run"));
    std::ofstream(tree.file("scripts/build-env"))
        << "launcher_flags=()\nlirvo_launcher_flags() { :; }\nlirvo_stale() { return 1; }\n"
           "lirvo_stamp() { :; }\nlirvo_configure() { :; }\nlirvo_build() { :; }\n"
           "lirvo_build_quietly() { :; }\nlirvo_normal_configure_args=()\nlirvo_normal_configure_key() { :; "
           "}\n";
    const auto program = [&](const std::string& path, const std::string& name) {
        fs::create_directories(fs::path(tree.file(path)).parent_path());
        std::ofstream(tree.file(path)) << "#!/bin/sh\necho " << name << " \"$@\"\n";
        fs::permissions(tree.file(path), fs::perms::owner_all);
    };
    program("build/peers/booking/tool/lirvo-booking-service", "lirvo-booking-service");
    program("build/app/lirvo", "lirvo");
    std::ofstream(tree.file("build/build.ninja")) << "";
    std::ofstream(tree.file("build/CMakeCache.txt")) << "";

    struct Row {
        const char* arguments;
        int status;
        const char* says; // standard output, else the first line of standard error
    };
    const Row rows[] = {
        {"--serve", 0, "lirvo-booking-service --port 8080 --data peers/booking/data\n"},
        {"--serve 9123", 0, "lirvo-booking-service --port 9123 --data peers/booking/data\n"},
        {"--serve=9123", 0, "lirvo-booking-service --port 9123 --data peers/booking/data\n"},
        {"--journey hotel", 0, "lirvo --journey hotel\n"},
        {"--serve=", 2, "scripts/run: --serve is given an empty port (it takes PORT, 8080 when left out)"},
        {"--serve ''", 2, "scripts/run: --serve is given an empty port (it takes PORT, 8080 when left out)"},
        {"--serve 9123 --log", 2,
         "scripts/run: --serve [PORT] (or --serve=PORT) starts the booking stand-in alone; it takes no other "
         "option"},
        {"--journey hotel --serve=9123", 2,
         "scripts/run: --serve [PORT] (or --serve=PORT) starts the booking stand-in alone; it takes no other "
         "option"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        int status = -1;
        const std::string out = support::runCommand(
            "'" + tree.file("scripts/run") + "' " + row.arguments + " 2>'" + tree.file("err") + "'", &status);
        std::ifstream errFile(tree.file("err"));
        std::string err;
        std::getline(errFile, err);
        EXPECT_EQ(status, row.status) << out << err;
        EXPECT_EQ(row.status == 0 ? out : err, row.says);
    }
}

// scripts/test configures build/ as scripts/run does and writes the stamps scripts/run reads: a
// scripts/run right after it checks no package and configures nothing, as a second scripts/run.
// (The scripts run in a tree of their own, the set-up and CMake's programs stand-ins that log.)
TEST(LauncherNewcomerTest, ScriptsRunAfterScriptsTestChecksNoPackageAndConfiguresNothing) {
    support::TempDir tree;
    namespace fs = std::filesystem;
    fs::create_directories(tree.file("scripts"));
    fs::create_directories(tree.file("bin"));
    for (const char* name : {"test", "run", "build-env"})
        fs::copy_file(support::sourceDir() + "/scripts/" + name, tree.file(std::string("scripts/") + name));
    const auto program = [&](const std::string& path, const std::string& body) {
        std::ofstream(tree.file(path)) << "#!/bin/sh\n" << body;
        fs::permissions(tree.file(path), fs::perms::owner_all);
    };
    const std::string log = tree.file("log");
    program("scripts/setup", "echo setup >>'" + log + "'\n");
    // A configure (cmake -S . -B DIR ...) makes the build folder's files; a build logs only.
    program("bin/cmake",
            "if [ \"$1\" = -S ]; then echo \"configure $*\" >>'" + log +
                "'; mkdir -p \"$4\" \"$4/app\"; : >\"$4/build.ninja\"; : >\"$4/CMakeCache.txt\";\n"
                "printf '#!/bin/sh\\necho lirvo \"$@\"\\n' >\"$4/app/lirvo\"; chmod +x \"$4/app/lirvo\";\n"
                "else echo build >>'" +
                log + "'; fi\n");
    program("bin/ninja", "echo build >>'" + log + "'\n");
    program("bin/ctest", "echo ctest >>'" + log + "'\n");
    const std::string path = "PATH='" + tree.file("bin") + "':\"$PATH\" ";
    const auto logged = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(log, std::ios::trunc);
        return text.str();
    };
    int status = -1;
    support::runCommand(path + "'" + tree.file("scripts/test") + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    const std::string tested = logged();
    EXPECT_NE(tested.find("setup\n"), std::string::npos) << tested;
    EXPECT_NE(tested.find("configure -S . -B build -G Ninja"), std::string::npos) << tested;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const std::string out =
            support::runCommand(path + "'" + tree.file("scripts/run") + "' --list-journeys 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "lirvo --list-journeys\n");
        EXPECT_EQ(logged(), "build\n") << "no package check, no configure";
    }
}

// On a machine without ccache the first scripts/run installs it (the set-up decides by the package)
// and configures with it; the second configures nothing, so nothing is compiled again. (It once
// worked out the compiler flags before the set-up: the second run's configure key had ccache, the
// first's had not.) The scripts run in a tree of their own, on a PATH without the machine's ccache,
// the package tools and CMake's programs stand-ins that log.
TEST(LauncherNewcomerTest, ScriptsRunOnAMachineWithoutCcacheConfiguresOnceWithIt) {
    support::TempDir tree;
    namespace fs = std::filesystem;
    fs::create_directories(tree.file("scripts"));
    fs::create_directories(tree.file("bin"));
    fs::create_directories(tree.file("system"));
    for (const char* name : {"run", "build-env", "setup"})
        fs::copy_file(support::sourceDir() + "/scripts/" + name, tree.file(std::string("scripts/") + name));
    // The machine's programs but ccache.
    for (const char* folder : {"/usr/bin", "/bin"}) {
        std::error_code failure;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
            const std::string name = entry.path().filename().string();
            if (name != "ccache" && !fs::exists(tree.file("system/" + name)))
                fs::create_symlink(entry.path(), tree.file("system/" + name), failure);
        }
    }
    const auto program = [&](const std::string& path, const std::string& body) {
        std::ofstream(tree.file(path)) << "#!/bin/sh\n" << body;
        fs::permissions(tree.file(path), fs::perms::owner_all);
    };
    const std::string log = tree.file("log");
    const std::string installed = tree.file("ccache-installed");
    // Every package is there but ccache, until apt-get installs it (a wrapper of the real one).
    program("bin/dpkg-query", "for last; do :; done\n"
                              "if [ \"$last\" = ccache ] && [ ! -e '" +
                                  installed +
                                  "' ]; then exit 1; fi\n"
                                  "printf 'install ok installed'\n");
    program("bin/apt-get", "echo \"apt-get $*\" >>'" + log +
                               "'\n"
                               "case \" $* \" in *\" ccache \"*) : >'" +
                               installed + "'; printf '#!/bin/sh\\nexec /usr/bin/ccache \"$@\"\\n' >'" +
                               tree.file("bin/ccache") + "'; chmod +x '" + tree.file("bin/ccache") +
                               "' ;; esac\n");
    program("bin/sudo", "exec \"$@\"\n");
    program("bin/cmake",
            "if [ \"$1\" = -S ]; then echo \"configure $*\" >>'" + log +
                "'; mkdir -p \"$4\" \"$4/app\"; : >\"$4/build.ninja\"; : >\"$4/CMakeCache.txt\";\n"
                "printf '#!/bin/sh\\necho lirvo \"$@\"\\n' >\"$4/app/lirvo\"; chmod +x \"$4/app/lirvo\";\n"
                "else echo build >>'" +
                log + "'; fi\n");
    program("bin/ninja", "echo build >>'" + log + "'\n");
    const std::string path = "PATH='" + tree.file("bin") + ":" + tree.file("system") + "' ";
    const auto logged = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(log, std::ios::trunc);
        return text.str();
    };
    int status = -1;
    ASSERT_NE(support::runCommand(path + "sh -c 'command -v ccache || echo none'"), "/usr/bin/ccache\n");
    const std::string first =
        support::runCommand(path + "'" + tree.file("scripts/run") + "' --list-journeys 2>&1", &status);
    ASSERT_EQ(status, 0) << first;
    const std::string firstLog = logged();
    EXPECT_NE(firstLog.find("apt-get install -y -qq --no-install-recommends ccache\n"), std::string::npos)
        << firstLog;
    const std::size_t configure = firstLog.find("configure -S . -B build -G Ninja");
    ASSERT_NE(configure, std::string::npos) << firstLog;
    EXPECT_NE(firstLog.find("-DCMAKE_CXX_COMPILER_LAUNCHER=", configure), std::string::npos)
        << "configured with ccache: " << firstLog;
    EXPECT_EQ(firstLog.find("configure", configure + 1), std::string::npos) << "one configure";
    const std::string second =
        support::runCommand(path + "'" + tree.file("scripts/run") + "' --list-journeys 2>&1", &status);
    EXPECT_EQ(status, 0) << second;
    EXPECT_EQ(second, "lirvo --list-journeys\n");
    EXPECT_EQ(logged(), "build\n") << "no package installed, no configure";
}

// The field being edited is among the screen's lines: which one the next `type` fills (its row's
// title, its placeholder in quotes, or where it lies), whether the keyboard is up and its return key;
// never what it holds. A tap into another field changes the screen: the reset screen's two password
// fields once both printed "screen: unchanged".
TEST(LauncherNewcomerTest, TheFieldBeingEditedIsAmongTheScreensLines) {
    const LauncherRun run = runScript("scroll-to-end\ntap [onStartButton:]\ntap-tab camera\n"
                                      "tap \"请输入注册的手机号码\"\ntype \"100\"\ntap \"忘记密码\"\n"
                                      "tap \"设置新密码\" 2\ntap \"确认新密码\"\ntype \"secret9\"\nback\n"
                                      "back\ntap [MengZhaoAction:]\ndrag 60 300 120 0\ntap \"意见反馈\"\n"
                                      "tap-at 300 500\ntap-at 160 150\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    struct Row {
        const char* step;
        const char* editing; // the step's editing line; "" for none
    };
    const Row rows[] = {
        {"tap-tab camera", ""},
        {"tap \"请输入注册的手机号码\"",
         "editing: 手机号码 \"请输入注册的手机号码\" (keyboard up, its return key: return)"},
        {"type \"100\"", "editing: 手机号码 \"请输入注册的手机号码\" (keyboard up, its return key: return)"},
        {"tap \"忘记密码\"", ""},
        {"tap \"设置新密码\" 2", "editing: \"设置新密码\" (keyboard up, its return key: done)"},
        {"tap \"确认新密码\"", "editing: \"确认新密码\" (keyboard up, its return key: done)"},
        {"type \"***\"", "editing: \"确认新密码\" (keyboard up, its return key: done)"},
        {"back", ""},
        // Nothing names the feedback's text view: where a finger finds it.
        {"tap-at 160 150", "editing: the empty text view at 160 164 (keyboard up, its return key: done)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        const std::vector<std::string> step = lastStepOf(run.out, row.step);
        ASSERT_FALSE(step.empty()) << run.out;
        EXPECT_EQ(lineStarting(screenInForce(run.out, step), "editing: "), row.editing) << run.out;
    }
    // The focus moved to the second password field: the screen printed whole, not "unchanged".
    EXPECT_EQ(lineStarting(lastStepOf(run.out, "tap \"确认新密码\""), "screen: "),
              "screen: ChoosePassViewController");
    EXPECT_EQ(run.out.find("secret9"), std::string::npos) << "what a password field holds shows nowhere";
}

// A field with neither a placeholder nor a row's title is named by what it holds, or when empty by
// its row as `rows:` counts them (the guest's name once showed as "a field at 160 100"); a table whose
// rows show no text says how many it has (it once printed an empty "rows: " line).
TEST(LauncherNewcomerTest, AnUnnamedFieldIsNamedByWhatItHoldsAndTextlessRowsAreCounted) {
    const LauncherRun guests = runLauncher("--journey frequent-guests");
    ASSERT_EQ(guests.status, 0) << guests.err;
    struct Row {
        const char* step;
        const char* editing;
    };
    const Row rows[] = {
        {"tap \"张伟\"", "editing: the field holding \"张伟\" (keyboard up, its return key: return)"},
        {"clear", "editing: the empty field of row 1 (keyboard up, its return key: return)"},
        {"type \"张大伟\"", "editing: the field holding \"张大伟\" (keyboard up, its return key: return)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        EXPECT_EQ(lineStarting(screenInForce(guests.out, lastStepOf(guests.out, row.step)), "editing: "),
                  row.editing);
    }
    const LauncherRun road = runLauncher("");
    ASSERT_EQ(road.status, 0) << road.err;
    EXPECT_TRUE(hasLine(road.out, "rows: 4 rows, no text")) << road.out;
    for (const std::string& line : lines(road.out + guests.out))
        EXPECT_NE(line, "rows: ");
}

// `rows:` numbers each row as the row commands count it, from its section's first row and not from
// the first row in view: after the detail scrolled, `book-plan 4` books the row numbered 4 (it once
// booked the third row shown, as `rows:` listed them from 1). An empty row shows as "(empty)" (it
// once printed as nothing), and a search bar being edited is named as one, not by a point.
TEST(LauncherNewcomerTest, RowsAreNumberedAsTheRowCommandsCountThem) {
    const LauncherRun booking = runLauncher("--journey booking");
    ASSERT_EQ(booking.status, 0) << booking.err;
    const std::string out = unwrapped(booking.out);
    // The hotel list: one section, its rows from 1, the empty last row (the list's end).
    const std::string list = lineStarting(lastStepOf(out, "tap [selSearchButton:]"), "rows: ");
    EXPECT_EQ(list.rfind("rows: 1. 曦湾度假(北京松涛店) 788 ￥ ", 0), 0u) << list;
    EXPECT_NE(list.find(" | 7. (empty)"), std::string::npos) << list;
    // The detail scrolled: its plans (the second section) from their second row; the row numbered 4
    // is the one book-plan 4 books.
    const std::string detail = lineStarting(lastStepOf(out, "scroll-to-end"), "rows: ");
    EXPECT_EQ(detail.rfind("rows: (section 2) 2. 22平米 含早价 838 ￥", 0), 0u) << detail;
    EXPECT_NE(detail.find(" | 4. 大床房 ¥5 25平米 标准价 868 ￥"), std::string::npos) << detail;
    EXPECT_NE(lineStarting(lastStepOf(out, "book-plan 4"), "rows: ").find("rows: 1. 大床房 1间 | "),
              std::string::npos);

    const LauncherRun guests = runLauncher("--journey booking-guests");
    ASSERT_EQ(guests.status, 0) << guests.err;
    EXPECT_EQ(lineStarting(screenInForce(guests.out, lastStepOf(guests.out, "tap-at 160 86")), "editing: "),
              "editing: the empty search bar (keyboard up, its return key: search)");
    EXPECT_EQ(lineStarting(screenInForce(guests.out, lastStepOf(guests.out, "type \"zh\"")), "editing: "),
              "editing: the search bar holding \"zh\" (keyboard up, its return key: search)");
    // A picture beside a field is no title of its row (the keyword field once showed as
    // "editing: [img: 7search_laction_27x143]"): the field is named by its placeholder.
    const LauncherRun keyword = runLauncher("--journey keyword-search");
    ASSERT_EQ(keyword.status, 0) << keyword.err;
    EXPECT_EQ(lineStarting(screenInForce(keyword.out, lastStepOf(keyword.out, "type \"揽月\"")), "editing: "),
              "editing: \"请输入酒店位置关键词\" (keyboard up, its return key: search)");
}

// Names a user knows: what covers the screen by what it is, its class after it (which `expect`
// still takes); bundle pictures without "@2x" and their file ending in texts, the bar and the tab
// (`dump` keeps the file's name, and `tap` takes the short one); no empty page line after a failed
// load; texts wrapped at 100 terminal columns, no text split, `expect` finding one on a further line.
TEST(LauncherNewcomerTest, NamesAUserKnowsAndTextsAsWideAsATerminal) {
    const LauncherRun run = runScript(
        "expect \"GuideView\"\nscroll-to-end\ntap [onStartButton:]\nexpect \"FisrtMengZhao\"\n"
        "tap [MengZhaoAction:]\ntap [selSearchButton:]\nexpect \"距\\\"北京\\\"的酒店\"\ndump\n"
        "tap \"[img: nav_back_btn]\"\nservice drop /helper/index.php\ndrag 60 300 120 0\ntap \"帮助中心\"\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_TRUE(hasLine(run.out, "over it: the guide (GuideView)")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "over it: the first-use hint (FisrtMengZhao)")) << run.out;
    const std::vector<std::string> list = lastStepOf(run.out, "tap [selSearchButton:]");
    EXPECT_EQ(lineStarting(list, "tab: "), "tab: 1 menu_search (bar hidden)");
    EXPECT_EQ(lineStarting(list, "texts: ").rfind("texts: [img: nav_back_btn] | 全部 | 推荐 | ", 0), 0u)
        << run.out;
    for (const std::string& line : list) {
        if (line.rfind("texts: ", 0) == 0 || line.rfind("     | ", 0) == 0 || line.rfind("tab: ", 0) == 0) {
            EXPECT_EQ(line.find("@2x"), std::string::npos) << line;
            EXPECT_EQ(line.find(".png"), std::string::npos) << line;
        }
    }
    EXPECT_NE(lastStepOf(run.out, "dump").size(), 0u);
    EXPECT_NE(run.out.find("image=nav_back_btn@2x.png"), std::string::npos)
        << "the dump keeps the file's name";
    EXPECT_EQ(lineStarting(lastStepOf(run.out, "tap \"[img: nav_back_btn]\""), "screen: "),
              "screen: RootViewController");
    // The help page's load failed: its load line says so, and no "page: " line without a title.
    const std::vector<std::string> help = lastStepOf(run.out, "tap \"帮助中心\"");
    EXPECT_EQ(lineStarting(help, "load: "),
              "load: <service>/helper/index.php (by the app) failed (kCFErrorDomainCFNetwork -1005)")
        << run.out;
    EXPECT_EQ(lineStarting(help, "page:"), "") << run.out;
    EXPECT_EQ(lineStarting(help, "bar: "), "bar: [img: nav_back_btn] [back]") << run.out;

    // Every texts and rows line is at most 100 columns wide as a terminal shows it (Python's own
    // reading of which characters are wide), a further line starts "     | " ("    | " under rows),
    // and joined they are the texts or the rows. (Rows once ran to 600 columns.)
    support::TempDir dir;
    std::ofstream(dir.file("out.txt")) << run.out;
    int status = -1;
    const std::string widest = support::runCommand(
        "python3 -c \"import sys, unicodedata\n"
        "w = lambda t: sum(2 if unicodedata.east_asian_width(c) in 'WF' else 1 for c in t)\n"
        "lines = [l for l in open(sys.argv[1], encoding='utf-8').read().split('\\n')\n"
        "         if l.startswith('texts: ') or l.startswith('     | ')\n"
        "         or l.startswith('rows: ') or l.startswith('    | ')]\n"
        "print(len(lines), max(w(l) for l in lines))\" '" +
            dir.file("out.txt") + "'",
        &status);
    ASSERT_EQ(status, 0) << widest;
    const std::size_t blank = widest.find(' ');
    EXPECT_GT(std::stoi(widest.substr(0, blank)), 20) << widest;
    EXPECT_LE(std::stoi(widest.substr(blank + 1)), 100) << widest;
    EXPECT_NE(lineStarting(lastStepOf(unwrapped(run.out), "tap [selSearchButton:]"), "texts: ")
                  .find(" | 曦湾度假(北京松涛店) | 788 | ￥ | "),
              std::string::npos)
        << run.out;
    const std::string rows = lineStarting(list, "rows: ");
    EXPECT_EQ(rows.find(" | 霁月酒店"), std::string::npos) << "the list's rows wrap between rows: " << rows;
    EXPECT_NE(
        lineStarting(lastStepOf(unwrapped(run.out), "tap [selSearchButton:]"), "rows: ")
            .find(
                "rows: 1. 曦湾度假(北京松涛店) 788 ￥ 8.1分 豪华型 ￥10 松涛商圈 | 2. 霁月酒店(北京暮雪店) "),
        std::string::npos)
        << run.out;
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
