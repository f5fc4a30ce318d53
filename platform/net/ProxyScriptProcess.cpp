#include "net/ProxyScriptProcess.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace net {

namespace {

using ScriptClock = std::chrono::steady_clock;

// The first line of a run's request, so that a helper of another build (or
// another program named by mistake) is refused, not misread.
constexpr std::string_view kScriptWireHeader = "lirvo-proxy-script 1";
// The most a request may carry (its script and URL), and the most an answer
// may: the child sends the first entries of a long list and a shortened
// error text, so more than this is no answer of the helper's.
constexpr std::size_t kMaxScriptRequestBytes = 64u * 1024u * 1024u;
constexpr std::size_t kMaxScriptReplyBytes = 256u * 1024u;
constexpr std::size_t kMaxScriptListBytes = 64u * 1024u;
constexpr std::size_t kMaxScriptMessageBytes = 4096u;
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

std::string shortenedText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, core::text::utf8WholeSequencesLength(text.substr(0, limit)))) + "…";
}

// Numbers cross in the shortest form that reads back the same, whatever
// locale either side has set.
std::string numberText(double value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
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

// The entries as the script language writes them; the parent reads them back
// with ProxyAutoConfiguration::parseResult, which gives the same entries.
std::string listText(const std::vector<ProxyEntry>& entries) {
    std::string text;
    for (const ProxyEntry& entry : entries) {
        std::string item;
        switch (entry.type) {
        case ProxyEntry::Type::None:
            item = "DIRECT";
            break;
        case ProxyEntry::Type::Http:
            item = "PROXY ";
            break;
        case ProxyEntry::Type::Https:
            item = "HTTPS ";
            break;
        case ProxyEntry::Type::Socks:
            item = "SOCKS ";
            break;
        case ProxyEntry::Type::AutoConfigurationUrl:
            continue;
        }
        if (entry.type != ProxyEntry::Type::None)
            item += entry.host + ":" + std::to_string(entry.port);
        if (!text.empty() && text.size() + item.size() + 2 > kMaxScriptListBytes)
            break;
        if (!text.empty())
            text += "; ";
        text += item;
    }
    return text;
}

bool writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Takes one line off the front of `rest`.
std::optional<std::string_view> takeLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

std::optional<std::size_t> lengthOf(std::optional<std::string_view> line) {
    if (!line || line->empty() || line->size() > 12 ||
        line->find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::strtoull(std::string(*line).c_str(), nullptr, 10));
}

std::optional<double> numberOf(std::optional<std::string_view> line) {
    if (!line || line->empty() || line->size() > 40)
        return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(line->data(), line->data() + line->size(), value);
    if (read.ec != std::errc() || read.ptr != line->data() + line->size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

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

// One helper process and its end of the channel; `program` and `script` say
// which runs it may serve again.
struct ScriptChild {
    pid_t pid{0};
    int fd{-1};
    std::string program;
    ScriptFingerprint script;
};

// Ends a child at once (an idle one has nothing to lose, a runaway nothing to
// give), with whatever it started in its process group, and reaps it.
void endScriptChild(ScriptChild& child) {
    ::close(child.fd);
    ::kill(-child.pid, SIGKILL);
    ::kill(child.pid, SIGKILL);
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    // Nothing else this process holds open goes with the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A process group of its own: what it starts is ended with it, and the
    // terminal's signals to the app's group go to the app alone (the child
    // ends when the app does, see serve()).
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::string path = program;
    char* arguments[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (spawned != 0) {
        ::close(channel[0]);
        *failure = spawned;
        return std::nullopt;
    }
    ::fcntl(channel[0], F_SETFL, ::fcntl(channel[0], F_GETFL) | O_NONBLOCK);
    return ScriptChild{pid, channel[0], program, ScriptFingerprint::of(script)};
}

enum class ScriptExchange { Answered, TimedOut, Ended, Malformed };

// "CODE\nLENGTH\nPAYLOAD": whether `reply` holds a whole answer (and
// nothing more), is still short of one, or cannot be one.
ScriptExchange readScriptReply(std::string_view reply, std::size_t* code, std::string_view* payload,
                               bool* complete) {
    *complete = false;
    std::string_view rest = reply;
    std::optional<std::string_view> codeLine = takeLine(rest);
    std::optional<std::string_view> lengthLine = codeLine ? takeLine(rest) : std::nullopt;
    if (!lengthLine)
        return reply.size() > 32 ? ScriptExchange::Malformed : ScriptExchange::Answered;
    const std::optional<std::size_t> number = lengthOf(codeLine);
    const std::optional<std::size_t> length = lengthOf(lengthLine);
    if (!number || !length || *length > kMaxScriptReplyBytes || rest.size() > *length)
        return ScriptExchange::Malformed;
    if (rest.size() < *length)
        return ScriptExchange::Answered;
    *code = *number;
    *payload = rest;
    *complete = true;
    return ScriptExchange::Answered;
}

// Feeds the request and reads the answer at once (a long script fills the
// channel before the child has read it all), until a whole answer is in, the
// child has closed its end, or the deadline has passed.
ScriptExchange exchangeWithScriptChild(int fd, std::string_view request, ScriptClock::time_point deadline,
                                       std::string* reply, std::size_t* code, std::string_view* payload) {
    std::size_t written = 0;
    for (;;) {
        const auto now = ScriptClock::now();
        if (now >= deadline)
            return ScriptExchange::TimedOut;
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
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return ScriptExchange::Ended;
            if (n > 0) {
                reply->append(buffer, static_cast<std::size_t>(n));
                bool complete = false;
                const ScriptExchange read = readScriptReply(*reply, code, payload, &complete);
                if (read != ScriptExchange::Answered || complete)
                    return read;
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
    const auto started = ScriptClock::now();
    const auto deadline =
        started + std::chrono::duration_cast<ScriptClock::duration>(
                      std::chrono::duration<double>(budget.seconds > 0 ? budget.seconds : 0));
    // A script larger than the engine's whole heap cannot even be compiled.
    if (script.size() > budget.bytes || script.size() + url.size() > kMaxScriptRequestBytes)
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorBudget,
                                   "The proxy script outgrew its memory budget"));
    const std::string program = helperPath();
    if (program.empty())
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   std::string("The proxy script helper ") + kHelperName + " was not found"));

    std::string request(kScriptWireHeader);
    request += "\n" + numberText(std::max(0.0, budget.seconds - kEngineLead)) + "\n" +
               std::to_string(budget.bytes) + "\n" + numberText(core::Clock::now().timeIntervalSince1970()) +
               "\n" + core::dates::timeZone().name() + "\n" + std::to_string(url.size()) + "\n" +
               std::to_string(script.size()) + "\n";
    request += url;
    request += script;

    // The child kept from this script's last run, else a new one; a kept one
    // that has ended meanwhile (a limit, a signal) is replaced once.
    std::optional<ScriptChild> child = takeScriptChild(program, script);
    bool kept = child.has_value();
    std::string reply;
    std::size_t code = 0;
    std::string_view payload;
    ScriptExchange outcome = ScriptExchange::Ended;
    for (;;) {
        if (!child) {
            int failure = 0;
            child = spawnScriptChild(program, script, &failure);
            if (!child)
                return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                           "The proxy script helper could not be started (errno " +
                                               std::to_string(failure) + ")"));
        }
        outcome = exchangeWithScriptChild(child->fd, request, deadline, &reply, &code, &payload);
        if (outcome == ScriptExchange::Ended && kept && reply.empty()) {
            endScriptChild(*child);
            child.reset();
            kept = false;
            continue;
        }
        break;
    }
    if (outcome == ScriptExchange::TimedOut) {
        endScriptChild(*child);
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorBudget,
                                   "The proxy script ran longer than its time budget"));
    }
    if (outcome != ScriptExchange::Answered ||
        code > static_cast<std::size_t>(ProxyAutoConfiguration::kErrorBadUrl)) {
        endScriptChild(*child);
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   "The proxy script helper ended without an answer"));
    }
    const std::string answer(payload);
    keepScriptChild(std::move(*child));
    if (code != 0)
        return fail(scriptRunError(static_cast<int>(code), shortenedText(answer, kMaxScriptMessageBytes)));
    std::vector<ProxyEntry> entries = ProxyAutoConfiguration::parseResult(answer);
    if (entries.empty())
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   "The proxy script helper ended without an answer"));
    return entries;
}

