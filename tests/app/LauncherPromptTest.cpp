// The prompt as a person meets it: the launcher on a pseudo-terminal, typed
// to key by key.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A launcher started on a pseudo-terminal; killed if the test leaves it running.
class TerminalRun final {
public:
    // A real-time limit for the launcher to answer: the launch and one step take well under it.
    static constexpr std::chrono::seconds kAnswerLimit{60};

    TerminalRun(const std::string& home, const std::string& script) {
        m_pid = forkpty(&m_terminal, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("TERM", "xterm", 1);
            // A terminal's session starts with Ctrl-C and Ctrl-\ at their defaults; a test run
            // started in the background of a shell inherits them ignored, and an ignored signal
            // never reaches the launcher's watcher.
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGQUIT, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execl(LIRVO_LAUNCHER, "lirvo", "--script", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~TerminalRun() {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_terminal >= 0)
            close(m_terminal);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return m_pid > 0 && m_terminal >= 0; }

    void type(const std::string& keys) {
        ASSERT_EQ(write(m_terminal, keys.data(), keys.size()), ssize_t(keys.size()));
    }

    // Keys of any number: written as the terminal takes them while what it shows meanwhile (the
    // line's echo) is read, so neither side waits on the other.
    void typeMany(const std::string& keys) {
        std::size_t written = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(100);
        while (written < keys.size() && std::chrono::steady_clock::now() < limit) {
            pollfd ready{m_terminal, POLLIN | POLLOUT, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            if (ready.revents & POLLIN) {
                char buffer[65536];
                const ssize_t count = read(m_terminal, buffer, sizeof buffer);
                if (count > 0)
                    m_seen.append(buffer, static_cast<std::size_t>(count));
            }
            if (ready.revents & POLLOUT) {
                const ssize_t count = write(m_terminal, keys.data() + written,
                                            std::min<std::size_t>(keys.size() - written, 4096));
                if (count > 0)
                    written += static_cast<std::size_t>(count);
            }
        }
        ASSERT_EQ(written, keys.size());
    }

    // What the terminal shows until the next prompt (the prompt left out);
    // empty when none came in time.
    std::string untilPrompt(std::chrono::seconds within = kAnswerLimit) {
        static const std::string prompt = "lirvo> ";
        const auto limit = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < limit) {
            if (const std::size_t at = m_seen.find(prompt); at != std::string::npos) {
                std::string shown = m_seen.substr(0, at);
                m_seen.erase(0, at + prompt.size());
                return shown;
            }
            pollfd ready{m_terminal, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[65536];
            const ssize_t count = read(m_terminal, buffer, sizeof buffer);
            if (count <= 0)
                break;
            m_seen.append(buffer, static_cast<std::size_t>(count));
        }
        return {};
    }

    // The exit status once the launcher has ended; -1 when it did not end in time.
    int exitStatus() {
        const auto limit = std::chrono::steady_clock::now() + kAnswerLimit;
        while (std::chrono::steady_clock::now() < limit) {
            char buffer[4096];
            pollfd ready{m_terminal, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0 && read(m_terminal, buffer, sizeof buffer) <= 0) {
                // The terminal closed with the launcher's end.
            }
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

private:
    pid_t m_pid{-1};
    int m_terminal{-1};
    bool m_ended{false};
    std::string m_seen;
};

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

// A word of any size pasted at the prompt (a minified file, say) is refused at once with no command
// suggested, in one short line, and the prompt stays; it does not go into the history. (The
// terminal's line editing takes most of the time a paste of megabytes costs; each size is a test
// of its own, with a loose limit.)
void aPastedWordIsRefusedInOneShortLine(std::size_t bytes) {
    AfterTheGuide launcher;
    ASSERT_TRUE(launcher.atThePrompt());
    TerminalRun& run = launcher.run();
    const std::string head(80, 'x');
    const auto started = std::chrono::steady_clock::now();
    // As a terminal pastes it: between the bracketed-paste marks, then Return.
    run.typeMany("\x1b[200~" + std::string(bytes, 'x') + "\x1b[201~\r");
    const std::string shown = run.untilPrompt(std::chrono::seconds(100));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(100)) << "a loose limit";
    const std::string says = "lirvo: unknown command: " + head + "… (" + std::to_string(bytes) +
                             " bytes) (lirvo --help lists the commands)\r\n";
    const std::size_t told = shown.find("lirvo: unknown command: ");
    ASSERT_NE(told, std::string::npos) << shown.substr(shown.size() > 400 ? shown.size() - 400 : 0);
    EXPECT_EQ(shown.substr(told, says.size()), says);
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

TEST(LauncherPromptTest, AWordOfAMegabyteIsRefusedAtOnceInOneShortLine) {
    aPastedWordIsRefusedInOneShortLine(1'000'000);
}

TEST(LauncherPromptTest, AWordOfTenMegabytesIsRefusedAtOnceInOneShortLine) {
#if defined(__SANITIZE_ADDRESS__)
    // The terminal's line editing of ten megabytes takes a minute in the plain build and past two
    // under the sanitizers; there the megabyte's case stands for both.
    GTEST_SKIP() << "ten megabytes at the prompt: the plain build's case";
#endif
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

} // namespace
