#pragma once

#include "core/Operation.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

// An operation that runs blocks, in the order they were added.
class BlockOperation final : public Operation {
    struct Private {};

public:
    static std::shared_ptr<BlockOperation> create(std::function<void()> block);

    explicit BlockOperation(Private) {}

    // Ignored once the operation has started.
    void addExecutionBlock(std::function<void()> block);
    void main() override;

private:
    std::mutex m_blocksLock;
    std::vector<std::function<void()>> m_blocks;
};

} // namespace core
