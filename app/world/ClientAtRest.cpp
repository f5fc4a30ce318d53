#include "world/ClientAtRest.h"

#include "core/Log.h"
#include "core/OperationQueue.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/image/ImageCache.h"
#include "foundation/image/WebImageDownloader.h"

#include <memory>
#include <thread>

namespace lirvo::world {

bool ClientAtRest::now(bool forACall) {
    return !busyWith(forACall).has_value();
}

std::optional<std::string> ClientAtRest::busyWith(bool forACall) {
    if (const std::size_t lookups = ImageCache::lookupsUnanswered(); lookups > 0)
        return std::to_string(lookups) + " picture lookup(s) unanswered";
    // Pictures never wait for pictures: each is answered as it comes, and the
    // main thread takes them in that order.
    if (forACall) {
        for (const WebImageDownloader::Unanswered& picture : WebImageDownloader::unansweredDownloads()) {
            if (picture.hasPlace)
                return "the picture " + picture.address + " unanswered";
        }
    }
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
        if (request && !request->hasGoneOut()) {
            // One whose proxy script's download has no place yet waits as
            // that download does, among the waiting below: in a full queue,
            // for an answer (the places are held by requests whose answers
            // this wait would hold, until it ran out).
            if (std::shared_ptr<HTTPRequest> download = request->PACFileRequest();
                download && !download->isExecuting() && !download->isFinished())
                continue;
            const std::optional<core::Url> url = request->url();
            return request->requestMethod() + " " + (url ? url->absoluteString() : std::string()) +
                   " has not gone out";
        }
    }
    // With a place free, a waiting request is about to start and go out.
    if (waiting && queueHasRoom(running))
        return std::string("a request waits for its place in the queue");
    return std::nullopt;
}

bool ClientAtRest::queueHasRoom(std::size_t running) {
    const int most = HTTPRequest::sharedQueue().maxConcurrentOperationCount();
    return most < 0 || running < static_cast<std::size_t>(most);
}

void ClientAtRest::waitFor(bool forACall, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!now(forACall)) {
        if (std::chrono::steady_clock::now() >= until) {
            // Each answer held this long slows a run down by as much: whatever
            // keeps the client from its rest should not.
            if (std::optional<std::string> busy = busyWith(forACall))
                core::Log::line("the booking stand-in answers without the client at rest after " +
                                std::to_string(limit.count()) + " ms: " + *busy);
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace lirvo::world
