#include "core/Clock.h"

#include "core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace core {

namespace {

// The manual clock counts whole nanoseconds, so that many small advances add
// up exactly (thirty steps of 0.1 s reach a timer set 3 s ahead).
struct ClockState {
    std::mutex lock;
    bool manual{false};
    std::int64_t manualNanoseconds{0}; // since 1970
};

// Dates the manual clock can stand at: about 290 years either side of 1970.
constexpr double kManualLimitSeconds = 9.2e9;

std::int64_t toNanoseconds(double seconds) {
    if (!std::isfinite(seconds))
        seconds = 0;
    return std::llround(std::clamp(seconds, -kManualLimitSeconds, kManualLimitSeconds) * 1e9);
}

Date fromNanoseconds(std::int64_t nanoseconds) {
    return Date(double(nanoseconds / 1000000000) + double(nanoseconds % 1000000000) / 1e9);
}

ClockState& state() {
    // Never destroyed: another thread can still use it while the process exits.
    static ClockState& s = *new ClockState();
    return s;
}

} // namespace

Date Clock::now() {
    auto& s = state();
    {
        std::lock_guard guard(s.lock);
        if (s.manual)
            return fromNanoseconds(s.manualNanoseconds);
    }
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date(std::chrono::duration<double>(sinceEpoch).count());
}

void Clock::useManual(Date start) {
    {
        std::lock_guard guard(state().lock);
        state().manual = true;
        state().manualNanoseconds = toNanoseconds(start.timeIntervalSince1970());
    }
    RunLoop::wakeUpAll();
}

void Clock::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    {
        std::lock_guard guard(state().lock);
        if (!state().manual)
            return;
        std::int64_t moved = 0;
        if (__builtin_add_overflow(state().manualNanoseconds, toNanoseconds(seconds), &moved))
            return;
        state().manualNanoseconds = std::min(moved, toNanoseconds(kManualLimitSeconds));
    }
    RunLoop::wakeUpAll();
}

void Clock::useReal() {
    {
        std::lock_guard guard(state().lock);
        state().manual = false;
    }
    RunLoop::wakeUpAll();
}

bool Clock::isManual() {
    std::lock_guard guard(state().lock);
    return state().manual;
}

} // namespace core
