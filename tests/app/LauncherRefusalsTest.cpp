// What the launcher refuses before it runs a step, on the command line, in a script and at the
// prompt alike: each refusal names its fault in one short line and echoes a bounded piece of what was
// given (80 characters and the size), whatever the size of the input. (How long a refusal takes is
// measured by bench/launch, RefusedLongWord; a refusal that read ten megabytes through would run
// into the test's time-out.)
#include "LauncherTestSupport.h"
#include "TerminalRun.h"
#include "booking/BookingServer.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

// The longest refusal line: a fault, a place and at most 80 characters of what was given.
constexpr std::size_t kShortLine = 400; // bytes

// The line of `shown` that starts with "lirvo: " and holds `says`; "" for none.
std::string refusalLine(const std::string& shown, const std::string& says) {
    for (std::size_t at = shown.find("lirvo: "); at != std::string::npos;
         at = shown.find("lirvo: ", at + 1)) {
        const std::string line = shown.substr(at, shown.find_first_of("\r\n", at) - at);
        if (line.find(says) != std::string::npos)
            return line;
    }
    return {};
}

TEST(LauncherRefusalsTest, EachRefusalIsOneShortLine) {
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const std::string address = server.baseAddress();
    const std::string port = std::to_string(server.port());
    const std::string bigWord(200'000, 'x');
    // An argument of the command line is at most 128 KiB (the system's bound on one).
    const std::string bigValue(100'000, 'x');
    const std::string tenMegabytes(10'000'000, 'x');
    const std::string gbk = "tap \"\xBC\xDB\xB8\xF1\""; // 价格 in GBK
    const std::string mark = "\xEF\xBB\xBF";

    // ---- options: the exit code, the line on standard error ----
    struct OptionRow {
        const char* name;
        std::string arguments;
        int status;
        std::string says; // a piece of standard error's first line; "" for a run that goes ahead
        std::string environment{};
    };
    const std::vector<OptionRow> options = {
        {"a path", "--journey first-launch --service " + address + "/api", Launcher::kUsage,
         "it has the path /api: the service is given as scheme, host and port"},
        {"a query", "--journey first-launch --service '" + address + "/?x=1'", Launcher::kUsage,
         "it has the query ?x=1"},
        {"a fragment", "--journey first-launch --service '" + address + "#f'", Launcher::kUsage,
         "it has the fragment #f"},
        {"a slash alone", "--journey first-launch --service " + address + "/", 0, ""},
        {"IPv6 without brackets", "--journey first-launch --service http://::1:" + port, Launcher::kUsage,
         "::1 is an IPv6 address, which goes in brackets: http://[::1]:" + port},
        {"a value of 100 KB", "--screen " + bigValue, Launcher::kUsage,
         "--screen is 320x480 or 320x568, not " + std::string(80, 'x') + "… (100000 bytes)"},
        // A host of 100 KB reads as one: nothing answers there, and the failure echoes it shortened.
        {"a service of 100 KB", "--service http://" + bigValue, Launcher::kServiceFailed,
         "lirvo: the service at http://" + std::string(73, 'x') + "… (100007 bytes) cannot be reached"},
        {"a journey of 100 KB", "--journey " + bigValue, Launcher::kUsage,
         "no journey named " + std::string(80, 'x') + "… (100000 bytes) (--list-journeys lists them)"},
        {"an option of 100 KB", "--" + bigValue, Launcher::kUsage,
         "unknown option --" + std::string(78, 'x') + "… (100002 bytes)"},
        {"a journey refusing a service of 100 KB", "--journey failures --service http://" + bigValue,
         Launcher::kUsage, "; this run has --service http://" + std::string(73, 'x') + "… (100007 bytes)"},
        // Slips of a name get the nearest one, as the prompt's commands do.
        {"a mistyped option", "--jounrey road", Launcher::kUsage,
         "lirvo: unknown option --jounrey (did you mean --journey?)"},
        {"a mistyped journey", "--journey roadd", Launcher::kUsage,
         "lirvo: no journey named roadd (did you mean road? --list-journeys lists them)"},
        // The temporary home's folder is named when none can be made there.
        {"a temporary folder that takes none", "--journey first-launch", Launcher::kUsage,
         "lirvo: no temporary home folder can be made in /proc: ", "TMPDIR=/proc"},
    };
    for (const OptionRow& row : options) {
        SCOPED_TRACE(row.name);
        const LauncherRun run = runLauncher(row.arguments, row.environment);
        EXPECT_EQ(run.status, row.status) << run.err.substr(0, kShortLine);
        if (row.says.empty())
            continue;
        const std::string line = refusalLine(run.err, row.says);
        EXPECT_FALSE(line.empty()) << run.err.substr(0, kShortLine);
        EXPECT_LE(line.size(), kShortLine) << line.substr(0, kShortLine);
        EXPECT_LE(run.err.size(), 2 * kShortLine) << "a line and the usage";
    }

    // ---- scripts: exit 2 before anything runs, the file's line named ----
    struct ScriptRow {
        const char* name;
        std::string bytes;
        std::string says; // a piece of the refusal, after "lirvo: FILE:"
    };
    const std::vector<ScriptRow> scripts = {
        {"GBK bytes", "scroll-to-end\n" + gbk + "\n",
         "2: the line holds bytes that are not UTF-8 text (lines are read as UTF-8)"},
        {"a mark on line 3", "scroll-to-end\ntap [onStartButton:]\n" + mark + "scroll-to-end\n",
         "3: the line holds a byte-order mark (U+FEFF, which no one sees) at its character 1: delete it"},
        {"UTF-16 without a mark", std::string("s\0c\0r\0o\0l\0l\0-\0t\0o\0-\0e\0n\0d\0\n\0", 28),
         "1: the line holds NUL bytes: UTF-16 text without a byte-order mark, most likely (lines are read as "
         "UTF-8)"},
        {"a help word of 200 KB", "help " + bigWord + "\n",
         "1: the line is 200005 bytes long, past the 65536 bytes a line may hold"},
        {"a line of 10 MB", tenMegabytes + "\n",
         "1: the line is 10000000 bytes long, past the 65536 bytes a line may hold"},
    };
    for (const ScriptRow& row : scripts) {
        SCOPED_TRACE(row.name);
        support::TempDir dir;
        const std::string file = dir.file("steps.txt");
        std::ofstream(file, std::ios::binary) << row.bytes;
        const LauncherRun run = runLauncher("--script '" + file + "'");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "") << "nothing runs";
        EXPECT_EQ(run.err, "lirvo: " + file + ":" + row.says + "\n");
    }

    // ---- the prompt: the same faults refused by the same words, no step, the prompt again ----
    struct PromptRow {
        const char* name;
        std::string typed; // before Return
        std::string says;
    };
    const std::vector<PromptRow> typed = {
        {"GBK bytes", gbk, "lirvo: the line holds bytes that are not UTF-8 text (lines are read as UTF-8)"},
        {"a mark", mark + "scroll-to-end",
         "lirvo: the line holds a byte-order mark (U+FEFF, which no one sees) at its character 1: delete it"},
        {"a help word of 60 KB", "help " + std::string(60'000, 'x'),
         "no command " + std::string(80, 'x') + "… (60000 bytes) (help lists the commands)"},
        {"a help word of 200 KB", "\x1b[200~help " + bigWord + "\x1b[201~",
         "lirvo: the line is 200005 bytes long, past the 65536 bytes a line may hold"},
        {"a line of 10 MB", "\x1b[200~" + tenMegabytes + "\x1b[201~",
         "lirvo: the line is 10000000 bytes long, past the 65536 bytes a line may hold"},
    };
    support::TempDir home;
    std::ofstream(home.file("script.txt")) << "expect \"GuideView\"\n";
    TerminalRun prompt(home.path(), home.file("script.txt"));
    ASSERT_TRUE(prompt.started());
    ASSERT_NE(prompt.untilPrompt().find("== 2. expect \"GuideView\""), std::string::npos);
    for (const PromptRow& row : typed) {
        SCOPED_TRACE(row.name);
        prompt.typeMany(row.typed);
        // The answer once the line has reached the terminal, however long it was.
        prompt.type("\r");
        const std::string shown = prompt.untilPrompt();
        const std::size_t told = shown.rfind(row.says);
        ASSERT_NE(told, std::string::npos) << shown.substr(shown.size() > 400 ? shown.size() - 400 : 0);
        const std::string line = shown.substr(told, shown.find('\r', told) - told);
        EXPECT_LE(line.size(), kShortLine);
        EXPECT_EQ(shown.find("== "), std::string::npos) << "no step";
    }
    prompt.type("expect \"GuideView\"\r");
    EXPECT_NE(prompt.untilPrompt().find("== 3. expect \"GuideView\""), std::string::npos);
    prompt.type("quit\r");
    EXPECT_EQ(prompt.exitStatus(), 0) << "a refused line is no failed step";
}

} // namespace
} // namespace lirvo::launcher
