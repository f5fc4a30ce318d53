#pragma once

#include "ui/Control.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace lirvo::controlActions {

namespace detail {

template <class First, class... Rest> First&& firstOf(First&& first, Rest&&...) {
    return std::forward<First>(first);
}

// Runs the member with what it takes of the arguments. A function template of
// its own, not the body of the callback: every call here depends on Args, so
// no compiler checks the branches a member does not take before it knows them.
template <class Screen, class Method, class... Args>
void callMember(Screen& screen, const Method& method, Args&&... args) {
    if constexpr (std::is_invocable_v<const Method&, Screen&, Args&&...>) {
        std::invoke(method, screen, std::forward<Args>(args)...);
    } else if constexpr (sizeof...(Args) > 0) {
        if constexpr (std::is_invocable_v<const Method&, Screen&,
                                          decltype(firstOf(std::forward<Args>(args)...))>)
            std::invoke(method, screen, firstOf(std::forward<Args>(args)...));
        else
            std::invoke(method, screen);
    } else {
        std::invoke(method, screen);
    }
}

} // namespace detail

// Callbacks held weakly by a screen (or any object owned by a shared_ptr):
//     auto action = controlActions::boundTo(weak);
//     button->addTarget(weak, "back:", action(&Screen::back), ...);
//     tap->addTarget(action(&Screen::tapClicked));
// runs the member on the screen while it lives; a screen that is gone gets
// nothing. The callback takes whatever its caller passes (a control and its
// event, a gesture, a notification, nothing); the member takes all of those,
// or only the first (the sender, the gesture), or nothing.
template <class Screen> auto boundTo(std::weak_ptr<Screen> screen) {
    return [screen = std::move(screen)]<class Method>(Method method) {
        return [screen, method]<class... Args>(Args&&... args) {
            const std::shared_ptr<Screen> alive = screen.lock();
            if (!alive)
                return;
            detail::callMember(*alive, method, std::forward<Args>(args)...);
        };
    };
}

} // namespace lirvo::controlActions
