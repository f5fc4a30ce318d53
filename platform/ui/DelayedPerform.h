#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// Work a screen asks to run later on the main thread (the platform's
// performSelector:withObject:afterDelay:), known by its target and the
// selector's name so that it can be called off
// (cancelPreviousPerformRequestsWithTarget:, with or without the selector).
// It runs once, after the delay by the clock, while the main loop runs in the
// default mode, and only while its target lives: the target is held weakly,
// so a screen that is gone is never called back.
//
// Main thread only.
class DelayedPerform final {
public:
    DelayedPerform() = delete;

    static void performAfterDelay(std::weak_ptr<const void> target, std::string selectorName, double seconds,
                                  std::function<void()> work);
    template <class T>
    static void performAfterDelay(const std::shared_ptr<T>& target, void (T::*method)(),
                                  std::string selectorName, double seconds);
    // Calls off the target's pending performs (of that selector only when a
    // name is given); answers how many.
    static std::size_t cancelPreviousPerformRequestsWithTarget(const void* target,
                                                               std::string_view selectorName = {});
    // Pending performs of a target (of every target when nullptr).
    static std::size_t pendingCount(const void* target = nullptr);
    // A fresh phone: nothing pending.
    static void resetForTesting();
};

template <class T>
void DelayedPerform::performAfterDelay(const std::shared_ptr<T>& target, void (T::*method)(),
                                       std::string selectorName, double seconds) {
    std::weak_ptr<T> weak = target;
    performAfterDelay(std::weak_ptr<const void>(target), std::move(selectorName), seconds, [weak, method] {
        if (auto t = weak.lock()) {
            ((*t).*method)();
        }
    });
}

} // namespace ui
