/*
 * Plays the phone's position source from one shared state: a position or failure code, a hold flag
 * and the list of updating managers. Starting a manager lists it and queues a report on the main
 * loop, while release reports to the listed managers directly. Each report reads the state when it
 * is delivered, so a position set after the start but before the loop's next turn is the one
 * received.
 */
#include "location/LocationSimulator.h"

#include "core/RunLoop.h"
#include "location/LocationManager.h"

#include <algorithm>
#include <vector>

namespace location {

namespace {

struct SimulatorState {
    std::optional<Coordinate> position;
    std::int64_t failureCode{LocationSimulator::kErrorLocationUnknown};
    bool held{false};
    std::vector<std::weak_ptr<LocationManager>> updating;
    unsigned generation{0}; // reports queued before a reset are dropped
};

SimulatorState& state() {
    static SimulatorState s;
    return s;
}

// A set position wins; the failure code counts only without one.
void report(const std::shared_ptr<LocationManager>& manager) {
    const SimulatorState& s = state();
    if (s.position) {
        manager->deliverPosition(*s.position);
    } else {
        manager->deliverFailure(
            core::Error{LocationSimulator::kErrorDomain, s.failureCode, "no position", core::Value()});
    }
}

} // namespace

void LocationSimulator::setPosition(const Coordinate& position) {
    state().position = position;
}

void LocationSimulator::setFailure(std::int64_t code) {
    state().position.reset();
    state().failureCode = code;
}

std::optional<Coordinate> LocationSimulator::position() {
    return state().position;
}

void LocationSimulator::hold() {
    state().held = true;
}

void LocationSimulator::release() {
    state().held = false;
    // A copy, because a delegate may start or stop managers during the reports and so change the
    // list. A manager stopped meanwhile drops its report itself.
    const auto managers = state().updating;
    for (const auto& weak : managers)
        if (auto manager = weak.lock())
            report(manager);
}

bool LocationSimulator::isHeld() {
    return state().held;
}

int LocationSimulator::updatingManagers() {
    int count = 0;
    for (const auto& weak : state().updating)
        if (auto manager = weak.lock(); manager && manager->isUpdating())
            ++count;
    return count;
}

void LocationSimulator::resetForTesting() {
    SimulatorState& s = state();
    s.position.reset();
    s.failureCode = kErrorLocationUnknown;
    s.held = false;
    s.updating.clear();
    // A report queued at generation 0 finds 1 after the reset and does nothing.
    ++s.generation;
}

void LocationSimulator::started(const std::shared_ptr<LocationManager>& manager) {
    SimulatorState& s = state();
    auto& list = s.updating;
    // A second start adds no second entry, but still queues another report.
    const bool known =
        std::any_of(list.begin(), list.end(), [&](const auto& w) { return w.lock() == manager; });
    if (!known)
        list.push_back(manager);
    if (s.held)
        return;
    std::weak_ptr<LocationManager> weak = manager;
    const unsigned generation = s.generation;
    core::RunLoop::main().perform([weak, generation] {
        // If a hold began after queuing, release does the reporting instead.
        if (state().generation != generation || state().held)
            return;
        if (auto alive = weak.lock())
            report(alive);
    });
}

void LocationSimulator::stopped(const LocationManager* manager) {
    auto& list = state().updating;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& w) {
                                  // A manager calling from its destructor can no longer be locked,
                                  // so its entry goes as an expired one.
                                  auto alive = w.lock();
                                  return !alive || alive.get() == manager;
                              }),
               list.end());
}

} // namespace location
