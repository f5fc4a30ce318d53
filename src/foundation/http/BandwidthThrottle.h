#pragma once

#include "core/Date.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace core {
class NotificationObserver;
}

namespace lirvo {

class Reachability;

// The process-wide bandwidth limit, summed over every request, downloads and
// uploads alike, and measured in periods of one second. When a period's
// allowance is used up, the limit names a wake-up time: requests take their
// response streams off the run loop until then, and body reads shrink to a
// trickle. A limit of 0 means unlimited everywhere.
class BandwidthThrottle final {
public:
    static constexpr double kPeriodSeconds = 1.0;
    // Period totals kept besides the newest.
    static constexpr std::size_t kUsageHistoryEntries = 5;
    static constexpr unsigned long kWWANBandwidthLimitBytesPerSecond = 14800;
    // What an unlimited upload read may take.
    static constexpr unsigned long kUnlimitedReadLength = static_cast<unsigned long>(-1);

    static BandwidthThrottle& shared();

    // Throttled on a cellular link, or everywhere; never with a limit of 0.
    bool isBandwidthThrottled() const;
    unsigned long maxBandwidthPerSecond() const;
    void setMaxBandwidthPerSecond(unsigned long bytes);
    void incrementBandwidthUsedInLastSecond(unsigned long bytes);
    unsigned long bandwidthUsedInLastSecond() const;
    unsigned long averageBandwidthUsedPerSecond() const;
    // Closes the period when it is over and, when the period's use is above
    // the limit, moves the wake-up time one second on per limit's worth of
    // overuse.
    void measureBandwidthUsage();
    // What one body read may take now: a quarter of the limit, less near the
    // end of the allowance, 0 once it is used up (the wake-up time is then
    // the end of the period).
    unsigned long maxUploadReadLength();
    // How much of a response read of `chunkBytes` may take now: at most a
    // quarter of what is left of the period's allowance, 1 byte once it is
    // used up, never less than 1.
    std::size_t responseReadLength(std::size_t chunkBytes) const;
    std::optional<core::Date> wakeUpTime() const;
    bool hasWakeUpTimeInFuture() const;
    std::optional<core::Date> periodEnd() const;

    // Cellular-only throttling: on with 14800 bytes per second, or a limit of one's own.
    void setShouldThrottleBandwidthForWWAN(bool throttle);
    void throttleBandwidthForWWANUsingLimit(unsigned long bytes);
    // Reads again whether the internet is reached over a cellular link.
    void reachabilityChanged();
    bool isNetworkReachableViaWWAN() const;
    void registerForNetworkReachabilityNotifications();
    void unsubscribeFromNetworkReachabilityNotifications();

    // Back to the state of a fresh process (tests).
    void resetForTesting();

private:
    bool isThrottledLocked() const;
    // Closes the current period; the lock is held.
    void recordBandwidthUsage(core::Date now);

    mutable std::mutex m_lock; // every value below; never held while calling out
    unsigned long m_maxBandwidthPerSecond{0};
    unsigned long m_bandwidthUsedInLastSecond{0};
    std::optional<core::Date> m_periodEnd;
    std::optional<core::Date> m_wakeUpTime;
    std::deque<unsigned long> m_usageHistory;
    unsigned long m_averageBandwidthUsedPerSecond{0};
    bool m_throttledOnWWAN{false};
    bool m_throttleOnlyOnWWAN{false};

    // The internet-connection object whose notifier tells of link changes.
    // Kept for the life of the process once registered, so the notifications
    // keep coming.
    mutable std::mutex m_reachabilityLock;
    std::shared_ptr<Reachability> m_reachability;
    std::shared_ptr<core::NotificationObserver> m_reachabilityObserver; // the registration
};

} // namespace lirvo
