#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace core {

namespace boundToDetail {

template <class First, class... Rest> First&& firstOf(First&& first, Rest&&...) {
    return std::forward<First>(first);
}

// Runs the member with what it takes of the arguments. A function template of
// its own, not the body of the callback: every call here depends on Args, so
// no compiler checks the branches a member does not take before it knows them.
template <class Object, class Method, class... Args>
void callMember(Object& object, const Method& method, Args&&... args) {
    if constexpr (std::is_invocable_v<const Method&, Object&, Args&&...>) {
        std::invoke(method, object, std::forward<Args>(args)...);
    } else if constexpr (sizeof...(Args) > 0) {
        if constexpr (std::is_invocable_v<const Method&, Object&,
                                          decltype(firstOf(std::forward<Args>(args)...))>)
            std::invoke(method, object, firstOf(std::forward<Args>(args)...));
        else
            std::invoke(method, object);
    } else {
        std::invoke(method, object);
    }
}

} // namespace boundToDetail

// Callbacks held weakly by any object owned by a shared_ptr (a screen, a
// stream, a request, a timer's owner):
//     auto action = core::boundTo(weak);
//     button->addTarget(weak, "back:", action(&Screen::back), ...);
//     timer = core::Timer::scheduledSingleShot(1.0, core::boundTo(weak)(&Task::onTimeout));
// runs the member on the object while it lives; an object that is gone gets
// nothing. The callback takes whatever its caller passes (a control and its
// event, a gesture, a notification, a timer, nothing); the member takes all of
// those, or only the first (the sender, the gesture), or nothing.
template <class Object> auto boundTo(std::weak_ptr<Object> object) {
    return [object = std::move(object)]<class Method>(Method method) {
        return [object, method]<class... Args>(Args&&... args) {
            const std::shared_ptr<Object> alive = object.lock();
            if (!alive)
                return;
            boundToDetail::callMember(*alive, method, std::forward<Args>(args)...);
        };
    };
}

} // namespace core
