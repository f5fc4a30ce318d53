/*
 * Finds the controller of the screen a user is looking at, starting at the key window's subviews
 * and stepping through presented and child controllers, and sends memory warnings. The name lookup
 * rests on that walk, so a missing key window or controller comes out as an empty name.
 */
#include "uitest/Screens.h"

#include "core/NotificationCenter.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace ui::test {

std::shared_ptr<ViewController> rootScreen() {
    auto window = Application::shared().keyWindow();
    if (!window) {
        return nullptr;
    }
    for (const auto& subview : window->subviews()) {
        // The cast gives nullptr both for a subview without a controller and for one of another
        // type, and the search goes on.
        if (auto* controller = dynamic_cast<ViewController*>(subview->viewController())) {
            return controller->sharedController();
        }
    }
    return nullptr;
}

std::shared_ptr<ViewController> visibleScreen(ViewController& root) {
    std::shared_ptr<ViewController> screen = root.sharedController();
    // A chain of screens is finite, but a container that names itself as
    // its child must not hang the driver.
    for (int depth = 0; depth < 1000; ++depth) {
        // A presented screen is followed before a child. The comparison below ends a direct
        // self-reference at once, while a longer cycle runs until the depth limit.
        if (auto presented = screen->presentedViewController()) {
            screen = presented;
        } else if (auto* child = screen->visibleChildViewController(); child && child != screen.get()) {
            screen = child->sharedController();
        } else {
            break;
        }
    }
    return screen;
}

std::shared_ptr<ViewController> visibleScreen() {
    auto root = rootScreen();
    return root ? visibleScreen(*root) : nullptr;
}

std::string screenName(const ViewController& screen) {
    return screen.className();
}

std::string visibleScreenName() {
    auto screen = visibleScreen();
    return screen ? screenName(*screen) : std::string{};
}

void memoryWarning() {
    core::NotificationCenter::defaultCenter().post("UIApplicationDidReceiveMemoryWarningNotification",
                                                   &Application::shared());
    ViewController::broadcastMemoryWarning();
}

} // namespace ui::test
