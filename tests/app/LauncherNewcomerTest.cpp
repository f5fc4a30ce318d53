// What a newcomer meets first, from the README: texts as the eye reads them,
// options written either way, journeys that refuse a run at once rather than
// failing part-way, and failures that name their script line and their step.

#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        {"push", ""},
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
    // Worded as the condition it is: the launcher cannot tell the service is the stand-in.
    EXPECT_EQ(said[1], "lirvo: saved-card changes the service (it books, uploads or adds a guest): if the "
                       "service at " +
                           server.baseAddress() +
                           " is the booking stand-in and it ran this journey before, what that run left (a "
                           "room booked out, a guest already there) may be the cause: start it again "
                           "(scripts/run --serve) and run the journey again");
    // Against the stand-in of this process every run starts fresh.
    EXPECT_EQ(runLauncher("--journey saved-card").status, 0);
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
           "lirvo_build_quietly() { :; }\n";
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
        {"tap-at 160 150", "editing: a text view at 160 164 (keyboard up, its return key: done)"},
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

    // Every texts line is at most 100 columns wide as a terminal shows it (Python's own reading of
    // which characters are wide), a further line starts "     | ", and joined they are the texts.
    support::TempDir dir;
    std::ofstream(dir.file("out.txt")) << run.out;
    int status = -1;
    const std::string widest = support::runCommand(
        "python3 -c \"import sys, unicodedata\n"
        "w = lambda t: sum(2 if unicodedata.east_asian_width(c) in 'WF' else 1 for c in t)\n"
        "lines = [l for l in open(sys.argv[1], encoding='utf-8').read().split('\\n')\n"
        "         if l.startswith('texts: ') or l.startswith('     | ')]\n"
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
