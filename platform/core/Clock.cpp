#include "core/Clock.h"

#include "core/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace core {

namespace {

// The manual clock counts whole nanoseconds, so that many small advances add
// up exactly (thirty steps of 0.1 s reach a timer set 3 s ahead).
//
// "Now" is asked several times in every turn of every run loop, so reading
// takes no lock: the writers (serialised by `lock`) store the time before
// they raise `manual`, and a reader that sees `manual` sees that time or a
// later one.
struct ClockState {
    std::mutex lock; // between writers
    std::atomic<bool> manual{false};
    std::atomic<std::int64_t> manualNanoseconds{0}; // since 1970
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
    if (s.manual.load(std::memory_order_acquire))
        return fromNanoseconds(s.manualNanoseconds.load(std::memory_order_acquire));
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date(std::chrono::duration<double>(sinceEpoch).count());
}

void Clock::useManual(Date start) {
    {
        std::lock_guard guard(state().lock);
        state().manualNanoseconds.store(toNanoseconds(start.timeIntervalSince1970()),
                                        std::memory_order_release);
        state().manual.store(true, std::memory_order_release);
    }
    RunLoop::wakeUpAll();
}

void Clock::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    {
        std::lock_guard guard(state().lock);
        if (!state().manual.load(std::memory_order_relaxed))
            return;
        std::int64_t moved = 0;
        if (__builtin_add_overflow(state().manualNanoseconds.load(std::memory_order_relaxed),
                                   toNanoseconds(seconds), &moved))
            return;
        state().manualNanoseconds.store(std::min(moved, toNanoseconds(kManualLimitSeconds)),
                                        std::memory_order_release);
    }
    RunLoop::wakeUpAll();
}

void Clock::useReal() {
    {
        std::lock_guard guard(state().lock);
        state().manual.store(false, std::memory_order_release);
    }
    RunLoop::wakeUpAll();
}

bool Clock::isManual() {
    return state().manual.load(std::memory_order_acquire);
}

} // namespace core
