/*
 * Checks how an operation queue keeps its width, orders by priority, honours dependencies, and
 * finishes or refuses operations. Tests that need a fixed start order suspend the queue, add
 * everything, then resume it; tests that need work held in place use a blocking board or an
 * operation that stays unfinished until finish() is called. What the blocks share with the test is
 * locked or atomic, because they run on other threads, and final results are read after waiting
 * for the operations. Short sleeps give a wrong early start time to show itself.
 */
#include "core/OperationQueue.h"
#include "core/BlockOperation.h"
#include "core/Log.h"
#include "core/Operation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using core::BlockOperation;
using core::Operation;
using core::OperationQueue;

namespace {

// Shared bookkeeping for operations that block until the test lets them go.
class Board {
public:
    // Blocks while the board is closed; records how many ran at once.
    void work(int id) {
        std::unique_lock guard(m_lock);
        ++m_running;
        m_concurrencyAtStart.push_back(m_running);
        m_startOrder.push_back(id);
        m_changed.notify_all();
        // Waiting gives up the lock, which lets other operations enter and be counted. Once the
        // board is open the predicate is true at once, so later callers pass straight through.
        m_changed.wait(guard, [this] { return m_open; });
        // Lowered before work() returns, so when a queue of width 1 starts its next operation this
        // one no longer counts.
        --m_running;
        m_changed.notify_all();
    }
    void open() {
        // The flag changes under the lock; otherwise a worker that had just found it false but was
        // not yet asleep would miss the notification and wait for ever.
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits (up to five seconds) until the count of running operations is n.
    bool waitForRunning(int n) {
        std::unique_lock guard(m_lock);
        // After a timeout the predicate's last value is returned. It asks for equality, so n
        // should be a count at which the running operations come to rest.
        return m_changed.wait_for(guard, std::chrono::seconds(5), [&] { return m_running == n; });
    }
    int running() {
        std::lock_guard guard(m_lock);
        return m_running;
    }
    std::vector<int> concurrencyAtStart() {
        std::lock_guard guard(m_lock);
        return m_concurrencyAtStart;
    }
    std::vector<int> startOrder() {
        std::lock_guard guard(m_lock);
        return m_startOrder;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open{false};
    int m_running{0};
    std::vector<int> m_concurrencyAtStart;
    std::vector<int> m_startOrder;
};

// A concurrent operation: main() returns at once, the slot stays taken until
// the test calls finish().
class Pending final : public Operation {
public:
    bool isConcurrent() const override { return true; }
    void main() override { m_mainRan = true; }
    std::atomic<bool> m_mainRan{false};
};

} // namespace

TEST(OperationQueueTest, WidthFourNeverRunsMoreThanFourAndAWidthChangeTakesEffect) {
    OperationQueue queue("Width");
    queue.setMaxConcurrentOperationCount(4);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 4);
    Board board;
    constexpr int kOperations = 20;
    for (int i = 0; i < kOperations; ++i)
        queue.addOperationWithBlock([&board, i] { board.work(i); });

    ASSERT_TRUE(board.waitForRunning(4));
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // room for a fifth to start wrongly
    EXPECT_EQ(board.running(), 4);
    // Running operations count as well as waiting ones: 4 + 16 = 20.
    EXPECT_EQ(queue.operationCount(), std::size_t(kOperations));

    queue.setMaxConcurrentOperationCount(6);
    ASSERT_TRUE(board.waitForRunning(6)) << "a wider queue starts waiting operations at once";

    // Narrowed below what runs now: the six end, then one at a time.
    queue.setMaxConcurrentOperationCount(1);
    // Opening comes after narrowing: the other way round, operations could end and be replaced
    // while the width was still 6, and later starts would not be alone.
    board.open();
    queue.waitUntilAllOperationsAreFinished();
    auto concurrency = board.concurrencyAtStart();
    ASSERT_EQ(concurrency.size(), std::size_t(kOperations));
    // Nobody leaves before the board opens, so the first six entries are 1 to 6: four starts under
    // width 4, then two more under width 6.
    for (int i = 0; i < 6; ++i)
        EXPECT_LE(concurrency[i], i < 4 ? 4 : 6) << "start " << i;
    for (int i = 6; i < kOperations; ++i)
        EXPECT_EQ(concurrency[i], 1) << "start " << i << " ran beside another after narrowing to 1";
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueueTest, HigherPriorityStartsFirstAndEqualPrioritiesKeepTheirOrder) {
    OperationQueue queue("Priority");
    queue.setMaxConcurrentOperationCount(1);
    // Suspended until all five are in; otherwise operation 0 could start as soon as it was added,
    // whatever its priority.
    queue.setSuspended(true);
    std::mutex lock;
    std::vector<int> order;
    // By index: 0 normal, 1 very high, 2 low, 3 very high, 4 normal. Highest first, with equal
    // ones in the order of adding, gives 1, 3, 0, 4, 2.
    const int priorities[] = {Operation::kPriorityNormal, Operation::kPriorityVeryHigh,
                              Operation::kPriorityLow, Operation::kPriorityVeryHigh,
                              Operation::kPriorityNormal};
    for (int i = 0; i < 5; ++i) {
        auto operation = BlockOperation::create([&, i] {
            std::lock_guard guard(lock);
            order.push_back(i);
        });
        operation->setQueuePriority(priorities[i]);
        queue.addOperation(operation);
    }
    EXPECT_EQ(queue.operationCount(), 5u);
    EXPECT_TRUE(order.empty()) << "a suspended queue starts nothing";
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 4, 2}));
}

