#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/StepFacts.h"

#include <optional>

namespace lirvo::explorer {

// Dismissing an alert, with nothing of the service's faults in force, ends what raised it: an alert
// that comes back after three dismissals in a row holds the user in a loop they cannot leave.
class AlertRepeatInvariant final {
public:
    // After a step: the alert that came back once too often, if any.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts, const ScreenBefore& before);

private:
    // How often in a row pressing the alert's button brought it back.
    int m_alertReturns{0};
};

} // namespace lirvo::explorer
