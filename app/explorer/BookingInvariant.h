#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/StepFacts.h"

#include <optional>

namespace lirvo::explorer {

// The booking that goes out is the one the form showed when 提交订单 was pressed: its dates and its
// number of rooms, read off the screen before the step and the booking request the step printed.
class BookingInvariant final {
public:
    // After a step: how the booking it sent differs from the form it was sent from, if so.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts, const ScreenBefore& before) const;
};

} // namespace lirvo::explorer
