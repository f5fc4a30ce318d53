#pragma once

#include <chrono>

namespace core {

// How long the run loops of the calling thread keep looking for work handed
// over from other threads before they sleep in poll() (none by default). A
// thread that trades work back and forth with another in quick turns (the
// network thread and its requests' main-thread reports) is then usually
// still awake when the next block arrives, and costs no wake-up; spinning
// ends at once when work arrives, and never changes what a loop runs.
void setRunLoopSpinBeforeSleep(std::chrono::microseconds spin);
// The calling thread's spin.
std::chrono::microseconds runLoopSpinBeforeSleep();
// A spin pays only where another core does the work being waited for: on a
// machine of fewer than four cores, the spin wanted is cut to a quarter.
std::chrono::microseconds runLoopSpinForThisMachine(std::chrono::microseconds wanted);

} // namespace core
