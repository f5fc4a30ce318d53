#pragma once

#include "core/Operation.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {

class BlockOperation;

// Runs operations on threads of its own, at most maxConcurrentOperationCount
// at once. The count may change at any time: a larger one starts waiting
// operations at once, a smaller one lets running operations end and starts
// no new one until the count of running ones is below it. Of the operations
// that are ready, the one with the highest priority starts first; equal
// priorities start in the order they were added. A concurrent operation holds
// its slot until it calls finish(), not merely until main() returns.
//
// Every member may be called from any thread. Destroying the queue waits for
// the operations already handed to its threads to return from start();
// operations that never started stay unstarted.
class OperationQueue final {
public:
    // The platform's "as many as suits the machine" (the number of cores).
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(std::string name = "OperationQueue");
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // An operation belongs to one queue, once; one already queued, started or
    // finished is refused (and logged).
    void addOperation(std::shared_ptr<Operation> operation);
    std::shared_ptr<BlockOperation> addOperationWithBlock(std::function<void()> block);

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // A suspended queue starts nothing; running operations go on.
    void setSuspended(bool suspended);
    bool isSuspended() const;
    void cancelAllOperations();
    // The operations not yet finished, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;
    // Blocks until every operation added so far has finished. Never call it
    // from one of this queue's operations.
    void waitUntilAllOperationsAreFinished();
    const std::string& name() const { return m_name; }

    struct State; // shared with the worker threads and operation observers

private:
    const std::string m_name;
    std::shared_ptr<State> m_state;
};

} // namespace core
