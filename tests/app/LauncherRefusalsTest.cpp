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
        // A journey's name alone (`scripts/run hotel`) points at the option that runs it.
        {"a journey's name alone", "hotel", Launcher::kUsage,
         "lirvo: unknown option hotel (did you mean --journey hotel?)"},
        {"a slip of a journey's name alone", "hotle", Launcher::kUsage,
         "lirvo: unknown option hotle (did you mean --journey hotel?)"},
        // The temporary home's folder is named when none can be made there, or when it is no folder.
        {"a temporary folder that takes none", "--journey first-launch", Launcher::kUsage,
         "lirvo: no temporary home folder can be made in /proc: ", "TMPDIR=/proc"},
        {"a temporary folder that is not there", "--journey first-launch", Launcher::kUsage,
         "lirvo: TMPDIR names /nonexistent/dir, which does not exist: no temporary home can be made there",
         "TMPDIR=/nonexistent/dir"},
        {"a temporary folder that is a file", "--journey first-launch", Launcher::kUsage,
         "lirvo: TMPDIR names /etc/passwd, which is a file, not a folder: no temporary home can be made "
         "there",
         "TMPDIR=/etc/passwd"},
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

// Each address of a service the issue of service addresses met, on either option: refused with exit
// 2 naming what it is (a user's part by its user, never its password, which no line shows; a blank
// before, after or inside; a zone id; a bracket left open; a port that is not a whole number), or
// taken (a scheme in capitals). (A user's part was once taken and its password printed in clear when
// nothing answered; a blank read as a port out of range; `HTTP://` refused as not http.)
TEST(LauncherRefusalsTest, EachServiceAddressIsTakenOrRefusedNamingWhatItIs) {
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const std::string port = std::to_string(server.port());
    const std::string host = "127.0.0.1:" + port;
    struct Row {
        std::string option;
        std::string address;
        std::string says; // standard error's first line after "lirvo: OPTION is ... not ADDRESS: "; "" taken
        std::string shown{}; // the address as the line echoes it, when not as given
    };
    const std::vector<Row> rows = {
        {"--service", "http://user:secret@" + host,
         "it holds a user and a password (user:***@), which the launcher never sends: give the address "
         "alone, http://" +
             host,
         "http://user:***@" + host},
        {"--rooms-service", "http://user:secret@" + host,
         "it holds a user and a password (user:***@), which the launcher never sends: give the address "
         "alone, http://" +
             host,
         "http://user:***@" + host},
        {"--service", "http://user:secret@127.0.0.1:99999",
         "it holds a user and a password (user:***@), which the launcher never sends: give the address "
         "alone, http://127.0.0.1:99999",
         "http://user:***@127.0.0.1:99999"},
        {"--service", "http://user@" + host,
         "it holds a user (user@), which the launcher never sends: give the address alone, http://" + host},
        {"--service", "http://" + host + "/ ", "it ends with a blank"},
        {"--service", "http://" + host + " ", "it ends with a blank"},
        {"--service", " http://" + host, "it starts with a blank"},
        {"--service", "http://exa mple:" + port, "it holds a blank after http://exa"},
        {"--rooms-service", "http://exa mple:" + port, "it holds a blank after http://exa"},
        {"--service", "http://[fe80::1%eth0]:" + port,
         "its host names a zone (%eth0), which an address of a service cannot carry"},
        {"--service", "http://[::1:" + port, "its host [::1:" + port + " has no closing ]"},
        {"--service", "http://127.0.0.1:-1", "its port -1 is not a whole number (1 to 65535)"},
        {"--service", "http://" + host + "x", "its port " + port + "x is not a whole number (1 to 65535)"},
        {"--rooms-service", "http://127.0.0.1:-1", "its port -1 is not a whole number (1 to 65535)"},
        {"--service", "http://127.0.0.1:99999", "its port 99999 is out of range (1 to 65535)"},
        {"--service", "HTTP://" + host, ""},
        {"--rooms-service", "Http://" + host, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option + " '" + row.address + "'");
        const LauncherRun run =
            runLauncher("--journey first-launch " + row.option + " '" + row.address + "'");
        EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("secret"), std::string::npos);
        if (row.says.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, Launcher::kUsage) << run.err;
        EXPECT_EQ(run.out, "") << "nothing runs";
        EXPECT_EQ(run.err, "lirvo: " + row.option + " is the service's address, http://HOST[:PORT], not " +
                               (row.shown.empty() ? row.address : row.shown) + ": " + row.says + "\n");
    }
}

