/*
 * Adds up the bytes reported to it and holds each one-second period's total against a limit.
 * Callers report bytes and call measureBandwidthUsage, which closes an expired period and delays
 * the wake-up time after overuse; the two read-length methods turn what is left into the size of
 * the next read. Cellular-only mode hangs on a flag that reachabilityChanged refreshes. Counters
 * and flags sit under m_lock, the reachability objects under m_reachabilityLock; neither mutex is
 * recursive, so m_lock is free whenever a method that takes it is called.
 */
#include "foundation/http/BandwidthThrottle.h"

#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "foundation/http/Reachability.h"

#include <algorithm>
#include <numeric>

namespace lirvo {

BandwidthThrottle& BandwidthThrottle::shared() {
    // Never destroyed: the network thread may still read it while the process exits.
    static BandwidthThrottle& throttle = *new BandwidthThrottle();
    return throttle;
}

bool BandwidthThrottle::isThrottledLocked() const {
    // A limit of 0 is no limit, also while the cellular flag is on.
    return m_maxBandwidthPerSecond > 0 && (m_throttledOnWWAN || !m_throttleOnlyOnWWAN);
}

bool BandwidthThrottle::isBandwidthThrottled() const {
    std::lock_guard guard(m_lock);
    return isThrottledLocked();
}

unsigned long BandwidthThrottle::maxBandwidthPerSecond() const {
    std::lock_guard guard(m_lock);
    return m_maxBandwidthPerSecond;
}

void BandwidthThrottle::setMaxBandwidthPerSecond(unsigned long bytes) {
    std::lock_guard guard(m_lock);
    m_maxBandwidthPerSecond = bytes;
}

void BandwidthThrottle::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
    std::lock_guard guard(m_lock);
    m_bandwidthUsedInLastSecond += bytes;
}

unsigned long BandwidthThrottle::bandwidthUsedInLastSecond() const {
    std::lock_guard guard(m_lock);
    return m_bandwidthUsedInLastSecond;
}

unsigned long BandwidthThrottle::averageBandwidthUsedPerSecond() const {
    std::lock_guard guard(m_lock);
    return m_averageBandwidthUsedPerSecond;
}

void BandwidthThrottle::recordBandwidthUsage(core::Date now) {
    // An idle period wipes the history, so the average drops straight to 0.
    if (m_bandwidthUsedInLastSecond == 0) {
        m_usageHistory.clear();
    } else {
        // One old period drops out for every second that passed unmeasured.
        double secondsLeft = m_periodEnd ? m_periodEnd->timeIntervalSinceDate(now) : 0;
        while (!m_usageHistory.empty() && (secondsLeft < 0 || m_usageHistory.size() > kUsageHistoryEntries)) {
            m_usageHistory.pop_front();
            secondsLeft += 1;
        }
    }
    m_usageHistory.push_back(m_bandwidthUsedInLastSecond);
    m_periodEnd = now.addingTimeInterval(kPeriodSeconds);
    m_bandwidthUsedInLastSecond = 0;
    unsigned long total = std::accumulate(m_usageHistory.begin(), m_usageHistory.end(), 0UL);
    m_averageBandwidthUsedPerSecond = total / m_usageHistory.size();
}

void BandwidthThrottle::measureBandwidthUsage() {
    std::lock_guard guard(m_lock);
    core::Date now = core::Clock::now();
    if (!m_periodEnd || *m_periodEnd < now)
        recordBandwidthUsage(now);
    if (!isThrottledLocked())
        return;
    // Signed, because use may exceed the limit. With a limit of 14800 and 22200 bytes used,
    // remaining is -7400, the overuse is 0.5 seconds and the wake-up time lands half a second
    // after the period's end.
    long long remaining =
        static_cast<long long>(m_maxBandwidthPerSecond) - static_cast<long long>(m_bandwidthUsedInLastSecond);
    if (remaining < 0) {
        double overuseSeconds =
            static_cast<double>(-remaining) / static_cast<double>(m_maxBandwidthPerSecond);
        // Counted from the period's end, not from the old wake-up time, so measuring again in the
        // same period does not add the delay twice.
        m_wakeUpTime = m_periodEnd->addingTimeInterval(overuseSeconds);
    }
}

unsigned long BandwidthThrottle::maxUploadReadLength() {
    std::lock_guard guard(m_lock);
    if (m_maxBandwidthPerSecond == 0)
        return kUnlimitedReadLength;
    unsigned long allowance = m_maxBandwidthPerSecond / 4;
    // With a limit of 14800 the quarter is 3700; after 12000 bytes that would overshoot, so 2800
    // is allowed. Use above the limit is tested first, since the unsigned subtraction would wrap
    // to a huge length.
    if (m_bandwidthUsedInLastSecond + allowance > m_maxBandwidthPerSecond) {
        allowance = m_bandwidthUsedInLastSecond > m_maxBandwidthPerSecond
                        ? 0
                        : m_maxBandwidthPerSecond - m_bandwidthUsedInLastSecond;
    }
    core::Date now = core::Clock::now();
    // Without a period this clears the wake-up time; an expired period gives a time already past,
    // so hasWakeUpTimeInFuture is false.
    if (allowance == 0 || !m_periodEnd || *m_periodEnd < now)
        m_wakeUpTime = m_periodEnd;
    return allowance;
}

