#pragma once

#include "net/ProxyAutoConfiguration.h"
#include "net/ProxySettings.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

// What the proxy-script runner remembers of a helper or a script that could
// not answer, so that it costs one wait and not one per request: a screen's
// requests come together, and each waited 2 s for a helper that never began,
// half a second for a script that ran away, or the time a script worked
// before it threw, one after another on the runner's one thread.
//
// - The helper could not be started or did not begin the run: a fact of the
//   helper program, whatever script it was given. No helper is started for
//   kRememberSeconds; every request behind a script goes direct at once.
// - A run failed slowly: it passed its budget, or it failed in any other way
//   (it threw, gave no proxy list, its helper began and then ended without an
//   answer) after running kSlowFailureSeconds or longer. That script is not
//   run for that host for kRememberSeconds (a script failing for one host
//   sends no other host direct).
// - A run that failed at once costs no wait: it is remembered only so that
//   the log says it once; the script is still run for every request. So is
//   one that answers, however slowly within its budget.
// - A script that could not be downloaded or read, or was not run before its
//   request's time-out, is remembered the same way for the log: the next
//   request downloads or reads its own copy, and runs it, again.
//
// The log says each failure once per script, host and kind a minute.
//
// A script is known by its address (its download address or its file) where
// it has one, else by its text: a generated script that carries a counter in
// a comment, or two scripts served in turn from one address, are one script.
// A text is kept as a fingerprint (nothing keeps a copy of a script once it
// has run). Other proxy settings forget what is remembered of scripts (not of
// the helper). Time is the system's clock (core::Clock).
//
// Any thread.
class ProxyScriptFailures final {
public:
    static constexpr double kRememberSeconds = 60;
    // A run that failed after running this long (seconds, from its beginning: a quarter of a
    // script's budget) is skipped as one over budget is.
    static constexpr double kSlowFailureSeconds = net::ProxyAutoConfiguration::Budget{}.seconds / 4;
    // At most this many failures of scripts are remembered (a script, a host
    // and a kind each); past it the longest remembered goes.
    static constexpr std::size_t kMostRemembered = 256;

    enum class Kind {
        HelperNotBegun,
        OverBudget,
        ScriptFailed,
        NoAnswer,
        HelperEnded,
        NotDownloaded, // said once a minute, never skips
        NotRead,       // said once a minute, never skips
        NotRunInTime,  // its request's time-out passed while it waited its turn: said once a minute
    };

    // The one the runner consults.
    static ProxyScriptFailures& shared();

    // How a script is known here: by `address` when it is not empty, else by `text`.
    static std::string scriptKey(std::string_view address, std::string_view text);

    // Whether a run of the script known as `script` for `host`, by the helper
    // program `helper`, is to be skipped now (a failure remembered of it that
    // skips runs); the kind of what is remembered in *kind.
    bool skips(std::string_view helper, std::string_view script, std::string_view host,
               const net::ProxySettings& settings, Kind* kind = nullptr);
    // Remembers a failure (of the helper for HelperNotBegun, else of the
    // script for `host`), one that skips the script's runs for `host` when
    // `skipsRuns` (OverBudget always does); true when it was not remembered
    // already (the log then says it once).
    bool remember(Kind kind, std::string_view helper, std::string_view script, std::string_view host,
                  const net::ProxySettings& settings, bool skipsRuns = false);
    // Forgets everything (tests).
    void forgetAll();

private:
    struct Failure {
        std::string script;
        std::string host;
        Kind kind{Kind::OverBudget};
        bool skipsRuns{false};
        double since{0};
    };

    static bool stillHolds(double since, double now);
    // Forgets what is remembered of scripts when the settings are not those
    // remembered, and every failure whose minute has passed. Under m_lock.
    void forgetStale(const net::ProxySettings& settings, double now);

    std::mutex m_lock;
    bool m_settingsKnown{false};
    net::ProxySettings m_settings;
    bool m_helperNotBegun{false};
    std::string m_helper;
    double m_helperNotBegunSince{0};
    std::vector<Failure> m_failures;
};

} // namespace lirvo
