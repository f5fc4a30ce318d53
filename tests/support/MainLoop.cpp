#include "support/MainLoop.h"

#include "core/RunLoop.h"

#include <algorithm>
#include <chrono>

namespace support {

namespace {

using Steady = std::chrono::steady_clock;

// A condition may turn true through another thread without the main loop
// being woken, so no single wait is longer than this.
constexpr auto kLongestWait = std::chrono::milliseconds(10);

Steady::time_point deadlineAfter(double seconds) {
    return Steady::now() + std::chrono::duration_cast<Steady::duration>(
                               std::chrono::duration<double>(std::max(seconds, 0.0)));
}

} // namespace

bool spinMainUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    auto deadline = deadlineAfter(timeoutSeconds);
    auto& loop = core::RunLoop::main();
    while (!condition()) {
        auto now = Steady::now();
        if (now >= deadline)
            return false;
        loop.runModeWithin(core::RunLoop::kDefaultMode,
                           std::min<Steady::duration>(deadline - now, kLongestWait));
    }
    return true;
}

void spinMainFor(double seconds) {
    auto deadline = deadlineAfter(seconds);
    auto& loop = core::RunLoop::main();
    // At least one turn, however late this thread gets the processor back:
    // on a busy machine the whole span can pass before the first look.
    auto now = Steady::now();
    do {
        loop.runModeWithin(core::RunLoop::kDefaultMode, std::max<Steady::duration>(deadline - now, {}));
        now = Steady::now();
    } while (now < deadline);
}

} // namespace support
