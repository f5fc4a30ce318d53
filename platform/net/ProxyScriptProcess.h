#pragma once

#include "core/Error.h"
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxySettings.h"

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
// this threaded process), fed the request's clock, zone, URL and script over
// its standard input and answering over its standard output (one socket
// pair). Once the budget has passed since its start it is killed (SIGKILL);
// either way it is reaped before the call returns, so nothing of a run
// outlives it. Memory stays the engine's counted heap inside the child
// (ProxyAutoConfiguration's budget); the child also limits its CPU time and
// dies with its parent, should the parent die first.
//
// One child per run: each run gets a fresh engine anyway, a child kept
// between runs would carry one script's state into the next request's run,
// and a runaway has to be killed regardless. Starting one costs about a
// millisecond (bench_proxy_script).
//
// The helper is found, in this order: the program the environment variable
// LIRVO_PROXY_SCRIPT_HELPER names; "lirvo-proxy-script" beside the running
// program; the one this build made (tests, benchmarks and the launcher in the
// build tree). Without it a script gives no answer (kErrorHelper), and the
// caller goes direct: the script is never run unbounded in this process.
//
// Any thread; it blocks its caller for at most the budget.
class ProxyScriptProcess final {
public:
    static constexpr const char* kHelperName = "lirvo-proxy-script";
    static constexpr const char* kHelperVariable = "LIRVO_PROXY_SCRIPT_HELPER";

    ProxyScriptProcess() = delete;

    // As ProxyAutoConfiguration::proxiesForUrl, run in the helper: the same
    // answers and errors, and kErrorHelper when the helper could not start
    // or ended without a well-formed answer.
    static std::optional<std::vector<ProxyEntry>> proxiesForUrl(std::string_view script, std::string_view url,
                                                                core::Error* error = nullptr,
                                                                ProxyAutoConfiguration::Budget budget = {});

    // The helper program's path as found above ("" when none is there).
    static std::string helperPath();

    // The helper's side: reads one run from `in`, runs it in this process and
    // writes the outcome to `out`. The helper program's exit status.
    static int serve(int in, int out);
};

} // namespace net
