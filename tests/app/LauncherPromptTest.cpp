// The prompt as a person meets it: the launcher on a pseudo-terminal, typed
// to key by key.
#include "TerminalRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using lirvo::launcher::TerminalRun;

// The launcher on a terminal whose script looks for the guide (its step 2), in a home of its own
// (the prompt's history goes there).
class AfterTheGuide final {
public:
    AfterTheGuide()
        : m_script(written(m_dir))
        , m_run(m_dir.path(), m_script) {}

    TerminalRun& run() { return m_run; }
    const support::TempDir& home() const { return m_dir; }
    // Whether the launcher started and showed the script's step before its first prompt.
    bool atThePrompt() {
        return m_run.started() && m_run.untilPrompt().find("== 2. expect \"GuideView\"") != std::string::npos;
    }

private:
    static std::string written(const support::TempDir& dir) {
        std::ofstream(dir.file("script.txt")) << "expect \"GuideView\"\n";
        return dir.file("script.txt");
    }

    support::TempDir m_dir;
    std::string m_script;
    TerminalRun m_run;
};

TEST(LauncherPromptTest, HelpListsTheCommandsAndTheUpKeyRecallsTheLastLine) {
    AfterTheGuide launcher;
    ASSERT_TRUE(launcher.atThePrompt());
    TerminalRun& run = launcher.run();
    const support::TempDir& dir = launcher.home();

    run.type("help\r");
    const std::string help = run.untilPrompt();
    EXPECT_NE(help.find("commands (help COMMAND explains one):"), std::string::npos) << help;
    EXPECT_NE(help.find("tap-tab N | camera"), std::string::npos) << help;
    EXPECT_NE(help.find("remember-login MOBILE PASSWORD"), std::string::npos) << help;

    run.type("? wait\r");
    const std::string wait = run.untilPrompt();
    EXPECT_NE(wait.find("wait SECONDS\r\n  moves the clock on"), std::string::npos) << wait;

    run.type("expect \"GuideView\"\r");
    EXPECT_NE(run.untilPrompt().find("== 3. expect \"GuideView\""), std::string::npos);
    // The Up key brings the last line back; Return runs it again.
    run.type("\x1b[A\r");
    const std::string again = run.untilPrompt();
    EXPECT_NE(again.find("== 4. expect \"GuideView\""), std::string::npos) << again;

    run.type("quit\r");
    EXPECT_EQ(run.exitStatus(), 0);

    // The history stays in the home for the next run, readable by its owner only.
    std::ifstream history(dir.file(".lirvo_history"));
    std::stringstream lines;
    lines << history.rdbuf();
    EXPECT_NE(lines.str().find("help\n"), std::string::npos) << lines.str();
    EXPECT_NE(lines.str().find("expect \"GuideView\"\n"), std::string::npos) << lines.str();
    struct stat info {};
    ASSERT_EQ(stat(dir.file(".lirvo_history").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A script that fails on a terminal leaves the prompt open on what it left, with the
// one-line hint; the run still ends with the failure's code.
TEST(LauncherPromptTest, AFailedScriptLeavesThePromptOpen) {
    support::TempDir dir;
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "expect \"nothing like this\"\n";
    TerminalRun run(dir.path(), script);
    ASSERT_TRUE(run.started());
    const std::string failed = run.untilPrompt();
    // On the terminal the failing step's header comes first, then the failure naming its line and step.
    const std::size_t header = failed.find("== 2. expect \"nothing like this\" ==");
    const std::size_t told = failed.find(":1: step 2: expected \"nothing like this\" is not on the screen");
    ASSERT_NE(told, std::string::npos) << failed;
    EXPECT_LT(header, told) << failed;
    EXPECT_NE(
        failed.find("lirvo: help lists the commands; Ctrl-C cancels the line, quit or Ctrl-D ends the run"),
        std::string::npos)
        << failed;
    run.type("expect \"GuideView\"\r");
    EXPECT_NE(run.untilPrompt().find("expect \"GuideView\" =="), std::string::npos);
    // A line typed at the prompt with a bad argument is refused as the script check refuses it: no
    // step, no header, and the prompt stays.
    run.type("tap-tab x\r");
    const std::string refused = run.untilPrompt();
    EXPECT_NE(refused.find("lirvo: tap-tab takes a number, 1 the first (or camera): tap-tab x\r\n"),
              std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("== "), std::string::npos) << refused;
    EXPECT_EQ(refused.find("step 4"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("failed:"), std::string::npos) << refused;
    // A step that fails at the prompt is told once, after its header.
    run.type("expect \"nothing here\"\r");
    const std::string missed = run.untilPrompt();
    const std::size_t missedHeader = missed.find("== 4. expect \"nothing here\" ==");
    const std::size_t missedLine =
        missed.find("lirvo: step 4: expected \"nothing here\" is not on the screen");
    ASSERT_NE(missedLine, std::string::npos) << missed;
    EXPECT_LT(missedHeader, missedLine) << "the failed step gets its header, before its failure";
    EXPECT_EQ(missed.find("is not on the screen", missedLine + 40), std::string::npos)
        << "told once: " << missed;
    EXPECT_EQ(missed.find("failed:"), std::string::npos) << missed;
    run.type("quit\r");
    EXPECT_EQ(run.exitStatus(), 1);
}

// A mistyped verb at the prompt is no step: refused without a number, with the command it most
// likely meant, and the next step keeps its number; a bad argument likewise. (It once became a numbered step
// whose failure named no better word.)
TEST(LauncherPromptTest, AnUnknownCommandIsRefusedWithTheNearestOneAndNoStep) {
    AfterTheGuide launcher;
    ASSERT_TRUE(launcher.atThePrompt());
    TerminalRun& run = launcher.run();

    struct Row {
        const char* typed;
        const char* says;
    };
    const Row rows[] = {
        {"tapp \"价格\"", "lirvo: unknown command: tapp (did you mean tap? lirvo --help lists the commands)"},
        {"exepct \"GuideView\"",
         "lirvo: unknown command: exepct (did you mean expect? lirvo --help lists the commands)"},
        {"scroll",
         "lirvo: unknown command: scroll (did you mean scroll-to-end? lirvo --help lists the commands)"},
        {"frobnicate", "lirvo: unknown command: frobnicate (lirvo --help lists the commands)"},
        {"tap \"价格", "lirvo: a quoted text must end with \" at the end of the line: tap \"价格"},
        // A bad argument, as the script check refuses it before a run.
        {"tap-tab 9", "lirvo: tap-tab takes 1 to 4 (the tab bar's tabs) or camera: tap-tab 9"},
        {"wait abc", "lirvo: wait takes seconds, 0 to ten years (315360000): wait abc"},
        {"tap-at 500 300",
         "lirvo: tap-at starts off the screen (320x568: X from 0 to 319, Y from 0 to 567): tap-at 500 300"},
        {"drag-back 10000",
         "lirvo: drag-back drags at most the screen's width (320 points): drag-back 10000"},
        {"tap \"\"", "lirvo: tap takes a text to find, not an empty one: tap \"\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        run.type(std::string(row.typed) + "\r");
        const std::string shown = run.untilPrompt();
        EXPECT_NE(shown.find(row.says), std::string::npos) << shown;
        EXPECT_EQ(shown.find("== "), std::string::npos) << "no step: " << shown;
        EXPECT_EQ(shown.find("step 3"), std::string::npos) << shown;
    }
    run.type("expect \"GuideView\"\r");
    EXPECT_NE(run.untilPrompt().find("== 3. expect \"GuideView\""), std::string::npos);
    run.type("quit\r");
    EXPECT_EQ(run.exitStatus(), 0) << "a refused line is no failed step";
}

// A word pasted at the prompt (a minified file, say) is refused at once in one short line, and the
// prompt stays; it does not go into the history. Within the line's bound it is an unknown command
// with none suggested; past it the line is refused by its size as it arrives, its keys unread by
// the line editing (which once took a minute over ten megabytes), and told in the same short line
// the script check gives.
void aPastedWordIsRefusedInOneShortLine(std::size_t bytes) {
    AfterTheGuide launcher;
    ASSERT_TRUE(launcher.atThePrompt());
    TerminalRun& run = launcher.run();
    const std::string head(80, 'x');
    const auto started = std::chrono::steady_clock::now();
    // As a terminal pastes it: between the bracketed-paste marks, then Return.
    run.typeMany("\x1b[200~" + std::string(bytes, 'x') + "\x1b[201~\r");
    const std::string shown = run.untilPrompt(std::chrono::seconds(100));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "a loose limit";
    const std::string says = bytes <= 65536
                                 ? "lirvo: unknown command: " + head + "… (" + std::to_string(bytes) +
                                       " bytes) (lirvo --help lists the commands)\r\n"
                                 : "lirvo: the line is " + std::to_string(bytes) +
                                       " bytes long, past the 65536 bytes a line may hold\r\n";
    const std::size_t told = shown.find("lirvo: ");
    ASSERT_NE(told, std::string::npos) << shown.substr(shown.size() > 400 ? shown.size() - 400 : 0);
    EXPECT_EQ(shown.substr(told, says.size()), says);
    EXPECT_EQ(shown.find('x', told + says.size()), std::string::npos) << "the word echoed once, shortened";
    EXPECT_EQ(shown.find("== "), std::string::npos) << "no step";
    run.type("expect \"GuideView\"\r");
    EXPECT_NE(run.untilPrompt().find("== 3. expect \"GuideView\""), std::string::npos);
    run.type("quit\r");
    EXPECT_EQ(run.exitStatus(), 0);
    std::ifstream history(launcher.home().file(".lirvo_history"));
    std::stringstream kept;
    kept << history.rdbuf();
    EXPECT_EQ(kept.str().find(head), std::string::npos) << "too long for the history";
}

TEST(LauncherPromptTest, AWordWithinTheLinesBoundIsRefusedAtOnceInOneShortLine) {
    aPastedWordIsRefusedInOneShortLine(60'000);
}

TEST(LauncherPromptTest, AWordOfAMegabyteIsRefusedAtOnceInOneShortLine) {
    aPastedWordIsRefusedInOneShortLine(1'000'000);
}

TEST(LauncherPromptTest, AWordOfTenMegabytesIsRefusedAtOnceInOneShortLine) {
    aPastedWordIsRefusedInOneShortLine(10'000'000);
}

// Ctrl-C at the prompt cancels the line being typed, as a shell's does: the run and the app's state
// go on (the next step is numbered on), and Ctrl-D on an empty line ends the run. Typed ahead of the
// prompt's reading, the cancel is seen all the same (the terminal once dropped those keys under the
// prompt's read, which then waited for another key).
TEST(LauncherPromptTest, CtrlCCancelsTheLineBeingTypedAndCtrlDEnds) {
    AfterTheGuide launcher;
    ASSERT_TRUE(launcher.atThePrompt());
    TerminalRun& run = launcher.run();
    const support::TempDir& dir = launcher.home();

    // Half a line, then Ctrl-C: it never runs.
    run.type("expect \"nothing like");
    run.type("\x03");
    const std::string cancelled = run.untilPrompt();
    EXPECT_NE(cancelled.find("^C"), std::string::npos) << cancelled;
    EXPECT_EQ(cancelled.find("is not on the screen"), std::string::npos) << cancelled;
    // Twice in a row, on an empty line as well.
    run.type("\x03");
    EXPECT_NE(run.untilPrompt().find("^C"), std::string::npos);
    // A whole line and Ctrl-C in one burst, faster than the prompt reads keys: the Ctrl-C is seen
    // at once, and the keys not read yet go with the line.
    run.type("expect \"nothing like this\"\x03");
    const std::string burst = run.untilPrompt();
    EXPECT_NE(burst.find("^C"), std::string::npos) << burst;
    EXPECT_EQ(burst.find("is not on the screen"), std::string::npos) << burst;

    run.type("expect \"GuideView\"\r");
    const std::string next = run.untilPrompt();
    EXPECT_NE(next.find("== 3. expect \"GuideView\""), std::string::npos) << next;
    EXPECT_EQ(next.find("nothing like"), std::string::npos) << next;

    run.type("\x04");
    EXPECT_EQ(run.exitStatus(), 0);
    // The cancelled line is not in the history either.
    std::ifstream history(dir.file(".lirvo_history"));
    std::stringstream lines;
    lines << history.rdbuf();
    EXPECT_EQ(lines.str().find("nothing like"), std::string::npos) << lines.str();
}

// The history file's text.
std::string historyOf(const support::TempDir& home) {
    std::ifstream history(home.file(".lirvo_history"));
    std::stringstream kept;
    kept << history.rdbuf();
    return kept.str();
}

// A paste past the line's bound is refused as soon as the paste ends, without waiting for Return,
// and none of it is drawn; Ctrl-C during the drop of a paste still arriving cancels it at once, and
// the next line is read clean. (The drop once waited for a Return after the paste had ended, drew
// the paste's first 64 KB then, saw the Ctrl-C only after that Return, and kept the dropped size,
// refusing the next line with it.)
TEST(LauncherPromptTest, APastePastTheBoundIsRefusedWhenItEndsAndCtrlCCancelsItsDrop) {
    AfterTheGuide launcher;
    ASSERT_TRUE(launcher.atThePrompt());
    TerminalRun& run = launcher.run();
    const std::string drawn(40, 'x');

    // 100 KB pasted, no Return.
    run.typeMany("\x1b[200~" + std::string(100'000, 'x') + "\x1b[201~");
    const std::string refused = run.untilPrompt();
    EXPECT_NE(refused.find("lirvo: the line is 100000 bytes long, past the 65536 bytes a line may hold\r\n"),
              std::string::npos)
        << refused.substr(refused.size() > 400 ? refused.size() - 400 : 0);
    EXPECT_EQ(refused.find(drawn), std::string::npos) << "the paste is never drawn";
    // Ctrl-C, then Return on the empty line: nothing is refused, nothing runs.
    run.type("\x03");
    const std::string cancelled = run.untilPrompt();
    EXPECT_NE(cancelled.find("^C"), std::string::npos) << cancelled;
    run.type("\r");
    const std::string empty = run.untilPrompt();
    EXPECT_EQ(empty.find("lirvo: "), std::string::npos) << empty;
    run.type("expect \"GuideView\"\r");
    const std::string next = run.untilPrompt();
    EXPECT_NE(next.find("== 3. expect \"GuideView\""), std::string::npos) << next;
    EXPECT_EQ(next.find("past the"), std::string::npos) << next;

    // A megabyte still being pasted (its end not come) and Ctrl-C: cancelled at once.
    run.typeMany("\x1b[200~" + std::string(1'000'000, 'x'));
    run.type("\x03");
    const std::string stopped = run.untilPrompt();
    EXPECT_NE(stopped.find("^C"), std::string::npos) << stopped.substr(0, 400);
    EXPECT_EQ(stopped.find("past the"), std::string::npos) << stopped.substr(0, 400);
    EXPECT_EQ(stopped.find(drawn), std::string::npos) << "the paste is never drawn";
    run.type("expect \"GuideView\"\r");
    const std::string clean = run.untilPrompt();
    EXPECT_NE(clean.find("== 4. expect \"GuideView\""), std::string::npos) << clean;
    EXPECT_EQ(clean.find("past the"), std::string::npos) << "the dropped size is not kept: " << clean;

    // Without the paste's marks a line is refused at its end, as it comes.
    run.typeMany(std::string(70'000, 'x') + "\r");
    const std::string typed = run.untilPrompt(std::chrono::seconds(100));
    EXPECT_NE(typed.find("lirvo: the line is 70000 bytes long, past the 65536 bytes a line may hold\r\n"),
              std::string::npos)
        << typed.substr(typed.size() > 400 ? typed.size() - 400 : 0);
    run.type("quit\r");
    EXPECT_EQ(run.exitStatus(), 0);
}

// A paste of several lines arrives as one line holding line ends: it is refused whole, naming how
// many lines it holds and its first, escaped, and pointing at --script; nothing of it runs (a pasted
// transcript's "== 3. ..." lines, or half a journey that leaves the service half-changed) and it
// stays out of the history. One line end at its end is a line's own, as before. (`scroll-to-end` then
// `tap-tab 2` was once refused as an unknown command with a raw line end in the refusal, a comment
// first made the line silently nothing, and the line went raw into the history, to come back as two.)
TEST(LauncherPromptTest, APasteOfSeveralLinesIsRefusedWholeAndKeptOutOfTheHistory) {
    AfterTheGuide launcher;
    ASSERT_TRUE(launcher.atThePrompt());
    TerminalRun& run = launcher.run();

    struct Row {
        const char* name;
        std::string pasted;
        std::string says;
    };
    const std::vector<Row> rows = {
        {"two commands", "scroll-to-end\rtap-tab 2",
         "lirvo: the line holds 2 lines (a paste of several?), the first \"scroll-to-end\": none of them "
         "runs; to run several lines, put them in a file and give it with --script FILE\r\n"},
        {"a comment first", "# a comment\ntap-tab 2\ntap-tab 3",
         "lirvo: the line holds 3 lines (a paste of several?), the first \"# a comment\": none of them "
         "runs;"},
        {"a transcript", "== 3. expect \"\x1b[31mGuideView\" ==\r\nscreen: unchanged (as in step 2)",
         "lirvo: the line holds 2 lines (a paste of several?), the first \"== 3. expect "
         "\\\"\\x1b[31mGuideView\\\" ==\": none of them runs;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        run.type("\x1b[200~" + row.pasted + "\x1b[201~");
        run.type("\r");
        const std::string shown = run.untilPrompt();
        EXPECT_NE(shown.find(row.says), std::string::npos) << shown;
        // (The paste's own echo may hold "== 3.": the next step's number below says none ran.)
        EXPECT_EQ(shown.find("lirvo: step"), std::string::npos) << "nothing runs: " << shown;
        EXPECT_EQ(shown.find("unknown command"), std::string::npos) << shown;
    }
    // One line end at the paste's end is the line's own; the step is the first since the guide's.
    run.type("\x1b[200~expect \"GuideView\"\n\x1b[201~");
    run.type("\r");
    EXPECT_NE(run.untilPrompt().find("== 3. expect \"GuideView\""), std::string::npos);
    run.type("quit\r");
    EXPECT_EQ(run.exitStatus(), 0);
    const std::string kept = historyOf(launcher.home());
    EXPECT_EQ(kept.find("scroll-to-end"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("a comment"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("screen:"), std::string::npos) << kept;
    EXPECT_NE(kept.find("expect \"GuideView\"\nquit\n"), std::string::npos)
        << "its line end left out: " << kept;
}

} // namespace
