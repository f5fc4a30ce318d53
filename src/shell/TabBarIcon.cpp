/*
 * Finds a tab's icon name by walking down from a stack to its root screen.
 */
#include "shell/TabBarIcon.h"

#include "shell/TabIconSource.h"
#include "ui/NavigationController.h"

namespace lirvo::tabBarIcon {

std::string iconImageName(const ui::ViewController& screen) {
    // Stacks are tested first, and a root that is itself a stack is followed in turn.
    if (const auto* stack = dynamic_cast<const ui::NavigationController*>(&screen)) {
        if (stack->viewControllers().empty())
            return {};
        return iconImageName(*stack->viewControllers().front());
    }
    if (const auto* source = dynamic_cast<const TabIconSource*>(&screen))
        return source->iconImageName();
    return {};
}

} // namespace lirvo::tabBarIcon
