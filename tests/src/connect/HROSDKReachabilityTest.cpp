/*
 * Checks how HROSDKReachability turns platform flags into a network status, how its factories key
 * and compare monitors, and when a started notifier posts a change. The fixture's flag provider
 * answers queries from a map, so a test alters the network with setFlags and then calls
 * flagsChanged to make running monitors look again. Posts come later, on the run loop where the
 * notifier was started, so tests spin the main loop before they read ChangeRecorder. Both the map
 * and the recorder have a mutex, because a provider call or a post may come from a worker thread.
 */
#include "connect/HROSDKReachability.h"

#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/Thread.h"

#include "support/MainLoop.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

using lirvo::HROSDKReachability;
using lirvo::NetworkStatus;
namespace Flag = net::ReachabilityFlag;

namespace {

constexpr std::uint32_t R = Flag::kReachable;

sockaddr_in ipv4(const char* dotted) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, dotted, &address.sin_addr);
    return address;
}

// Hands out the flags a test sets, per target ("name" or dotted address).
class HROSDKReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider captures this, so it must be taken out again before the fixture is
        // destroyed; TearDown does that.
        net::NetworkReachability::setFlagProvider([this](const net::NetworkReachability::Target& target) {
            std::string key =
                target.address ? HROSDKReachability::makeAddressKey(*target.address) : target.hostName;
            std::lock_guard<std::mutex> guard(lock);
            // Queries are logged in the order they arrive, before the unreadable check, so failed
            // reads are logged too.
            asked.push_back(key);
            // An empty optional is a read that failed. It differs from the 0 given below for a key
            // without an entry, which is a successful read of no flags.
            if (unreadable)
                return std::optional<std::uint32_t>();
            auto it = flags.find(key);
            return std::optional<std::uint32_t>(it == flags.end() ? 0u : it->second);
        });
    }
    void TearDown() override { net::NetworkReachability::setFlagProvider(nullptr); }

    void setFlags(const std::string& key, std::uint32_t value) {
        std::lock_guard<std::mutex> guard(lock);
        flags[key] = value;
    }

    std::mutex lock;
    std::map<std::string, std::uint32_t> flags;
    std::vector<std::string> asked;
    bool unreadable{false};
};

// The senders of the connect layer's change notifications, and of the
// client's own, while it lives.
struct ChangeRecorder {
    ChangeRecorder() {
        auto& center = core::NotificationCenter::defaultCenter();
        // The null sender lets posts from any monitor through. The callback captures this, so a
        // recorder must not be copied or moved once it is built.
        kite = center.addObserver(lirvo::kHROSDKReachabilityChangedNotification, nullptr,
                                  [this](const core::Notification& note) {
                                      std::lock_guard<std::mutex> guard(lock);
                                      // The sender is kept as a bare address for comparison. It
                                      // may belong to a monitor that is gone, so it must not be
                                      // dereferenced.
                                      senders.push_back(note.sender);
                                      onMain.push_back(core::RunLoop::isMainThread());
                                  });
        client = center.addObserver(lirvo::kReachabilityChangedNotification, nullptr,
                                    [this](const core::Notification&) { ++clientPosts; });
    }
    std::size_t count() {
        std::lock_guard<std::mutex> guard(lock);
        return senders.size();
    }

    std::mutex lock;
    std::vector<const void*> senders;
    std::vector<bool> onMain;
    std::atomic<int> clientPosts{0};
    // Declared last, so these two handles are destroyed before the mutex and the vectors that the
    // callbacks use.
    std::shared_ptr<core::NotificationObserver> kite;
    std::shared_ptr<core::NotificationObserver> client;
};

} // namespace

