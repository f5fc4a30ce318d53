#pragma once

#include "launcher/LauncherOptions.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace lirvo::explorer {

// `--explore SEED --shrink`: walks the seed in a process of its own and, when
// an invariant breaks, replays the walk's script (`--script FILE --check`,
// each replay a process of its own) with steps left out, keeping the shortest
// script that still breaks the same invariant: first the walk's last steps alone (1, 2, 4, ...), then whole
// kinds of step (all the waits, all the service rules of one kind, ...), then chunks of steps, each by delta
// debugging (a few replays side by side), until the replays given are spent. That script is written to
// lirvo-explore-SEED.lirvo in the current folder. The budget is a count of replays, not a time: the
// same walk shrinks to the same script however loaded the machine is.
class WalkShrinker final {
public:
    // How many replays one shrinking may run: once they are spent, the shortest
    // script found so far is the answer, and the output says the budget ran out.
    static constexpr int kReplayBudget = 1000;
    // A replay that timed out (a step's requests unanswered past the launcher's limit while the
    // walk broke something else, or the replay past kReplayTimeLimit) tells nothing: it is run
    // again, at most this many times, and then the shrinking stops where it is.
    static constexpr int kTimedOutRetries = 3;
    static constexpr std::chrono::seconds kReplayTimeLimit{600};
    // At most this many replays run side by side (half the machine's cores, at least one).
    static constexpr std::size_t kMostReplaysTogether = 4;
    // The most neighbouring steps left out together after the delta debugging.
    static constexpr std::size_t kWidestRun = 4;

    WalkShrinker(launcher::LauncherOptions options, std::ostream& out, std::ostream& err);
    int run();

private:
    // What broke in a run of the launcher: "" when nothing did, else the
    // invariant's name ("crash" for a process ended by a signal).
    struct Run {
        std::string broken;
        std::string line; // its message
    };
    // A run of the launcher started (its process id, or -1 with `error` set), and waited for.
    pid_t spawn(const std::vector<std::string>& arguments, const std::string& outFile,
                const std::string& errFile, std::string* error);
    // `limited`: a replay, ended once past kReplayTimeLimit ("timed-out").
    Run collect(pid_t child, const std::string& errFile, const std::string& error, bool limited);
    Run launch(const std::vector<std::string>& arguments, const std::string& outFile);
    // Scripts replayed side by side (`--script FILE --check`), their runs in the same order.
    std::vector<Run> replayAll(const std::vector<std::vector<std::string>>& scripts);
    // As replayAll, with a replay that timed out run again (`broken`: what the walk broke); the runs
    // end at one that kept timing out.
    std::vector<Run> replayUntilAnswered(const std::vector<std::vector<std::string>>& scripts,
                                         const std::string& broken);
    static bool timedOut(const Run& run, const std::string& broken);
    // Whether the replays given to the shrinking are spent (or a replay kept timing out).
    bool outOfTime() const;
    // The smallest part of `items` found, in the time left, whose `script` (the
    // lines a set of items stands for; none to skip it) still breaks `broken`.
    std::vector<std::string>
    minimise(std::vector<std::string> items,
             const std::function<std::vector<std::string>(const std::vector<std::string>&)>& script,
             const std::string& broken);
    // Of `candidates` (each the lines `script` makes of it), the first in order whose replay
    // still breaks `broken`, a few replayed side by side; none when none does or time ran out.
    std::optional<std::size_t>
    firstBreaking(const std::vector<std::vector<std::string>>& candidates,
                  const std::function<std::vector<std::string>(const std::vector<std::string>&)>& script,
                  const std::string& broken);
    // `lines` with runs of up to `kWidestRun` neighbouring steps left out where it still breaks.
    std::vector<std::string> removeRuns(std::vector<std::string> lines, const std::string& broken);
    std::vector<std::string> shrink(std::vector<std::string> lines, const std::string& broken);

    launcher::LauncherOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::string m_program;
    std::string m_folder;
    int m_replays{0};
    bool m_timedOut{false}; // a replay timed out kTimedOutRetries times over
    std::chrono::steady_clock::time_point m_started;
};

} // namespace lirvo::explorer
