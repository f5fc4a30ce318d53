/*
 * Checks how Reachability turns the platform's flag bits into a status, and when it posts a
 * change. The fixture replaces the platform's answers with a map from target key to flags: a test
 * sets an entry, then asks an object or calls flagsChanged(), and spins the main loop to let posts
 * arrive. Only the last test uses the machine's real answers, for the loopback address.
 */
#include "foundation/http/Reachability.h"

#include "core/NotificationCenter.h"
#include "support/MainLoop.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <thread>

using lirvo::NetworkStatus;
using lirvo::Reachability;
namespace Flag = net::ReachabilityFlag;

namespace {

// Flags that tests hand out, per target key ("name" or dotted address).
class ReachabilityStatus : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider captures the fixture, so TearDown has to take it out again; a later query
        // would otherwise reach into a destroyed object.
        net::NetworkReachability::setFlagProvider([this](const net::NetworkReachability::Target& target) {
            std::string key =
                target.address ? Reachability::makeAddressKey(*target.address) : target.hostName;
            // An empty result means the flags could not be read. That differs from a target
            // missing from the map, which reads successfully as 0.
            if (unreadable)
                return std::optional<std::uint32_t>();
            auto it = flags.find(key);
            return std::optional<std::uint32_t>(it == flags.end() ? 0u : it->second);
        });
    }
    void TearDown() override { net::NetworkReachability::setFlagProvider(nullptr); }

    std::map<std::string, std::uint32_t> flags;
    bool unreadable{false};
};

} // namespace

// Each row is checked twice: by passing the flags in directly, and by letting the object fetch
// them through the provider.
TEST_F(ReachabilityStatus, FlagsToStatusTable) {
    auto internet = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    struct Case {
        std::uint32_t flags;
        NetworkStatus status;
    };
    const std::uint32_t R = Flag::kReachable;
    // Without kReachable nothing counts, not even kIsWWAN. With it, a required connection rules
    // the target out unless kIsWWAN or kConnectionOnDemand is set as well: R with required and
    // transient is not reachable, but adding kIsWWAN gives WWAN. kConnectionOnTraffic or
    // kInterventionRequired next to R alone also gives not reachable.
    for (const Case& c : {
             Case{0, lirvo::NotReachable},
             Case{R, lirvo::ReachableViaWiFi},
             Case{R | Flag::kIsWWAN, lirvo::ReachableViaWWAN},
             Case{R | Flag::kIsWWAN | Flag::kConnectionRequired | Flag::kTransientConnection,
                  lirvo::ReachableViaWWAN},
             Case{Flag::kIsWWAN, lirvo::NotReachable},
             Case{R | Flag::kConnectionRequired | Flag::kTransientConnection, lirvo::NotReachable},
             Case{R | Flag::kConnectionRequired | Flag::kTransientConnection | Flag::kIsLocalAddress |
                      Flag::kIsDirect,
                  lirvo::NotReachable},
             Case{R | Flag::kTransientConnection, lirvo::ReachableViaWiFi},
             Case{R | Flag::kConnectionRequired | Flag::kConnectionOnDemand, lirvo::ReachableViaWiFi},
             Case{R | Flag::kConnectionOnTraffic, lirvo::NotReachable},
             Case{R | Flag::kIsLocalAddress | Flag::kIsDirect, lirvo::ReachableViaWiFi},
             Case{R | Flag::kInterventionRequired, lirvo::NotReachable},
         }) {
        // Names the row by its flag value when a check fails, since all rows share the same lines.
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(internet->networkStatusForFlags(c.flags), c.status);
        flags["0.0.0.0"] = c.flags;
        EXPECT_EQ(internet->currentReachabilityStatus(), c.status);
        // The yes-or-no questions must agree with the status: a WWAN row answers yes to the first
        // two and no to the third.
        EXPECT_EQ(internet->isReachable(), c.status != lirvo::NotReachable);
        EXPECT_EQ(internet->isReachableViaWWAN(), c.status == lirvo::ReachableViaWWAN);
        EXPECT_EQ(internet->isReachableViaWiFi(), c.status == lirvo::ReachableViaWiFi);
    }
}

