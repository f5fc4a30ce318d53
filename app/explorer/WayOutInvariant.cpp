#include "explorer/WayOutInvariant.h"
#include "explorer/ScreenTextScan.h"
#include "launcher/BackControl.h"

#include "launcher/KitDriver.h"
#include "shell/AppNavigationController.h"
#include "ui/Control.h"
#include "ui/GestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ViewController.h"
#include "uitest/Reach.h"

#include <sstream>
#include <vector>

namespace lirvo::explorer {

using launcher::backControl;
namespace kit = launcher::kit;

void WayOutInvariant::beforeStep(const ScreenBefore& before) {
    // A step that leaves: the back control touched (by `back`, its action, its picture or a point on
    // it), or a drag-back where the stack offers one. A back control that shows but does nothing
    // leaves the user on the screen, whatever they touched it by.
    m_leaving = false;
    if (!before.alert.empty())
        return;
    m_dumpBefore.clear();
    if (before.line == "back") {
        m_leaving = true;
    } else if (before.line.rfind("drag-back", 0) == 0) {
        const std::vector<ui::ViewController*> chain = kit::visibleChain();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto* stack = dynamic_cast<AppNavigationController*>(*it);
            if (stack == nullptr)
                continue;
            m_leaving = stack->viewControllers().size() >= 2 && stack->panGestureRecognizer() &&
                        stack->panGestureRecognizer()->isEnabled();
            break;
        }
    } else if (const std::shared_ptr<ui::View> control = backControl()) {
        // However the step names it (`back`, its action, its picture, a point), it leaves when
        // its touch lands on the back control or inside it, unless a control of its own inside it
        // takes the touch (a tab of the price picker on the mask that closes the picker).
        if (const std::optional<ui::Point> point = before.touch) {
            const std::shared_ptr<ui::View> hit = ui::test::hitTestScreen(*point);
            ui::View* taker = hit.get();
            while (taker != nullptr && taker != control.get() && dynamic_cast<ui::Control*>(taker) == nullptr)
                taker = taker->superview();
            m_leaving =
                hit && (hit == control || hit->isDescendantOfView(control.get())) && taker == control.get();
        }
    }
    if (m_leaving)
        m_dumpBefore = kit::dump();
}

std::optional<BrokenInvariant> WayOutInvariant::afterStep(const StepFacts& facts,
                                                          const ScreenBefore& before) const {
    if (!m_leaving || facts.requestsInFlight || !kit::alerts().empty() || !kit::composerLines().empty())
        return std::nullopt;
    if (kit::visibleScreen().get() != before.screen)
        return std::nullopt;
    // A call of the app's own answered in the step may have brought a page that the touch then
    // closed (a menu page whose call waited on the busy network): the user saw it come and go.
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<ScreenTextScan::Request> request = ScreenTextScan::request(line);
        if (request && !ScreenTextScan::backgroundCall(request->call))
            return std::nullopt;
    }
    std::vector<const void*> chain;
    for (ui::ViewController* controller : kit::visibleChain())
        chain.push_back(controller);
    // Anything else that changed (a panel closed, a mask gone) is a change a user sees.
    if (chain != before.chain || kit::visibleTexts() != before.texts || kit::dump() != m_dumpBefore)
        return std::nullopt;
    return BrokenInvariant{"leave", "the step (" + facts.line + ") left " + kit::visibleScreenName() +
                                        " as it was: no other screen, no alert, no request under way"};
}

} // namespace lirvo::explorer
