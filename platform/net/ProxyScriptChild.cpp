#include "net/ProxyScriptChild.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Posix.h"
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxyScriptWire.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace net {

namespace {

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

double cpuSecondsUsed() {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

} // namespace

int ProxyScriptChild::serve(int in, int out) {
    // Runs come one after another until the client closes its end (it has
    // let this child idle long enough, or ended); a child it gave up on is
    // killed instead.
    watchForTheClientsEnd(in);
    std::string buffer;
    char bytes[65536];
    for (;;) {
        ProxyScriptWire::Request request;
        ProxyScriptWire::Read read = ProxyScriptWire::takeRequest(buffer, &request);
        while (read == ProxyScriptWire::Read::Short) {
            const ssize_t n = core::Posix::read(in, bytes, sizeof bytes);
            if (n == 0 && buffer.empty())
                endHelperAndItsGroup(0);
            if (n <= 0)
                return 2;
            buffer.append(bytes, static_cast<std::size_t>(n));
            read = ProxyScriptWire::takeRequest(buffer, &request);
        }
        if (read == ProxyScriptWire::Read::Malformed)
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
        const std::string reply =
            answer ? ProxyScriptWire::replyText(0, ProxyScriptWire::listText(*answer))
                   : ProxyScriptWire::replyText(error.code, ProxyScriptWire::shortened(error.message));
        if (!core::Posix::writeAll(out, reply))
            return 1;
    }
}

} // namespace net
