/*
 * Exercises registering, posting and removing observers on a notification center. addObserver()
 * hands back a token that keeps the registration alive, and post() calls the matching observers on
 * the posting thread. The tests cover matching and order, removal before and during a post, and
 * removal while another thread is delivering.
 */
#include "core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using core::Notification;
using core::NotificationCenter;

TEST(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
    NotificationCenter center;
    // Senders are matched by address alone; the values of these ints play no part.
    int senderA = 0;
    int senderB = 0;
    std::vector<std::string> calls;
    // The tokens look unused but must stay in scope, because dropping one ends its registration.
    auto any = center.addObserver("CancelRequestAll", nullptr, [&](const Notification& n) {
        calls.push_back("any:" + n.userInfo["why"].description());
    });
    auto fromA = center.addObserver("CancelRequestAll", &senderA,
                                    [&](const Notification&) { calls.push_back("fromA"); });
    auto all =
        center.addObserver("", nullptr, [&](const Notification& n) { calls.push_back("all:" + n.name); });
    auto again = center.addObserver("CancelRequestAll", nullptr,
                                    [&](const Notification&) { calls.push_back("again"); });
    auto again2 = center.addObserver("CancelRequestAll", nullptr,
                                     [&](const Notification&) { calls.push_back("again"); });

    struct Case {
        const char* name;
        const void* sender;
        std::vector<std::string> expected;
    };
    // An empty name matches any name and a null sender filter any sender. Posting without a sender
    // does not reach fromA, and registering the same thing twice gives two calls.
    const Case cases[] = {
        {"CancelRequestAll", &senderA, {"any:stop", "fromA", "all:CancelRequestAll", "again", "again"}},
        {"CancelRequestAll", &senderB, {"any:stop", "all:CancelRequestAll", "again", "again"}},
        {"CancelRequestAll", nullptr, {"any:stop", "all:CancelRequestAll", "again", "again"}},
        {"showTabBar", &senderA, {"all:showTabBar"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        center.post(c.name, c.sender, core::Value::dictionary({{"why", "stop"}}));
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST(NotificationCenterTest, AnObserverWhoseTokenIsGoneIsNeverCalled) {
    NotificationCenter center;
    // The steps 1, 100 and 1000 make the sum tell which observers ran.
    int calls = 0;
    auto kept = center.addObserver("touchBack", nullptr, [&](const Notification&) { ++calls; });
    {
        auto dropped = center.addObserver("touchBack", nullptr, [&](const Notification&) { calls += 100; });
    }
    auto removed = center.addObserver("touchBack", nullptr, [&](const Notification&) { calls += 1000; });
    center.removeObserver(removed);
    center.post("touchBack");
    EXPECT_EQ(calls, 1);

    // A callback that drops its own token (and a later one) mid-post.
    std::shared_ptr<core::NotificationObserver> self;
    std::shared_ptr<core::NotificationObserver> later;
    int selfCalls = 0;
    int laterCalls = 0;
    // The callback captures the variables by reference, so it sees the tokens assigned after
    // registration. Dropping its own token must not wait for the delivery it is part of.
    self = center.addObserver("touchBack", nullptr, [&](const Notification&) {
        ++selfCalls;
        self.reset();
        later.reset();
    });
    later = center.addObserver("touchBack", nullptr, [&](const Notification&) { ++laterCalls; });
    center.post("touchBack");
    center.post("touchBack");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 0) << "removed earlier in the same post";
}

TEST(NotificationCenterTest, RemovalWaitsForADeliveryOnAnotherThread) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> calledAfterRemoval{false};
    std::atomic<bool> removed{false};
    auto token = center.addObserver("HandlePanFromEnd", nullptr, [&](const Notification&) {
        // Checked first, so a delivery that starts after removal is recorded.
        if (removed)
            calledAfterRemoval = true;
        inside = true;
        // Holds the callback open long enough for the main thread to reach reset() while it still
        // runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        finished = true;
    });
    std::thread poster([&] { center.post("HandlePanFromEnd"); });
    // Without this wait the token could be dropped before the delivery begins, and nothing would
    // be tested.
    while (!inside)
        std::this_thread::yield();
    token.reset(); // must not return while the callback still runs on the poster
    removed = true;
    EXPECT_TRUE(finished);
    // Joined before the locals captured by reference go out of scope.
    poster.join();
    center.post("HandlePanFromEnd");
    EXPECT_FALSE(calledAfterRemoval);
}
