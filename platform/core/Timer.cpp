/*
 * Keeps the state of a timer, while the run loop decides when to look at it. The create functions
 * fix the first fire date, attachTo ties the timer to one loop, and the loop then calls
 * takeDueCallback to collect what it should run. Validity, fire date, callback and loop link are
 * guarded by m_lock, and calls back into the loop are made after that lock is released.
 */
#include "core/Timer.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <cmath>

namespace core {

// The callback sits behind a shared_ptr so that a caller of takeDueCallback can keep it alive
// while it runs, even if invalidate() drops the timer's own reference meanwhile.
Timer::Timer(Private, double intervalSeconds, bool repeats, Date fireDate, Callback callback)
    : m_intervalSeconds(intervalSeconds)
    , m_repeats(repeats)
    , m_fireDate(fireDate)
    , m_callback(std::make_shared<Callback>(std::move(callback))) {}

std::shared_ptr<Timer> Timer::createSingleShot(double seconds, Callback callback) {
    // A negative, infinite or NaN delay becomes 0, so the timer is due at once.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    return std::make_shared<Timer>(Private{}, seconds, false, Clock::now().addingTimeInterval(seconds),
                                   std::move(callback));
}

std::shared_ptr<Timer> Timer::createRepeating(double intervalSeconds, Callback callback) {
    if (!std::isfinite(intervalSeconds) || intervalSeconds < kMinimumIntervalSeconds)
        intervalSeconds = kMinimumIntervalSeconds;
    return std::make_shared<Timer>(Private{}, intervalSeconds, true,
                                   Clock::now().addingTimeInterval(intervalSeconds), std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduledSingleShot(double seconds, Callback callback) {
    auto timer = createSingleShot(seconds, std::move(callback));
    RunLoop::current().addTimer(timer, RunLoop::kDefaultMode);
    return timer;
}

std::shared_ptr<Timer> Timer::scheduledRepeating(double intervalSeconds, Callback callback) {
    auto timer = createRepeating(intervalSeconds, std::move(callback));
    RunLoop::current().addTimer(timer, RunLoop::kDefaultMode);
    return timer;
}

// Only the first call has an effect; a later one, or one on a spent single shot, returns early.
void Timer::invalidate() {
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<Callback> callback;
    {
        std::lock_guard guard(m_lock);
        if (!m_valid)
            return;
        m_valid = false;
        callback = std::move(m_callback); // released outside the lock: it may own this timer
        loop = m_loop.lock();
    }
    // Called without m_lock held, so the loop can call back into this timer without deadlock.
    if (loop)
        loop->forgetTimer(this);
}

bool Timer::isValid() const {
    std::lock_guard guard(m_lock);
    return m_valid;
}

Date Timer::fireDate() const {
    std::lock_guard guard(m_lock);
    return m_fireDate;
}

// On a timer not yet added to a loop this only stores the date.
void Timer::setFireDate(Date date) {
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard guard(m_lock);
        m_fireDate = date;
        loop = m_loop.lock();
    }
    if (loop)
        loop->rescheduleTimer(this);
}

// Adding to the same loop again succeeds, as for a second mode. The link is weak, so a timer whose
// loop is gone can be bound to a new one.
bool Timer::attachTo(const std::shared_ptr<RunLoop>& loop) {
    std::lock_guard guard(m_lock);
    if (!m_valid)
        return false;
    auto current = m_loop.lock();
    if (current && current != loop) {
        Log::line("Timer: already scheduled on another run loop; not added");
        return false;
    }
    m_loop = loop;
    return true;
}

std::shared_ptr<Timer::Callback> Timer::takeDueCallback(Date now) {
    std::lock_guard guard(m_lock);
    if (!m_valid || m_fireDate > now)
        return nullptr;
    if (m_repeats) {
        double behind = now.timeIntervalSinceDate(m_fireDate);
        // With an interval of 10, a fire date of 100 and now at 125, behind is 25, ticks is 2 + 1
        // = 3 and the next date is 130. Exactly on time gives one tick.
        double ticks = std::floor(behind / m_intervalSeconds) + 1;
        m_fireDate = m_fireDate.addingTimeInterval(ticks * m_intervalSeconds);
        if (m_fireDate <= now) // rounding at huge jumps
            m_fireDate = now.addingTimeInterval(m_intervalSeconds);
        return m_callback;
    }
    // A single shot is spent before its call, so a nested run of the loop
    // inside the callback cannot fire it a second time.
    m_valid = false;
    return std::move(m_callback);
}

} // namespace core
