/*
 * Turns a walk that breaks an invariant into a shorter script that breaks the same one, by running
 * the launcher's own binary as child processes. run makes a temporary folder, walks the seed,
 * checks that the recorded script breaks again and hands its lines to shrink, which narrows them
 * in stages. The stages build candidate scripts and ask firstBreaking for the earliest that still
 * breaks, which goes through replayUntilAnswered and replayAll to spawn and collect. They share
 * m_replays and m_timedOut, which end them early; m_program and m_folder must be set before the
 * first spawn.
 */
#include "explorer/WalkShrinker.h"

#include "core/Posix.h"
#include "explorer/Explorer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

namespace lirvo::explorer {

using launcher::LauncherOptions;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The message of the broken invariant in a run's error output: "lirvo: invariant NAME broken at ...".
std::string invariantLine(const std::string& err) {
    // Searches from the end, so the last such message counts when the output holds several.
    const std::size_t at = err.rfind("lirvo: invariant ");
    if (at == std::string::npos)
        return {};
    const std::size_t end = err.find('\n', at);
    return err.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A step's kind: its command word, and for the service's rules the rule's
// word too ("service hold", "service rewrite").
std::string kindOf(const std::string& line) {
    // "service hold x" gives "service hold", a lone "service" stays "service", and a blank line
    // gives "".
    std::istringstream words(line);
    std::string kind;
    std::string second;
    words >> kind;
    if (kind == "service" && words >> second)
        kind += " " + second;
    return kind;
}

// The candidates' lines as they stand.
std::vector<std::string> asTheyStand(const std::vector<std::string>& lines) {
    return lines;
}

// `items` without those from `from` up to (not including) `to`.
std::vector<std::string> without(const std::vector<std::string>& items, std::size_t from, std::size_t to) {
    std::vector<std::string> rest(items.begin(), items.begin() + static_cast<long>(from));
    // `to` may lie past the end: with 5 items in chunks of 3, the second chunk is 3 to 6 and is
    // cut to 5. `from` must not exceed the size.
    rest.insert(rest.end(), items.begin() + static_cast<long>(std::min(items.size(), to)), items.end());
    return rest;
}

} // namespace

WalkShrinker::WalkShrinker(LauncherOptions options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options))
    , m_out(out)
    , m_err(err) {}

pid_t WalkShrinker::spawn(const std::vector<std::string>& arguments, const std::string& outFile,
                          const std::string& errFile, std::string* error) {
    core::Posix::Spawn request;
    request.program = m_program;
    request.arguments = arguments;
    // The child has to run with the same screen, system and clock as this process, or its script
    // could behave differently; a value is passed on when it differs from the default.
    if (m_options.screenHeight != LauncherOptions::kDefaultScreenHeight)
        request.arguments.insert(request.arguments.end(),
                                 {"--screen", "320x" + std::to_string(m_options.screenHeight)});
    if (m_options.system != "7.0")
        request.arguments.insert(request.arguments.end(), {"--system", m_options.system});
    if (m_options.now != LauncherOptions::kDefaultNow)
        request.arguments.insert(request.arguments.end(), {"--now", m_options.now});
    // With /dev/null as input the child cannot wait on the terminal, and its output stays out of
    // this process's own. O_TRUNC matters because file names are used again from batch to batch.
    request.opens = {{STDIN_FILENO, "/dev/null", O_RDONLY, 0},
                     {STDOUT_FILENO, outFile, O_WRONLY | O_CREAT | O_TRUNC, 0600},
                     {STDERR_FILENO, errFile, O_WRONLY | O_CREAT | O_TRUNC, 0600}};
    int failed = 0;
    const std::optional<pid_t> child = core::Posix::spawn(request, &failed);
    if (!child) {
        *error = std::string("the launcher cannot be started: ") + std::strerror(failed);
        return -1;
    }
    return *child;
}

