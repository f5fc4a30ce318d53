/*
 * Counts over the steps of a walk how often a `press` step leaves the last listed alert just as it
 * was with no fault armed, and reports a break from the third time on. The count lives in the
 * object, so one instance has to see the steps in order.
 */
#include "explorer/AlertRepeatInvariant.h"

#include "launcher/KitDriver.h"
#include "uitest/Alerts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lirvo::explorer {

namespace kit = launcher::kit;

std::optional<BrokenInvariant> AlertRepeatInvariant::afterStep(const StepFacts& facts,
                                                               const ScreenBefore& before) {
    // Dismissing an alert, with nothing of the service's faults in force, ends what raised it.
    const bool dismissed = !before.alert.empty() && facts.line.rfind("press ", 0) == 0;
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    const std::string after =
        alerts.empty() ? std::string() : alerts.back().title + "\n" + alerts.back().message;
    if (!dismissed || facts.faultArmed || after != before.alert) {
        // A step that presses nothing and leaves the same alert up keeps the count; a changed
        // alert, or a press while a fault is armed, starts it anew.
        if (dismissed || after != before.alert)
            m_alertReturns = 0;
        return std::nullopt;
    }
    if (++m_alertReturns < 3)
        return std::nullopt;
    std::string shown = before.alert;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return BrokenInvariant{"alert", "the alert \"" + shown + "\" came back after " +
                                        std::to_string(m_alertReturns) +
                                        " dismissals in a row with no fault of the service in force"};
}

} // namespace lirvo::explorer
