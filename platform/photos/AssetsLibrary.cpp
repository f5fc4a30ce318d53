/*
 * Keeps one process-wide set of albums and a refusal flag behind a mutex, shared by all library
 * objects. An enumeration copies the matching albums under the lock, then reports from the main
 * loop with the lock released, so callbacks may call the library again and later changes to the
 * set don't affect a run under way.
 */
#include "photos/AssetsLibrary.h"

#include "ui/MainLoop.h"

#include <mutex>

namespace photos {

namespace {

struct LibraryState {
    std::mutex lock;
    std::vector<AssetsGroupPtr> groups;
    bool refused{false};
};

LibraryState& state() {
    static LibraryState shared;
    return shared;
}

// Each turn reports one album and queues the next, moving the list along. Two albums take three
// turns: index 0, index 1, then null at index 2.
void deliver(std::vector<AssetsGroupPtr> groups, std::size_t next, AssetsLibrary::GroupBlock each) {
    ui::MainLoop::performOnNextTurn([groups = std::move(groups), next, each = std::move(each)]() mutable {
        if (next >= groups.size()) {
            each(nullptr);
            return;
        }
        AssetsGroupPtr group = groups[next];
        each(group);
        deliver(std::move(groups), next + 1, std::move(each));
    });
}

} // namespace

std::shared_ptr<AssetsLibrary> AssetsLibrary::create() {
    return std::make_shared<AssetsLibrary>();
}

void AssetsLibrary::enumerateGroupsWithTypes(int types, GroupBlock each, FailureBlock failed) {
    std::vector<AssetsGroupPtr> groups;
    bool refused = false;
    {
        std::lock_guard guard(state().lock);
        refused = state().refused;
        for (const auto& group : state().groups) {
            // Types are bits: a mask of 18 (2 | 16) takes types 2 and 16 but not 4.
            if (group && (group->type() & types) != 0)
                groups.push_back(group);
        }
    }
    if (refused) {
        ui::MainLoop::performOnNextTurn([failed = std::move(failed)] {
            if (failed)
                failed({"User denied access", "This app does not have access to your photos or videos."});
        });
        // A refusal ends here, so the album block gets no call, not even the closing null.
        return;
    }
    if (!each)
        return;
    deliver(std::move(groups), 0, std::move(each));
}

void AssetsLibrary::setGroupsForTesting(std::vector<AssetsGroupPtr> groups) {
    std::lock_guard guard(state().lock);
    state().groups = std::move(groups);
}

void AssetsLibrary::setAccessRefusedForTesting(bool refused) {
    std::lock_guard guard(state().lock);
    state().refused = refused;
}

void AssetsLibrary::resetForTesting() {
    std::lock_guard guard(state().lock);
    state().groups.clear();
    state().refused = false;
}

} // namespace photos
