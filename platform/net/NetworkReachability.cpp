/*
 * Judges whether a target can be reached, by default from the state of the machine's interfaces
 * and without contacting the target, and reports changes through a run loop. getFlags asks the
 * installed provider or else machineFlags. A scheduled object has a source signalled by
 * flagsChanged and, where netlink works, one fed by a kernel socket; both lead to recheck, which
 * compares with the last flags and runs the callback. The provider and the list of scheduled
 * objects are shared by the process under a lock of their own, apart from each object's m_lock.
 */
#include "net/NetworkReachability.h"

#include "core/BoundTo.h"
#include "core/RunLoop.h"
#include "core/RunLoopSource.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace net {

namespace {

namespace Flag = ReachabilityFlag;

// The lock guards both other members. Objects are held weakly, so being scheduled does not keep
// one alive; expired entries are skipped by flagsChanged and removed when some object leaves its
// last mode.
struct Registry {
    std::mutex lock;
    NetworkReachability::FlagProvider provider;
    std::vector<std::weak_ptr<NetworkReachability>> scheduled;
};

Registry& registry() {
    static Registry* shared = new Registry(); // lives for the process
    return *shared;
}

bool looksCellular(const std::string& name) {
    for (const char* prefix : {"wwan", "rmnet", "ppp", "ccmni", "pdp_ip"}) {
        if (name.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

struct InterfaceSummary {
    bool anyUp{false};
    bool cellularOnly{false};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ipv4Networks; // address, mask (host order)
};

// The list has an entry per address, so one interface can appear several times. If it cannot be
// read, the empty summary makes machineFlags answer 0 for targets that are not loopback.
InterfaceSummary summarizeInterfaces() {
    InterfaceSummary summary;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return summary;
    bool sawOther = false;
    bool sawCellular = false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP) ||
            !(entry->ifa_flags & IFF_RUNNING))
            continue;
        // Other families, such as link-layer entries, do not count: an interface that is up but
        // has no IP address does not make the network reachable.
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        summary.anyUp = true;
        if (looksCellular(entry->ifa_name))
            sawCellular = true;
        else
            sawOther = true;
        if (family == AF_INET && entry->ifa_netmask) {
            auto address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
            auto mask = reinterpret_cast<sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
            summary.ipv4Networks.emplace_back(ntohl(address), ntohl(mask));
        }
    }
    ::freeifaddrs(list);
    // With rmnet0 and wlan0 both up this is false, so kIsWWAN is not set.
    summary.cellularOnly = sawCellular && !sawOther;
    return summary;
}

// The last suffix has 10 characters, so "a.localhost" matches and ".localhost" alone does not.
bool isLoopbackName(const std::string& host) {
    return host == "localhost" || host == "localhost." || host == "::1" || host.rfind("127.", 0) == 0 ||
           (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0);
}

} // namespace

