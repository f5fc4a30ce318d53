/*
 * Reports a tab's root screen that comes into view without the tab bar and without another way
 * out. afterStep first asks whether the visible screen changed since its last call, then judges
 * the first tab controller in the visible chain that has a selection.
 */
#include "explorer/TabBarInvariant.h"
#include "launcher/BackControl.h"

#include "launcher/KitDriver.h"
#include "shell/AppTabBarController.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

#include <string>

namespace lirvo::explorer {

using launcher::backControlShows;
namespace kit = launcher::kit;

std::optional<BrokenInvariant> TabBarInvariant::afterStep() {
    const std::shared_ptr<ui::ViewController> visible = kit::visibleScreen();
    const bool arrived = visible.get() != m_lastScreen;
    // Stored before the returns below, so a screen exempted on arrival is not judged again while
    // it stays on show.
    m_lastScreen = visible.get();
    if (!arrived)
        return std::nullopt;
    for (ui::ViewController* controller : kit::visibleChain()) {
        auto* tabs = dynamic_cast<AppTabBarController*>(controller);
        if (tabs == nullptr || !tabs->selectedViewController())
            continue;
        auto* stack = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController().get());
        // A stack of one whose front is the visible screen is a tab at its root; with a second
        // screen pushed, nothing is judged.
        if (stack == nullptr || stack->viewControllers().size() != 1 ||
            stack->viewControllers().front() != visible || !kit::uncontrolledViews().empty())
            return std::nullopt;
        // A web page may ask for the whole screen (its own link leads back).
        const std::optional<kit::TabInfo> tab = kit::selectedTab();
        if (tab && tab->barHidden && kit::webPageLines().empty() && !backControlShows())
            return BrokenInvariant{"tab-bar", "the root screen " + kit::visibleScreenName() + " of tab " +
                                                  std::to_string(tab->index) + " shows without the tab bar"};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
