/*
 * Runs operations within a limited number of slots, on worker threads made on demand or on the
 * calling thread. Additions, finished or cancelled operations, dependency news and changed
 * settings all lead to schedule(), which hands out slots under the State's lock; the operations
 * themselves are started after the lock is let go. Workers own the State jointly with the queue,
 * while observers hold it weakly, so a late notification finds it gone and does nothing.
 */
#include "core/OperationQueue.h"

#include "core/BlockOperation.h"
#include "core/Log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>

namespace core {

struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
    std::string threadName;
    mutable std::mutex lock;
    std::condition_variable workAvailable;              // workers wait here
    std::condition_variable changed;                    // waitUntilAllOperationsAreFinished waits here
    std::vector<std::shared_ptr<Operation>> operations; // unfinished, in the order added
    // Plain pointers are enough: operations owns each one, and operationChanged() erases it from
    // both under one lock.
    std::set<const Operation*> holdingSlot;             // started and not yet finished
    std::deque<std::shared_ptr<Operation>> handedOver;  // given a slot, waiting for a worker
    std::set<std::shared_ptr<Operation>> watchedDependencies;
    std::vector<std::thread> workers;
    int idleWorkers{0};
    int maxCount{kDefaultMaxConcurrentOperationCount};
    bool suspended{false};
    bool shuttingDown{false};

    int width() const {
        if (maxCount >= 0)
            return maxCount;
        // hardware_concurrency() may answer 0 when it cannot tell; the floor of 2 covers that and
        // a single core.
        return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    }

    // Gives ready operations their slots while slots are free: to the workers,
    // or to `startHere` for those the caller starts itself once it has let go
    // of the lock (see Operation::startsOnAnyThread). Called with the lock
    // held; calls nothing outside this queue.
    void schedule(std::vector<std::shared_ptr<Operation>>& startHere) {
        // A width of 0 gives out no slots, so everything added waits until the count is changed.
        while (!suspended && !shuttingDown && static_cast<int>(holdingSlot.size()) < width()) {
            std::shared_ptr<Operation> best;
            for (auto& operation : operations) {
                // isReady() takes the operation's lock while the queue's is held. That order is
                // sound only because an operation calls its observers, which take the queue's
                // lock, after releasing its own.
                if (holdingSlot.contains(operation.get()) || operation->m_started || !operation->isReady())
                    continue;
                // The strict comparison leaves equal priorities in the order added. Priorities are
                // read afresh for each slot, so a change counts until the slot is given.
                if (!best || operation->queuePriority() > best->queuePriority())
                    best = operation;
            }
            if (!best)
                return;
            holdingSlot.insert(best.get());
            if (best->m_startsOnAnyThread) {
                startHere.push_back(std::move(best));
                continue;
            }
            handedOver.push_back(best);
            // A notified worker counts as idle until it has the lock again, so the whole backlog
            // is compared, not just this operation. With one idle worker, the first hand-over (1 <
            // 1 is false) makes no thread; a second before it wakes (1 < 2) does.
            if (idleWorkers < static_cast<int>(handedOver.size()))
                workers.emplace_back([self = shared_from_this()] { self->work(); });
            workAvailable.notify_one();
        }
    }

    void work() {
        pthread_setname_np(pthread_self(), threadName.c_str());
        std::unique_lock guard(lock);
        for (;;) {
            ++idleWorkers;
            workAvailable.wait(guard, [this] { return shuttingDown || !handedOver.empty(); });
            --idleWorkers;
            // Operations already handed over are still started during shutdown, as the list is
            // tested before the worker leaves.
            if (handedOver.empty())
                return; // shutting down with nothing left to start
            auto operation = std::move(handedOver.front());
            handedOver.pop_front();
            guard.unlock();
            operation->start();
            // Dropped before the lock is taken again: this may be the last reference, and what the
            // operation owns can include the queue, whose destructor needs the same lock.
            operation.reset();
            guard.lock();
        }
    }

    static void start(std::vector<std::shared_ptr<Operation>>& operations) {
        for (auto& operation : operations)
            operation->start();
    }

    // An operation of this queue was cancelled or finished.
    void operationChanged(const std::shared_ptr<Operation>& operation) {
        std::vector<std::shared_ptr<Operation>> dependencies;
        std::vector<std::shared_ptr<Operation>> startHere;
        {
            std::lock_guard guard(lock);
            if (operation->m_finished) {
                holdingSlot.erase(operation.get());
                std::erase(operations, operation);
                changed.notify_all();
            } else {
                // A change short of finishing may be a new dependency, so the current ones are
                // fetched to be watched below.
                dependencies = operation->dependencies();
            }
            schedule(startHere);
        }
        start(startHere);
        for (auto& dependency : dependencies)
            watch(dependency);
    }