// A host name is not looked up: unless it is an IPv4 literal or a loopback name, it gets the
// general answer at the end. Loopback is settled first because it needs no interface to be up.
std::optional<std::uint32_t> NetworkReachability::machineFlags(const Target& target) {
    std::optional<std::uint32_t> hostOrder;
    if (target.address)
        hostOrder = ntohl(*target.address);
    else {
        in_addr parsed{};
        if (inet_pton(AF_INET, target.hostName.c_str(), &parsed) == 1)
            hostOrder = ntohl(parsed.s_addr);
        else if (isLoopbackName(target.hostName))
            return Flag::kReachable | Flag::kIsLocalAddress | Flag::kIsDirect;
    }
    if (hostOrder && (*hostOrder >> 24) == 127)
        return Flag::kReachable | Flag::kIsLocalAddress | Flag::kIsDirect;

    InterfaceSummary summary = summarizeInterfaces();
    if (!summary.anyUp)
        return 0u;
    std::uint32_t wwan = summary.cellularOnly ? Flag::kIsWWAN : 0;
    if (hostOrder) {
        // The link-local network (the local Wi-Fi question) and any network
        // an interface sits on are reached directly.
        if ((*hostOrder & 0xFFFF0000u) == 0xA9FE0000u)
            return summary.cellularOnly ? 0u : Flag::kReachable | Flag::kIsDirect;
        // With a 24-bit mask, a target that shares the first three bytes with the interface is
        // direct, and the interface's own address is also local. A zero mask would match every
        // target, so it is passed over.
        for (const auto& [address, mask] : summary.ipv4Networks) {
            if (*hostOrder != 0 && mask != 0 && (address & mask) == (*hostOrder & mask))
                return Flag::kReachable | Flag::kIsDirect | wwan |
                       (address == *hostOrder ? Flag::kIsLocalAddress : 0);
        }
    }
    return Flag::kReachable | wwan;
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithName(const std::string& hostName) {
    if (hostName.empty())
        return nullptr;
    return std::make_shared<NetworkReachability>(Private{}, Target{hostName, std::nullopt});
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(std::uint32_t ipv4NetworkOrder) {
    return std::make_shared<NetworkReachability>(Private{}, Target{"", ipv4NetworkOrder});
}

NetworkReachability::NetworkReachability(Private, Target target)
    : m_target(std::move(target)) {}

NetworkReachability::~NetworkReachability() {
    if (m_changeSource)
        m_changeSource->invalidate();
    closeKernelWatch();
}

bool NetworkReachability::getFlags(std::uint32_t& flags) const {
    FlagProvider provider;
    {
        // Held only for the copy, so that a provider may itself call setFlagProvider or
        // flagsChanged without locking the mutex twice.
        std::lock_guard<std::mutex> guard(registry().lock);
        provider = registry().provider;
    }
    std::optional<std::uint32_t> read = provider ? provider(m_target) : machineFlags(m_target);
    flags = read.value_or(0);
    return read.has_value();
}

bool NetworkReachability::setCallback(Callback callback) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_callback = std::move(callback);
    return true;
}

bool NetworkReachability::scheduleWithRunLoop(core::RunLoop& runLoop, const std::string& mode) {
    // An object serves one run loop at a time, in several modes if wanted. Another loop is refused
    // until the last mode is unscheduled or the old loop is gone.
    std::shared_ptr<core::RunLoop> current = m_runLoop.lock();
    if (current && current.get() != &runLoop && !m_modes.empty())
        return false;
    m_runLoop = runLoop.shared_from_this();
    if (!m_changeSource) {
        // Weak because the object owns the source: a handler holding a shared pointer would keep
        // both alive for good.
        std::weak_ptr<NetworkReachability> weak = weak_from_this();
        m_changeSource =
            core::RunLoopSource::createSignalled(core::boundTo(weak)(&NetworkReachability::recheck));
    }
    if (!m_modes.insert(mode).second)
        return true;
    runLoop.addSource(m_changeSource, mode);
    if (m_modes.size() == 1) {
        // On the first mode the present flags become the baseline for later comparisons. getFlags
        // has to come before the guard below, since it takes the same non-recursive lock.
        std::uint32_t flags = 0;
        if (getFlags(flags))
            m_lastReported = flags;
        std::lock_guard<std::mutex> guard(registry().lock);
        registry().scheduled.push_back(weak_from_this());
        openKernelWatch();
    }
    // Null without netlink. A further mode shares the source that was made for the first.
    if (m_kernelSource)
        runLoop.addSource(m_kernelSource, mode);
    return true;
}

bool NetworkReachability::unscheduleFromRunLoop(core::RunLoop& runLoop, const std::string& mode) {
    std::shared_ptr<core::RunLoop> current = m_runLoop.lock();
    if (!current || current.get() != &runLoop || m_modes.erase(mode) == 0)
        return false;
    runLoop.removeSource(m_changeSource, mode);
    if (m_kernelSource)
        runLoop.removeSource(m_kernelSource, mode);
    if (m_modes.empty()) {
        closeKernelWatch();
        std::lock_guard<std::mutex> guard(registry().lock);
        std::erase_if(registry().scheduled, [this](const std::weak_ptr<NetworkReachability>& entry) {
            auto locked = entry.lock();
            return !locked || locked.get() == this;
        });
    }
    return true;
}

void NetworkReachability::openKernelWatch() {
    // Link and address changes of the machine's interfaces; without them
    // (no netlink here) only flagsChanged() reports changes.
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    m_netlinkFd = fd;
    std::weak_ptr<NetworkReachability> weak = weak_from_this();
    m_kernelSource = core::RunLoopSource::createForFd(fd, true, false, [weak](int socket, bool, bool) {
        char buffer[8192];
        // The messages' contents do not matter, only that something changed. Emptying the socket
        // lets a burst end in one recheck, and as it is non-blocking, recv fails once nothing is
        // left.
        while (::recv(socket, buffer, sizeof buffer, 0) > 0) {
        }
        if (auto self = weak.lock())
            self->recheck();
    });
}

void NetworkReachability::closeKernelWatch() {
    // The source goes before the descriptor, so that it does not watch a number that is closed or
    // already reused.
    if (m_kernelSource)
        m_kernelSource->invalidate();
    m_kernelSource.reset();
    if (m_netlinkFd >= 0)
        ::close(m_netlinkFd);
    m_netlinkFd = -1;
}

void NetworkReachability::recheck() {
    std::uint32_t flags = 0;
    // A failed read leaves 0 here and is compared and reported like any other value.
    getFlags(flags);
    Callback callback;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_lastReported && *m_lastReported == flags)
            return;
        m_lastReported = flags;
        // Copied so that the callback runs without m_lock and may call setCallback. The flags
        // above are stored even when no callback is set, so a change seen then is not reported
        // later.
        callback = m_callback;
    }
    if (callback)
        callback(*this, flags);
}

void NetworkReachability::setFlagProvider(FlagProvider provider) {
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().provider = std::move(provider);
}

void NetworkReachability::flagsChanged() {
    // Shared pointers keep the objects alive while they are signalled, which happens after the
    // registry lock is released.
    std::vector<std::shared_ptr<NetworkReachability>> targets;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        for (const auto& entry : registry().scheduled) {
            if (auto locked = entry.lock())
                targets.push_back(locked);
        }
    }
    for (const auto& target : targets) {
        if (target->m_changeSource)
            target->m_changeSource->signal();
    }
}

} // namespace net
