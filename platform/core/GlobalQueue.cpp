/*
 * Runs blocks on four worker queues, one per priority and made on first use, or parks them in one
 * shared list while a test holds the queues. async() is the fork: under the lock it reads the
 * holding flag and either appends the block with its priority or lets it go on to start(), which
 * looks up the worker queue. Flag, list and worker table share one non-recursive mutex, so it is
 * released before a block is run, started or dropped.
 */
#include "core/GlobalQueue.h"

#include "core/OperationQueue.h"

#include <array>
#include <deque>
#include <mutex>
#include <string>

namespace core {

namespace {

constexpr std::array<GlobalQueue::Priority, 4> kPriorities{
    GlobalQueue::Priority::High, GlobalQueue::Priority::Default, GlobalQueue::Priority::Low,
    GlobalQueue::Priority::Background};

std::size_t indexOf(GlobalQueue::Priority priority) {
    for (std::size_t i = 0; i < kPriorities.size(); ++i) {
        if (kPriorities[i] == priority)
            return i;
    }
    // A value outside the four enumerators lands in slot 1, the one for Default.
    return 1;
}

struct Held {
    GlobalQueue::Priority priority;
    std::function<void()> block;
};

// Never destroyed: worker threads may still run a block while the process
// ends, and a queue must not go away under them.
struct QueuesState {
    std::mutex lock;
    bool holding{false};
    std::deque<Held> held;
    std::array<OperationQueue*, 4> workers{};
};

QueuesState& queuesState() {
    static auto* s = new QueuesState();
    return *s;
}

// Creating the queue under the lock keeps two threads from filling the same slot twice. A filled
// slot is not replaced, so the reference stays good after the lock is gone.
OperationQueue& workersFor(GlobalQueue::Priority priority) {
    QueuesState& s = queuesState();
    std::lock_guard guard(s.lock);
    auto& slot = s.workers[indexOf(priority)];
    if (!slot)
        slot = new OperationQueue("GlobalQueue." + std::to_string(static_cast<int>(priority)));
    return *slot;
}

} // namespace

GlobalQueue::GlobalQueue(Priority priority)
    : m_priority(priority) {}

GlobalQueue& GlobalQueue::get(Priority priority) {
    // The order here must match kPriorities, since indexOf() gives the position in both: Low is 2,
    // so the third queue.
    static auto* queues = new std::array<GlobalQueue*, 4>{
        new GlobalQueue(Priority::High), new GlobalQueue(Priority::Default), new GlobalQueue(Priority::Low),
        new GlobalQueue(Priority::Background)};
    return *(*queues)[indexOf(priority)];
}

void GlobalQueue::async(std::function<void()> block) {
    if (!block)
        return;
    {
        QueuesState& s = queuesState();
        std::lock_guard guard(s.lock);
        if (s.holding) {
            s.held.push_back({m_priority, std::move(block)});
            return;
        }
    }
    // Outside the locked scope because workersFor() takes the same mutex and would deadlock.
    start(std::move(block));
}

void GlobalQueue::start(std::function<void()> block) {
    workersFor(m_priority).addOperationWithBlock(std::move(block));
}

void GlobalQueue::waitUntilIdle() {
    // A block may hand work to another queue: go round until one round
    // finds every queue idle.
    for (bool busy = true; busy;) {
        busy = false;
        for (auto priority : kPriorities) {
            OperationQueue& workers = workersFor(priority);
            if (workers.operationCount() > 0) {
                busy = true;
                workers.waitUntilAllOperationsAreFinished();
            }
        }
    }
}

void GlobalQueue::holdForTesting(bool hold) {
    std::deque<Held> waiting;
    {
        QueuesState& s = queuesState();
        std::lock_guard guard(s.lock);
        s.holding = hold;
        if (!hold)
            waiting.swap(s.held);
    }
    // Started after unlocking, oldest first, each on the queue of the priority it was handed to.
    for (auto& item : waiting)
        get(item.priority).start(std::move(item.block));
}

bool GlobalQueue::isHeld() {
    QueuesState& s = queuesState();
    std::lock_guard guard(s.lock);
    return s.holding;
}

std::size_t GlobalQueue::runHeldWork() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> block;
        {
            QueuesState& s = queuesState();
            std::lock_guard guard(s.lock);
            if (s.held.empty())
                return ran;
            // Taken out under the lock but run without it: the block may call async(), which locks
            // and, while held, appends to this list for a later turn of the loop.
            block = std::move(s.held.front().block);
            s.held.pop_front();
        }
        block();
        ++ran;
    }
}

std::size_t GlobalQueue::heldCount() {
    QueuesState& s = queuesState();
    std::lock_guard guard(s.lock);
    return s.held.size();
}

std::size_t GlobalQueue::discardHeldWork() {
    std::deque<Held> dropped;
    {
        QueuesState& s = queuesState();
        std::lock_guard guard(s.lock);
        dropped.swap(s.held);
    }
    return dropped.size();
}

} // namespace core