    // A dependency (of this queue or another) finishing may make one of our
    // operations ready.
    void watch(const std::shared_ptr<Operation>& dependency) {
        {
            std::lock_guard guard(lock);
            // One observer per dependency is enough, however many operations wait for it, since it
            // reschedules the whole queue.
            if (!watchedDependencies.insert(dependency).second)
                return;
        }
        std::weak_ptr<State> weak = weak_from_this();
        // Weak, because the dependency stores this observer: a strong reference would make it own
        // itself.
        std::weak_ptr<Operation> watched = dependency;
        dependency->observe([weak, watched] {
            auto self = weak.lock();
            if (!self)
                return;
            std::vector<std::shared_ptr<Operation>> startHere;
            {
                std::lock_guard guard(self->lock);
                auto operation = watched.lock();
                if (operation && operation->m_finished)
                    self->watchedDependencies.erase(operation);
                self->schedule(startHere);
            }
            start(startHere);
        });
    }
};

OperationQueue::OperationQueue(std::string name)
    : m_name(std::move(name))
    , m_state(std::make_shared<State>()) {
    m_state->threadName = m_name.substr(0, 15); // the kernel keeps 15 bytes
}

OperationQueue::~OperationQueue() {
    std::vector<std::thread> workers;
    {
        // From here schedule() gives out nothing, so no worker is added after the swap. The
        // threads are joined without the lock, which they need in order to leave.
        std::lock_guard guard(m_state->lock);
        m_state->shuttingDown = true;
        m_state->workAvailable.notify_all();
        workers.swap(m_state->workers);
    }
    for (auto& worker : workers) {
        // A thread cannot join itself. The detached worker goes on using the State, which its own
        // reference keeps alive.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach(); // the queue's last owner was one of its own operations
        else
            worker.join();
    }
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation)
        return;
    if (!operation->claimForQueue()) {
        Log::line("OperationQueue " + m_name +
                  ": an operation already queued, started or finished was not added");
        return;
    }
    // The answer is stored because schedule() needs it under the lock, where an override must not
    // be called.
    operation->m_startsOnAnyThread = operation->startsOnAnyThread(); // asked outside the lock
    std::weak_ptr<State> weak = m_state;
    std::weak_ptr<Operation> observed = operation;
    operation->observe([weak, observed] {
        auto self = weak.lock();
        auto operation = observed.lock();
        if (self && operation)
            self->operationChanged(operation);
    });
    auto dependencies = operation->dependencies();
    std::vector<std::shared_ptr<Operation>> startHere;
    {
        std::lock_guard guard(m_state->lock);
        m_state->operations.push_back(operation);
        m_state->schedule(startHere);
    }
    State::start(startHere);
    // Done without the lock: watch() takes it, and observe() calls back at once for a dependency
    // already finished.
    for (auto& dependency : dependencies)
        m_state->watch(dependency);
}

std::shared_ptr<BlockOperation> OperationQueue::addOperationWithBlock(std::function<void()> block) {
    auto operation = BlockOperation::create(std::move(block));
    addOperation(operation);
    return operation;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    std::vector<std::shared_ptr<Operation>> startHere;
    {
        std::lock_guard guard(m_state->lock);
        // Lowering the count stops nothing that runs. With four slots held and a count of 2, the
        // next operation gets its slot after three have finished (1 < 2).
        m_state->maxCount = count < 0 ? kDefaultMaxConcurrentOperationCount : count;
        m_state->schedule(startHere);
    }
    State::start(startHere);
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->maxCount;
}

void OperationQueue::setSuspended(bool suspended) {
    std::vector<std::shared_ptr<Operation>> startHere;
    {
        std::lock_guard guard(m_state->lock);
        // Suspending holds back new slots only; operations already handed over still start.
        m_state->suspended = suspended;
        m_state->schedule(startHere);
    }
    State::start(startHere);
}

bool OperationQueue::isSuspended() const {
    std::lock_guard guard(m_state->lock);
    return m_state->suspended;
}

void OperationQueue::cancelAllOperations() {
    // Works on a copy, as cancel() comes back through operationChanged(), which takes the lock and
    // may change the list. A cancelled operation that has not started still needs a slot to
    // finish, so a suspended queue keeps it.
    for (auto& operation : operations())
        operation->cancel();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard guard(m_state->lock);
    return m_state->operations;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->operations.size();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock guard(m_state->lock);
    // An operation of this queue must not call this from its own work: it stays in the list until
    // it finishes, so the wait would not end.
    m_state->changed.wait(guard, [this] { return m_state->operations.empty(); });
}

} // namespace core