namespace {

enum class ScriptRequestRead { Whole, Short, Malformed };

struct ScriptRequest {
    double seconds{0};
    std::size_t bytes{0};
    double now{0};
    std::string zone;
    std::string url;
    std::string script;
};

// One request from the front of `buffer` (taken off it when whole).
ScriptRequestRead takeScriptRequest(std::string& buffer, ScriptRequest* request) {
    std::string_view rest = buffer;
    std::optional<std::string_view> lines[7];
    for (auto& line : lines) {
        line = takeLine(rest);
        if (!line)
            return buffer.size() > 512 ? ScriptRequestRead::Malformed : ScriptRequestRead::Short;
    }
    const std::optional<double> seconds = numberOf(lines[1]);
    const std::optional<std::size_t> bytes = lengthOf(lines[2]);
    const std::optional<double> now = numberOf(lines[3]);
    const std::optional<std::size_t> urlLength = lengthOf(lines[5]);
    const std::optional<std::size_t> scriptLength = lengthOf(lines[6]);
    if (*lines[0] != kScriptWireHeader || !seconds || *seconds < 0 || !bytes || !now || !urlLength ||
        !scriptLength || *urlLength + *scriptLength > kMaxScriptRequestBytes)
        return ScriptRequestRead::Malformed;
    if (rest.size() < *urlLength + *scriptLength)
        return ScriptRequestRead::Short;
    request->seconds = *seconds;
    request->bytes = *bytes;
    request->now = *now;
    request->zone = std::string(*lines[4]);
    request->url = std::string(rest.substr(0, *urlLength));
    request->script = std::string(rest.substr(*urlLength, *scriptLength));
    buffer.erase(0, buffer.size() - rest.size() + *urlLength + *scriptLength);
    return ScriptRequestRead::Whole;
}

double cpuSecondsUsed() {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// Ends this helper and what it started: its whole process group when it
// leads one of its own (as the client starts it), else itself alone (a
// helper started by hand shares the group of whoever started it).
[[noreturn]] void endHelperAndItsGroup(int status) {
    if (::getpgrp() == ::getpid())
        ::kill(0, SIGKILL);
    ::_exit(status);
}

// Watches the client's end of the channel while runs go on: once the client
// is gone (ended, killed), the helper ends at once with its group, whatever
// a script is doing, instead of running on until its CPU limit.
void watchForTheClientsEnd(int channel) {
    std::thread([channel] {
        for (;;) {
            pollfd wanted{channel, POLLRDHUP, 0};
            const int ready = ::poll(&wanted, 1, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (wanted.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
                endHelperAndItsGroup(0);
        }
    }).detach();
}

} // namespace

int ProxyScriptProcess::serve(int in, int out) {
    // Runs come one after another until the client closes its end (it has
    // let this child idle long enough, or ended); a child it gave up on is
    // killed instead.
    watchForTheClientsEnd(in);
    std::string buffer;
    char bytes[65536];
    for (;;) {
        ScriptRequest request;
        ScriptRequestRead read = takeScriptRequest(buffer, &request);
        while (read == ScriptRequestRead::Short) {
            const ssize_t n = ::read(in, bytes, sizeof bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 && buffer.empty())
                endHelperAndItsGroup(0);
            if (n <= 0)
                return 2;
            buffer.append(bytes, static_cast<std::size_t>(n));
            read = takeScriptRequest(buffer, &request);
        }
        if (read == ScriptRequestRead::Malformed)
            return 2;
        // Whatever the engine does, this run's CPU time ends a little after
        // its budget, should the client not be there to kill it (the limit
        // counts from the child's start, so it moves on with every run).
        const auto cpuSeconds = static_cast<rlim_t>(std::ceil(cpuSecondsUsed() + request.seconds)) + 1;
        rlimit cpu{};
        ::getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY ? cpuSeconds : std::min(cpuSeconds, cpu.rlim_max);
        ::setrlimit(RLIMIT_CPU, &cpu);
        // The date and time helpers see the moment and the zone of the request.
        core::Clock::useManual(core::Date(request.now));
        core::dates::setTimeZone(request.zone);

        ProxyAutoConfiguration::Budget budget;
        budget.seconds = request.seconds;
        budget.bytes = request.bytes;
        core::Error error;
        const std::optional<std::vector<ProxyEntry>> answer =
            ProxyAutoConfiguration::proxiesForUrl(request.script, request.url, &error, budget);
        const std::string payload =
            answer ? listText(*answer) : shortenedText(error.message, kMaxScriptMessageBytes);
        const std::string reply = (answer ? std::string("0") : std::to_string(error.code)) + "\n" +
                                  std::to_string(payload.size()) + "\n" + payload;
        if (!writeWhole(out, reply))
            return 1;
    }
}

} // namespace net
