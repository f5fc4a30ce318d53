#pragma once

#include "net/NetworkReachability.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>

namespace lirvo {

// How the network, a host or the local Wi-Fi link can be reached.
enum NetworkStatus : unsigned {
    NotReachable = 0,
    ReachableViaWWAN = 1, // through the cellular network
    ReachableViaWiFi = 2,
};

// Posted, with the Reachability object as sender, whenever its flags change
// while its notifier runs. It carries no status: observers ask the object.
inline constexpr const char* kReachabilityChangedNotification = "NetworkReachabilityChangedNotification";

// Whether the internet, a host, an address or the local Wi-Fi link can be
// reached, and by which kind of link, read from the platform's reachability
// flags.
class Reachability final : public std::enable_shared_from_this<Reachability> {
public:
    static constexpr const char* kInternetConnectionKey = "InternetConnection";
    static constexpr const char* kLocalWiFiConnectionKey = "LocalWiFiConnection";

    // Null when the platform cannot make a handle for the target.
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<Reachability> reachabilityWithAddress(const sockaddr_in& address);
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();
    // "a.b.c.d" of an IPv4 address in network byte order.
    static std::string makeAddressKey(in_addr_t address);

    // Takes over the handle.
    explicit Reachability(std::shared_ptr<net::NetworkReachability> reachabilityRef);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    NetworkStatus currentReachabilityStatus() const;
    NetworkStatus networkStatusForFlags(std::uint32_t flags) const;
    // The rule behind networkStatusForFlags, for every monitor of the client
    // that reads the same flags: the local Wi-Fi question looks only at the
    // direct bit.
    static NetworkStatus statusForFlags(std::uint32_t flags, bool localWiFi);
    bool isReachable() const;
    bool isReachableViaWWAN() const;
    bool isReachableViaWiFi() const;
    bool isConnectionRequired() const;
    bool connectionRequired() const { return isConnectionRequired(); }
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;
    // The flags, 0 when they cannot be read.
    std::uint32_t reachabilityFlags() const;

    // Posts kReachabilityChangedNotification on the current thread's run loop
    // (default mode) whenever the flags change, until stopNotifier or the
    // object goes. The object must be held by a shared_ptr (the factories
    // make it so): false otherwise.
    bool startNotifier();
    // Safe on any thread and from the destructor: no notification is posted
    // once it returns, and the handle leaves the notifier's run loop on that
    // loop's own thread.
    void stopNotifier();

    std::string key() const;
    void setKey(std::string key);
    bool operator==(const Reachability& other) const { return key() == other.key(); }

private:
    bool readFlags(std::uint32_t& flags) const;

    std::shared_ptr<net::NetworkReachability> m_reachabilityRef; // owned
    mutable std::mutex m_keyLock;
    std::string m_key;
    // Only the object made for the local Wi-Fi link answers by the direct bit;
    // changing its key makes it an ordinary object.
    std::atomic<bool> m_isLocalWiFi{false};
    std::mutex m_notifierLock;                   // guards m_notifierLoop
    std::weak_ptr<core::RunLoop> m_notifierLoop; // the loop the notifier runs on; not owned
};

} // namespace lirvo
