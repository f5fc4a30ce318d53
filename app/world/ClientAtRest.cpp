#include "world/ClientAtRest.h"

#include "core/OperationQueue.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/image/ImageCache.h"

#include <memory>
#include <thread>

namespace lirvo::launcher {

bool ClientAtRest::now() {
    if (ImageCache::lookupsUnanswered() > 0)
        return false;
    const core::OperationQueue& queue = HTTPRequest::sharedQueue();
    std::size_t running = 0;
    bool waiting = false;
    for (const auto& operation : queue.operations()) {
        if (operation->isFinished())
            continue;
        if (!operation->isExecuting()) {
            waiting = waiting || operation->isReady();
            continue;
        }
        ++running;
        auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
        if (request && !request->hasGoneOut())
            return false;
    }
    // With a place free, a waiting request is about to start and go out.
    return !waiting || !queueHasRoom(running);
}

bool ClientAtRest::queueHasRoom(std::size_t running) {
    const int most = HTTPRequest::sharedQueue().maxConcurrentOperationCount();
    return most < 0 || running < static_cast<std::size_t>(most);
}

void ClientAtRest::waitFor(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!now() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

} // namespace lirvo::launcher
