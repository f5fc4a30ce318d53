#pragma once

#include "foundation/http/Reachability.h"

#include "net/NetworkReachability.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>

namespace core {
class RunLoop;
}

namespace lirvo {

// Posted, with the monitor as object, whenever the flags of a monitor whose
// notifier runs change. It carries no status: observers ask the monitor.
inline constexpr const char* kHROSDKReachabilityChangedNotification = "HROSDKReachabilityChangedNotification";

// The connect layer's own reachability monitor: whether a host, an address,
// the internet or the local Wi-Fi link can be reached, and by which path.
// The status follows the same rule as the client's Reachability
// (Reachability::statusForFlags); keys and notification are the layer's own.
//
// A monitor always holds a reachability reference: the factories answer null
// when the platform gives none, so no monitor without one can be made.
class HROSDKReachability final : public std::enable_shared_from_this<HROSDKReachability> {
    struct Private {};

public:
    static constexpr const char* kInternetConnectionKey = "HROSDKInternetConnection";
    static constexpr const char* kLocalWiFiConnectionKey = "HROSDKLocalWiFiConnection";

    // Null when the platform makes no reference for the target (an empty
    // host name). Key: the host name; the dotted address; the two keys above.
    static std::shared_ptr<HROSDKReachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<HROSDKReachability> reachabilityWithAddress(const sockaddr_in& address);
    // 0.0.0.0: the network as a whole.
    static std::shared_ptr<HROSDKReachability> reachabilityForInternetConnection();
    // 169.254.0.0: the link-local network, reached directly or not at all.
    static std::shared_ptr<HROSDKReachability> reachabilityForLocalWiFi();
    // A monitor that takes over `reachabilityRef`, with an empty key; null
    // for a null reference.
    static std::shared_ptr<HROSDKReachability>
    initWithReachabilityRef(std::shared_ptr<net::NetworkReachability> reachabilityRef);
    // "a.b.c.d" of an IPv4 address in network byte order, first byte first.
    static std::string makeAddressKey(in_addr_t address);

    HROSDKReachability(Private, std::shared_ptr<net::NetworkReachability> reachabilityRef);
    ~HROSDKReachability();
    HROSDKReachability(const HROSDKReachability&) = delete;
    HROSDKReachability& operator=(const HROSDKReachability&) = delete;

    // Posts kHROSDKReachabilityChangedNotification on the calling thread's
    // run loop (default mode) whenever the flags change, until stopNotifier
    // or the monitor goes. Start and stop on the same thread.
    bool startNotifier();
    void stopNotifier();

    // 0 not reachable, 1 cellular, 2 Wi-Fi; 0 when the flags cannot be read.
    NetworkStatus currentReachabilityStatus() const;
    NetworkStatus networkStatusForFlags(std::uint32_t flags) const;
    bool isReachable() const;
    bool isReachableViaWWAN() const;
    bool isReachableViaWiFi() const;
    bool isConnectionRequired() const;
    bool connectionRequired() const;
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;
    // The raw flags, 0 when they cannot be read.
    std::uint32_t reachabilityFlags() const;

    // Any thread.
    std::string key() const;
    void setKey(std::string key);

    // Monitors are equal when their keys are.
    bool isEqual(const HROSDKReachability& other) const { return key() == other.key(); }
    bool operator==(const HROSDKReachability& other) const { return isEqual(other); }

private:
    static std::shared_ptr<HROSDKReachability>
    withKey(std::shared_ptr<net::NetworkReachability> reachabilityRef, std::string key);
    bool readFlags(std::uint32_t& flags) const;

    const std::shared_ptr<net::NetworkReachability> m_reachabilityRef; // owned; never null
    mutable std::mutex m_keyLock;
    std::string m_key;
    // Only the monitor made for the local Wi-Fi link answers by the direct
    // bit; giving it another key makes it an ordinary monitor.
    std::atomic<bool> m_isLocalWiFi{false};
    std::weak_ptr<core::RunLoop> m_notifierLoop; // the loop the notifier runs on; not owned
};

} // namespace lirvo
