/*
 * Defers a callable with a single-shot timer that holds its owner weakly and checks on firing that
 * the owner still exists.
 */
#include "connect/PerformBlockAfterDelay.h"

#include "core/Timer.h"

namespace lirvo::performBlockAfterDelay {

void performBlock(std::weak_ptr<const void> receiver, std::function<void()> block, double delaySeconds) {
    // An empty block schedules no timer.
    if (!block)
        return;
    core::Timer::scheduledSingleShot(
        delaySeconds, [receiver = std::move(receiver), block = std::move(block)](core::Timer&) {
            if (receiver.lock())
                fireBlockAfterDelay(block);
        });
}

void fireBlockAfterDelay(const std::function<void()>& block) {
    if (block)
        block();
}

} // namespace lirvo::performBlockAfterDelay
