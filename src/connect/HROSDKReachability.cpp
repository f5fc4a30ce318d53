/*
 * Watches whether a host or an address can be reached, and answers questions about it from the
 * system's reachability flags. The factories build a reference, wrap it in a monitor and give it a
 * key; no reference means no monitor. Status questions read the flags afresh on each call and work
 * without the notifier. Between startNotifier and stopNotifier, which belong on the same thread,
 * changes are posted to the default notification center with the monitor as the sender. The
 * remembered run loop ties start, stop and destruction together.
 */
#include "connect/HROSDKReachability.h"

#include "core/NotificationCenter.h"
#include "core/RunLoop.h"

#include <arpa/inet.h>
#include <cassert>

namespace lirvo {

namespace Flag = net::ReachabilityFlag;

std::shared_ptr<HROSDKReachability>
HROSDKReachability::withKey(std::shared_ptr<net::NetworkReachability> reachabilityRef, std::string key) {
    auto monitor = initWithReachabilityRef(std::move(reachabilityRef));
    if (monitor)
        monitor->setKey(std::move(key));
    return monitor;
}

std::shared_ptr<HROSDKReachability>
HROSDKReachability::reachabilityWithHostName(const std::string& hostName) {
    return withKey(net::NetworkReachability::createWithName(hostName), hostName);
}

// Only the IP address counts, for the reference and the key alike; the port is ignored. sin_addr
// is already in network byte order, so it is passed without htonl.
std::shared_ptr<HROSDKReachability> HROSDKReachability::reachabilityWithAddress(const sockaddr_in& address) {
    return withKey(net::NetworkReachability::createWithAddress(address.sin_addr.s_addr),
                   makeAddressKey(address.sin_addr.s_addr));
}

std::shared_ptr<HROSDKReachability> HROSDKReachability::reachabilityForInternetConnection() {
    return withKey(net::NetworkReachability::createWithAddress(htonl(INADDR_ANY)), kInternetConnectionKey);
}

std::shared_ptr<HROSDKReachability> HROSDKReachability::reachabilityForLocalWiFi() {
    auto monitor = withKey(net::NetworkReachability::createWithAddress(htonl(0xA9FE0000u)), // 169.254.0.0
                           kLocalWiFiConnectionKey);
    // Must come after withKey, because setKey switches the local Wi-Fi reading off again.
    if (monitor)
        monitor->m_isLocalWiFi = true;
    return monitor;
}

std::shared_ptr<HROSDKReachability>
HROSDKReachability::initWithReachabilityRef(std::shared_ptr<net::NetworkReachability> reachabilityRef) {
    if (!reachabilityRef)
        return nullptr;
    return std::make_shared<HROSDKReachability>(Private{}, std::move(reachabilityRef));
}

std::string HROSDKReachability::makeAddressKey(in_addr_t address) {
    return Reachability::makeAddressKey(address);
}

HROSDKReachability::HROSDKReachability(Private, std::shared_ptr<net::NetworkReachability> reachabilityRef)
    : m_reachabilityRef(std::move(reachabilityRef)) {
    assert(m_reachabilityRef && "initWithReachabilityRef called with NULL reachabilityRef");
}

// A loop that has ended, or a notifier never started, leaves the lock empty, and then only the
// callback is cleared.
HROSDKReachability::~HROSDKReachability() {
    // On the notifier's own thread the reference is unscheduled as usual.
    // Elsewhere it cannot be (its loop is not ours to touch), but the
    // callback goes here and the reference with the monitor, which takes its
    // change source off that loop: a change still pending reaches nobody.
    auto loop = m_notifierLoop.lock();
    if (loop && loop->isCurrent())
        m_reachabilityRef->unscheduleFromRunLoop(*loop, core::RunLoop::kDefaultMode);
    m_reachabilityRef->setCallback(nullptr);
}

bool HROSDKReachability::startNotifier() {
    // The monitor is the context of its callback, held weakly: the
    // reference never keeps its monitor alive.
    std::weak_ptr<HROSDKReachability> weak = weak_from_this();
    // The flags passed in are not forwarded. An observer gets just the monitor and asks it for the
    // current state.
    bool installed = m_reachabilityRef->setCallback([weak](net::NetworkReachability&, std::uint32_t) {
        // The locked pointer also keeps the monitor alive while its observers run, even if one of
        // them drops the last other reference.
        if (auto self = weak.lock())
            core::NotificationCenter::defaultCenter().post(kHROSDKReachabilityChangedNotification,
                                                           self.get());
    });
    if (!installed)
        return false;
    core::RunLoop& loop = core::RunLoop::current();
    if (!m_reachabilityRef->scheduleWithRunLoop(loop, core::RunLoop::kDefaultMode))
        return false;
    // Remembered only once scheduling has worked, so a set loop means there is something to
    // unschedule. It is held weakly and does not prolong the loop's life.
    m_notifierLoop = loop.weak_from_this();
    return true;
}

void HROSDKReachability::stopNotifier() {
    core::RunLoop& loop = core::RunLoop::current();
    auto notifierLoop = m_notifierLoop.lock();
    assert((!notifierLoop || notifierLoop.get() == &loop) && "stopNotifier called off the notifier's thread");
    m_reachabilityRef->unscheduleFromRunLoop(loop, core::RunLoop::kDefaultMode);
    // With no notifier running the pointer is null and cannot match the current loop, so the
    // callback and the record stay as they are.
    if (notifierLoop.get() == &loop) {
        m_reachabilityRef->setCallback(nullptr);
        m_notifierLoop.reset();
    }
}

bool HROSDKReachability::readFlags(std::uint32_t& flags) const {
    return m_reachabilityRef->getFlags(flags);
}

// The same flags can give a different status for a local Wi-Fi monitor, so the choice made at
// creation goes along with them.
NetworkStatus HROSDKReachability::networkStatusForFlags(std::uint32_t flags) const {
    return Reachability::statusForFlags(flags, m_isLocalWiFi);
}

// A failed read counts as not reachable. The three isReachable questions below build on this, and
// each makes its own read, so two asked in a row may disagree if the network changes between them.
NetworkStatus HROSDKReachability::currentReachabilityStatus() const {
    std::uint32_t flags = 0;
    if (!readFlags(flags))
        return NotReachable;
    return networkStatusForFlags(flags);
}

bool HROSDKReachability::isReachable() const {
    return currentReachabilityStatus() != NotReachable;
}

bool HROSDKReachability::isReachableViaWWAN() const {
    return currentReachabilityStatus() == ReachableViaWWAN;
}

bool HROSDKReachability::isReachableViaWiFi() const {
    return currentReachabilityStatus() == ReachableViaWiFi;
}

bool HROSDKReachability::isConnectionRequired() const {
    return (reachabilityFlags() & Flag::kConnectionRequired) != 0;
}

bool HROSDKReachability::connectionRequired() const {
    return isConnectionRequired();
}

// Both tests use one read, so they describe the same moment. Required together with on-traffic
// gives true; on-demand without required gives false.
bool HROSDKReachability::isConnectionOnDemand() const {
    std::uint32_t flags = reachabilityFlags();
    return (flags & Flag::kConnectionRequired) &&
           (flags & (Flag::kConnectionOnTraffic | Flag::kConnectionOnDemand));
}

bool HROSDKReachability::isInterventionRequired() const {
    std::uint32_t flags = reachabilityFlags();
    return (flags & Flag::kConnectionRequired) && (flags & Flag::kInterventionRequired);
}

// Starts from zero so that there is a defined value if the read fails without writing one; the
// connection questions above then answer false.
std::uint32_t HROSDKReachability::reachabilityFlags() const {
    std::uint32_t flags = 0;
    readFlags(flags);
    return flags;
}

// Returns a copy, since a reference would be read after the lock is released.
std::string HROSDKReachability::key() const {
    std::lock_guard<std::mutex> guard(m_keyLock);
    return m_key;
}

void HROSDKReachability::setKey(std::string key) {
    std::lock_guard<std::mutex> guard(m_keyLock);
    m_key = std::move(key);
    // A new key makes this an ordinary monitor, whatever it was before.
    m_isLocalWiFi = false;
}

} // namespace lirvo
