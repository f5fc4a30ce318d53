#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace core {
class RunLoop;
class RunLoopSource;
} // namespace core

namespace net {

// The bits of the reachability flag word.
namespace ReachabilityFlag {
inline constexpr std::uint32_t kTransientConnection = 1u << 0;
inline constexpr std::uint32_t kReachable = 1u << 1;
inline constexpr std::uint32_t kConnectionRequired = 1u << 2;
inline constexpr std::uint32_t kConnectionOnTraffic = 1u << 3;
inline constexpr std::uint32_t kInterventionRequired = 1u << 4;
inline constexpr std::uint32_t kConnectionOnDemand = 1u << 5;
inline constexpr std::uint32_t kIsLocalAddress = 1u << 16;
inline constexpr std::uint32_t kIsDirect = 1u << 17;
inline constexpr std::uint32_t kIsWWAN = 1u << 18;
} // namespace ReachabilityFlag

// Whether a host name or an IPv4 address can be reached, as a flag word, and
// a callback when that changes.
//
// The flags come from one process-wide provider. By default it reads the
// machine's network interfaces (a non-loopback interface that is up makes
// the network reachable; a cellular-looking one sets kIsWWAN; loopback
// targets are local and direct) and watches the kernel's link and address
// changes. Tests install their own provider and call flagsChanged().
class NetworkReachability final : public std::enable_shared_from_this<NetworkReachability> {
    struct Private {};

public:
    struct Target {
        std::string hostName;                 // set for a host-name target
        std::optional<std::uint32_t> address; // IPv4 in network byte order, for an address target
    };
    using FlagProvider = std::function<std::optional<std::uint32_t>(const Target& target)>;
    using Callback = std::function<void(NetworkReachability& reachability, std::uint32_t flags)>;

    // Null for an empty name.
    static std::shared_ptr<NetworkReachability> createWithName(const std::string& hostName);
    static std::shared_ptr<NetworkReachability> createWithAddress(std::uint32_t ipv4NetworkOrder);

    NetworkReachability(Private, Target target);
    ~NetworkReachability();
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    const Target& target() const { return m_target; }
    // False when the flags cannot be read (then `flags` is 0).
    bool getFlags(std::uint32_t& flags) const;

    // The callback runs on the run loop the object is scheduled on, in its
    // mode, whenever the flags differ from the last ones it reported.
    bool setCallback(Callback callback);
    bool scheduleWithRunLoop(core::RunLoop& runLoop, const std::string& mode);
    bool unscheduleFromRunLoop(core::RunLoop& runLoop, const std::string& mode);

    // Replaces the provider for the whole process; an empty one restores the
    // machine's own.
    static void setFlagProvider(FlagProvider provider);
    // The flags may have changed: every scheduled object reads them again.
    static void flagsChanged();
    // The machine's own answer for a target.
    static std::optional<std::uint32_t> machineFlags(const Target& target);

private:
    void recheck();
    void openKernelWatch();
    void closeKernelWatch();

    Target m_target;
    mutable std::mutex m_lock;
    Callback m_callback;
    std::optional<std::uint32_t> m_lastReported;
    std::weak_ptr<core::RunLoop> m_runLoop; // not owned
    std::set<std::string> m_modes;
    std::shared_ptr<core::RunLoopSource> m_changeSource; // signalled by flagsChanged
    std::shared_ptr<core::RunLoopSource> m_kernelSource; // the netlink socket
    int m_netlinkFd{-1};                                 // owned
};

} // namespace net
