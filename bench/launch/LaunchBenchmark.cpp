// How long the app takes to come up and to walk its default journey, with
// the embedded booking stand-in included, and how much memory that takes.
//
//   ProcessStartToHomeScreen  the `lirvo` program on a home that has seen the
//                             guide: process start, stand-in, launch sequence,
//                             home screen checked, exit
//   LaunchToHomeScreen        the same inside this process: stand-in start,
//                             launch sequence and activation until the home
//                             screen shows (the real one, registered as the
//                             program registers it, not its placeholder)
//   DefaultJourney            the `lirvo` program's default journey on a
//                             fresh home, start to exit
//   RefusedLongWord/N         the `lirvo` program given a script of one word
//                             of N bytes: start to its refusal
// Counters: peak_rss_kb is the peak resident size of the launcher process
// (the child for the program runs, this process for the in-process run). A
// child's figure is at least this process's size when it was started, so
// the program runs come first, while this process is still small.
// child_cpu_ms is the processor time (user and system) of one program run:
// the benchmark's own cpu_time is this process's, which only waits.
// With --loaded (or --loaded=N) the run is a loaded sitting: a busy process
// on every core but one (or N of them) for the whole run (LoadedSitting.h).
#include "BenchmarkRun.h"
#include "LoadedSitting.h"
#include "launcher/Launcher.h"
#include "launcher/LauncherOptions.h"
#include "shell/ScreenFactory.h"
#include "world/AppScreens.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A folder for the run, removed at the end: in memory when the machine
// offers it, as the launcher's own fresh homes are.
class Scratch {
public:
    Scratch() {
        const bool inMemory =
            std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK | X_OK) == 0;
        std::string pattern =
            (inMemory ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
            "/lirvo-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

struct ChildRun {
    int status{-1};
    long peakKilobytes{0};
    double cpuMilliseconds{0};
};

double milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// Runs the launcher with its output thrown away; waits for it.
ChildRun runLauncher(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{LIRVO_LAUNCHER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.peakKilobytes = usage.ru_maxrss;
            run.cpuMilliseconds = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// A home that has been through the guide, and a script that checks the home screen.
struct SecondLaunch {
    Scratch scratch;
    std::string home{scratch.file("home")};
    std::string script{scratch.file("home-screen.txt")};

    SecondLaunch() {
        std::ofstream(script) << "expect \"RootViewController\"\n";
        if (runLauncher({"--journey", "first-launch", "--home", home}).status != 0)
            std::abort();
    }
};

void ProcessStartToHomeScreen(benchmark::State& state) {
    SecondLaunch prepared;
    long peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        ChildRun run = runLauncher({"--home", prepared.home, "--script", prepared.script});
        if (run.status != 0) {
            state.SkipWithError("the launcher failed");
            break;
        }
        peak = std::max(peak, run.peakKilobytes);
        cpu += run.cpuMilliseconds;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peak);
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ProcessStartToHomeScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void DefaultJourney(benchmark::State& state) {
    long peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        ChildRun run = runLauncher({});
        if (run.status != 0) {
            state.SkipWithError("the default journey failed");
            break;
        }
        peak = std::max(peak, run.peakKilobytes);
        cpu += run.cpuMilliseconds;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peak);
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(DefaultJourney)->Unit(benchmark::kMillisecond)->UseRealTime();

// A script of one word of state.range(0) bytes (a minified file given by mistake): the program's
// start to its refusal (exit 2), which must not grow with the word beyond reading it.
void RefusedLongWord(benchmark::State& state) {
    Scratch scratch;
    const std::string script = scratch.file("one-word.txt");
    std::ofstream(script) << std::string(static_cast<std::size_t>(state.range(0)), 'x') << "\n";
    long peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        ChildRun run = runLauncher({"--script", script});
        if (run.status != 2) {
            state.SkipWithError("the word was not refused");
            break;
        }
        peak = std::max(peak, run.peakKilobytes);
        cpu += run.cpuMilliseconds;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peak);
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(RefusedLongWord)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void LaunchToHomeScreen(benchmark::State& state) {
    SecondLaunch prepared;
    lirvo::world::registerBuiltScreens();
    if (!lirvo::ScreenFactory::shared().isRegistered("RootViewController")) {
        state.SkipWithError("the home screen is not registered");
        return;
    }
    for (auto _ : state) {
        lirvo::launcher::LauncherOptions options;
        options.home = prepared.home;
        std::ostringstream out;
        std::ostringstream err;
        lirvo::launcher::Launcher launcher(options, out, err);
        if (!launcher.prepare() || !launcher.launchApp() ||
            launcher.visibleScreenName() != "RootViewController") {
            state.SkipWithError("the launch did not reach the home screen");
            break;
        }
        benchmark::DoNotOptimize(out.str().size());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(LaunchToHomeScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const auto sitting = LoadedSitting::fromCommandLine(argc, argv); // before any thread starts
    return BenchmarkRun::runSpecified(argc, argv);
}
