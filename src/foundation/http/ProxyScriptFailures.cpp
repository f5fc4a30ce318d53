/*
 * Keeps a short memory of failed proxy script runs for the whole process, under one mutex: skips()
 * is asked before a run, and remember() is told of a failure. Both first drop what is out of date
 * through forgetStale(), so what they compare with is under a minute old and belongs to the
 * settings just passed. A helper that did not begin has a slot of its own, apart from the list of
 * failures by script, host and kind.
 */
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

// The prefixes keep the two sorts of key apart: a text of 120 bytes gives "text 120 " and its
// hash, which no "at " key can equal. The hash need only agree within one process, as keys stay in
// memory.
std::string ProxyScriptFailures::scriptKey(std::string_view address, std::string_view text) {
    if (!address.empty())
        return "at " + std::string(address);
    return "text " + std::to_string(text.size()) + " " + std::to_string(std::hash<std::string_view>{}(text));
}

// The end of the minute is excluded: a failure at 40 still holds at 99.9 and is gone at 100.
bool ProxyScriptFailures::stillHolds(double since, double now) {
    // A clock set back holds nothing longer than it says.
    return now >= since && now - since < kRememberSeconds;
}

void ProxyScriptFailures::forgetStale(const net::ProxySettings& settings, double now) {
    if (!m_settingsKnown || !(m_settings == settings)) {
        m_settingsKnown = true;
        m_settings = settings;
        m_failures.clear();
    }
    if (m_helperNotBegun && !stillHolds(m_helperNotBegunSince, now))
        m_helperNotBegun = false;
    std::erase_if(m_failures, [now](const Failure& failure) { return !stillHolds(failure.since, now); });
}

bool ProxyScriptFailures::skips(std::string_view helper, std::string_view script, std::string_view host,
                                const net::ProxySettings& settings, Kind* kind) {
    const double now = core::Clock::now().timeIntervalSince1970();
    std::lock_guard guard(m_lock);
    forgetStale(settings, now);
    // Tested before the script list because it applies to any script and host; a different helper
    // path is not held back.
    if (m_helperNotBegun && m_helper == helper) {
        if (kind)
            *kind = Kind::HelperNotBegun;
        return true;
    }
    auto found = std::find_if(m_failures.begin(), m_failures.end(), [&](const Failure& failure) {
        return failure.skipsRuns && failure.script == script && failure.host == host;
    });
    if (found == m_failures.end())
        return false;
    if (kind)
        *kind = found->kind;
    return true;
}

bool ProxyScriptFailures::remember(Kind kind, std::string_view helper, std::string_view script,
                                   std::string_view host, const net::ProxySettings& settings,
                                   bool skipsRuns) {
    const double now = core::Clock::now().timeIntervalSince1970();
    std::lock_guard guard(m_lock);
    forgetStale(settings, now);
    if (kind == Kind::HelperNotBegun) {
        // Worked out before the slot is overwritten below. Unlike a failure kept only for the log,
        // each repeat starts the helper's minute again.
        const bool fresh = !m_helperNotBegun || m_helper != helper;
        m_helperNotBegun = true;
        m_helper = std::string(helper);
        m_helperNotBegunSince = now;
        return fresh;
    }
    skipsRuns = skipsRuns || kind == Kind::OverBudget;
    auto known = std::find_if(m_failures.begin(), m_failures.end(), [&](const Failure& failure) {
        return failure.kind == kind && failure.script == script && failure.host == host;
    });
    if (known != m_failures.end()) {
        // Said once a minute: what is remembered only for the log is not held
        // longer by being met again; a run that failed slowly skips the runs
        // of the minute from now on (a run is only met again when it was not skipped).
        if (skipsRuns) {
            known->skipsRuns = true;
            known->since = now;
        }
        return false;
    }
    // The oldest is searched for by time, since a renewed entry keeps its place and the front need
    // not be the oldest.
    if (m_failures.size() >= kMostRemembered)
        m_failures.erase(
            std::min_element(m_failures.begin(), m_failures.end(),
                             [](const Failure& a, const Failure& b) { return a.since < b.since; }));
    m_failures.push_back(Failure{std::string(script), std::string(host), kind, skipsRuns, now});
    return true;
}

void ProxyScriptFailures::forgetAll() {
    std::lock_guard guard(m_lock);
    m_settingsKnown = false;
    m_helperNotBegun = false;
    m_helper.clear();
    m_failures.clear();
}

} // namespace lirvo
