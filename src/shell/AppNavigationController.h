#pragma once

#include "ui/NavigationController.h"

#include <memory>

namespace lirvo {

// The app's navigation stack. Every stack of the app is one: the outer stack
// (navigation type 1, its root the side-menu container) and the stack of
// each tab (type 2, or 3 for the favourites). The type says how the stack
// reacts to a drag from its left edge; the app hides the platform's bar and
// draws its own.
class AppNavigationController : public ui::NavigationController {
public:
    explicit AppNavigationController(std::shared_ptr<ui::ViewController> root = nullptr);

    int appNavType() const { return m_appNavType; }
    void setAppNavType(int type) { m_appNavType = type; }

private:
    int m_appNavType{0};
};

} // namespace lirvo
