#pragma once

#include "ui/Control.h"

#include <memory>

namespace lirvo::controlActions {

// Control actions held weakly by a screen:
//     auto action = controlActions::boundTo(weak);
//     button->addTarget(weak, "back:", action(&Screen::back), ...);
// runs `back` on the screen while it lives; a screen that is gone gets nothing.
template <class Screen> auto boundTo(std::weak_ptr<Screen> screen) {
    return [screen = std::move(screen)](void (Screen::*method)()) {
        return [screen, method](ui::Control&, const ui::Event*) {
            if (auto alive = screen.lock())
                ((*alive).*method)();
        };
    };
}

} // namespace lirvo::controlActions
