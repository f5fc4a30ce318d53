/*
 * Carries one unit of work from start() or cancel() to finish(), and tells observers, through
 * which queues follow it, of each step that may matter to them. finish() has two stages:
 * m_finished turns later calls away, then, once the completion block has run, m_settled lets
 * waitUntilFinished() return and makes dependents ready. Callbacks are copied or moved out under
 * m_lock and called after it is let go.
 */
#include "core/Operation.h"

#include <algorithm>

namespace core {

void Operation::start() {
    // exchange() tests and marks in one step, so of two threads starting at once only one goes on.
    if (m_started.exchange(true) || m_finished)
        return;
    if (m_cancelled) {
        finish();
        return;
    }
    m_executing = true;
    main();
    if (!isConcurrent())
        finish();
}

void Operation::cancel() {
    if (m_finished || m_cancelled.exchange(true))
        return;
    notifyObservers(false); // a cancelled operation no longer waits for its dependencies
}

bool Operation::isReady() const {
    if (m_cancelled)
        return true;
    std::lock_guard guard(m_lock);
    return std::all_of(m_dependencies.begin(), m_dependencies.end(),
                       [](const auto& dependency) { return dependency->m_settled.load(); });
}

void Operation::finish() {
    std::function<void()> completion;
    std::vector<std::shared_ptr<Operation>> dependencies;
    {
        std::lock_guard guard(m_lock);
        if (m_finished)
            return;
        m_executing = false;
        m_finished = true;
        completion = std::move(m_completionBlock);
        dependencies = std::move(m_dependencies); // released outside the lock
    }
    auto keepAlive = weak_from_this().lock(); // observers may drop the last queue reference
    // The completion block runs before the slot is freed and waiters go, so
    // that "all finished" includes what the completion blocks did.
    if (completion)
        completion();
    {
        std::lock_guard guard(m_lock);
        // Set under m_lock so that it cannot fall between a waiter's test and its going to sleep,
        // which would lose the wake-up.
        m_settled = true;
        m_finishedChanged.notify_all();
    }
    notifyObservers(true);
}

void Operation::waitUntilFinished() {
    std::unique_lock guard(m_lock);
    m_finishedChanged.wait(guard, [this] { return m_settled.load(); });
}

void Operation::addDependency(std::shared_ptr<Operation> operation) {
    // An operation depending on itself would never become ready.
    if (!operation || operation.get() == this)
        return;
    {
        std::lock_guard guard(m_lock);
        if (m_finished ||
            std::find(m_dependencies.begin(), m_dependencies.end(), operation) != m_dependencies.end())
            return;
        m_dependencies.push_back(std::move(operation));
    }
    notifyObservers(false); // a queue holding this operation now watches the new dependency too
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
    {
        std::lock_guard guard(m_lock);
        std::erase(m_dependencies, operation);
    }
    // The dependency removed may have been the last one unsettled, so queues must look again.
    notifyObservers(false);
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
    std::lock_guard guard(m_lock);
    return m_dependencies;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard guard(m_lock);
    if (!m_finished)
        m_completionBlock = std::move(block);
}

void Operation::observe(Observer observer) {
    {
        std::lock_guard guard(m_lock);
        if (!m_finished) {
            m_observers.push_back(std::move(observer));
            return;
        }
    }
    observer(); // already over: tell at once
}

void Operation::notifyObservers(bool finished) {
    std::vector<Observer> observers;
    {
        std::lock_guard guard(m_lock);
        // After a cancel or a dependency change the observers stay, because finish() has yet to
        // reach them.
        if (finished)
            observers = std::move(m_observers);
        else
            observers = m_observers;
    }
    for (auto& observer : observers)
        observer();
}

bool Operation::claimForQueue() {
    // The mark is set first and never taken back: an operation enters one queue, once, and one
    // refused as started or finished stays marked too.
    return !m_inQueue.exchange(true) && !m_finished && !m_started;
}

} // namespace core
