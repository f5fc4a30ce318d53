/*
 * Forwards to core::Clock's static functions and keeps no state, so the first of two overlapping
 * instances to go ends manual time for both.
 */
#include "support/ManualClock.h"

#include "core/Clock.h"

namespace support {

ManualClock::ManualClock(core::Date start) {
    core::Clock::useManual(start);
}

ManualClock::~ManualClock() {
    core::Clock::useReal();
}

void ManualClock::advance(double seconds) {
    core::Clock::advance(seconds);
}

core::Date ManualClock::now() const {
    return core::Clock::now();
}

} // namespace support
