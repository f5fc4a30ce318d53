#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/StepFacts.h"

#include <optional>

namespace lirvo::explorer {

// Every screen offers a way out: an alert has a button that dismisses it, a pushed screen a back
// control or a drag-back, a presented stack's root a control that closes it. Read after every step,
// except while an alert or a request's loading overlay takes the touches (the spinner's check sees
// the overlay ends), a composer or the camera is up, or the side menu's cover lies over the screen.
class LeavingInvariant final {
public:
    // After a step: the alert with no button ("alert"), or the screen with no way out ("leave"), if any.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts);
};

} // namespace lirvo::explorer