WalkShrinker::Run WalkShrinker::collect(pid_t child, const std::string& errFile, const std::string& error,
                                        bool limited) {
    Run run;
    // A child that never started is reported as a run of its own kind, so callers need no separate
    // error path.
    if (child < 0) {
        run.broken = "no-run";
        run.line = error;
        return run;
    }
    int status = 0;
    // Past the time limit a replay is ended and counts as timed out.
    const auto limit = std::chrono::steady_clock::now() + kReplayTimeLimit;
    for (;;) {
        // WNOHANG makes this return 0 while the child still runs, so the loop can look at the
        // clock between its 20 ms sleeps.
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            break;
        if (limited && std::chrono::steady_clock::now() >= limit) {
            kill(child, SIGKILL);
            // The killed child is still waited for, again after an interrupting signal, so that no
            // zombie process is left.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            // Returned before the signal check below, which would read this SIGKILL as a crash of
            // the app.
            run.broken = "timed-out";
            run.line = "the replay ran past its time limit";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) {
        run.broken = "crash";
        run.line = std::string("the app died of signal ") + strsignal(WTERMSIG(status));
        return run;
    }
    // An exit code other than this one leaves `broken` empty, which callers take as nothing
    // broken.
    if (WIFEXITED(status) && WEXITSTATUS(status) == Explorer::kInvariantBroken) {
        run.line = invariantLine(readFile(errFile));
        // "lirvo: invariant text broken at ..." gives "text". An invariant's name must therefore
        // be a single word; with no such line in the file, `broken` stays empty.
        std::istringstream words(run.line);
        std::string word;
        words >> word >> word >> run.broken; // "lirvo:" "invariant" NAME
    }
    return run;
}

WalkShrinker::Run WalkShrinker::launch(const std::vector<std::string>& arguments,
                                       const std::string& outFile) {
    // Runs without a time limit and is not counted in m_replays: the walk itself may take as long
    // as it needs.
    const std::string errFile = m_folder + "/err";
    std::string error;
    const pid_t child = spawn(arguments, outFile, errFile, &error);
    return collect(child, errFile, error, false);
}

std::vector<WalkShrinker::Run> WalkShrinker::replayAll(const std::vector<std::vector<std::string>>& scripts) {
    // Side by side, each in a process and files of its own; all are waited for.
    std::vector<pid_t> children;
    // The files are named by position in the batch, so the next batch overwrites them. That works
    // because each child here is waited for, and its error file read, before this returns.
    std::vector<std::string> bases;
    // Sized up front, since spawn is given a pointer to an element and the vector must not move.
    std::vector<std::string> errors(scripts.size());
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        ++m_replays;
        const std::string& base = bases.emplace_back(m_folder + "/try-" + std::to_string(i));
        {
            // The inner scope closes the file, so the script is fully written before the child
            // opens it.
            std::ofstream file(base + ".lirvo");
            for (const std::string& line : scripts[i])
                file << line << "\n";
        }
        children.push_back(
            spawn({"--script", base + ".lirvo", "--check"}, base + ".out", base + ".err", &errors[i]));
    }
    std::vector<Run> runs;
    // Waiting starts after the whole batch is running; collecting inside the loop above would run
    // the replays one after another.
    for (std::size_t i = 0; i < scripts.size(); ++i)
        runs.push_back(collect(children[i], bases[i] + ".err", errors[i], true));
    return runs;
}

std::vector<WalkShrinker::Run>
WalkShrinker::replayUntilAnswered(const std::vector<std::vector<std::string>>& scripts,
                                  const std::string& broken) {
    // A replay that timed out neither breaks nor holds: it is run again (alone), a few times at most.
    std::vector<Run> runs = replayAll(scripts);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // With 3 retries a script is run at most 4 times: the first run, then again = 0, 1 and 2;
        // at 3 the shrinking is given up.
        for (int again = 0; timedOut(runs[i], broken); ++again) {
            if (again == kTimedOutRetries) {
                m_timedOut = true;
                runs.resize(i); // the ones before it still count, in order
                return runs;
            }
            // Reuses the files of try-0, which is harmless as the whole batch has been collected
            // by now.
            runs[i] = replayAll({scripts[i]}).front();
        }
    }
    return runs;
}

bool WalkShrinker::timedOut(const Run& run, const std::string& broken) {
    // "settles" counts as a timeout unless the walk itself broke "settles"; then it is the very
    // result being looked for.
    return run.broken == "timed-out" || (run.broken == "settles" && broken != "settles");
}

bool WalkShrinker::outOfTime() const {
    // Asked between batches, not within them, so the count can pass the budget: at 999 a batch of
    // 4 still runs and ends at 1003. m_timedOut is not reset, so once set it ends the remaining
    // stages too.
    return m_replays >= kReplayBudget || m_timedOut;
}

