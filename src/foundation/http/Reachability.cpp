/*
 * Answers whether a target can be reached by reading the flags of a net::NetworkReachability
 * handle, and posts a notification when they change. The factories wrap a handle for a host or
 * address in a shared object and give it a key, which is also what equality compares. Each status
 * query reads the flags afresh and nothing is cached, so an answer holds only for that moment.
 * startNotifier ties the handle to the calling thread's run loop, and stopNotifier, which the
 * destructor also runs, undoes that from whichever thread it is called on.
 */
#include "foundation/http/Reachability.h"

#include "core/NotificationCenter.h"
#include "core/RunLoop.h"

#include <arpa/inet.h>

namespace lirvo {

namespace Flag = net::ReachabilityFlag;

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    auto handle = net::NetworkReachability::createWithName(hostName);
    if (!handle)
        return nullptr;
    auto reachability = std::make_shared<Reachability>(std::move(handle));
    reachability->setKey(hostName);
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(const sockaddr_in& address) {
    auto handle = net::NetworkReachability::createWithAddress(address.sin_addr.s_addr);
    if (!handle)
        return nullptr;
    auto reachability = std::make_shared<Reachability>(std::move(handle));
    reachability->setKey(makeAddressKey(address.sin_addr.s_addr));
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    auto reachability = reachabilityWithAddress(zero);
    if (reachability)
        reachability->setKey(kInternetConnectionKey);
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
    sockaddr_in linkLocal{};
    linkLocal.sin_family = AF_INET;
    linkLocal.sin_addr.s_addr = htonl(0xA9FE0000u); // 169.254.0.0
    auto reachability = reachabilityWithAddress(linkLocal);
    if (reachability) {
        reachability->setKey(kLocalWiFiConnectionKey);
        // Must come after setKey, which clears this flag; the other way round the object would
        // answer as an ordinary address.
        reachability->m_isLocalWiFi = true;
    }
    return reachability;
}

std::string Reachability::makeAddressKey(in_addr_t address) {
    std::uint32_t host = ntohl(address);
    return std::to_string((host >> 24) & 0xFF) + "." + std::to_string((host >> 16) & 0xFF) + "." +
           std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}

Reachability::Reachability(std::shared_ptr<net::NetworkReachability> reachabilityRef)
    : m_reachabilityRef(std::move(reachabilityRef)) {}

Reachability::~Reachability() {
    // Needs the handle, so it runs before the reset below.
    stopNotifier();
    m_reachabilityRef.reset();
    setKey("");
}

bool Reachability::readFlags(std::uint32_t& flags) const {
    // Cleared first, so that without a handle callers that ignore the result, such as
    // reachabilityFlags, see no flag set.
    flags = 0;
    return m_reachabilityRef && m_reachabilityRef->getFlags(flags);
}

NetworkStatus Reachability::networkStatusForFlags(std::uint32_t flags) const {
    return statusForFlags(flags, m_isLocalWiFi);
}

// The order of the tests matters: the local Wi-Fi question is settled before the cellular bit is
// looked at, and the cellular bit before any connection flag.
NetworkStatus Reachability::statusForFlags(std::uint32_t flags, bool localWiFi) {
    if ((flags & Flag::kReachable) == 0)
        return NotReachable;
    if (localWiFi)
        return (flags & Flag::kIsDirect) ? ReachableViaWiFi : NotReachable;
    if (flags & Flag::kIsWWAN)
        return ReachableViaWWAN;
    // The bits dropped here do not affect the choice below. The next test is for an exact match:
    // required plus transient alone is NotReachable, but with kConnectionOnDemand added it falls
    // through to the transient test and gives ReachableViaWiFi.
    std::uint32_t rest = flags & ~(Flag::kReachable | Flag::kIsLocalAddress | Flag::kIsDirect);
    if (rest == (Flag::kConnectionRequired | Flag::kTransientConnection))
        return NotReachable; // the link is down
    if (rest & Flag::kTransientConnection)
        return ReachableViaWiFi;
    if (rest == 0)
        return ReachableViaWiFi;
    // A connection that has to be brought up, on demand or not, counts as
    // Wi-Fi; callers that care ask isConnectionRequired and the like.
    return (rest & Flag::kConnectionRequired) ? ReachableViaWiFi : NotReachable;
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    std::uint32_t flags = 0;
    if (!readFlags(flags))
        return NotReachable;
    return networkStatusForFlags(flags);
}

bool Reachability::isReachable() const {
    return currentReachabilityStatus() != NotReachable;
}
bool Reachability::isReachableViaWWAN() const {
    return currentReachabilityStatus() == ReachableViaWWAN;
}
bool Reachability::isReachableViaWiFi() const {
    return currentReachabilityStatus() == ReachableViaWiFi;
}

bool Reachability::isConnectionRequired() const {
    return reachabilityFlags() & Flag::kConnectionRequired;
}

bool Reachability::isConnectionOnDemand() const {
    std::uint32_t flags = reachabilityFlags();
    // On demand takes both parts: a connection that is required, and at least one of the two flags
    // for bringing it up.
    return (flags & Flag::kConnectionRequired) &&
           (flags & (Flag::kConnectionOnTraffic | Flag::kConnectionOnDemand));
}

bool Reachability::isInterventionRequired() const {
    std::uint32_t flags = reachabilityFlags();
    return (flags & Flag::kConnectionRequired) && (flags & Flag::kInterventionRequired);
}

std::uint32_t Reachability::reachabilityFlags() const {
    std::uint32_t flags = 0;
    readFlags(flags);
    return flags;
}

bool Reachability::startNotifier() {
    if (!m_reachabilityRef)
        return false;
    // The handle does not keep its object alive, and a change may be on its
    // way while another thread drops the object: the callback posts only
    // while the object still lives.
    std::weak_ptr<Reachability> weak = weak_from_this();
    // Expired when no shared_ptr owns the object, for instance one built on the stack.
    if (weak.expired())
        return false;
    // Captures a weak pointer because the object owns the handle that is given this callback; a
    // strong one could keep both alive for good.
    bool installed = m_reachabilityRef->setCallback([weak](net::NetworkReachability&, std::uint32_t) {
        if (std::shared_ptr<Reachability> self = weak.lock())
            core::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, self.get());
    });
    if (!installed)
        return false;
    core::RunLoop& loop = core::RunLoop::current();
    if (!m_reachabilityRef->scheduleWithRunLoop(loop, core::RunLoop::kDefaultMode)) {
        // Takes the callback back, so a failed start leaves none installed.
        m_reachabilityRef->setCallback(nullptr);
        return false;
    }
    std::lock_guard<std::mutex> guard(m_notifierLock);
    // Remembered only once scheduling has worked, so that stopNotifier can find this loop from
    // another thread.
    m_notifierLoop = loop.shared_from_this();
    return true;
}

