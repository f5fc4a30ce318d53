#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/StepFacts.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// A loading overlay or a spinning indicator stays on show only while a request is under way: one
// left spinning with nothing in flight for longer than the app's longest time-out waits for nothing,
// and the user with it.
class SpinnerInvariant final {
public:
    // The longest time-out of a request the app makes (seconds of the app's clock).
    static constexpr double kLongestTimeOutSeconds = 60;

    // The loading overlays and spinning indicators on show.
    static std::vector<std::string> loadingShown();

    // After a step: the overlay or indicator that has spun too long with nothing in flight, if any.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts);

private:
    // Since when (the app's clock) a loading indicator has been on show with nothing in flight.
    std::optional<double> m_spinnerSince;
};

} // namespace lirvo::explorer
