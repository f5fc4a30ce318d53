// The cost of one proxy script's run in the child process the client runs
// it in (net::ProxyScriptProcess): in the child kept from the script's last
// run, and in a child started for the run; beside them, the same run in the
// engine in this process (what the child does once started), and a child
// that is the smallest program there is (/bin/true: what any start costs
// here). Real time, since the waiting is for another process; the children's
// CPU time as a counter.
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxyScriptProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

constexpr const char* kScript =
    "function FindProxyForURL(url, host) {\n"
    "  if (dnsDomainIs(host, '.example.test') || shExpMatch(url, 'http://*/hotel/*'))\n"
    "    return 'PROXY proxy.example.test:3128; DIRECT';\n"
    "  return 'DIRECT';\n"
    "}\n";
constexpr const char* kUrl = "http://api.example.test/hotel/list?city=0101";

// CPU time the reaped children have used so far (user and system), in ms:
// unlike the real time, it hardly moves with what else the machine runs.
double childrenCpuMilliseconds() {
    rusage used{};
    ::getrusage(RUSAGE_CHILDREN, &used);
    return (static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3) +
           (static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3);
}

void countChildCpu(benchmark::State& state, double before) {
    state.counters["child_cpu_ms"] =
        benchmark::Counter((childrenCpuMilliseconds() - before) / static_cast<double>(state.iterations()));
}

// One run through the client's child; a run without an answer ends the benchmark with its error.
void runInChild(benchmark::State& state) {
    core::Error error;
    auto answer = net::ProxyScriptProcess::proxiesForUrl(kScript, kUrl, &error);
    if (!answer)
        state.SkipWithError(error.message.c_str());
    benchmark::DoNotOptimize(answer);
}

void BM_ProxyScriptInProcess(benchmark::State& state) {
    for (auto _ : state) {
        core::Error error;
        auto answer = net::ProxyAutoConfiguration::proxiesForUrl(kScript, kUrl, &error);
        if (!answer)
            state.SkipWithError(error.message.c_str());
        benchmark::DoNotOptimize(answer);
    }
}

// The script's kept child answers each run after the first.
void BM_ProxyScriptInKeptChild(benchmark::State& state) {
    const double before = childrenCpuMilliseconds();
    for (auto _ : state) {
        runInChild(state);
    }
    net::ProxyScriptProcess::endIdleChild();
    countChildCpu(state, before);
}

// Every run in a child of its own: started, run, ended and reaped.
void BM_ProxyScriptInNewChild(benchmark::State& state) {
    const double before = childrenCpuMilliseconds();
    for (auto _ : state) {
        runInChild(state);
        net::ProxyScriptProcess::endIdleChild();
    }
    countChildCpu(state, before);
}

// Started, fed, and reaped as a helper is; it answers nothing.
void BM_SmallestChild(benchmark::State& state) {
    ::setenv(net::ProxyScriptProcess::kHelperVariable, "/bin/true", 1);
    const double before = childrenCpuMilliseconds();
    for (auto _ : state) {
        core::Error error;
        benchmark::DoNotOptimize(net::ProxyScriptProcess::proxiesForUrl(kScript, kUrl, &error));
    }
    countChildCpu(state, before);
    ::unsetenv(net::ProxyScriptProcess::kHelperVariable);
}

} // namespace

BENCHMARK(BM_ProxyScriptInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProxyScriptInKeptChild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProxyScriptInNewChild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallestChild)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
