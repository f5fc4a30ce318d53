#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace lirvo::explorer {

// The explorer's choice of the booking stand-in's faults (`service ...` lines), and what it armed:
// now and then a fault of any kind on a path the walk has seen (`anyFault`); before a press of a
// screen that changes the service, a fault aimed at that call, its kinds dealt in turn
// (`aimedFault`); a request held before the action known to send it. It draws from the walk's own
// random numbers, in the walk's order, so the same seed arms the same faults.
class FaultChoice final {
public:
    // What the walk knows that a choice reads.
    struct Walk {
        int step{0};
        // The request paths seen so far, in the order first seen, and those of the last step that
        // asked for any.
        const std::vector<std::string>& paths;
        const std::vector<std::string>& recentPaths;
        // Asked for several times at once: no hold there.
        const std::vector<std::string>& racing;
        // The paths each action asked for when last taken ("SCREEN\tLINE").
        const std::map<std::string, std::vector<std::string>>& sends;
        // The actions the screen on show offers (asked only for a hold before one of them).
        std::function<std::vector<std::string>()> screenActions;
        // Steps planned ahead: a hold before an action plans that action.
        std::vector<std::string>& planned;
        // The user centre's delete on its errand, to be refused in the service's own words.
        bool wordedDelete{false};
    };

    // `random` is the walk's; `seed` the walk's seed, which places each call's first kind.
    FaultChoice(std::mt19937_64& random, unsigned long long seed);

    // A fault of any kind on a path seen, mostly one the screen on show just asked for; now and
    // then a hold, let go a few steps later.
    std::string anyFault(Walk walk);
    // On a screen that sends a call changing the service, now and then: a fault of any kind the
    // stand-in has armed on that call before it is pressed (empty: none this step).
    std::string aimedFault(Walk walk);

    // The screens that send a call changing the service, and those calls; whether `screen` sends
    // `path` so.
    static const std::map<std::string, std::vector<std::string>>& changingCalls();
    static bool changes(const std::string& screen, const std::string& path);

    // The requests a step sent: a fault aimed at their call is spent, and a hold aimed at one is
    // let go a few steps later.
    void sent(const std::vector<std::string>& paths, int step);
    // A path held, and whether its time to be let go has come at `step`.
    bool holding() const { return !m_held.empty(); }
    bool releaseDue(int step) const { return holding() && step >= m_releaseAt; }
    // The held request let go: its release line.
    std::string release();

private:
    std::size_t draw(std::size_t count);
    // The service's own words for a refusal of a changing call (none for a call it does not know).
    static const char* refusalWords(const std::string& path);
    // A hold of a path an action on show is known to ask for, that action planned next
    // (and now and then a wait past the app's time-out); empty when none is known.
    std::string holdBeforeAction(Walk& walk);

    std::mt19937_64& m_random;
    unsigned long long m_seed;
    std::string m_held;
    // A hold aimed at a changing call: let go only a few steps after its request went out (the
    // form may take a while to fill in), at the latest kAimedHoldSteps after it was armed.
    bool m_heldAimed{false};
    static constexpr int kAimedHoldSteps = 60;
    int m_releaseAt{0};
    // The changing calls a fault is armed on, until a request of theirs goes out.
    std::set<std::string> m_aimed;
    // The faults armed on each changing call so far ("SCREEN\tPATH"): the kinds are dealt in turn
    // (see aimedFault).
    std::map<std::string, std::size_t> m_faultsDealt;
};

} // namespace lirvo::explorer
