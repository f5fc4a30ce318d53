#pragma once

#include <functional>

namespace ui {

// The kit's two uses of the main run loop: work for the loop's next turn
// (layout and display passes) and work at a time by the clock (animation
// completions). Both run on the main thread, in the default and common modes.
class MainLoop final {
public:
    static void performOnNextTurn(std::function<void()> work);
    // At core::Clock::now() + seconds; with the manual clock, once the clock
    // has been advanced that far and the main loop runs.
    static void performAfter(double seconds, std::function<void()> work);
    // Seconds since 1970 by core::Clock.
    static double now();
};

} // namespace ui
