#include "foundation/http/ProxyScriptFailures.h"

#include "core/Clock.h"

#include <algorithm>
#include <functional>

namespace lirvo {

ProxyScriptFailures& ProxyScriptFailures::shared() {
    // Never destroyed: a script may still run while the process exits.
    static ProxyScriptFailures* failures = new ProxyScriptFailures;
    return *failures;
}

ProxyScriptFailures::Fingerprint ProxyScriptFailures::fingerprintOf(std::string_view script) {
    return {script.size(), std::hash<std::string_view>{}(script)};
}

bool ProxyScriptFailures::stillHolds(double since, double now) {
    // A clock set back holds nothing longer than it says.
    return now >= since && now - since < kRememberSeconds;
}

void ProxyScriptFailures::forgetOtherThan(const Fingerprint& script, const net::ProxySettings& settings) {
    if (m_known && m_script == script && m_settings == settings)
        return;
    m_known = true;
    m_script = script;
    m_settings = settings;
    m_helperNotBegun = false;
    m_overBudget.clear();
}

bool ProxyScriptFailures::skips(std::string_view script, std::string_view host,
                                const net::ProxySettings& settings, Kind* kind) {
    const double now = core::Clock::now().timeIntervalSince1970();
    std::lock_guard guard(m_lock);
    forgetOtherThan(fingerprintOf(script), settings);
    if (m_helperNotBegun && stillHolds(m_helperNotBegunSince, now)) {
        if (kind)
            *kind = Kind::HelperNotBegun;
        return true;
    }
    m_helperNotBegun = false;
    std::erase_if(m_overBudget, [now](const HostEntry& entry) { return !stillHolds(entry.since, now); });
    const bool found = std::any_of(m_overBudget.begin(), m_overBudget.end(),
                                   [host](const HostEntry& entry) { return entry.host == host; });
    if (found && kind)
        *kind = Kind::OverBudget;
    return found;
}

bool ProxyScriptFailures::remember(Kind kind, std::string_view script, std::string_view host,
                                   const net::ProxySettings& settings) {
    const double now = core::Clock::now().timeIntervalSince1970();
    std::lock_guard guard(m_lock);
    forgetOtherThan(fingerprintOf(script), settings);
    if (kind == Kind::HelperNotBegun) {
        const bool fresh = !(m_helperNotBegun && stillHolds(m_helperNotBegunSince, now));
        m_helperNotBegun = true;
        m_helperNotBegunSince = now;
        return fresh;
    }
    std::erase_if(m_overBudget, [now](const HostEntry& entry) { return !stillHolds(entry.since, now); });
    auto known = std::find_if(m_overBudget.begin(), m_overBudget.end(),
                              [host](const HostEntry& entry) { return entry.host == host; });
    if (known != m_overBudget.end()) {
        known->since = now;
        return false;
    }
    if (m_overBudget.size() >= kMostHosts)
        m_overBudget.erase(
            std::min_element(m_overBudget.begin(), m_overBudget.end(),
                             [](const HostEntry& a, const HostEntry& b) { return a.since < b.since; }));
    m_overBudget.push_back(HostEntry{std::string(host), now});
    return true;
}

void ProxyScriptFailures::forgetAll() {
    std::lock_guard guard(m_lock);
    m_known = false;
    m_helperNotBegun = false;
    m_overBudget.clear();
}

} // namespace lirvo
