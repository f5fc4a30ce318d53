#pragma once

#include <functional>

namespace support {

// Both run the main run loop in the default mode and must be called on the
// main thread. Their time limits are real seconds whatever clock is in use:
// they wait for sockets and other threads, which the manual clock does not
// move. Under the manual clock, advance it to make timers due.

// Runs the main loop until `condition` holds (checked before each turn and at
// least every few milliseconds); false if it still does not hold at the limit.
bool spinMainUntil(const std::function<bool()>& condition, double timeoutSeconds);

// Runs the main loop for `seconds`, handling whatever arrives meanwhile; it
// takes at least one turn, so work already queued is done however late the
// call gets the processor.
void spinMainFor(double seconds);

} // namespace support
