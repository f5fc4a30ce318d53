#include "shell/AppNavigationController.h"

namespace lirvo {

AppNavigationController::AppNavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

} // namespace lirvo
