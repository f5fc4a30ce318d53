#include "explorer/LeavingInvariant.h"
#include "launcher/BackControl.h"

#include "launcher/KitDriver.h"
#include "photos/ImagePickerController.h"
#include "shell/AppNavigationController.h"
#include "shell/HomeTabBarController.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"

namespace lirvo::explorer {

using launcher::backControlShows;
namespace kit = launcher::kit;

std::optional<BrokenInvariant> LeavingInvariant::afterStep(const StepFacts& facts) {
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    for (const auto& alert : alerts) {
        if (alert.buttons.empty())
            return BrokenInvariant{"alert", "the alert \"" + alert.title + "\" has no button to dismiss it"};
    }
    // An alert takes every touch until it is dismissed; a loading overlay
    // while a request is under way until it ends (the spinner check sees it ends).
    if (!alerts.empty() || (facts.requestsInFlight && !kit::loadingOverlays().empty()))
        return std::nullopt;
    // A composer is left with `compose` and the camera with `camera`, as the phone's own screens offer.
    if (!kit::composerLines().empty() || photos::ImagePickerController::current())
        return std::nullopt;
    // The side menu's clear cover, left over the right of the screen, takes the first touch
    // there and goes: the screen's own controls under it answer the next.
    if (std::shared_ptr<ui::Window> window = kit::keyWindow();
        window && window->viewWithTag(HomeTabBarController::kCoverTag))
        return std::nullopt;
    // The innermost stack with a pushed screen on show.
    const std::vector<ui::ViewController*> chain = kit::visibleChain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* stack = dynamic_cast<ui::NavigationController*>(*it);
        if (stack == nullptr)
            continue;
        // A stack's root has nowhere to go back to, unless the stack was
        // presented over the app (the modal login): it must be closable.
        if (stack->viewControllers().size() < 2) {
            if (stack->presentingViewController() == nullptr || backControlShows())
                return std::nullopt;
            return BrokenInvariant{"leave", "the presented screen " + kit::visibleScreenName() +
                                                " shows no control that closes it"};
        }
        auto* appStack = dynamic_cast<AppNavigationController*>(stack);
        if (appStack && appStack->panGestureRecognizer() && appStack->panGestureRecognizer()->isEnabled())
            return std::nullopt;
        if (backControlShows())
            return std::nullopt;
        return BrokenInvariant{"leave", "the pushed screen " + kit::visibleScreenName() +
                                            " shows no way back (no back control, no drag-back)"};
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
