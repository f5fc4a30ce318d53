/*
 * Checks both ways a queued block can run: on worker threads, or held back until the test runs it
 * on its own thread. Holding is process-wide state, so the fixture resets it after each test.
 * Blocks capture the test's locals by reference and must therefore have finished, or been
 * discarded, before those locals go away.
 */
#include "core/GlobalQueue.h"

#include "core/RunLoop.h"
#include "core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using core::GlobalQueue;

namespace {

class GlobalQueueTest : public ::testing::Test {
protected:
    // Held blocks are discarded first, because ending the hold would hand them to the workers,
    // where they would touch locals of a finished test. Waiting comes last, for blocks already
    // with the workers.
    void TearDown() override {
        GlobalQueue::discardHeldWork();
        GlobalQueue::holdForTesting(false);
        GlobalQueue::waitUntilIdle();
    }
};

TEST_F(GlobalQueueTest, BlocksRunOnWorkerThreadsAndWaitingSeesThemAllDone) {
    std::atomic<int> ran{0};
    std::atomic<int> onMain{0};
    for (auto priority : {GlobalQueue::Priority::High, GlobalQueue::Priority::Default,
                          GlobalQueue::Priority::Low, GlobalQueue::Priority::Background}) {
        GlobalQueue::get(priority).async([&ran, &onMain, priority] {
            onMain += core::RunLoop::isMainThread() ? 1 : 0;
            ++ran;
            // Work handed on from a block is waited for too.
            GlobalQueue::get(priority).async([&ran] { ++ran; });
        });
    }
    GlobalQueue::waitUntilIdle();
    // Four priorities, each with one block and one more queued from inside it.
    EXPECT_EQ(ran, 8);
    EXPECT_EQ(onMain, 0) << "never on the main thread";
    EXPECT_EQ(GlobalQueue::get().priority(), GlobalQueue::Priority::Default);
}

TEST_F(GlobalQueueTest, HeldWorkRunsToItsEndInTheOrderItCameOnTheTestsThread) {
    GlobalQueue::holdForTesting(true);
    std::mutex lock;
    std::vector<std::string> order;
    auto note = [&](const std::string& what) {
        std::lock_guard guard(lock);
        order.push_back(what + (core::RunLoop::isMainThread() ? "" : " (elsewhere)"));
    };
    GlobalQueue::get(GlobalQueue::Priority::Low).async([&] {
        note("contacts");
        GlobalQueue::get().async([&] { note("contacts read"); });
    });
    // Joined at once, so this block surely arrives second; its High priority does not move it
    // ahead of the Low one.
    std::thread other([&] { GlobalQueue::get(GlobalQueue::Priority::High).async([&] { note("token"); }); });
    other.join();
    // Two and not three, since "contacts read" is queued only when the block around it runs.
    EXPECT_EQ(GlobalQueue::heldCount(), 2u);
    EXPECT_TRUE(order.empty()) << "nothing runs until the test says so";

    EXPECT_EQ(GlobalQueue::runHeldWork(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"contacts", "token", "contacts read"}));
    EXPECT_EQ(GlobalQueue::runHeldWork(), 0u);

    // Letting go hands what still waits to the workers.
    std::atomic<bool> late{false};
    GlobalQueue::get().async([&] { late = true; });
    GlobalQueue::holdForTesting(false);
    GlobalQueue::waitUntilIdle();
    EXPECT_TRUE(late);
}

} // namespace
