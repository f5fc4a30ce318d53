#pragma once

// What the launcher tests share: running the `lirvo` program itself and
// reading what it printed.

#include "core/Bytes.h"
#include "support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

namespace lirvo::launcher {

// One run of the launcher program: its exit status and what it wrote to
// standard output and standard error.
struct LauncherRun {
    int status{-1};
    std::string out;
    std::string err;
    // runScript: the script lines its failures named, and their steps (the header's number), both
    // taken out of `err`.
    std::vector<int> failedLines;
    std::vector<int> failedSteps;
    // The line a launcher starting without --home says when it removed the temporary homes of
    // launchers no longer running (taken out of `err`, where it comes first); "" for none.
    std::string removedHomes;
};

// How that line starts.
constexpr const char* kRemovedHomes = "lirvo: removed ";

// Runs the launcher program with the arguments (already quoted for the
// shell), and the environment's variables set ("NAME='value' ..."); its
// standard error goes through a file of a temporary folder.
LauncherRun runLauncher(const std::string& arguments, const std::string& environment = "");

// Runs the commands as the launcher's script (a file of a temporary folder),
// after the other options. The "FILE:LINE: step N: " a failure names is taken
// out of `err` into `failedLines` and `failedSteps`.
LauncherRun runScript(const std::string& commands, const std::string& options = "");

// The transcript with each `texts:` and `rows:` line wrapped at the terminal's width made one line
// again (a further line "     | C", or "    | C" under rows, joins the one before as " | C"), as a
// test reads a screen's texts.
std::string unwrapped(const std::string& transcript);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// A step's lines (without its header) with the screen in force: a step that left the screen
// as it was prints "screen: unchanged (as in step N)", which gives way to step N's lines.
std::vector<std::string> screenInForce(const std::string& transcript, const std::vector<std::string>& step);

// The screen in force after the transcript's last step, its lines each after a "\n" and ending
// in one ("\nscreen: X\n...\n"), so a test finds a whole line by "\nrows: ..." or by hasLine.
std::string lastScreen(const std::string& transcript);

// Whether one of the text's lines is exactly `line`.
bool hasLine(const std::string& text, const std::string& line);

// The journeys' names, in their listed order, and a name as a test's name
// (ctest names take no '-').
std::vector<std::string> journeyNames();
std::string asTestName(std::string name);

// For a test that puts a screen of its own in place of the home screen: the
// app's own comes back when this goes, whatever the outcome, so a later test
// of the same process launches the real app.
struct RealHomeScreenAfterwards {
    RealHomeScreenAfterwards() = default;
    RealHomeScreenAfterwards(const RealHomeScreenAfterwards&) = delete;
    RealHomeScreenAfterwards& operator=(const RealHomeScreenAfterwards&) = delete;
    ~RealHomeScreenAfterwards();
};

// A home a test keeps (`--home`, `LauncherOptions::home`), and the phone's
// folder the launcher keeps beside it (pasteboards), both gone at the end.
class KeptHome final {
public:
    KeptHome() = default;
    KeptHome(const KeptHome&) = delete;
    KeptHome& operator=(const KeptHome&) = delete;
    ~KeptHome();
    const std::string& path() const { return m_dir.path(); }

private:
    support::TempDir m_dir;
};

// Plants a persistent board with one item per type and bytes in a kept
// home's world, as a hand-edited board file or another app would leave it.
void plantBoard(const KeptHome& home, const std::string& name, const std::string& owner,
                const std::vector<std::pair<std::string, core::Bytes>>& items);

} // namespace lirvo::launcher
