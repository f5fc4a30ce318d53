#pragma once

#include "core/Date.h"

namespace core {

// The one source of "now" and of every duration in the system.
//
// Real by default (the system's wall clock). Tests switch to a manual clock
// that stands still until advanced; timers compare their fire dates with
// Clock::now(), so under the manual clock a timer fires only once the clock
// has been advanced past its fire date and its run loop runs.
class Clock final {
public:
    Clock() = delete;

    static Date now();

    // Switches to the manual clock, standing at `start`. Wakes every run loop.
    static void useManual(Date start);
    // Moves the manual clock forward (a negative or non-finite amount is
    // ignored: time never runs backwards) and wakes every run loop so that due
    // timers fire when their loop next runs. Does nothing under the real clock.
    static void advance(double seconds);
    // Back to the system's wall clock. Wakes every run loop.
    static void useReal();
    static bool isManual();
};

} // namespace core
