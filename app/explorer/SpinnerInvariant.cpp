/*
 * Finds a loading overlay or spinning indicator that stays on show while no request is in flight.
 * Each step takes a fresh reading of the screen, and the only state kept between steps is the time
 * the idle spinning was first seen, so the wait is measured across steps on the app's clock.
 */
#include "explorer/SpinnerInvariant.h"

#include "core/Clock.h"
#include "launcher/KitDriver.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <sstream>

namespace lirvo::explorer {

namespace kit = launcher::kit;

std::vector<std::string> SpinnerInvariant::loadingShown() {
    std::vector<std::string> shown = kit::loadingOverlays();
    if (std::shared_ptr<ui::Window> window = kit::keyWindow()) {
        for (const auto& indicator : ui::test::findViews<ui::ActivityIndicatorView>(*window)) {
            if (indicator->isAnimating() && indicator->isEffectivelyVisible() &&
                !ui::test::visibleRectOnScreen(*indicator).isEmpty())
                shown.emplace_back("a spinning indicator");
        }
    }
    return shown;
}

std::optional<BrokenInvariant> SpinnerInvariant::afterStep(const StepFacts& facts) {
    const std::vector<std::string> shown = loadingShown();
    const double now = core::Clock::now().timeIntervalSince1970();
    // Either condition ends the stretch, so separate short spins never add up.
    if (shown.empty() || facts.requestsInFlight) {
        m_spinnerSince.reset();
        return std::nullopt;
    }
    if (!m_spinnerSince)
        m_spinnerSince = now;
    // A wait of exactly 61 s still passes. The start time is kept after a break, so later steps
    // report it again while the spinning lasts.
    if (now - *m_spinnerSince <= kLongestTimeOutSeconds + 1)
        return std::nullopt;
    std::ostringstream detail;
    detail << shown.front() << " on show for " << static_cast<long>(now - *m_spinnerSince)
           << " s with no request in flight";
    return BrokenInvariant{"spinner", detail.str()};
}

} // namespace lirvo::explorer
