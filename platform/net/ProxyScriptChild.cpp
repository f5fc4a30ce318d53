#include "net/ProxyScriptChild.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Posix.h"
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxyScriptWire.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace net {

namespace {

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
    std::string buffer;
    char bytes[65536];
    for (;;) {
        ProxyScriptWire::Request request;
        ProxyScriptWire::Read read = ProxyScriptWire::takeRequest(buffer, &request);
        while (read == ProxyScriptWire::Read::Short) {
            const ssize_t n = core::Posix::read(in, bytes, sizeof bytes);
            if (n == 0 && buffer.empty())
                return 0;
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