// What a request queue relies on for its size questions: a priority above
// the highest named one starts first, and work depending on it waits for it.
TEST(OperationQueueTest, PriorityAboveTheNamedOnesGoesFirstAndItsDependentsWait) {
    OperationQueue queue("Sizes");
    queue.setMaxConcurrentOperationCount(1);
    queue.setSuspended(true);
    std::mutex lock;
    std::vector<std::string> order;
    auto record = [&](std::string what) {
        return BlockOperation::create([&, what] {
            std::lock_guard guard(lock);
            order.push_back(what);
        });
    };
    auto early = record("early");
    auto veryHigh = record("very high");
    veryHigh->setQueuePriority(Operation::kPriorityVeryHigh);
    auto head = record("head");
    head->setQueuePriority(10);
    auto main = record("main");
    main->setQueuePriority(Operation::kPriorityVeryHigh);
    main->addDependency(head);
    queue.addOperation(early);
    queue.addOperation(veryHigh);
    queue.addOperation(head);
    queue.addOperation(main);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    // The 10 puts head first. That frees main, which ties with "very high" but was added after it;
    // early was added first but has the default priority, so it comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"head", "very high", "main", "early"}));
}

TEST(OperationQueueTest, DependenciesHoldOperationsBackAcrossQueues) {
    OperationQueue first("First");
    OperationQueue second("Second");
    first.setSuspended(true);
    second.setSuspended(true);
    std::mutex lock;
    std::vector<std::string> order;
    auto record = [&](std::string what) {
        return [&, what] {
            std::lock_guard guard(lock);
            order.push_back(what);
        };
    };
    auto a = BlockOperation::create(record("a"));
    auto b = BlockOperation::create(record("b"));
    auto c = BlockOperation::create(record("c"));
    b->addDependency(a);
    first.addOperation(a);
    second.addOperation(b);
    second.addOperation(c);
    c->addDependency(b); // added after queueing, before it started
    second.setSuspended(false);
    EXPECT_FALSE(b->isReady());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(second.operationCount(), 2u) << "b and c wait for a";

    first.setSuspended(false);
    // Waiting on the second queue is enough: b cannot start before a has finished, so a's entry is
    // in the list too.
    second.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(b->dependencies().empty()) << "a finished operation lets its dependencies go";
}

