/*
 * Runs one launcher step as a chain of checks with two effects at the end, a posted notification
 * and a pushed screen, and puts the outcome in `note` either way.
 */
#include "launcher/ReviewSteps.h"

#include "core/NotificationCenter.h"
#include "launcher/KitDriver.h"
#include "service/MyLirvoObject.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ScreenFactory.h"

namespace lirvo::launcher {

// Each refusal returns before the notification is posted, so a false result leaves the tab bar and
// the stack untouched. `note` is written on every path and must not be null.
bool openMyCommentsFromUserCentre(const std::vector<std::string>& arguments, std::string* note) {
    auto centre = std::dynamic_pointer_cast<PlaceholderScreen>(kit::visibleScreen());
    if (!centre || centre->className() != "UserInfoViewController") {
        *note = "my-comments: the user centre is not on the screen";
        return false;
    }
    if (!arguments.empty()) {
        *note = "my-comments takes no arguments";
        return false;
    }
    if (!MyLirvoObject::sharedMyLirvoObject()->loginBool()) {
        *note = "my-comments: the user centre opens my comments only for a signed-in member";
        return false;
    }
    // The cast gives null both for a screen without a navigation controller and for a controller
    // of another kind.
    auto* stack = dynamic_cast<AppNavigationController*>(centre->navigationController());
    if (stack == nullptr) {
        *note = "my-comments: the user centre is in no stack";
        return false;
    }
    core::NotificationCenter::defaultCenter().post(AppTabBarController::kHiddenTabBarNotification, nullptr);
    stack->pushViewController(ScreenFactory::shared().create("MyCommentListViewController"));
    *note = "the user centre's my comments button tapped";
    return true;
}

} // namespace lirvo::launcher
