/*
 * Answers whether and how a network target can be reached, either on request by reading the flags
 * or through a notifier that reports changes. Each factory ends in initWithReachabilityRef, which
 * gives no object without a handle, so the other methods use m_reachabilityRef unchecked. While
 * notifying, the object holds a reference to itself and has a thread whose run loop delivers the
 * flags to reachabilityChanged. Only stopNotifier breaks that hold once a start has succeeded, so
 * every successful startNotifier needs it.
 */
#include "connect/MHAReachability.h"

#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/Thread.h"

#include <arpa/inet.h>

namespace lirvo {

namespace Flag = net::ReachabilityFlag;

namespace {

bool has(std::uint32_t flags, std::uint32_t bit) {
    return (flags & bit) != 0;
}

} // namespace

std::shared_ptr<MHAReachability>
MHAReachability::initWithReachabilityRef(std::shared_ptr<net::NetworkReachability> ref) {
    if (!ref)
        return nullptr;
    // make_shared needs a public constructor, and the Private tag keeps other code from calling
    // it. Shared ownership is required, since startNotifier and reachabilityChanged call
    // shared_from_this.
    return std::make_shared<MHAReachability>(Private{}, std::move(ref));
}

std::shared_ptr<MHAReachability> MHAReachability::reachabilityWithHostname(const std::string& hostname) {
    return initWithReachabilityRef(net::NetworkReachability::createWithName(hostname));
}

std::shared_ptr<MHAReachability> MHAReachability::reachabilityWithAddress(const sockaddr_in& address) {
    return initWithReachabilityRef(net::NetworkReachability::createWithAddress(address.sin_addr.s_addr));
}

std::shared_ptr<MHAReachability> MHAReachability::reachabilityForInternetConnection() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    return reachabilityWithAddress(zero);
}

std::shared_ptr<MHAReachability> MHAReachability::reachabilityForLocalWiFi() {
    sockaddr_in linkLocal{};
    linkLocal.sin_family = AF_INET;
    // 0xA9 is 169 and 0xFE is 254; htonl puts the bytes into the network order that sin_addr
    // requires.
    linkLocal.sin_addr.s_addr = htonl(0xA9FE0000u); // 169.254.0.0
    return reachabilityWithAddress(linkLocal);
}

MHAReachability::MHAReachability(Private, std::shared_ptr<net::NetworkReachability> ref)
    : m_reachabilityRef(std::move(ref)) {}

MHAReachability::~MHAReachability() {
    // Only reached once the notifier is stopped (it holds the object).
    m_reachabilityRef->setCallback(nullptr);
}

// The lock is needed because reachabilityChanged copies the block on the notifier's thread. A
// change already being handled may still call the old block.
void MHAReachability::setReachableBlock(Block block) {
    std::lock_guard lock(m_lock);
    m_reachableBlock = std::move(block);
}

void MHAReachability::setUnreachableBlock(Block block) {
    std::lock_guard lock(m_lock);
    m_unreachableBlock = std::move(block);
}

bool MHAReachability::startNotifier() {
    std::shared_ptr<core::Thread> thread;
    {
        std::lock_guard lock(m_lock);
        // Already notifying counts as success, and no second thread is made.
        if (m_reachabilitySerialQueue)
            return true;
        m_reachabilityObject = shared_from_this();
        thread = core::Thread::create("MHAReachability");
        m_reachabilitySerialQueue = thread;
    }
    // The callback holds the object weakly: the object owns the handle, so a strong capture in the
    // handle's callback would be a second cycle besides m_reachabilityObject.
    std::weak_ptr<MHAReachability> weak = weak_from_this();
    bool started = m_reachabilityRef->setCallback([weak](net::NetworkReachability&, std::uint32_t flags) {
        if (auto self = weak.lock())
            self->reachabilityChanged(flags);
    });
    if (started) {
        // Scheduling must happen on the thread whose loop delivers the changes.
        bool scheduled = false;
        auto ref = m_reachabilityRef;
        core::RunLoop& loop = thread->runLoop();
        // The block writes to a local variable by reference, so perform has to wait for it, as the
        // last argument asks; otherwise scheduled would be read too early.
        loop.perform([&scheduled, ref,
                      &loop] { scheduled = ref->scheduleWithRunLoop(loop, core::RunLoop::kDefaultMode); },
                     true);
        started = scheduled;
    }
    if (!started) {
        // Undoes the steps above, so isNotifying is false again and a later startNotifier can try
        // afresh.
        m_reachabilityRef->setCallback(nullptr);
        thread->quit();
        std::lock_guard lock(m_lock);
        m_reachabilitySerialQueue.reset();
        m_reachabilityObject.reset();
    }
    return started;
}

void MHAReachability::stopNotifier() {
    std::shared_ptr<core::Thread> thread;
    std::shared_ptr<MHAReachability> keep; // released after the lock
    {
        std::lock_guard lock(m_lock);
        // Both members are moved out under the lock, so a second call finds no thread and returns.
        // keep may be the last reference; it is declared outside the locked block so that the
        // object, and m_lock with it, cannot be destroyed while the lock is held.
        thread = std::move(m_reachabilitySerialQueue);
        keep = std::move(m_reachabilityObject);
    }
    if (!thread)
        return;
    m_reachabilityRef->setCallback(nullptr);
    auto ref = m_reachabilityRef;
    core::RunLoop& loop = thread->runLoop();
    // When a block calls stopNotifier on the notifier's own thread, waiting for that thread's loop
    // would never end, so the handle is unscheduled directly.
    if (thread->isCurrent())
        ref->unscheduleFromRunLoop(loop, core::RunLoop::kDefaultMode);
    else
        loop.perform([ref, &loop] { ref->unscheduleFromRunLoop(loop, core::RunLoop::kDefaultMode); }, true);
    // Comes after unscheduling, which still needs the running loop.
    thread->quit();
}

