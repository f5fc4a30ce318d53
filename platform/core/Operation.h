#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

class OperationQueue;

// A unit of work for an OperationQueue (or to start by hand).
//
// A plain operation is over when main() returns. A concurrent one
// (isConcurrent() true) starts its work in main() or start() and stays
// executing, holding its queue slot, until it calls finish() - from any
// thread. An operation is ready once every dependency has finished; a
// cancelled one is ready at once, and start() then finishes it without
// running main().
//
// Subclasses that override cancel() or start() call the base version, which
// keeps the state the queues read. Nothing here calls out while holding a
// lock, so overrides may take their own locks freely.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    static constexpr int kPriorityVeryLow = -8;
    static constexpr int kPriorityLow = -4;
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityHigh = 4;
    static constexpr int kPriorityVeryHigh = 8;

    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // What a queue calls on one of its threads. Runs main() unless the
    // operation was cancelled; a plain operation finishes when main() returns.
    // A second start is ignored.
    virtual void start();
    virtual void main() {}
    virtual bool isConcurrent() const { return false; }
    // True for a concurrent operation whose start() only hands its work to a
    // thread of its own and returns at once: a queue then calls start() on
    // the thread that made room for it (the one adding it, or the one
    // finishing the operation before it), outside the queue's lock, instead
    // of waking a worker just to make that hand-over.
    virtual bool startsOnAnyThread() const { return false; }
    // Marks the operation cancelled; the work itself decides what to stop.
    virtual void cancel();
    virtual bool isCancelled() const { return m_cancelled; }
    virtual bool isExecuting() const { return m_executing; }
    virtual bool isFinished() const { return m_finished; }
    bool isReady() const;

    // Ends the operation: runs the completion block on this thread, then
    // frees its queue slot and releases operations that depend on it. Only
    // the first call counts.
    void finish();
    // Blocks until the operation has finished and its completion block ran
    // (never call it from inside either).
    void waitUntilFinished();

    void setQueuePriority(int priority) { m_priority = priority; }
    int queuePriority() const { return m_priority; }
    // Dependencies are held until this operation finishes.
    void addDependency(std::shared_ptr<Operation> operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;
    // Runs once, after the operation finished, on the finishing thread.
    void setCompletionBlock(std::function<void()> block);

private:
    friend class OperationQueue;
    using Observer = std::function<void()>;

    // For queues: called (outside every lock) when the operation is
    // cancelled or finishes, until it has finished.
    void observe(Observer observer);
    void notifyObservers(bool finished);
    bool claimForQueue();

    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_inQueue{false};
    std::atomic<bool> m_startsOnAnyThread{false}; // startsOnAnyThread(), asked when queued
    std::atomic<int> m_priority{kPriorityNormal};
    mutable std::mutex m_lock;
    std::condition_variable m_finishedChanged;
    std::atomic<bool> m_settled{false}; // finished and the completion block ran
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::function<void()> m_completionBlock;
    std::vector<Observer> m_observers;
};

} // namespace core
