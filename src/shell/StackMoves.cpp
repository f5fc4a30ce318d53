/*
 * Pushes and pops screens on whichever stack the given screen is in, so callers need not know its
 * kind. Each function tries AppNavigationController first, for its own push and pop, then falls
 * back to the plain animated calls.
 */
#include "shell/StackMoves.h"

#include "core/Log.h"
#include "shell/AppNavigationController.h"
#include "ui/NavigationController.h"

namespace lirvo::stackMoves {

void push(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen) {
    if (auto* stack = dynamic_cast<AppNavigationController*>(from.navigationController())) {
        stack->pushViewController(screen);
        return;
    }
    if (ui::NavigationController* stack = from.navigationController()) {
        stack->pushViewController(screen, true);
        return;
    }
    // The screen must not be null, even here: its class name goes into the log line.
    core::Log::line(from.className() + " is in no stack: " + screen->className() + " is not shown");
}

void pop(ui::ViewController& screen) {
    ui::NavigationController* navigation = screen.navigationController();
    // Without the check for the top, a call for a screen already covered by another would pop that
    // other one.
    if (navigation == nullptr || navigation->topViewController().get() != &screen)
        return;
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigation))
        stack->popViewController();
    else
        navigation->popViewControllerAnimated(true);
}

void popTop(ui::ViewController& from) {
    if (auto* stack = dynamic_cast<AppNavigationController*>(from.navigationController()))
        stack->popViewController();
    else if (ui::NavigationController* plain = from.navigationController())
        plain->popViewControllerAnimated(true);
}

} // namespace lirvo::stackMoves