TEST_F(HROSDKReachabilityTest, FlagsToStatus) {
    auto internet = HROSDKReachability::reachabilityForInternetConnection();
    auto wifi = HROSDKReachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(internet);
    ASSERT_TRUE(wifi);
    struct Case {
        std::uint32_t flags;
        NetworkStatus internet;
        NetworkStatus localWiFi;
    };
    // For the internet monitor the WWAN bit wins over Wi-Fi, and a required connection still
    // counts as reachable when it can be made on demand. The local Wi-Fi monitor needs the
    // reachable and direct bits together: direct with WWAN but without reachable gives
    // NotReachable for both.
    for (const Case& c : {
             Case{R | Flag::kIsWWAN, lirvo::ReachableViaWWAN, lirvo::NotReachable},
             Case{R, lirvo::ReachableViaWiFi, lirvo::NotReachable},
             Case{R | Flag::kConnectionRequired | Flag::kTransientConnection, lirvo::NotReachable,
                  lirvo::NotReachable},
             Case{R | Flag::kConnectionOnTraffic, lirvo::NotReachable, lirvo::NotReachable},
             Case{R | Flag::kConnectionRequired | Flag::kConnectionOnDemand, lirvo::ReachableViaWiFi,
                  lirvo::NotReachable},
             Case{R | Flag::kTransientConnection, lirvo::ReachableViaWiFi, lirvo::NotReachable},
             Case{R | Flag::kIsDirect, lirvo::ReachableViaWiFi, lirvo::ReachableViaWiFi},
             Case{R | Flag::kIsDirect | Flag::kIsWWAN, lirvo::ReachableViaWWAN, lirvo::ReachableViaWiFi},
             Case{Flag::kIsDirect | Flag::kIsWWAN, lirvo::NotReachable, lirvo::NotReachable},
         }) {
        SCOPED_TRACE(c.flags);
        // The two monitors ask about different addresses, so the same flags have to be stored
        // under both keys.
        setFlags("0.0.0.0", c.flags);
        setFlags("169.254.0.0", c.flags);
        // This call judges the flags passed in, while the ones after it fetch the flags through
        // the provider; both routes must agree.
        EXPECT_EQ(internet->networkStatusForFlags(c.flags), c.internet);
        EXPECT_EQ(internet->currentReachabilityStatus(), c.internet);
        EXPECT_EQ(internet->isReachable(), c.internet != lirvo::NotReachable);
        EXPECT_EQ(internet->isReachableViaWWAN(), c.internet == lirvo::ReachableViaWWAN);
        EXPECT_EQ(internet->isReachableViaWiFi(), c.internet == lirvo::ReachableViaWiFi);
        EXPECT_EQ(wifi->currentReachabilityStatus(), c.localWiFi);
        EXPECT_EQ(internet->reachabilityFlags(), c.flags);
    }
    // The local Wi-Fi rule goes with the monitor made for it, not with a key
    // text another monitor is given.
    auto host = HROSDKReachability::reachabilityWithHostName("wifi.test");
    host->setKey(HROSDKReachability::kLocalWiFiConnectionKey);
    // Were the rule tied to the key, plain reachable flags without the direct bit would give
    // NotReachable here.
    EXPECT_EQ(host->networkStatusForFlags(R), lirvo::ReachableViaWiFi);
}

