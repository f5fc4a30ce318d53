#pragma once

#include "net/NetworkReachability.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>

namespace core {
class Thread;
}

namespace lirvo {

// Posted on the main thread, with the object as sender, after each change
// its notifier sees.
inline constexpr const char* kMHAReachabilityChangedNotification = "kReachabilityChangedNotification";

// The analytics engine's network test over the platform's reachability
// service. The engine makes a fresh internet object per test and never
// starts its notifier; the notifier runs on a thread of its own.
class MHAReachability final : public std::enable_shared_from_this<MHAReachability> {
    struct Private {};

public:
    // Status values of currentReachabilityStatus.
    static constexpr int kNotReachable = 0;
    static constexpr int kReachableViaWWAN = 1;
    static constexpr int kReachableViaWiFi = 2;

    using Block = std::function<void(MHAReachability& reachability)>;

    // Null when the platform makes no handle for the target.
    static std::shared_ptr<MHAReachability> reachabilityWithHostname(const std::string& hostname);
    static std::shared_ptr<MHAReachability> reachabilityWithAddress(const sockaddr_in& address);
    static std::shared_ptr<MHAReachability> reachabilityForInternetConnection();
    static std::shared_ptr<MHAReachability> reachabilityForLocalWiFi();
    static std::shared_ptr<MHAReachability>
    initWithReachabilityRef(std::shared_ptr<net::NetworkReachability> ref);

    MHAReachability(Private, std::shared_ptr<net::NetworkReachability> ref);
    ~MHAReachability();
    MHAReachability(const MHAReachability&) = delete;
    MHAReachability& operator=(const MHAReachability&) = delete;

    const std::shared_ptr<net::NetworkReachability>& reachabilityRef() const { return m_reachabilityRef; }
    // YES after init; NO: a mobile-network path does not count as reachable.
    bool reachableOnWWAN() const { return m_reachableOnWWAN; }
    void setReachableOnWWAN(bool reachable) { m_reachableOnWWAN = reachable; }
    // Called on the notifier's thread on each change.
    void setReachableBlock(Block block);
    void setUnreachableBlock(Block block);

    // The notifier keeps the object alive (reachabilityObject) until
    // stopNotifier. False, with nothing left behind, when it cannot start.
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const;

    bool isReachableWithFlags(std::uint32_t flags) const;
    bool isReachable() const;
    bool isReachableViaWWAN() const;
    bool isReachableViaWiFi() const;
    bool connectionRequired() const;
    bool isConnectionRequired() const { return connectionRequired(); }
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;
    // 0 not reachable, 1 reachable (not through Wi-Fi), 2 through Wi-Fi.
    int currentReachabilityStatus() const;
    // The raw flags, 0 when they cannot be read.
    std::uint32_t reachabilityFlags() const;
    // "WiFi", "Cellular", "No Connection" (the bundle's localised texts).
    std::string currentReachabilityString() const;
    // "WR ctiCDld" with "-" for each clear flag.
    std::string currentReachabilityFlags() const;
    static std::string flagsText(std::uint32_t flags);
    // The change: the block by the rule, then the notification on the main thread.
    void reachabilityChanged(std::uint32_t flags);

private:
    bool readFlags(std::uint32_t& flags) const;

    const std::shared_ptr<net::NetworkReachability> m_reachabilityRef; // owned; never null
    std::atomic<bool> m_reachableOnWWAN{true};
    mutable std::mutex m_lock; // guards the blocks and the notifier state
    Block m_reachableBlock;
    Block m_unreachableBlock;
    std::shared_ptr<core::Thread> m_reachabilitySerialQueue; // the notifier's thread while notifying
    std::shared_ptr<MHAReachability> m_reachabilityObject;   // itself while notifying
};

} // namespace lirvo