TEST(OperationQueueTest, ConcurrentOperationHoldsItsSlotUntilItFinishes) {
    OperationQueue queue("Concurrent");
    queue.setMaxConcurrentOperationCount(1);
    auto pending = std::make_shared<Pending>();
    std::atomic<bool> completed{false};
    pending->setCompletionBlock([&] { completed = true; });
    std::atomic<bool> nextRan{false};
    queue.addOperation(pending);
    queue.addOperationWithBlock([&] { nextRan = true; });

    // Polls for up to 500 rounds of 1 ms; waiting on the queue instead would not return, since
    // finish() has not been called yet.
    for (int i = 0; i < 500 && !pending->m_mainRan; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(pending->m_mainRan);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(pending->isExecuting());
    EXPECT_FALSE(nextRan) << "main() returned, but the slot is still taken";

    pending->finish();
    EXPECT_TRUE(pending->isFinished());
    EXPECT_FALSE(pending->isExecuting());
    EXPECT_TRUE(completed);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(nextRan);
}

TEST(OperationQueueTest, CancelAllSkipsWaitingWorkAndTellsRunningWork) {
    OperationQueue queue("Cancel");
    queue.setMaxConcurrentOperationCount(1);
    Board board;
    std::atomic<bool> sawCancel{false};
    auto running = BlockOperation::create([&] { board.work(0); });
    // The test counts on this block running after the first one, which is held until
    // cancelAllOperations() has been called. The pointer is captured by reference, as a copy would
    // make the operation hold itself.
    running->addExecutionBlock([&] { sawCancel = running->isCancelled(); });
    queue.addOperation(running);
    ASSERT_TRUE(board.waitForRunning(1));

    std::atomic<int> mainsRun{0};
    std::atomic<int> completions{0};
    std::vector<std::shared_ptr<BlockOperation>> waiting;
    auto never = BlockOperation::create([] {}); // a dependency that never runs
    for (int i = 0; i < 3; ++i) {
        auto operation = BlockOperation::create([&] { ++mainsRun; });
        operation->setCompletionBlock([&] { ++completions; });
        // The third one shows that a cancel also overrides an unmet dependency; if it did not, the
        // wait below would never return.
        if (i == 2)
            operation->addDependency(never);
        waiting.push_back(operation);
        queue.addOperation(operation);
    }
    // Cancelled before the board opens: the other way round, the slot could come free and a
    // waiting block run.
    queue.cancelAllOperations();
    board.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(mainsRun, 0);
    EXPECT_EQ(completions, 3) << "cancelled operations still finish, dependencies or not";
    for (auto& operation : waiting)
        EXPECT_TRUE(operation->isFinished() && operation->isCancelled());
}

TEST(OperationQueueTest, AnOperationJoinsOneQueueOnce) {
    OperationQueue queue("Once");
    OperationQueue other("Other");
    queue.setSuspended(true);
    auto operation = BlockOperation::create([] {});
    queue.addOperation(operation);
    core::Log::Capture log;
    queue.addOperation(operation);
    other.addOperation(operation);
    EXPECT_EQ(queue.operationCount(), 1u);
    EXPECT_EQ(other.operationCount(), 0u);
    EXPECT_TRUE(log.contains("not added"));
    queue.setSuspended(false);
    operation->waitUntilFinished();
}

TEST(OperationQueueTest, QueueDestroyedByItsOwnOperationDoesNotDeadlock) {
    auto queue = std::make_shared<OperationQueue>("SelfOwned");
    std::atomic<bool> ran{false};
    // The block is mutable so that it can reset its own copy of the pointer. If that is the last
    // one, the queue's destructor runs on the thread that is running its operation, where waiting
    // for that operation to end would never finish.
    auto operation = BlockOperation::create([&ran, held = queue]() mutable {
        held.reset();
        ran = true;
    });
    queue->addOperation(operation);
    queue.reset(); // the operation's block now holds the last reference
    operation->waitUntilFinished();
    EXPECT_TRUE(ran);
}

namespace {

// Hands its work elsewhere: start() only notes the thread that called it.
class HandOff final : public Operation {
public:
    bool isConcurrent() const override { return true; }
    bool startsOnAnyThread() const override { return true; }
    void main() override { m_startedOn = std::this_thread::get_id(); }
    // Holds the default id, which belongs to no thread, until main() runs, so comparing with that
    // id shows whether an operation has started.
    std::atomic<std::thread::id> m_startedOn{};
};

} // namespace

TEST(OperationQueueTest, HandOffOperationsStartOnTheThreadThatMakesRoomAndKeepTheWidth) {
    OperationQueue queue("HandOff");
    queue.setMaxConcurrentOperationCount(2);
    std::vector<std::shared_ptr<HandOff>> operations;
    for (int i = 0; i < 5; ++i) {
        operations.push_back(std::make_shared<HandOff>());
        queue.addOperation(operations.back());
    }
    const std::thread::id none{};
    EXPECT_EQ(operations[0]->m_startedOn.load(), std::this_thread::get_id()) << "started by the adder";
    EXPECT_EQ(operations[1]->m_startedOn.load(), std::this_thread::get_id());
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(operations[i]->m_startedOn.load(), none) << "operation " << i << " beyond the width";

    std::thread::id finisher;
    // The join comes before finisher is read, so a plain variable will do, and by then finish()
    // has had to start operation 2 on that thread.
    std::thread([&] {
        finisher = std::this_thread::get_id();
        operations[0]->finish();
    }).join();
    EXPECT_EQ(operations[2]->m_startedOn.load(), finisher) << "started by the thread that freed the slot";
    EXPECT_EQ(operations[3]->m_startedOn.load(), none);

    // A cancelled one waiting for a slot still waits its turn, then finishes unrun.
    operations[4]->cancel();
    EXPECT_EQ(queue.operationCount(), 4u);
    operations[1]->finish();
    EXPECT_EQ(operations[3]->m_startedOn.load(), std::this_thread::get_id());
    // The free slot goes to operation 4, which is cancelled, so it has to finish without main()
    // and without a finish() call from the test.
    operations[2]->finish();
    EXPECT_TRUE(operations[4]->isFinished());
    EXPECT_EQ(operations[4]->m_startedOn.load(), none) << "a cancelled operation's main() never runs";
    operations[3]->finish();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue.operationCount(), 0u);
}