TEST_F(HROSDKReachabilityTest, FactoriesAndKeys) {
    EXPECT_EQ(HROSDKReachability::makeAddressKey(ipv4("10.1.2.3").sin_addr.s_addr), "10.1.2.3");
    // Octets above 127 would come out negative if they were read as signed bytes.
    EXPECT_EQ(HROSDKReachability::makeAddressKey(ipv4("192.168.0.255").sin_addr.s_addr), "192.168.0.255");

    auto internet = HROSDKReachability::reachabilityForInternetConnection();
    auto wifi = HROSDKReachability::reachabilityForLocalWiFi();
    auto address = HROSDKReachability::reachabilityWithAddress(ipv4("172.16.5.9"));
    auto host = HROSDKReachability::reachabilityWithHostName("open.kite.test");
    EXPECT_EQ(internet->key(), "HROSDKInternetConnection");
    EXPECT_EQ(wifi->key(), "HROSDKLocalWiFiConnection");
    EXPECT_EQ(address->key(), "172.16.5.9");
    EXPECT_EQ(host->key(), "open.kite.test");

    // Each asks the platform about its own target.
    internet->reachabilityFlags();
    wifi->reachabilityFlags();
    address->reachabilityFlags();
    host->reachabilityFlags();
    // Exactly four queries in call order, so creating the monitors above must not have asked for
    // flags.
    EXPECT_EQ(asked, (std::vector<std::string>{"0.0.0.0", "169.254.0.0", "172.16.5.9", "open.kite.test"}));

    // No monitor without a reference.
    EXPECT_FALSE(HROSDKReachability::reachabilityWithHostName(""));
    EXPECT_FALSE(HROSDKReachability::initWithReachabilityRef(nullptr));
    auto adopted =
        HROSDKReachability::initWithReachabilityRef(net::NetworkReachability::createWithName("a.test"));
    ASSERT_TRUE(adopted);
    // An adopted reference brings no key with it, even though it was created from a name. Such a
    // monitor has an empty key until setKey is called.
    EXPECT_EQ(adopted->key(), "");
}

TEST_F(HROSDKReachabilityTest, EqualByKey) {
    auto one = HROSDKReachability::reachabilityWithHostName("open.kite.test");
    auto two = HROSDKReachability::reachabilityWithHostName("open.kite.test");
    auto internet = HROSDKReachability::reachabilityForInternetConnection();
    EXPECT_TRUE(one->isEqual(*two));
    EXPECT_TRUE(*one == *two);
    EXPECT_FALSE(one->isEqual(*internet));
    EXPECT_FALSE(*internet == *HROSDKReachability::reachabilityForLocalWiFi());
    // Equality follows the key held at the moment of the comparison, so changing the key of one
    // monitor ends it.
    two->setKey("other.kite.test");
    EXPECT_FALSE(*one == *two);
}

TEST_F(HROSDKReachabilityTest, FlagQuestions) {
    auto host = HROSDKReachability::reachabilityWithHostName("open.kite.test");
    struct Case {
        std::uint32_t flags;
        bool required;
        bool onDemand;
        bool intervention;
    };
    // On-demand and intervention are answered with true only when the connection-required bit is
    // set too: on-demand with intervention but without that bit gives false three times. The
    // on-traffic bit counts as on demand just like the on-demand bit.
    for (const Case& c : {
             Case{R, false, false, false},
             Case{R | Flag::kConnectionRequired, true, false, false},
             Case{R | Flag::kConnectionRequired | Flag::kConnectionOnTraffic, true, true, false},
             Case{R | Flag::kConnectionRequired | Flag::kConnectionOnDemand, true, true, false},
             Case{R | Flag::kConnectionOnDemand | Flag::kInterventionRequired, false, false, false},
             Case{R | Flag::kConnectionRequired | Flag::kInterventionRequired, true, false, true},
         }) {
        SCOPED_TRACE(c.flags);
        setFlags("open.kite.test", c.flags);
        EXPECT_EQ(host->isConnectionRequired(), c.required);
        EXPECT_EQ(host->connectionRequired(), c.required);
        EXPECT_EQ(host->isConnectionOnDemand(), c.onDemand);
        EXPECT_EQ(host->isInterventionRequired(), c.intervention);
    }
    // Flags that cannot be read are 0, and so is the status.
    unreadable = true;
    EXPECT_EQ(host->reachabilityFlags(), 0u);
    EXPECT_EQ(host->currentReachabilityStatus(), lirvo::NotReachable);
    // The map still holds the last case, which has the connection-required bit, so false can come
    // only from the failed read.
    EXPECT_FALSE(host->isConnectionRequired());
}

