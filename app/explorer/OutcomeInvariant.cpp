/*
 * Hands one log reader to six judgements, gives three of them what was on show before a step, and
 * joins their verdicts after it into one.
 */
#include "explorer/OutcomeInvariant.h"

#include "launcher/KitDriver.h"
#include "ui/ViewController.h"

#include <memory>

namespace lirvo::explorer {

namespace kit = launcher::kit;

void OutcomeInvariant::setRequests(const Requests& requests) {
    // An empty function counts as no log, and afterStep then runs none of the judgements.
    m_hasRequests = static_cast<bool>(requests);
    m_bookingResult.setRequests(requests);
    m_steps.setRequests(requests);
    m_photoTiles.setRequests(requests);
    m_pass.setRequests(requests);
    m_alerts.setRequests(requests);
    m_alertsTogether.setRequests(requests);
}

void OutcomeInvariant::beforeStep(const std::string& line) {
    const std::vector<std::string> alertsBefore = AlertOutcomeInvariant::alertKeys();
    // Held only for this call: m_steps keeps a weak pointer, so a screen the step closes can still
    // go.
    const std::shared_ptr<ui::ViewController> screenBefore = kit::visibleScreen();
    m_alerts.beforeStep(alertsBefore);
    m_steps.beforeStep(line, screenBefore, alertsBefore);
    m_pass.beforeStep(screenBefore);
}

std::optional<std::string> OutcomeInvariant::afterStep() {
    if (!m_hasRequests)
        return std::nullopt;
    // A break here skips the rest for this step: m_steps, for one, leaves its judged sequences and
    // awaited screens as they were.
    if (std::optional<std::string> broken = m_bookingResult.afterStep())
        return broken;
    if (std::optional<std::string> broken = m_steps.afterStep())
        return broken;
    if (std::optional<std::string> broken = m_photoTiles.afterStep())
        return broken;
    if (std::optional<std::string> broken = m_pass.afterStep())
        return broken;
    if (std::optional<std::string> broken = m_alerts.afterStep())
        return broken;
    return m_alertsTogether.afterStep();
}

} // namespace lirvo::explorer
