/*
 * Schedules work on the main loop and keeps a matching list of requests, so that pending work can
 * be found by target and selector. A request leaves the list when its timer fires or when it is
 * cancelled, and the loop's id ties the two together.
 */
#include "ui/DelayedPerform.h"

#include "core/RunLoop.h"
#include "ui/MainLoop.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {

struct Request {
    std::weak_ptr<const void> target;
    const void* address{nullptr}; // identity only, for cancelling
    std::string selector;
    MainLoop::Id id{0};
};

std::vector<Request>& requests() {
    // Allocated once and never freed, so the list stays usable during static destruction at exit.
    static auto* list = new std::vector<Request>();
    return *list;
}

} // namespace

void DelayedPerform::performAfterDelay(std::weak_ptr<const void> target, std::string selectorName,
                                       double seconds, std::function<void()> work) {
    const void* address = target.lock().get();
    // The closure is built before the loop hands out the id, so both share a cell that is filled
    // in afterwards.
    auto id = std::make_shared<MainLoop::Id>(0);
    *id = MainLoop::performAfter(
        seconds,
        [id, target, work = std::move(work)] {
            // Removed before the work runs, so the work no longer counts as pending and can
            // schedule the same selector again.
            std::erase_if(requests(), [&](const Request& r) { return r.id == *id; });
            if (auto alive = target.lock()) {
                work();
            }
        },
        MainLoop::Kind::Work, core::RunLoop::kDefaultMode);
    requests().push_back({std::move(target), address, std::move(selectorName), *id});
}

std::size_t DelayedPerform::cancelPreviousPerformRequestsWithTarget(const void* target,
                                                                    std::string_view selectorName) {
    std::vector<MainLoop::Id> cancelled;
    std::erase_if(requests(), [&](const Request& r) {
        // A null target matches only requests recorded without a live target, unlike in
        // pendingCount.
        bool match = r.address == target && (selectorName.empty() || r.selector == selectorName);
        if (match) {
            cancelled.push_back(r.id);
        }
        return match;
    });
    for (auto id : cancelled) {
        MainLoop::cancel(id);
    }
    return cancelled.size();
}

std::size_t DelayedPerform::pendingCount(const void* target) {
    return static_cast<std::size_t>(
        std::count_if(requests().begin(), requests().end(),
                      [&](const Request& r) { return !target || r.address == target; }));
}

void DelayedPerform::resetForTesting() {
    for (const auto& r : requests()) {
        MainLoop::cancel(r.id);
    }
    requests().clear();
}

} // namespace ui
