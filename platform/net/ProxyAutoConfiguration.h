#pragma once

#include "core/Error.h"
#include "net/ProxySettings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Runs a proxy auto-configuration script: its FindProxyForURL(url, host)
// with the usual helper functions (isPlainHostName, dnsDomainIs,
// localHostOrDomainIs, isResolvable, isInNet, dnsResolve, myIpAddress,
// dnsDomainLevels, shExpMatch, weekdayRange, dateRange, timeRange). The date
// and time helpers read core::Clock in the zone of core::dates.
//
// Each evaluation gets a fresh script engine with a budget of time and
// memory; a script that throws, loops, or outgrows its memory gives no
// answer and an error instead. The engine asks the time only in its
// executor, its regular expression matcher and its property operations: a
// native loop (a string search, case mapping) runs on past the budget. This
// runs in the calling process, so the client runs scripts through
// ProxyScriptProcess, whose helper program calls this. A secure URL is handed to the script as its
// scheme, host and port only, so a downloaded script never sees paths or
// queries of encrypted requests.
class ProxyAutoConfiguration final {
public:
    static constexpr const char* kErrorDomain = "ProxyAutoConfigurationErrorDomain";
    static constexpr int kErrorScript = 1;   // the script did not compile or threw
    static constexpr int kErrorBudget = 2;   // it ran out of time or memory
    static constexpr int kErrorNoAnswer = 3; // no FindProxyForURL, or an answer that is no proxy list
    static constexpr int kErrorBadUrl = 4;   // the URL has no host
    static constexpr int kErrorHelper = 5;   // the process that runs scripts (ProxyScriptProcess) failed

    struct Budget {
        double seconds{0.5};
        std::size_t bytes{32u * 1024u * 1024u};
    };

    ProxyAutoConfiguration() = delete;

    // With the standard budget: half a second and 32 MiB.
    static std::optional<std::vector<ProxyEntry>> proxiesForUrl(std::string_view script, std::string_view url,
                                                                core::Error* error = nullptr);
    static std::optional<std::vector<ProxyEntry>> proxiesForUrl(std::string_view script, std::string_view url,
                                                                core::Error* error, Budget budget);

    // "PROXY host:port; SOCKS host:port; DIRECT" in order; entries that
    // cannot be read are skipped.
    static std::vector<ProxyEntry> parseResult(std::string_view text);
};

} // namespace net
