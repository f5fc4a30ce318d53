/*
 * Finds the proxies for a URL by running a proxy script, and turns a failure into a reason plus a
 * hint whether the log has it already. runElsewhere() puts the work on one serial queue, reads a
 * local script there if a path is given, and passes the text to run(). run() asks
 * ProxyScriptFailures whether to skip, evaluates the script, then classes and remembers the
 * failure. The lookup and the remembering must use the same helper, script key, host and settings,
 * or later requests would not find the entry.
 */
#include "foundation/http/ProxyScriptRunner.h"

#include "core/Posix.h"
#include "core/SerialQueue.h"
#include "core/Text.h"
#include "core/Url.h"
#include "foundation/http/ProxyScriptFailures.h"
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxyScriptProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace lirvo {

namespace {

constexpr int kPollSliceMilliseconds = 50; // how often a waiting read looks at `abandoned`
constexpr std::size_t kReadBytes = 16384;  // per read, as the platform's file stream reads

// One queue for all requests, so scripts run one at a time and a slow one delays those queued
// behind it.
core::SerialQueue& scriptQueue() {
    // Never destroyed: a script may still run while the process exits.
    static core::SerialQueue* queue = new core::SerialQueue("HTTPRequest proxy scripts");
    return *queue;
}

// Bytes that are not valid UTF-8 are read as Latin-1, where each byte is one character, so the
// result is valid UTF-8 either way. A byte from 0x80 up becomes two: 0xE9 turns into 0xC3 0xA9.
// That is why twice the size is reserved.
std::string textOf(const std::string& bytes) {
    if (core::text::isValidUtf8(bytes))
        return bytes;
    std::string latin;
    latin.reserve(bytes.size() * 2);
    // Taken as unsigned, because where char is signed 0xE9 would be negative and pass for ASCII.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            latin += static_cast<char>(c);
        } else {
            latin += static_cast<char>(0xC0 | (c >> 6));
            latin += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return latin;
}

} // namespace

// Reads until the end of the file, the size limit, the time-out or `abandoned`, whichever comes
// first. The time-out is looked at only when no data is ready, so an ordinary file is read whole
// even with 0 seconds, while a pipe that has a writer but no data fails at once.
std::optional<std::string> ProxyScriptRunner::readLocalScript(const std::string& path, double seconds,
                                                              const std::atomic<bool>& abandoned,
                                                              std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::string> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    // Without O_NONBLOCK a pipe with no writer would hold the open for good.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail("it could not be opened (errno " + std::to_string(errno) + ")");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    // Room for the largest script and one read past it, made once: growing
    // by doubling would hold up to three times the limit for a moment.
    std::string bytes;
    bytes.reserve(kMaxScriptBytes + kReadBytes);
    char buffer[kReadBytes];
    for (;;) {
        if (abandoned.load())
            return fail("its read was given up");
        ssize_t n = core::Posix::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            // A script of exactly the limit is accepted; one byte more is refused.
            if (bytes.size() > kMaxScriptBytes)
                return fail("it is larger than " + std::to_string(kMaxScriptBytes) + " bytes");
            continue;
        }
        // A pipe without a writer also reads as ended. What was gathered so far is the script,
        // even if it is nothing; run() then reports it as empty.
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return fail("it could not be read (errno " + std::to_string(errno) + ")");
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return fail("it did not end within its time-out");
        // Rounded down to whole milliseconds, so 1 is added below: with 0.4 ms left, poll() would
        // otherwise get 0 and the loop would spin. With 900 ms left it waits 50, with 20 left 21.
        // The result of poll() is not needed, as the next read tells what happened.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd wanted{fd, POLLIN, 0};
        ::poll(&wanted, 1, static_cast<int>(std::min<long long>(left + 1, kPollSliceMilliseconds)));
    }
    return textOf(bytes);
}

// Records a failure that run() does not record itself, such as NotRead, and returns true the first
// time it is met in a minute. It passes no skipsRuns, so the kinds kept only for the log do not
// hold back a later run. URLs that do not parse share the empty host.
bool ProxyScriptRunner::firstSaid(ProxyScriptFailures::Kind kind, const std::string& scriptAddress,
                                  const std::string& url) {
    const std::optional<core::Url> address = core::Url::parse(url);
    const std::string host = address ? core::text::toLowerAscii(address->host()) : std::string();
    return ProxyScriptFailures::shared().remember(
        kind, net::ProxyScriptProcess::helperPath(),
        ProxyScriptFailures::scriptKey(scriptAddress, std::string()), host, net::ProxySettings::system());
}