std::size_t BandwidthThrottle::responseReadLength(std::size_t chunkBytes) const {
    std::lock_guard guard(m_lock);
    if (!isThrottledLocked())
        return chunkBytes;
    long long remaining =
        static_cast<long long>(m_maxBandwidthPerSecond) - static_cast<long long>(m_bandwidthUsedInLastSecond);
    if (remaining < 0)
        return std::min<std::size_t>(1, chunkBytes);
    // With 10000 bytes left a read gets at most 2500; with 3 left the division gives 0, which is
    // raised to 1 so that reading still moves on.
    std::size_t quarter = std::max<std::size_t>(1, static_cast<std::size_t>(remaining / 4));
    return std::min(chunkBytes, quarter);
}

std::optional<core::Date> BandwidthThrottle::wakeUpTime() const {
    std::lock_guard guard(m_lock);
    return m_wakeUpTime;
}

bool BandwidthThrottle::hasWakeUpTimeInFuture() const {
    std::lock_guard guard(m_lock);
    // A wake-up time is not erased when it passes, so the clock decides whether it still counts.
    return m_wakeUpTime && *m_wakeUpTime > core::Clock::now();
}

std::optional<core::Date> BandwidthThrottle::periodEnd() const {
    std::lock_guard guard(m_lock);
    return m_periodEnd;
}

void BandwidthThrottle::setShouldThrottleBandwidthForWWAN(bool throttle) {
    if (throttle) {
        throttleBandwidthForWWANUsingLimit(kWWANBandwidthLimitBytesPerSecond);
        return;
    }
    // The observer goes first, so that later link changes do not set m_throttledOnWWAN again. The
    // limit is dropped too, even one given through setMaxBandwidthPerSecond.
    unsubscribeFromNetworkReachabilityNotifications();
    std::lock_guard guard(m_lock);
    m_maxBandwidthPerSecond = 0;
    m_throttleOnlyOnWWAN = false;
    m_throttledOnWWAN = false;
}

void BandwidthThrottle::throttleBandwidthForWWANUsingLimit(unsigned long bytes) {
    {
        std::lock_guard guard(m_lock);
        m_throttleOnlyOnWWAN = true;
        m_maxBandwidthPerSecond = bytes;
    }
    registerForNetworkReachabilityNotifications();
    // Notifications tell only of changes, so the link in use now has to be read once here.
    reachabilityChanged();
}

void BandwidthThrottle::reachabilityChanged() {
    bool viaWWAN = isNetworkReachableViaWWAN();
    std::lock_guard guard(m_lock);
    m_throttledOnWWAN = viaWWAN;
}

bool BandwidthThrottle::isNetworkReachableViaWWAN() const {
    std::shared_ptr<Reachability> reachability;
    {
        std::lock_guard guard(m_reachabilityLock);
        // The copy keeps the object alive, so its status can be asked after the lock is released.
        reachability = m_reachability;
    }
    if (!reachability)
        reachability = Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == ReachableViaWWAN;
}

void BandwidthThrottle::registerForNetworkReachabilityNotifications() {
    std::lock_guard guard(m_reachabilityLock);
    // Repeated calls add nothing; after unsubscribing, the kept object is reused and only the
    // observer is registered again.
    if (!m_reachability) {
        m_reachability = Reachability::reachabilityForInternetConnection();
        if (m_reachability)
            m_reachability->startNotifier();
    }
    if (!m_reachabilityObserver) {
        m_reachabilityObserver = core::NotificationCenter::defaultCenter().addObserver(
            kReachabilityChangedNotification, nullptr,
            [](const core::Notification&) { BandwidthThrottle::shared().reachabilityChanged(); });
    }
}

void BandwidthThrottle::unsubscribeFromNetworkReachabilityNotifications() {
    std::shared_ptr<core::NotificationObserver> observer;
    {
        std::lock_guard guard(m_reachabilityLock);
        // Moving leaves the member null, so a second call removes nothing and a later registration
        // adds a new observer.
        observer = std::move(m_reachabilityObserver);
    }
    if (observer)
        core::NotificationCenter::defaultCenter().removeObserver(observer);
}

void BandwidthThrottle::resetForTesting() {
    unsubscribeFromNetworkReachabilityNotifications();
    std::lock_guard guard(m_lock);
    m_maxBandwidthPerSecond = 0;
    m_bandwidthUsedInLastSecond = 0;
    m_periodEnd.reset();
    m_wakeUpTime.reset();
    m_usageHistory.clear();
    m_averageBandwidthUsedPerSecond = 0;
    m_throttledOnWWAN = false;
    m_throttleOnlyOnWWAN = false;
}

} // namespace lirvo
