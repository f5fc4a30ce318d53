#include "net/ProxyScriptProcess.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Posix.h"
#include "net/ProxyScriptWire.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace net {

namespace {

using ScriptClock = std::chrono::steady_clock;

// The engine inside the child stops a script it can stop (a plain loop, a
// regular expression) this much before the parent's kill, so that such a
// run ends with the engine's own error and a normal exit; the kill remains
// for the native loops that never ask the time.
constexpr double kEngineLead = 0.01;
// How long a child that answered waits for its script's next run before it
// is ended: long enough for the requests of one screen, which come together.
constexpr double kScriptChildIdleSeconds = 2.0;

core::Error scriptRunError(int code, std::string message) {
    return core::Error{ProxyAutoConfiguration::kErrorDomain, code, std::move(message), core::Value()};
}

// The helper could not be started or did not begin: the script itself never ran.
core::Error helperNotBegunError(std::string message) {
    return core::Error{ProxyAutoConfiguration::kErrorDomain, ProxyAutoConfiguration::kErrorHelper,
                       std::move(message),
                       core::Value::dictionary({{ProxyScriptProcess::kNotBegunKey, core::Value(true)}})};
}

bool isProgram(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string helperBesideProgram() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string path(self, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + ProxyScriptProcess::kHelperName;
}

// One helper process and its end of the channel; `program` and `script` say
// which runs it may serve again.
// What tells one script from another without keeping its text (every run
// sends the text whole, and a kept copy would stay as long as the child).
struct ScriptFingerprint {
    std::size_t length{0};
    std::size_t hash{0};

    static ScriptFingerprint of(std::string_view script) {
        return {script.size(), std::hash<std::string_view>{}(script)};
    }
    bool operator==(const ScriptFingerprint&) const = default;
};

struct ScriptChild {
    pid_t pid{0};
    int fd{-1};
    std::string program;
    ScriptFingerprint script;
};

// The helpers started and not yet reaped, by process id (0: a free slot),
// for endEveryChildNow: plain atomics, read without a lock.
std::array<std::atomic<pid_t>, ProxyScriptProcess::kMaxChildren>& liveChildren() {
    static std::array<std::atomic<pid_t>, ProxyScriptProcess::kMaxChildren> children{};
    return children;
}

// Takes a free slot for a child about to start (-1 for it): the slot is
// taken before the start, so a full table refuses the start rather than
// leaving a child unknown. Its index, or none.
std::optional<std::size_t> reserveChildSlot() {
    auto& children = liveChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        pid_t free = 0;
        if (children[i].compare_exchange_strong(free, -1))
            return i;
    }
    return std::nullopt;
}

void forgetChild(pid_t pid) {
    for (std::atomic<pid_t>& slot : liveChildren()) {
        pid_t known = pid;
        if (slot.compare_exchange_strong(known, 0))
            return;
    }
}

// Ends a child at once (an idle one has nothing to lose, a runaway nothing to
// give), with whatever it started in its process group, and reaps it. It is
// forgotten before it is reaped: until then its id is not given to another
// process.
void endScriptChild(ScriptChild& child) {
    ::close(child.fd);
    ::kill(-child.pid, SIGKILL);
    ::kill(child.pid, SIGKILL);
    forgetChild(child.pid);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The one child kept between runs, and the thread that ends it once it has
// idled kScriptChildIdleSeconds. Never destroyed: runs may go on while the
// process exits (and a kept child reads the end of its channel then, and ends).
struct KeptScriptChild {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<ScriptChild> idle;
    ScriptClock::time_point idleSince;
    bool retiring{false};
};

KeptScriptChild& keptScriptChild() {
    static KeptScriptChild* kept = new KeptScriptChild;
    return *kept;
}

void retireIdleScriptChildren() {
    KeptScriptChild& kept = keptScriptChild();
    std::unique_lock guard(kept.lock);
    for (;;) {
        if (!kept.idle) {
            kept.changed.wait(guard);
            continue;
        }
        const auto due = kept.idleSince + std::chrono::duration_cast<ScriptClock::duration>(
                                              std::chrono::duration<double>(kScriptChildIdleSeconds));
        if (ScriptClock::now() < due) {
            kept.changed.wait_until(guard, due);
            continue;
        }
        ScriptChild child = std::move(*kept.idle);
        kept.idle.reset();
        guard.unlock();
        endScriptChild(child);
        guard.lock();
    }
}

// The kept child when it serves this program and script and is still there.
std::optional<ScriptChild> takeScriptChild(const std::string& program, std::string_view script) {
    std::optional<ScriptChild> child;
    {
        KeptScriptChild& kept = keptScriptChild();
        std::lock_guard guard(kept.lock);
        child.swap(kept.idle);
    }
    if (!child)
        return std::nullopt;
    int status = 0;
    if (child->program != program || child->script != ScriptFingerprint::of(script) ||
        ::waitpid(child->pid, &status, WNOHANG) != 0) {
        endScriptChild(*child);
        return std::nullopt;
    }
    return child;
}

void keepScriptChild(ScriptChild child) {
    std::optional<ScriptChild> replaced;
    {
        KeptScriptChild& kept = keptScriptChild();
        std::lock_guard guard(kept.lock);
        replaced.swap(kept.idle);
        kept.idle = std::move(child);
        kept.idleSince = ScriptClock::now();
        if (!kept.retiring) {
            kept.retiring = true;
            std::thread(retireIdleScriptChildren).detach();
        }
        kept.changed.notify_all();
    }
    if (replaced)
        endScriptChild(*replaced);
}

std::optional<ScriptChild> spawnScriptChild(const std::string& program, std::string_view script,
                                            int* failure) {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        *failure = errno;
        return std::nullopt;
    }
    // The child's standard input and output are its end of the channel; nothing else this process
    // holds open goes with it, and it starts with no signal blocked and every signal at its
    // default. Each call of the start is checked: a child never runs without what it was meant to get.
    core::Posix::Spawn request;
    request.program = program;
    request.dupes = {{channel[1], STDIN_FILENO}, {channel[1], STDOUT_FILENO}};
    request.closeFrom = STDERR_FILENO + 1;
    request.resetsSignals = true;
    // A process group of its own: what it starts is ended with it, and the
    // terminal's signals to the app's group go to the app alone (the child
    // ends when the app does: ProxyScriptChild).
    request.ownProcessGroup = true;
    const std::optional<std::size_t> slot = reserveChildSlot();
    if (!slot) {
        ::close(channel[0]);
        ::close(channel[1]);
        *failure = EAGAIN;
        return std::nullopt;
    }
    // No signal handler of this thread runs between the start and its
    // record: a process ending by a signal stops its threads in one, and
    // then ends every child it knows.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    const std::optional<pid_t> pid = core::Posix::spawn(request, failure);
    liveChildren()[*slot].store(pid ? *pid : 0);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(channel[1]);
    if (!pid) {
        ::close(channel[0]);
        return std::nullopt;
    }
    ::fcntl(channel[0], F_SETFL, ::fcntl(channel[0], F_GETFL) | O_NONBLOCK);
    return ScriptChild{*pid, channel[0], program, ScriptFingerprint::of(script)};
}

enum class ScriptExchange { Answered, NotBegun, TimedOut, Ended, Malformed };

// Feeds the request and reads the answer at once (a long script fills the
// channel before the child has read it all), until a whole answer is in, the
// child has closed its end, or a deadline has passed: `beginBy` until the
// child says the run begins, then `budget` from that moment (*begun says
// whether it did, *beganAt when).
ScriptExchange exchangeWithScriptChild(int fd, std::string_view request, ScriptClock::time_point beginBy,
                                       ScriptClock::duration budget, bool* begun,
                                       ScriptClock::time_point* beganAt, std::string* reply,
                                       std::size_t* code, std::string_view* payload) {
    std::size_t written = 0;
    *begun = false;
    ScriptClock::time_point deadline = beginBy;
    for (;;) {
        const auto now = ScriptClock::now();
        if (now >= deadline)
            return *begun ? ScriptExchange::TimedOut : ScriptExchange::NotBegun;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd wanted{fd, static_cast<short>(POLLIN | (written < request.size() ? POLLOUT : 0)), 0};
        if (::poll(&wanted, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) < 0) {
            if (errno == EINTR)
                continue;
            return ScriptExchange::Ended;
        }
        if ((wanted.revents & POLLOUT) && written < request.size()) {
            const ssize_t n = ::send(fd, request.data() + written, request.size() - written, MSG_NOSIGNAL);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                written = request.size(); // the child is gone: read what it said
        }
        if (wanted.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16384];
            const ssize_t n = core::Posix::read(fd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return ScriptExchange::Ended;
            if (n <= 0)
                continue;
            reply->append(buffer, static_cast<std::size_t>(n));
            if (!*begun) {
                switch (ProxyScriptWire::takeRunBegins(*reply)) {
                case ProxyScriptWire::Read::Whole:
                    *begun = true;
                    *beganAt = ScriptClock::now();
                    deadline = *beganAt + budget;
                    break;
                case ProxyScriptWire::Read::Malformed:
                    return ScriptExchange::Malformed;
                case ProxyScriptWire::Read::Short:
                    continue;
                }
            }
            switch (ProxyScriptWire::readReply(*reply, code, payload)) {
            case ProxyScriptWire::Read::Whole:
                return ScriptExchange::Answered;
            case ProxyScriptWire::Read::Malformed:
                return ScriptExchange::Malformed;
            case ProxyScriptWire::Read::Short:
                break;
            }
        }
    }
}

} // namespace

