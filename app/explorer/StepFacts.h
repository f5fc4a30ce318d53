#pragma once

#include <string>
#include <vector>

namespace lirvo::explorer {

// What one step left behind, as the walker saw it.
struct StepFacts {
    std::string line;    // the command
    std::string printed; // the launcher's lines for the step (request dump included)
    bool requestsInFlight{false};
    // A GET asked and not sent yet: it waits out the busy hold, its screen cleared for it.
    bool getsWaiting{false};
    // The paths of the requests in flight and of the GETs waiting (`ListGate::pathsBusyNow`): a list is
    // judged once none of its own is among them.
    std::vector<std::string> pathsBusy;
    bool appRunning{true};
    bool inBackground{false};
    // A rule of the service's script was in force, or a path held, when the step began.
    bool faultArmed{false};
};

} // namespace lirvo::explorer