// kReachable alone is not enough for this object, although an ordinary one calls the same flags
// Wi-Fi. With kIsDirect set, even kIsWWAN does not change the answer.
TEST_F(ReachabilityStatus, LocalWiFiLooksAtTheDirectBitOnly) {
    auto wifi = Reachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->key(), "LocalWiFiConnection");
    EXPECT_EQ(wifi->networkStatusForFlags(Flag::kReachable | Flag::kIsDirect), lirvo::ReachableViaWiFi);
    EXPECT_EQ(wifi->networkStatusForFlags(Flag::kReachable), lirvo::NotReachable);
    EXPECT_EQ(wifi->networkStatusForFlags(Flag::kReachable | Flag::kIsWWAN | Flag::kIsDirect),
              lirvo::ReachableViaWiFi);
    // The local Wi-Fi object asks about this address rather than 0.0.0.0.
    flags["169.254.0.0"] = Flag::kReachable | Flag::kIsDirect;
    EXPECT_EQ(wifi->currentReachabilityStatus(), lirvo::ReachableViaWiFi);
    // An ordinary object with the same key text is not the local Wi-Fi object.
    auto other = Reachability::reachabilityWithHostName("wifi.test");
    // The key is only a label that can be changed later; the special reading of the flags does not
    // depend on it.
    other->setKey("LocalWiFiConnection");
    EXPECT_EQ(other->networkStatusForFlags(Flag::kReachable), lirvo::ReachableViaWiFi);
}

TEST_F(ReachabilityStatus, KeysQuestionsAndUnreadableFlags) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // inet_pton stores the address in network byte order, and makeAddressKey expects it that way.
    inet_pton(AF_INET, "10.0.0.1", &address.sin_addr);
    auto byAddress = Reachability::reachabilityWithAddress(address);
    EXPECT_EQ(byAddress->key(), "10.0.0.1");
    EXPECT_EQ(Reachability::makeAddressKey(address.sin_addr.s_addr), "10.0.0.1");
    EXPECT_EQ(Reachability::reachabilityForInternetConnection()->key(), "InternetConnection");
    // Two separate objects for the same host compare equal.
    EXPECT_TRUE(*Reachability::reachabilityWithHostName("api.hotel.test") ==
                *Reachability::reachabilityWithHostName("api.hotel.test"));
    // An empty host name gives no object at all, so callers have to check the result.
    EXPECT_FALSE(Reachability::reachabilityWithHostName(""));

    auto host = Reachability::reachabilityWithHostName("api.hotel.test");
    // kConnectionOnTraffic is enough for isConnectionOnDemand() to say yes, even though the
    // kConnectionOnDemand bit is not set.
    flags["api.hotel.test"] = Flag::kReachable | Flag::kConnectionRequired | Flag::kConnectionOnTraffic;
    EXPECT_TRUE(host->isConnectionRequired());
    EXPECT_TRUE(host->connectionRequired());
    EXPECT_TRUE(host->isConnectionOnDemand());
    EXPECT_FALSE(host->isInterventionRequired());
    flags["api.hotel.test"] = Flag::kReachable | Flag::kConnectionRequired | Flag::kInterventionRequired;
    EXPECT_TRUE(host->isInterventionRequired());
    EXPECT_FALSE(host->isConnectionOnDemand());

    // From here the provider gives no flags, although the map still has an entry for the host. The
    // object then reports 0 and not reachable instead of an older value.
    unreadable = true;
    EXPECT_EQ(host->reachabilityFlags(), 0u);
    EXPECT_EQ(host->currentReachabilityStatus(), lirvo::NotReachable);
    EXPECT_FALSE(host->isReachable());
    EXPECT_FALSE(host->isReachableViaWiFi());
}