void ProxyScriptProcess::endIdleChild() {
    std::optional<ScriptChild> child;
    {
        KeptScriptChild& kept = keptScriptChild();
        std::lock_guard guard(kept.lock);
        child.swap(kept.idle);
    }
    if (child)
        endScriptChild(*child);
}

void ProxyScriptProcess::endEveryChildNow() {
    for (std::atomic<pid_t>& slot : liveChildren()) {
        const pid_t pid = slot.load();
        if (pid <= 0)
            continue;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
}

std::string ProxyScriptProcess::helperPath() {
    if (const char* named = std::getenv(kHelperVariable); named && *named)
        return isProgram(named) ? std::string(named) : std::string();
    static const std::string beside = helperBesideProgram();
    if (isProgram(beside))
        return beside;
#ifdef LIRVO_PROXY_SCRIPT_HELPER_BUILT
    if (isProgram(LIRVO_PROXY_SCRIPT_HELPER_BUILT))
        return LIRVO_PROXY_SCRIPT_HELPER_BUILT;
#endif
    return {};
}

std::optional<std::vector<ProxyEntry>>
ProxyScriptProcess::proxiesForUrl(std::string_view script, std::string_view url, core::Error* error,
                                  ProxyAutoConfiguration::Budget budget) {
    auto fail = [error](core::Error failure) -> std::optional<std::vector<ProxyEntry>> {
        if (error)
            *error = std::move(failure);
        return std::nullopt;
    };
    // Counted from the moment the child says the run begins: the start of a
    // new child and the request's delivery are no part of the script's run.
    const auto runSeconds = std::chrono::duration_cast<ScriptClock::duration>(
        std::chrono::duration<double>(budget.seconds > 0 ? budget.seconds : 0));
    // A script larger than the engine's whole heap cannot even be compiled.
    if (script.size() > budget.bytes || script.size() + url.size() > ProxyScriptWire::kMaxRequestBytes)
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorBudget,
                                   "The proxy script outgrew its memory budget"));
    const std::string program = helperPath();
    if (program.empty())
        return fail(
            helperNotBegunError(std::string("The proxy script helper ") + kHelperName + " was not found"));

    ProxyScriptWire::Request run;
    run.seconds = std::max(0.0, budget.seconds - kEngineLead);
    run.bytes = budget.bytes;
    run.now = core::Clock::now().timeIntervalSince1970();
    run.zone = core::dates::timeZone().name();
    run.url = std::string(url);
    run.script = std::string(script);
    const std::string request = ProxyScriptWire::requestText(run);

    // The child kept from this script's last run, else a new one; a kept one
    // that has ended meanwhile (a limit, a signal) is replaced once.
    std::optional<ScriptChild> child = takeScriptChild(program, script);
    bool kept = child.has_value();
    std::string reply;
    std::size_t code = 0;
    std::string_view payload;
    ScriptExchange outcome = ScriptExchange::Ended;
    bool begun = false;
    ScriptClock::time_point beganAt;
    for (;;) {
        if (!child) {
            int failure = 0;
            child = spawnScriptChild(program, script, &failure);
            if (!child)
                return fail(helperNotBegunError("The proxy script helper could not be started (errno " +
                                                std::to_string(failure) + ")"));
        }
        const auto beginBy = ScriptClock::now() + std::chrono::duration_cast<ScriptClock::duration>(
                                                      std::chrono::duration<double>(kBeginSeconds));
        outcome = exchangeWithScriptChild(child->fd, request, beginBy, runSeconds, &begun, &beganAt, &reply,
                                          &code, &payload);
        if (outcome == ScriptExchange::Ended && kept && !begun) {
            endScriptChild(*child);
            child.reset();
            kept = false;
            reply.clear();
            continue;
        }
        break;
    }
    // A run that began and failed says how long it ran.
    auto failRun = [&](int runCode, std::string message) {
        const double ran = std::chrono::duration<double>(ScriptClock::now() - beganAt).count();
        return fail(core::Error{ProxyAutoConfiguration::kErrorDomain, runCode, std::move(message),
                                core::Value::dictionary({{kRunSecondsKey, core::Value(ran)}})});
    };
    if (outcome == ScriptExchange::NotBegun) {
        endScriptChild(*child);
        return fail(helperNotBegunError("The proxy script helper did not begin the run in time"));
    }
    if (outcome == ScriptExchange::TimedOut) {
        endScriptChild(*child);
        return failRun(ProxyAutoConfiguration::kErrorBudget,
                       "The proxy script ran longer than its time budget");
    }
    if (outcome != ScriptExchange::Answered ||
        code > static_cast<std::size_t>(ProxyAutoConfiguration::kErrorBadUrl)) {
        endScriptChild(*child);
        const char* what = "The proxy script helper ended without an answer";
        return begun ? failRun(ProxyAutoConfiguration::kErrorHelper, what) : fail(helperNotBegunError(what));
    }
    const std::string answer(payload);
    keepScriptChild(std::move(*child));
    if (code != 0)
        return failRun(static_cast<int>(code), ProxyScriptWire::shortened(answer));
    std::vector<ProxyEntry> entries = ProxyAutoConfiguration::parseResult(answer);
    if (entries.empty())
        return failRun(ProxyAutoConfiguration::kErrorHelper,
                       "The proxy script helper ended without an answer");
    return entries;
}

} // namespace net