bool MHAReachability::isNotifying() const {
    std::lock_guard lock(m_lock);
    return m_reachabilitySerialQueue != nullptr;
}

bool MHAReachability::readFlags(std::uint32_t& flags) const {
    return m_reachabilityRef->getFlags(flags);
}

bool MHAReachability::isReachableWithFlags(std::uint32_t flags) const {
    if (!has(flags, Flag::kReachable))
        return false;
    // A connection that must first be made counts as unreachable only if it is also transient;
    // kReachable with kConnectionRequired alone passes.
    if (has(flags, Flag::kConnectionRequired) && has(flags, Flag::kTransientConnection))
        return false;
    if (has(flags, Flag::kIsWWAN) && !m_reachableOnWWAN)
        return false;
    return true;
}

bool MHAReachability::isReachable() const {
    std::uint32_t flags = 0;
    return readFlags(flags) && isReachableWithFlags(flags);
}

// Looks at the flags alone: neither reachableOnWWAN nor the transient connection rule applies, so
// this can be true while isReachable is false.
bool MHAReachability::isReachableViaWWAN() const {
    std::uint32_t flags = 0;
    return readFlags(flags) && has(flags, Flag::kReachable) && has(flags, Flag::kIsWWAN);
}

bool MHAReachability::isReachableViaWiFi() const {
    std::uint32_t flags = 0;
    return readFlags(flags) && has(flags, Flag::kReachable) && !has(flags, Flag::kIsWWAN);
}

bool MHAReachability::connectionRequired() const {
    std::uint32_t flags = 0;
    return readFlags(flags) && has(flags, Flag::kConnectionRequired);
}

bool MHAReachability::isConnectionOnDemand() const {
    std::uint32_t flags = 0;
    // One of the two ways to bring the connection up is enough, but without kConnectionRequired
    // the answer is false.
    return readFlags(flags) && has(flags, Flag::kConnectionRequired) &&
           (has(flags, Flag::kConnectionOnTraffic) || has(flags, Flag::kConnectionOnDemand));
}

bool MHAReachability::isInterventionRequired() const {
    std::uint32_t flags = 0;
    return readFlags(flags) && has(flags, Flag::kConnectionRequired) &&
           has(flags, Flag::kInterventionRequired);
}

int MHAReachability::currentReachabilityStatus() const {
    // The full rule comes first: with reachableOnWWAN false, a mobile path gives 0 here although
    // isReachableViaWWAN is true.
    if (!isReachable())
        return kNotReachable;
    return isReachableViaWiFi() ? kReachableViaWiFi : kReachableViaWWAN;
}

std::uint32_t MHAReachability::reachabilityFlags() const {
    std::uint32_t flags = 0;
    // A failed read and a read with no flag set both give 0, so callers cannot tell them apart.
    return readFlags(flags) ? flags : 0;
}

std::string MHAReachability::currentReachabilityString() const {
    switch (currentReachabilityStatus()) {
    case kReachableViaWiFi:
        return "WiFi";
    case kReachableViaWWAN:
        return "Cellular";
    default:
        return "No Connection";
    }
}

// Each flag has a fixed place: kIsWWAN and kReachable give "WR -------", and adding
// kConnectionRequired gives "WR c------".
std::string MHAReachability::flagsText(std::uint32_t flags) {
    auto mark = [flags](std::uint32_t bit, char letter) { return has(flags, bit) ? letter : '-'; };
    std::string text;
    text += mark(Flag::kIsWWAN, 'W');
    text += mark(Flag::kReachable, 'R');
    text += ' ';
    text += mark(Flag::kConnectionRequired, 'c');
    text += mark(Flag::kTransientConnection, 't');
    text += mark(Flag::kInterventionRequired, 'i');
    text += mark(Flag::kConnectionOnTraffic, 'C');
    text += mark(Flag::kConnectionOnDemand, 'D');
    text += mark(Flag::kIsLocalAddress, 'l');
    text += mark(Flag::kIsDirect, 'd');
    return text;
}

std::string MHAReachability::currentReachabilityFlags() const {
    return flagsText(reachabilityFlags());
}

void MHAReachability::reachabilityChanged(std::uint32_t flags) {
    Block block;
    {
        std::lock_guard lock(m_lock);
        // Only the copy is made under the lock. The block runs after it is released, because it
        // may call the setters or stopNotifier, which take the same lock.
        block = isReachableWithFlags(flags) ? m_reachableBlock : m_unreachableBlock;
    }
    if (block)
        block(*this);
    // The captured reference keeps the sender alive until the main thread has posted, even if the
    // notifier is stopped in the meantime.
    std::shared_ptr<MHAReachability> self = shared_from_this();
    core::RunLoop::performOnMain([self] {
        core::NotificationCenter::defaultCenter().post(kMHAReachabilityChangedNotification, self.get());
    });
}

} // namespace lirvo
