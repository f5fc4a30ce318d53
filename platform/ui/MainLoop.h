#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ui {

// The kit's uses of the main run loop: work for the loop's next turn (layout
// and display passes) and work at a time by the clock (animation ends,
// delayed performs). Everything runs on the main thread. The kit keeps a list
// of what it scheduled, so a test driver can tell when the next animation
// ends and a fresh phone (resetForTesting) starts with nothing pending.
//
// Main thread only.
class MainLoop final {
public:
    // What a piece of timed work stands for: the end of an animation (a view
    // animation's completion, a layer animation or transition running out,
    // a slide of the keyboard or of a screen), or any other work.
    enum class Kind { Work, AnimationEnd };
    using Id = std::uint64_t; // 0 is never a valid id

    // On the loop's next turn, in the common modes.
    static void performOnNextTurn(std::function<void()> work);
    // At core::Clock::now() + seconds; with the manual clock, once the clock
    // has been advanced that far and the main loop runs. In the common modes
    // unless `mode` names another one. Returns the id that cancels it.
    static Id performAfter(double seconds, std::function<void()> work, Kind kind = Kind::Work,
                           const std::string& mode = {});
    // Drops timed work that has not run yet; false when it ran or was
    // cancelled already.
    static bool cancel(Id id);
    // When the earliest pending animation end is due (seconds since 1970 by
    // the clock), nullopt when no animation is running.
    static std::optional<double> nextAnimationEnd();
    // How much timed work of a kind is still pending.
    static std::size_t pendingCount(Kind kind);
    // A fresh phone: every pending timed work is cancelled and work queued
    // for the next turn is dropped when that turn comes.
    static void resetForTesting();
    // Seconds since 1970 by core::Clock.
    static double now();
};

} // namespace ui
