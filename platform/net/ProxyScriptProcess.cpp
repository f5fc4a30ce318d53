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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Waits for the child to end by itself until `deadline`, then kills it; in
// every case it is reaped before this returns. True when it exited with 0.
bool reapScriptChild(pid_t child, ScriptClock::time_point deadline) {
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        if (ScriptClock::now() >= deadline)
            break;
        ::poll(nullptr, 0, 1);
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

} // namespace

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
    const std::string helper = helperPath();
    if (helper.empty())
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   std::string("The proxy script helper ") + kHelperName + " was not found"));

    std::string request(kScriptWireHeader);
    request += "\n" + numberText(std::max(0.0, budget.seconds - kEngineLead)) + "\n" +
               std::to_string(budget.bytes) + "\n" + numberText(core::Clock::now().timeIntervalSince1970()) +
               "\n" + core::dates::timeZone().name() + "\n" + std::to_string(url.size()) + "\n" +
               std::to_string(script.size()) + "\n";
    request += url;
    request += script;

    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   "The proxy script helper could not be given its channel (errno " +
                                       std::to_string(errno) + ")"));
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
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = helper;
    char* arguments[] = {program.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    const int fd = channel[0];
    if (spawned != 0) {
        ::close(fd);
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   "The proxy script helper could not be started (errno " +
                                       std::to_string(spawned) + ")"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    // Feed the request and read the answer at once (a long script fills the
    // channel before the child has read it all), until the child closes its
    // end or the budget has passed.
    std::string reply;
    std::size_t written = 0;
    bool ended = false;
    bool tooLong = false;
    while (!ended && !tooLong) {
        const auto now = ScriptClock::now();
        if (now >= deadline)
            break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd wanted{fd, static_cast<short>(POLLIN | (written < request.size() ? POLLOUT : 0)), 0};
        if (::poll(&wanted, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((wanted.revents & POLLOUT) && written < request.size()) {
            const ssize_t n = ::send(fd, request.data() + written, request.size() - written, MSG_NOSIGNAL);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                if (written == request.size())
                    ::shutdown(fd, SHUT_WR);
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                written = request.size(); // the child is gone: read what it said
            }
        }
        if (wanted.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16384];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                reply.append(buffer, static_cast<std::size_t>(n));
                tooLong = reply.size() > kMaxScriptReplyBytes;
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                ended = true;
            }
        }
    }
    ::close(fd);
    const bool exitedWell = ended && reapScriptChild(child, deadline);
    if (!ended && !tooLong) {
        reapScriptChild(child, started); // past its budget: killed at once
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorBudget,
                                   "The proxy script ran longer than its time budget"));
    }
    if (tooLong)
        reapScriptChild(child, started);
    std::string_view rest = reply;
    const std::optional<std::size_t> code = lengthOf(takeLine(rest));
    if (!exitedWell || !code || *code > static_cast<std::size_t>(ProxyAutoConfiguration::kErrorBadUrl))
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   "The proxy script helper ended without an answer"));
    if (*code != 0)
        return fail(scriptRunError(static_cast<int>(*code), shortenedText(rest, kMaxScriptMessageBytes)));
    std::vector<ProxyEntry> entries = ProxyAutoConfiguration::parseResult(rest);
    if (entries.empty())
        return fail(scriptRunError(ProxyAutoConfiguration::kErrorHelper,
                                   "The proxy script helper ended without an answer"));
    return entries;
}

int ProxyScriptProcess::serve(int in, int out) {
    // Killed with the thread that started it, should that end first; a parent
    // gone already leaves the request unfinished, and the read below ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string request;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 2;
        if (n == 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
        if (request.size() > kMaxScriptRequestBytes + 4096)
            return 2;
    }
    std::string_view rest = request;
    if (takeLine(rest) != kScriptWireHeader)
        return 2;
    const std::optional<double> seconds = numberOf(takeLine(rest));
    const std::optional<std::size_t> bytes = lengthOf(takeLine(rest));
    const std::optional<double> now = numberOf(takeLine(rest));
    const std::optional<std::string_view> zone = takeLine(rest);
    const std::optional<std::size_t> urlLength = lengthOf(takeLine(rest));
    const std::optional<std::size_t> scriptLength = lengthOf(takeLine(rest));
    if (!seconds || !bytes || !now || !zone || !urlLength || !scriptLength || *seconds < 0 ||
        *urlLength > rest.size() || *scriptLength != rest.size() - *urlLength)
        return 2;
    // Whatever the engine does, its CPU time ends a little after its budget.
    const auto cpuSeconds = static_cast<rlim_t>(std::ceil(*seconds)) + 1;
    const rlimit cpu{cpuSeconds, cpuSeconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // The date and time helpers see the moment and the zone of the request.
    core::Clock::useManual(core::Date(*now));
    core::dates::setTimeZone(std::string(*zone));

    ProxyAutoConfiguration::Budget budget;
    budget.seconds = *seconds;
    budget.bytes = *bytes;
    core::Error error;
    const std::optional<std::vector<ProxyEntry>> answer = ProxyAutoConfiguration::proxiesForUrl(
        rest.substr(*urlLength), rest.substr(0, *urlLength), &error, budget);
    std::string reply;
    if (answer)
        reply = "0\n" + listText(*answer);
    else
        reply = std::to_string(error.code) + "\n" + shortenedText(error.message, kMaxScriptMessageBytes);
    return writeWhole(out, reply) ? 0 : 1;
}

} // namespace net