std::vector<std::string>
WalkShrinker::minimise(std::vector<std::string> items,
                       const std::function<std::vector<std::string>(const std::vector<std::string>&)>& script,
                       const std::string& broken) {
    // Delta debugging: leave out one of n chunks at a time; a smaller set that
    // still breaks the same invariant is kept, else the chunks halve. The
    // candidates are replayed a few side by side, and the first of them in
    // order that breaks is taken, whichever ended first: the same walk shrinks
    // to the same script.
    std::size_t chunks = 2;
    while (items.size() >= 2 && !outOfTime()) {
        // Rounded up, so the size is at least 1 and below the item count, and no candidate is
        // empty. 10 items in 2 chunks give 5 and 5; in 4 chunks the size is 3, giving 3, 3, 3 and
        // 1.
        const std::size_t size = (items.size() + chunks - 1) / chunks;
        std::vector<std::vector<std::string>> candidates;
        for (std::size_t start = 0; start < items.size(); start += size)
            candidates.push_back(without(items, start, start + size));
        if (const std::optional<std::size_t> found = firstBreaking(candidates, script, broken)) {
            items = std::move(candidates[*found]);
            // One chunk is gone, so one fewer keeps the chunk size about the same: 10 items in 4
            // chunks lose 3, and the 7 left in 3 chunks are again cut by 3.
            chunks = std::max<std::size_t>(chunks - 1, 2);
            continue;
        }
        // Chunks were single items already, so leaving out any one of them was tried, unless time
        // ran out first.
        if (chunks >= items.size())
            break;
        chunks = std::min(items.size(), chunks * 2);
    }
    return items;
}

std::optional<std::size_t> WalkShrinker::firstBreaking(
    const std::vector<std::vector<std::string>>& candidates,
    const std::function<std::vector<std::string>(const std::vector<std::string>&)>& script,
    const std::string& broken) {
    // hardware_concurrency may return 0 when unknown, which the clamp raises to 1; 16 threads give
    // 8, cut to 4. The number changes the speed and the replays spent, while the pick stays the
    // first in order.
    const std::size_t together =
        std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, kMostReplaysTogether);
    for (std::size_t first = 0; first < candidates.size() && !outOfTime(); first += together) {
        std::vector<std::vector<std::string>> batch;
        std::vector<std::size_t> picked;
        for (std::size_t i = first; i < std::min(candidates.size(), first + together); ++i) {
            std::vector<std::string> lines = script(candidates[i]);
            // A candidate without lines is skipped, so positions in the batch and in `candidates`
            // can differ; `picked` maps them back. If 5 of 4 to 7 is skipped, picked is 4, 6, 7
            // and run 1 stands for candidate 6.
            if (lines.empty())
                continue;
            batch.push_back(std::move(lines));
            picked.push_back(i);
        }
        const std::vector<Run> runs = replayUntilAnswered(batch, broken);
        // Goes by the runs, not the batch: they are fewer when a replay kept timing out, and a
        // later candidate must not be taken over one that gave no answer.
        for (std::size_t j = 0; j < runs.size(); ++j)
            if (runs[j].broken == broken)
                return picked[j];
    }
    return std::nullopt;
}

std::vector<std::string> WalkShrinker::removeRuns(std::vector<std::string> lines, const std::string& broken) {
    // Steps that only work together (opening a picker and choosing in it) go
    // only together: runs of a few neighbouring steps are left out in turn,
    // the widest first.
    for (std::size_t width = kWidestRun; width >= 2 && !outOfTime(); --width) {
        for (std::size_t start = 0; start + width <= lines.size() && !outOfTime();) {
            std::vector<std::vector<std::string>> candidates;
            // When the run is as long as the script, the candidate is empty and firstBreaking
            // skips it, so the script never shrinks to nothing.
            for (std::size_t at = start; at + width <= lines.size(); ++at)
                candidates.push_back(without(lines, at, at + width));
            const std::optional<std::size_t> found = firstBreaking(candidates, asTheyStand, broken);
            if (!found)
                break;
            lines = std::move(candidates[*found]);
            // The positions before the hit did not break, so the search goes on from it instead of
            // starting over. A hit at index 2 from start 0 sets start to 2, where the steps after
            // the removed run now stand.
            start += *found;
        }
    }
    return lines;
}