TEST_F(ReachabilityStatus, NotifierPostsWhenTheFlagsChange) {
    auto internet = Reachability::reachabilityForInternetConnection();
    // Set before the notifier starts, so that these flags are the ones later changes are compared
    // with.
    flags["0.0.0.0"] = Flag::kReachable;
    std::vector<const void*> senders;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        lirvo::kReachabilityChangedNotification, internet.get(), // not other tests' notifiers
        [&](const core::Notification& note) { senders.push_back(note.sender); });
    ASSERT_TRUE(internet->startNotifier());

    net::NetworkReachability::flagsChanged(); // nothing changed: no post
    // A short wait gives an unwanted post time to show up before the list is checked.
    support::spinMainFor(0.05);
    EXPECT_TRUE(senders.empty());

    // Adding one bit changes the status from Wi-Fi to WWAN, which must give exactly one post, sent
    // by this object.
    flags["0.0.0.0"] = Flag::kReachable | Flag::kIsWWAN;
    net::NetworkReachability::flagsChanged();
    ASSERT_TRUE(support::spinMainUntil([&] { return senders.size() == 1; }, 2));
    EXPECT_EQ(senders[0], internet.get());
    EXPECT_EQ(internet->currentReachabilityStatus(), lirvo::ReachableViaWWAN);

    internet->stopNotifier();
    // A real change again, so a notifier that was still running would post a second time.
    flags["0.0.0.0"] = 0;
    net::NetworkReachability::flagsChanged();
    support::spinMainFor(0.05);
    EXPECT_EQ(senders.size(), 1u);
}

// Stopping or dropping the object on another thread than its notifier's ends
// the notifications at once, even while the platform's handle lives on (as it
// does while it delivers a change).
TEST_F(ReachabilityStatus, TeardownOnAnotherThreadEndsTheNotifications) {
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopNotifier, then dropped" : "dropped");
        flags["api.hotel.test"] = Flag::kReachable;
        // Kept by the test, so the platform handle outlives the Reachability object and a change
        // can still be delivered through it.
        auto handle = net::NetworkReachability::createWithName("api.hotel.test");
        auto reachability = std::make_shared<Reachability>(handle);
        reachability->setKey("api.hotel.test");
        int posts = 0;
        // Only this object's posts: other tests' notifiers may still be alive.
        auto observer = core::NotificationCenter::defaultCenter().addObserver(
            lirvo::kReachabilityChangedNotification, reachability.get(),
            [&](const core::Notification&) { ++posts; });
        ASSERT_TRUE(reachability->startNotifier());

        // The captured pointer is the last owner, so the object is destroyed on this thread. The
        // join ensures that this is over before the flags change, which means any post counted
        // later came after the teardown.
        std::thread([&reachability, stopFirst] {
            if (stopFirst)
                reachability->stopNotifier();
            reachability.reset();
        }).join();
        flags["api.hotel.test"] = Flag::kReachable | Flag::kIsWWAN;
        net::NetworkReachability::flagsChanged();
        support::spinMainFor(0.05);
        EXPECT_EQ(posts, 0);
    }
}

// No provider is set here, so the flags come from the system itself. The address is passed as a
// host name, and "localhost" must give the same status.
TEST(MachineReachability, LoopbackIsLocalAndDirect) {
    auto loopback = Reachability::reachabilityWithHostName("127.0.0.1");
    std::uint32_t flags = loopback->reachabilityFlags();
    EXPECT_TRUE(flags & Flag::kReachable);
    EXPECT_TRUE(flags & Flag::kIsLocalAddress);
    EXPECT_EQ(loopback->currentReachabilityStatus(), lirvo::ReachableViaWiFi);
    EXPECT_EQ(Reachability::reachabilityWithHostName("localhost")->currentReachabilityStatus(),
              lirvo::ReachableViaWiFi);
}
