#include "core/SerialQueue.h"
#include "core/Log.h"
#include "core/Once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using core::SerialQueue;

TEST(SerialQueueTest, RunsBlocksOneAtATimeInSubmissionOrder) {
    SerialQueue queue("Serial");
    std::vector<int> order; // touched only by the queue's blocks
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> submitters;
    for (int t = 0; t < 3; ++t)
        submitters.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                queue.async([&, t, i] {
                    if (++inside > 1)
                        overlapped = true;
                    order.push_back(t * 1000 + i);
                    --inside;
                });
        });
    for (auto& s : submitters)
        s.join();
    bool onQueue = false;
    EXPECT_TRUE(queue.sync([&] { onQueue = queue.isCurrent(); }));
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 300u) << "sync runs after everything submitted before it";
    std::vector<int> next(3, 0);
    for (int value : order) {
        EXPECT_EQ(value % 1000, next[value / 1000]);
        next[value / 1000] = value % 1000 + 1;
    }
}

TEST(SerialQueueTest, ReentrantSyncIsRefusedInsteadOfDeadlocking) {
    SerialQueue a("QueueA");
    SerialQueue b("QueueB");
    core::Log::Capture log;
    struct Case {
        const char* path;
        std::function<bool()> attempt; // runs the re-entry, returns what the inner sync answered
    };
    bool innerRan = false;
    const Case cases[] = {
        {"a -> a",
         [&] {
             bool answer = true;
             a.sync([&] { answer = a.sync([&] { innerRan = true; }); });
             return answer;
         }},
        {"a -> b -> a",
         [&] {
             bool answer = true;
             a.sync([&] { b.sync([&] { answer = a.sync([&] { innerRan = true; }); }); });
             return answer;
         }},
        {"async on a -> a",
         [&] {
             std::atomic<int> answer{-1};
             a.async([&] { answer = a.sync([&] { innerRan = true; }) ? 1 : 0; });
             a.sync([] {});
             return answer == 1;
         }},
    };
    for (const auto& c : cases) {
        innerRan = false;
        EXPECT_FALSE(c.attempt()) << c.path;
        EXPECT_FALSE(innerRan) << c.path;
    }
    EXPECT_TRUE(log.contains("QueueA: sync called from a block running on this queue"));

    // Not re-entry: a block of b waiting on a, with a idle.
    bool ran = false;
    EXPECT_TRUE(b.sync([&] { EXPECT_TRUE(a.sync([&] { ran = true; })); }));
    EXPECT_TRUE(ran);
}

TEST(SerialQueueTest, DestroyingRunsWhatWasSubmitted) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("Draining");
        for (int i = 0; i < 50; ++i)
            queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran, 50);

    // A queue whose last owner is its own block.
    auto owned = std::make_unique<SerialQueue>("SelfOwned");
    std::atomic<bool> done{false};
    auto* raw = owned.release();
    raw->async([raw, &done] {
        delete raw;
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(done);
}

TEST(OnceTest, RunsOnceAcrossThreads) {
    core::Once once;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            once.call([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++runs;
            });
            EXPECT_TRUE(once.isDone()) << "callers wait for the one that runs";
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(runs, 1);
}