TEST_F(HROSDKReachabilityTest, NotifierPostsTheMonitorUntilStopped) {
    // These flags are in place before the notifier starts, so they are the state from which a
    // change is measured.
    setFlags("open.kite.test", R);
    auto host = HROSDKReachability::reachabilityWithHostName("open.kite.test");
    ChangeRecorder recorder;
    ASSERT_TRUE(host->startNotifier());

    net::NetworkReachability::flagsChanged(); // nothing changed: nothing posted
    // That nothing is posted can be shown only by giving the loop time to deliver a post.
    support::spinMainFor(0.05);
    EXPECT_EQ(recorder.count(), 0u);

    setFlags("open.kite.test", R | Flag::kIsWWAN);
    net::NetworkReachability::flagsChanged();
    ASSERT_TRUE(support::spinMainUntil([&] { return recorder.count() == 1; }, 2));
    EXPECT_EQ(recorder.senders[0], host.get());
    EXPECT_TRUE(recorder.onMain[0]);
    EXPECT_EQ(host->currentReachabilityStatus(), lirvo::ReachableViaWWAN);
    EXPECT_EQ(recorder.clientPosts, 0); // the client's own notification is another one

    host->stopNotifier();
    setFlags("open.kite.test", 0);
    net::NetworkReachability::flagsChanged();
    support::spinMainFor(0.05);
    EXPECT_EQ(recorder.count(), 1u);

    // Started again, it reports again.
    ASSERT_TRUE(host->startNotifier());
    // This value differs both from the 0 in force at the restart and from the WWAN flags last
    // reported, so it is a change from either.
    setFlags("open.kite.test", R);
    net::NetworkReachability::flagsChanged();
    ASSERT_TRUE(support::spinMainUntil([&] { return recorder.count() == 2; }, 2));
}

TEST_F(HROSDKReachabilityTest, AMonitorThatGoesHearsNothingMore) {
    setFlags("open.kite.test", R);
    auto host = HROSDKReachability::reachabilityWithHostName("open.kite.test");
    auto other = HROSDKReachability::reachabilityWithHostName("open.kite.test");
    ChangeRecorder recorder;
    ASSERT_TRUE(host->startNotifier());
    ASSERT_TRUE(other->startNotifier());

    // The change is pending on the loop when the first monitor goes.
    setFlags("open.kite.test", R | Flag::kIsWWAN);
    net::NetworkReachability::flagsChanged();
    // The address is kept for the comparison at the end and is not followed after the reset.
    const void* gone = host.get();
    host.reset();
    ASSERT_TRUE(support::spinMainUntil([&] { return recorder.count() == 1; }, 2));
    // The wait above ends at the first post. Spinning on gives a second, unwanted one from the
    // destroyed monitor time to show up.
    support::spinMainFor(0.05);
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.senders[0], other.get());
    EXPECT_NE(recorder.senders[0], gone);
}

TEST_F(HROSDKReachabilityTest, NotifierRunsOnTheLoopItWasStartedOn) {
    setFlags("0.0.0.0", R);
    auto worker = core::Thread::create("reachability");
    auto internet = HROSDKReachability::reachabilityForInternetConnection();
    ChangeRecorder recorder;
    bool started = false;
    // The true argument has to make the call wait, since the lambda writes to a local variable
    // that is read on the next line.
    worker->runLoop().perform([&] { started = internet->startNotifier(); }, true);
    ASSERT_TRUE(started);

    setFlags("0.0.0.0", 0);
    net::NetworkReachability::flagsChanged();
    // Spinning the main loop merely passes the time here; the post itself arrives on the worker's
    // loop, as the false in onMain shows.
    ASSERT_TRUE(support::spinMainUntil([&] { return recorder.count() == 1; }, 2));
    EXPECT_EQ(recorder.senders[0], internet.get());
    EXPECT_FALSE(recorder.onMain[0]);

    // The notifier is stopped on the loop it was started on, while that loop still runs. The join
    // then makes sure that the worker has ended before the locals it used go away.
    worker->runLoop().perform([&] { internet->stopNotifier(); }, true);
    worker->quit();
    worker->join();
}
