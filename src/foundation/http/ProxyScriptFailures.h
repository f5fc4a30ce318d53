#pragma once

#include "net/ProxySettings.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

// What the proxy-script runner remembers of a script that could not answer,
// so that it costs one wait and not one per request: a screen's requests
// come together, and each waited 2 s for a helper that never began, or half
// a second for a script that ran away, one after another on the runner's
// one thread.
//
// - The helper could not be started or did not begin the run: no helper is
//   started for that script for kRememberSeconds; its requests go direct at once.
// - A run passed its budget: that script is not run for that host for
//   kRememberSeconds (a script slow for one host sends no other host direct).
//
// Scripts are told apart by a fingerprint (nothing keeps a copy of one once
// it has run). Another script, or other proxy settings, forget everything
// remembered. Time is the system's clock (core::Clock).
//
// Any thread.
class ProxyScriptFailures final {
public:
    static constexpr double kRememberSeconds = 60;
    // At most this many hosts are remembered for one script; past it the
    // longest remembered goes.
    static constexpr std::size_t kMostHosts = 64;

    enum class Kind { HelperNotBegun, OverBudget };

    // The one the runner consults.
    static ProxyScriptFailures& shared();

    // Whether a run of `script` for `host` is to be skipped now (something
    // remembered of it); the kind of what is remembered in *kind.
    bool skips(std::string_view script, std::string_view host, const net::ProxySettings& settings,
               Kind* kind = nullptr);
    // Remembers a failure of `script` (for `host` when it was over budget);
    // true when it was not remembered already (the log then says it once).
    bool remember(Kind kind, std::string_view script, std::string_view host,
                  const net::ProxySettings& settings);
    // Forgets everything (tests).
    void forgetAll();

private:
    struct Fingerprint {
        std::size_t length{0};
        std::size_t hash{0};
        bool operator==(const Fingerprint&) const = default;
    };
    struct HostEntry {
        std::string host;
        double since{0};
    };

    static Fingerprint fingerprintOf(std::string_view script);
    static bool stillHolds(double since, double now);
    // Forgets everything when the script or the settings are not those remembered. Under m_lock.
    void forgetOtherThan(const Fingerprint& script, const net::ProxySettings& settings);

    std::mutex m_lock;
    bool m_known{false};
    Fingerprint m_script;
    net::ProxySettings m_settings;
    bool m_helperNotBegun{false};
    double m_helperNotBegunSince{0};
    std::vector<HostEntry> m_overBudget;
};

} // namespace lirvo