std::vector<std::string> WalkShrinker::shrink(std::vector<std::string> lines, const std::string& broken) {
    // First the walk's last steps alone, from a fresh launch: the shortest
    // tail of 1, 2, 4, ... steps that still breaks, when one does.
    std::vector<std::vector<std::string>> tails;
    // The whole script is left out, as it is known to break: 10 lines give tails of 1, 2, 4 and 8.
    // Shortest first matters, because firstBreaking takes the earliest that breaks.
    for (std::size_t count = 1; count < lines.size(); count *= 2)
        tails.emplace_back(lines.end() - static_cast<long>(count), lines.end());
    if (const std::optional<std::size_t> found = firstBreaking(tails, asTheyStand, broken))
        lines = std::move(tails[*found]);
    // Then the kinds of step (each kind's steps left out together, the kinds
    // themselves delta-debugged), then the steps one chunk at a time.
    const auto ofKinds = [&lines](const std::vector<std::string>& kinds) {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (std::find(kinds.begin(), kinds.end(), kindOf(line)) != kinds.end())
                kept.push_back(line);
        return kept;
    };
    // Kinds are listed by first appearance, which keeps the candidates, and so the result, the
    // same for the same walk.
    std::vector<std::string> kinds;
    for (const std::string& line : lines) {
        const std::string kind = kindOf(line);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    kinds = minimise(std::move(kinds), ofKinds, broken);
    lines = ofKinds(kinds);
    lines = minimise(std::move(lines), asTheyStand, broken);
    return removeRuns(std::move(lines), broken);
}

// Returns 0 when the walk broke nothing, 2 when the folder or the result file cannot be made, and
// kInvariantBroken once the walk broke something, whether or not it could be shrunk.
int WalkShrinker::run() {
    m_started = std::chrono::steady_clock::now();
    std::error_code failure;
    m_program = std::filesystem::read_symlink("/proc/self/exe", failure).string();
    // mkdtemp replaces the X's in place, so the string must be writable.
    std::string folder = std::filesystem::temp_directory_path(failure).string() + "/lirvo-shrink-XXXXXX";
    if (failure || mkdtemp(folder.data()) == nullptr) {
        m_err << "lirvo: no folder for the shrinking can be made\n";
        return 2;
    }
    m_folder = folder;
    // Removes the scratch folder on each return from here on; the result is written to the current
    // folder and outlives it.
    struct Cleanup {
        std::string folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};

    // The seed must be set by the caller: it is read without a check.
    const std::string seed = std::to_string(*m_options.exploreSeed);
    const std::string walkFile = m_folder + "/walk.lirvo";
    // The walk's standard output is its script, so it is sent to a file that is read back below.
    const Run walk = launch({"--explore", seed, "--steps", std::to_string(m_options.exploreSteps)}, walkFile);
    if (walk.broken.empty()) {
        m_out << "the walk of seed " << seed << " broke no invariant\n";
        return 0;
    }
    std::vector<std::string> lines;
    std::istringstream text(readFile(walkFile));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    m_out << "the walk of seed " << seed << " broke " << walk.broken << " after " << lines.size()
          << " steps: " << walk.line << "\n";
    // Shows the finding before the replays, which can take long.
    m_out.flush();
    // Shrinking compares replays with the walk, so the full script has to break the same invariant
    // first. `again` is empty when that replay kept timing out.
    const std::vector<Run> again = replayUntilAnswered({lines}, walk.broken);
    if (again.empty() || again.front().broken != walk.broken) {
        m_err << "lirvo: the walk's script does not break " << walk.broken << " again; nothing to shrink\n";
        return Explorer::kInvariantBroken;
    }
    lines = shrink(std::move(lines), walk.broken);
    const std::string path =
        (std::filesystem::current_path(failure) / ("lirvo-explore-" + seed + ".lirvo")).string();
    std::ofstream file(path);
    file << "# seed " << seed << ": " << lines.size() << " steps break " << walk.broken
         << " (lirvo --script FILE --check)\n";
    for (const std::string& line : lines)
        file << line << "\n";
    // Closed before the check, so that a failure in writing out the last buffered lines is seen as
    // well.
    file.close();
    if (!file) {
        m_err << "lirvo: the shrunk script cannot be written to " << path << "\n";
        return 2;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_started)
            .count();
    m_out << "shrunk to " << lines.size() << " steps in " << m_replays << " replays, " << seconds
          << " s: " << path << "\n";
    if (m_timedOut)
        m_out << "the shrinking stopped early: a replay timed out " << kTimedOutRetries + 1
              << " times in a row; a shorter script may still break\n";
    else if (m_replays >= kReplayBudget)
        m_out << "the budget of " << kReplayBudget
              << " replays was spent before the shrinking ended; a shorter script may still break\n";
    return Explorer::kInvariantBroken;
}

} // namespace lirvo::explorer
