#pragma once

#include "core/Date.h"

#include <functional>
#include <memory>
#include <mutex>

namespace core {

class RunLoop;

// A timer fires its callback on the thread of the run loop it is added to,
// while that loop runs in one of the modes the timer was added in.
//
// The fire date is fixed when the timer is made (now + seconds, by
// core::Clock). A single-shot timer is invalid by the time its callback runs. A
// repeating timer that falls behind (its loop was busy, asleep in another mode
// or the manual clock jumped ahead) fires once and moves to the next
// multiple of its interval that lies in the future: missed ticks are skipped,
// never delivered in a burst.
//
// The run loop owns a scheduled timer until it is invalidated; invalidating
// also drops the callback, so a callback that holds the timer is no cycle.
class Timer final : public std::enable_shared_from_this<Timer> {
    struct Private {};

public:
    using Callback = std::function<void(Timer&)>;

    // Not scheduled yet: hand it to RunLoop::addTimer.
    static std::shared_ptr<Timer> createSingleShot(double seconds, Callback callback);
    static std::shared_ptr<Timer> createRepeating(double intervalSeconds, Callback callback);
    // Made and added to the current thread's run loop in the default mode.
    static std::shared_ptr<Timer> scheduledSingleShot(double seconds, Callback callback);
    static std::shared_ptr<Timer> scheduledRepeating(double intervalSeconds, Callback callback);

    Timer(Private, double intervalSeconds, bool repeats, Date fireDate, Callback callback);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Thread-safe. Removes the timer from its run loop; once this returns on
    // the loop's own thread the callback is never called again.
    void invalidate();
    bool isValid() const;
    Date fireDate() const;
    // Thread-safe; wakes the timer's loop so the new date takes effect at once.
    void setFireDate(Date date);
    double timeInterval() const { return m_intervalSeconds; }
    bool repeats() const { return m_repeats; }

private:
    friend class RunLoop;

    // Smallest repeat interval: a repeating timer of 0 would spin its loop.
    static constexpr double kMinimumIntervalSeconds = 0.0001;

    // For the run loop: binds the timer to one loop (false if it is invalid or
    // already bound to another loop).
    bool attachTo(const std::shared_ptr<RunLoop>& loop);
    // For the run loop: advances a repeating timer past `now` (or spends a
    // single-shot one) and returns the callback to run, empty when the timer
    // is not due or no longer valid.
    std::shared_ptr<Callback> takeDueCallback(Date now);

    const double m_intervalSeconds;
    const bool m_repeats;
    mutable std::mutex m_lock;
    bool m_valid{true};
    Date m_fireDate;
    std::shared_ptr<Callback> m_callback; // dropped on invalidate
    std::weak_ptr<RunLoop> m_loop;        // the loop that owns the timer once added
};

} // namespace core
