/*
 * Collects blocks under a lock and runs them in order, on the calling thread, when main() is
 * called.
 */
#include "core/BlockOperation.h"

namespace core {

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void()> block) {
    auto operation = std::make_shared<BlockOperation>(Private{});
    operation->addExecutionBlock(std::move(block));
    return operation;
}

void BlockOperation::addExecutionBlock(std::function<void()> block) {
    if (!block || isExecuting() || isFinished())
        return;
    std::lock_guard guard(m_blocksLock);
    m_blocks.push_back(std::move(block));
}

void BlockOperation::main() {
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard guard(m_blocksLock);
        // Takes the list out so the blocks run without the lock, which is not recursive and which
        // addExecutionBlock takes.
        blocks.swap(m_blocks);
    }
    for (auto& block : blocks)
        block();
}

} // namespace core