// Every character of a line is shown or named. A blank that is not the plain space, or a character
// no one sees, in a verb or an unquoted word is refused naming it (U+XXXX) and its column, with what
// the plain space would read; curly and full-width quotes are named as the fault; all alike in a
// script and at the prompt. Inside quotes such a character is the text's own, and a failure shows it
// escaped, as it shows a control character; a script whose lines end in CR alone is refused whole.
// (`tap-tab 1` with a no-break space was once "unknown command: tap-tab 1", which looks right; an ESC
// of a script's text reached the terminal raw; a CR-only script ran as one line.)
TEST(LauncherRefusalsTest, EveryCharacterOfALineIsShownOrNamed) {
    const std::string noBreak = "\xC2\xA0";
    const std::string ideographic = "\xE3\x80\x80";
    const std::string zeroWidth = "\xE2\x80\x8B";
    struct Row {
        const char* name;
        std::string line;
        std::string says;
    };
    const std::vector<Row> rows = {
        {"a no-break space", "tap-tab" + noBreak + "1",
         "the line holds U+00A0 (NO-BREAK SPACE), a blank that is not the plain space, at column 8 (did you "
         "mean tap-tab 1?)"},
        {"a full-width space", "tap-tab" + ideographic + "1",
         "the line holds U+3000 (IDEOGRAPHIC SPACE), a blank that is not the plain space, at column 8 (did "
         "you mean tap-tab 1?)"},
        {"a zero-width space", "tap-tab" + zeroWidth + "1",
         "the line holds U+200B (ZERO WIDTH SPACE), which no one sees, at column 8 (did you mean tap-tab "
         "1?)"},
        {"one after the word", "tap-tab 1" + zeroWidth,
         "the line holds U+200B (ZERO WIDTH SPACE), which no one sees, at column 10 (did you mean tap-tab "
         "1?)"},
        {"one with no command to mean", "wait" + noBreak + "abc",
         "the line holds U+00A0 (NO-BREAK SPACE), a blank that is not the plain space, at column 5 (outside "
         "quotes only the plain space parts words)"},
        {"a mark of direction", "back\xE2\x80\x8F",
         "the line holds U+200F (RIGHT-TO-LEFT MARK), which no one sees, at column 5 (did you mean back?)"},
        {"curly quotes", "tap \xE2\x80\x9CGuideView\xE2\x80\x9D",
         "\xE2\x80\x9C (U+201C) is a curly quote, which starts no quoted text (did you mean tap "
         "\"GuideView\"?)"},
        {"full-width quotes", "expect \xEF\xBC\x82GuideView\xEF\xBC\x82",
         "\xEF\xBC\x82 (U+FF02) is a full-width quote, which starts no quoted text (did you mean expect "
         "\"GuideView\"?)"},
        {"a curly quote closing", "tap \"GuideView\xE2\x80\x9D",
         "a quoted text must end with \" at the end of the line (\xE2\x80\x9D, U+201D, is a curly quote, "
         "not its end): tap \"GuideView\xE2\x80\x9D (did you mean tap \"GuideView\"?)"},
    };
    // ---- in a script: exit 2 before anything runs, the line named ----
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        support::TempDir dir;
        const std::string file = dir.file("steps.txt");
        std::ofstream(file, std::ios::binary) << row.line << "\n";
        const LauncherRun run = runLauncher("--script '" + file + "'");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "") << "nothing runs";
        EXPECT_EQ(run.err, "lirvo: " + file + ":1: " + row.says + "\n");
    }

    // ---- inside quotes the character is the text's, and shown escaped; so is a control character ----
    {
        support::TempDir dir;
        const std::string file = dir.file("steps.txt");
        std::ofstream(file, std::ios::binary) << "expect \"张" << ideographic << "三\"\n";
        const LauncherRun run = runLauncher("--script '" + file + "'");
        EXPECT_EQ(run.status, Launcher::kStepFailed) << run.err;
        EXPECT_NE(run.out.find("== 2. expect \"张\\u3000三\" =="), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "lirvo: " + file + ":1: step 2: expected \"张\\u3000三\" is not on the screen\n");
    }
    {
        support::TempDir dir;
        const std::string file = dir.file("steps.txt");
        std::ofstream(file, std::ios::binary) << "tap \"\x1b[31mred\"\n";
        const LauncherRun run = runLauncher("--script '" + file + "'");
        EXPECT_EQ(run.status, Launcher::kStepFailed) << run.err;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("== 2. tap \"\\x1b[31mred\" =="), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("tap \"\\x1b[31mred\""), std::string::npos) << run.err;
    }
    // ---- a script whose lines end in CR alone: refused whole, by its line ends ----
    {
        support::TempDir dir;
        const std::string file = dir.file("steps.txt");
        std::ofstream(file, std::ios::binary) << "expect \"GuideView\"\rtap-tab 1\r";
        const LauncherRun run = runLauncher("--script '" + file + "'");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "lirvo: the script " + file +
                               " ends its lines with CR alone (as classic Mac OS text does); scripts are "
                               "read with LF (or CR LF) line ends: save it so\n");
    }

    // ---- at the prompt: the same refusals, no step ----
    support::TempDir home;
    std::ofstream(home.file("script.txt")) << "expect \"GuideView\"\n";
    TerminalRun prompt(home.path(), home.file("script.txt"));
    ASSERT_TRUE(prompt.started());
    ASSERT_NE(prompt.untilPrompt().find("== 2. expect \"GuideView\""), std::string::npos);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prompt.type(row.line + "\r");
        const std::string shown = prompt.untilPrompt();
        EXPECT_NE(shown.find("lirvo: " + row.says + "\r\n"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("== "), std::string::npos) << "no step";
    }
    prompt.type("expect \"张" + ideographic + "三\"\r");
    const std::string missed = prompt.untilPrompt();
    EXPECT_NE(missed.find("lirvo: step 3: expected \"张\\u3000三\" is not on the screen"), std::string::npos)
        << missed;
    prompt.type("quit\r");
    EXPECT_EQ(prompt.exitStatus(), 0) << "a step failed at the prompt is told, and the run goes on";
}

} // namespace
} // namespace lirvo::launcher
