#pragma once

#include <functional>
#include <memory>

namespace lirvo::performBlockAfterDelay {

// Runs a block after a delay on the calling thread's run loop (default
// mode), on behalf of `receiver`: the block keeps its own copy, and it runs
// only while the receiver lives, so an owner that is gone hears nothing.
void performBlock(std::weak_ptr<const void> receiver, std::function<void()> block, double delaySeconds);

// Calls the block (what the delayed perform runs).
void fireBlockAfterDelay(const std::function<void()>& block);

} // namespace lirvo::performBlockAfterDelay
