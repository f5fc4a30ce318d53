#pragma once

#include "core/Error.h"
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxySettings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Runs a proxy auto-configuration script in a child process of its own, so
// that its budget holds whatever the script does. The engine asks the time
// only in some of its loops; its native ones (string search, case mapping)
// run for minutes on a few megabytes without asking. The child is the small
// helper program "lirvo-proxy-script", started with exec (never a copy of
// this threaded process, each call of the start checked: core::Posix::spawn),
// fed the request's clock, zone, URL and script over its standard input and
// answering over its standard output (one socket pair; the wire is
// ProxyScriptWire, the child's loop ProxyScriptChild). The child says when it has the whole request and the
// run begins: the budget counts from there, so a child slow to start (a busy machine, a checked build) or a
// long script's delivery does not eat into it; a child that has not begun within kBeginSeconds is given up.
// Once the budget has passed since the run began the child is killed (SIGKILL) and reaped before the call
// returns, so nothing of a runaway run outlives it. Memory stays
// the engine's counted heap inside the child (ProxyAutoConfiguration's budget). The child runs in a process
// group of its own, which the kill ends whole (a helper that starts programs leaves none behind); it ends
// itself and its group as soon as its channel closes, the client gone, whatever a script is doing, and
// still limits each run's CPU time.
//
// A child serves the runs of one script (each run in a fresh engine) until
// it is killed at a budget, another script is run, or it has idled two
// seconds: then it is ended and reaped, by a thread that waits for that. A
// screen's requests come together and share their script, so most runs find
// their child waiting; a start costs tens of runs (bench_proxy_script).
//
// The helper is found, in this order: the program the environment variable
// LIRVO_PROXY_SCRIPT_HELPER names; "lirvo-proxy-script" beside the running
// program; the one this build made (tests, benchmarks and the launcher in the
// build tree). Without it a script gives no answer (kErrorHelper), and the
// caller goes direct: the script is never run unbounded in this process.
//
// Any thread; it blocks its caller for at most kBeginSeconds and the budget.
class ProxyScriptProcess final {
public:
    static constexpr const char* kHelperName = "lirvo-proxy-script";
    static constexpr const char* kHelperVariable = "LIRVO_PROXY_SCRIPT_HELPER";
    // How long a child has to begin a run (to start, when it is a new one, and to take the run's
    // request) before it is given up (kErrorHelper): no part of the script's budget.
    static constexpr double kBeginSeconds = 2.0;
    // In the userInfo of a kErrorHelper error, true when the helper could not be started or did not
    // begin the run (not when it began and ended without a well-formed answer).
    static constexpr const char* kNotBegunKey = "ProxyScriptHelperNotBegun";
    // In the userInfo of an error of a run that began: the seconds from its beginning to its end (a
    // script that threw or gave no proxy list, a helper that ended without an answer, the budget), so
    // that a caller can tell a failure that cost a wait from one that cost nothing.
    static constexpr const char* kRunSecondsKey = "ProxyScriptRunSeconds";

    ProxyScriptProcess() = delete;

    // As ProxyAutoConfiguration::proxiesForUrl, run in the helper: the same
    // answers and errors, and kErrorHelper when the helper could not start
    // or ended without a well-formed answer.
    static std::optional<std::vector<ProxyEntry>> proxiesForUrl(std::string_view script, std::string_view url,
                                                                core::Error* error = nullptr,
                                                                ProxyAutoConfiguration::Budget budget = {});

    // Ends the child kept for a script's next run now, not when it has idled
    // its two seconds (tests that count the children).
    static void endIdleChild();

    // Ends every helper this process has started and not yet reaped, each
    // with its whole process group (SIGKILL), whatever program the helper is
    // and whatever it started: for a process that is ending by a signal (a
    // helper that is not ours does not end when its channel closes, and what
    // it started would be left with parent 1). Async-signal-safe: it takes no
    // lock and allocates nothing, so it may run once the process's other
    // threads are stopped wherever they were. A child is known here from the
    // moment its start returns: the start and its record run with every
    // signal blocked in the starting thread.
    static void endEveryChildNow();

    // At most this many helpers run at once (one per thread that runs
    // scripts, and the kept one); a further start fails (kErrorHelper).
    static constexpr std::size_t kMaxChildren = 64;

    // The helper program's path as found above ("" when none is there).
    static std::string helperPath();
};

} // namespace net