void Reachability::stopNotifier() {
    if (!m_reachabilityRef)
        return;
    // First the callback: from here on nothing is posted, whichever thread
    // delivers a change.
    m_reachabilityRef->setCallback(nullptr);
    std::shared_ptr<core::RunLoop> loop;
    {
        // Held just long enough to take the loop out, and released before any call into the loop
        // or the handle.
        std::lock_guard<std::mutex> guard(m_notifierLock);
        loop = m_notifierLoop.lock();
        m_notifierLoop.reset();
    }
    // No loop is recorded if the notifier never started, was already stopped, or its loop is gone;
    // the current thread's loop is then the one tried.
    if (!loop) {
        m_reachabilityRef->unscheduleFromRunLoop(core::RunLoop::current(), core::RunLoop::kDefaultMode);
        return;
    }
    // Scheduling belongs to the loop's own thread; the handle lives until
    // the loop has let go of it.
    if (loop->isCurrent()) {
        m_reachabilityRef->unscheduleFromRunLoop(*loop, core::RunLoop::kDefaultMode);
        return;
    }
    std::weak_ptr<core::RunLoop> weakLoop = loop;
    // The task shares ownership of the handle, since the destructor may drop the object's own
    // reference before it runs. It holds the loop weakly, so a task waiting in the loop does not
    // keep that loop alive.
    loop->perform([handle = m_reachabilityRef, weakLoop] {
        if (std::shared_ptr<core::RunLoop> owner = weakLoop.lock())
            handle->unscheduleFromRunLoop(*owner, core::RunLoop::kDefaultMode);
    });
}

std::string Reachability::key() const {
    std::lock_guard<std::mutex> guard(m_keyLock);
    return m_key;
}

void Reachability::setKey(std::string key) {
    std::lock_guard<std::mutex> guard(m_keyLock);
    m_key = std::move(key);
    // Cleared on every call, even when the key stays the same. It is atomic because statuses read
    // it without m_keyLock.
    m_isLocalWiFi = false;
}

} // namespace lirvo
