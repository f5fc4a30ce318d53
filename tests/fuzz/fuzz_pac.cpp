// Proxy auto-configuration scripts (downloaded, or a local file) on any
// text, each run for one of a few request URLs (the first byte picks it) in
// the child process the client runs scripts in, and the answer reader on the
// same text. No crash, no leak, no runaway memory, no run past its budget: a
// script that fails gives an error of the script domain, one that answers
// gives entries with a host and a port for every proxy, and whatever it does
// the run ends once its budget has passed. A crash or a sanitizer's report
// in the child ends it without an answer, which fails the run here.
//
// What an input costs is inherent: each is a script of its own, so each
// starts a helper (the child serves one script; a start costs tens of a
// plain script's runs, bench_proxy_script) and runs the script there for up
// to its 0.2 s budget, which the runaway seeds and their kin take whole.
// Nothing is set up per input beside; about 12 inputs a second here.
#include "fuzz/FuzzCheck.h"
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxyScriptProcess.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

// Hosts under reserved names: a script's lookups of them never leave the machine.
constexpr const char* kUrls[] = {
    "http://api.example.test/utf-8/hotel/list.php?city=0101",
    "https://secure.example.test:8443/pay?card=1",
    "http://127.0.0.1:8080/",
    "http://plainhost/",
};

// What a run may take past its budget on a loaded machine: starting the
// child, killing and reaping it. With eight cores asked for by thirty
// processes, 0.8 s was seen passed; a script that escaped its budget runs
// for tens of seconds, far past this.
constexpr double kReapSeconds = 1.3;

void entries(const std::vector<net::ProxyEntry>& list) {
    for (const net::ProxyEntry& entry : list) {
        if (entry.type == net::ProxyEntry::Type::None)
            continue;
        check(!entry.host.empty());
        check(entry.port > 0 && entry.port <= 65535);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* url = kUrls[data[0] % std::size(kUrls)];

    entries(net::ProxyAutoConfiguration::parseResult(script));

    // A shorter budget than the network's keeps the runs quick; the bound is the same.
    net::ProxyAutoConfiguration::Budget budget;
    budget.seconds = 0.2;
    budget.bytes = 8u * 1024u * 1024u;
    core::Error error;
    const auto started = std::chrono::steady_clock::now();
    auto answer = net::ProxyScriptProcess::proxiesForUrl(script, url, &error, budget);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Not the minute a string search would run in the engine: the child is killed at the budget.
    check(seconds <= budget.seconds + kReapSeconds);
    if (!answer) {
        check(error.domain == net::ProxyAutoConfiguration::kErrorDomain);
        check(error.code >= 1 && error.code <= 4);
        return 0;
    }
    entries(*answer);
    return 0;
}
