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
            if constexpr (std::is_invocable_v<Method, Screen&, Args&&...>) {
                std::invoke(method, *alive, std::forward<Args>(args)...);
            } else if constexpr (sizeof...(Args) > 0) {
                if constexpr (std::is_invocable_v<Method, Screen&,
                                                  decltype(detail::firstOf(std::forward<Args>(args)...))>)
                    std::invoke(method, *alive, detail::firstOf(std::forward<Args>(args)...));
                else
                    std::invoke(method, *alive);
            } else {
                std::invoke(method, *alive);
            }
        };
    };
}

} // namespace lirvo::controlActions