// A local path takes precedence over `script`. On success only the proxies matter; otherwise `why`
// holds the reason.
ProxyScriptRunner::Outcome ProxyScriptRunner::run(const std::optional<std::string>& script,
                                                  const std::string& localPath, double readSeconds,
                                                  const std::string& url, const std::string& scriptAddress) {
    // This flag stays false, so a read made from here is ended by the file, the size limit or the
    // time-out alone.
    static const std::atomic<bool> kNeverAbandoned{false};
    Outcome outcome;
    std::optional<std::string> text = script;
    if (!localPath.empty()) {
        text = readLocalScript(localPath, readSeconds, kNeverAbandoned, &outcome.why);
        if (!text) {
            outcome.why = "the proxy script could not be read: " + outcome.why;
            // Not remembered here: the kind is handed back so that the caller can do so, for
            // instance with firstSaid().
            outcome.sayOnceAs = ProxyScriptFailures::Kind::NotRead;
            return outcome;
        }
    }
    if (!text || text->empty()) {
        outcome.why = "the proxy script is empty";
        return outcome;
    }
    // What could not answer lately is not asked again: a screen's requests
    // would each wait for it, one after another.
    const net::ProxySettings settings = net::ProxySettings::system();
    const std::optional<core::Url> address = core::Url::parse(url);
    // Lower case, so that Example.com and example.com share one remembered failure.
    const std::string host = address ? core::text::toLowerAscii(address->host()) : std::string();
    const std::string helper = net::ProxyScriptProcess::helperPath();
    const std::string scriptKey =
        ProxyScriptFailures::scriptKey(scriptAddress.empty() ? localPath : scriptAddress, *text);
    ProxyScriptFailures& failures = ProxyScriptFailures::shared();
    if (failures.skips(helper, scriptKey, host, settings)) {
        outcome.why = "the proxy script could not answer lately";
        // Whatever makes skips() return true was reported to its caller as new when first
        // remembered, so the log need not repeat it.
        outcome.toldAlready = true;
        return outcome;
    }
    core::Error error;
    outcome.proxies = net::ProxySettings::proxiesForUrlFromScript(*text, url, &error);
    if (outcome.proxies)
        return outcome;
    outcome.why = "the proxy script gave no answer (" + error.message + ")";
    // An error from another domain goes back with its message alone. It is neither classed nor
    // remembered, so it causes no later run to be skipped.
    if (error.domain != net::ProxyAutoConfiguration::kErrorDomain)
        return outcome;
    const std::string seconds = std::to_string(static_cast<int>(ProxyScriptFailures::kRememberSeconds));
    ProxyScriptFailures::Kind kind = ProxyScriptFailures::Kind::NoAnswer;
    switch (error.code) {
    case net::ProxyAutoConfiguration::kErrorHelper:
        // The distinction decides how far the failure reaches: a helper that did not begin stops
        // the runs of every script, one that ended early concerns this script and host only.
        if (error.userInfo[net::ProxyScriptProcess::kNotBegunKey].boolValue()) {
            kind = ProxyScriptFailures::Kind::HelperNotBegun;
            outcome.why += "; no helper is started for any script for " + seconds + " s";
        } else {
            kind = ProxyScriptFailures::Kind::HelperEnded;
        }
        break;
    case net::ProxyAutoConfiguration::kErrorBudget:
        kind = ProxyScriptFailures::Kind::OverBudget;
        break;
    case net::ProxyAutoConfiguration::kErrorScript:
        kind = ProxyScriptFailures::Kind::ScriptFailed;
        break;
    default:
        break;
    }
    // A run that failed after working a while costs that while again for
    // every request: it is skipped, as one over budget is. One that failed at
    // once costs nothing, and is run again.
    const core::Value ran = error.userInfo[net::ProxyScriptProcess::kRunSecondsKey];
    // With a budget of 2 s, a script that throws after 0.6 s would be skipped and one that throws
    // after 0.1 s run again. An error without a run time counts as quick unless it is over budget.
    // HelperNotBegun is left out because its own slot already holds back all runs.
    const bool skipsRuns = kind == ProxyScriptFailures::Kind::OverBudget ||
                           (kind != ProxyScriptFailures::Kind::HelperNotBegun && ran.isNumber() &&
                            ran.doubleValue() >= ProxyScriptFailures::kSlowFailureSeconds);
    if (skipsRuns)
        outcome.why += "; it is not run for " + host + " for " + seconds + " s";
    // Said once per script, host and kind of failure a minute.
    outcome.toldAlready = !failures.remember(kind, helper, scriptKey, host, settings, skipsRuns);
    return outcome;
}

// Returns without waiting for the script. `done` is called from the script queue, and not at all
// if the request has settled before the run begins. `wait` must not be null.
void ProxyScriptRunner::runElsewhere(std::optional<std::string> script, std::string localPath,
                                     double readSeconds, std::string url, std::string scriptAddress,
                                     std::shared_ptr<Wait> wait, std::function<void(Outcome)> done) {
    scriptQueue().async([script = std::move(script), localPath = std::move(localPath), readSeconds,
                         url = std::move(url), scriptAddress = std::move(scriptAddress),
                         wait = std::move(wait), done = std::move(done)]() mutable {
        // The one copy of the script this request holds here, gone once it has run.
        Outcome outcome;
        // Moving from an optional leaves it engaged, so the captured one is reset as well.
        std::optional<std::string> text = std::move(script);
        script.reset();
        // Read here and not in run(), so that a request settling meanwhile ends the read through
        // `wait->settled`.
        if (!localPath.empty()) {
            text = readLocalScript(localPath, readSeconds, wait->settled, &outcome.why);
            if (!text) {
                outcome.why = "the proxy script could not be read: " + outcome.why;
                outcome.sayOnceAs = ProxyScriptFailures::Kind::NotRead;
            }
        }
        if (wait->settled.load())
            return; // the request went on without it
        // The path goes in as the address and not as a path: run() does not read the file again,
        // yet forms the same key. After a failed read there is no text, and the outcome filled in
        // above is passed on.
        if (text)
            outcome = run(text, std::string(), 0, url, scriptAddress.empty() ? localPath : scriptAddress);
        // Released before `done`, so the script's text is not held for as long as the callback
        // takes.
        text.reset();
        done(std::move(outcome));
    });
}

} // namespace lirvo
