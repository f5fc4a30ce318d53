#pragma once

#include "foundation/http/ProxyScriptFailures.h"
#include "net/ProxySettings.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
} // namespace core

namespace lirvo {

// Where a request's proxy auto-configuration script is read and run: on a
// thread of its own, never on the network thread, so that a slow or hostile
// script (run in a child process killed after half a second,
// net::ProxyScriptProcess) or a local script that never ends (a pipe, a
// device) holds up only the request that needs it. Requests with a proxy of
// their own, or none, never wait for it.
//
// Any thread.
class ProxyScriptRunner final {
public:
    // A script larger than this, read from a file or downloaded, is one that
    // cannot be read: the request goes direct (bytes). Every request reads
    // or downloads its own copy, and a screen's requests come together.
    static constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

    // One request's wait for its script: settled once, by the answer or by
    // the read time-out, whichever comes first (the other is then ignored).
    struct Wait {
        std::atomic<bool> settled{false};
        std::shared_ptr<core::Timer> timeOut; // the request thread's; owned by its run loop while scheduled
    };

    struct Outcome {
        std::optional<std::vector<net::ProxyEntry>> proxies; // none: go on without a script's proxy
        std::string why;                                     // when none: for the log
        bool toldAlready{false}; // when none: the log said it once, for every request it holds for
        // When none and not told: the log says it once per script, host and this kind a minute (a
        // script that could not be read, or was not run in time), else for every request.
        std::optional<ProxyScriptFailures::Kind> sayOnceAs;
    };

    ProxyScriptRunner() = delete;

    // Reads the script at `path` without blocking on it: opened without
    // waiting for a writer, read as bytes come, for at most `seconds` of real
    // time and until `abandoned`; none (and *why) past kMaxScriptBytes,
    // on a read error, or when time ran out. UTF-8, else ISO Latin-1.
    static std::optional<std::string> readLocalScript(const std::string& path, double seconds,
                                                      const std::atomic<bool>& abandoned, std::string* why);

    // Runs the script (read first from `localPath` when it is not empty) for
    // `url` on the runner's thread, then hands the outcome to `done` there;
    // nothing of the script is kept once it has run. `scriptAddress` is where
    // the script came from (its download address or file; "" when it came
    // from nowhere): what is remembered of a failing script is kept by it.
    static void runElsewhere(std::optional<std::string> script, std::string localPath, double readSeconds,
                             std::string url, std::string scriptAddress, std::shared_ptr<Wait> wait,
                             std::function<void(Outcome)> done);

    // The same, here and now (a synchronous request, on its caller's thread).
    // A helper or a script that cannot answer, or fails after working a
    // while, is remembered (ProxyScriptFailures): while it is, the run is
    // skipped and the request goes direct at once.
    static Outcome run(const std::optional<std::string>& script, const std::string& localPath,
                       double readSeconds, const std::string& url, const std::string& scriptAddress);

    // Remembers that the script at `scriptAddress` failed for `url` in a way
    // that skips nothing (it could not be downloaded or read: each request
    // fetches its own copy); true when the log is to say it, once per script,
    // host and kind a minute.
    static bool firstSaid(ProxyScriptFailures::Kind kind, const std::string& scriptAddress,
                          const std::string& url);
};

} // namespace lirvo
