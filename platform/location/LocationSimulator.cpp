#include "location/LocationSimulator.h"

#include "core/Clock.h"
#include "core/RunLoop.h"
#include "location/LocationError.h"
#include "location/LocationManager.h"

#include <algorithm>

namespace location {

LocationSimulator& LocationSimulator::shared() {
    static LocationSimulator simulator;
    return simulator;
}

bool LocationSimulator::servicesEnabled() const {
    std::lock_guard guard(m_lock);
    return m_servicesEnabled;
}

void LocationSimulator::setServicesEnabled(bool enabled) {
    bool refused = false;
    {
        std::lock_guard guard(m_lock);
        const bool wasAllowed = allowedLocked();
        m_servicesEnabled = enabled;
        refused = wasAllowed && !allowedLocked();
    }
    if (refused)
        failWithCode(error::kDenied);
}

AuthorizationStatus LocationSimulator::authorizationStatus() const {
    std::lock_guard guard(m_lock);
    return m_status;
}

void LocationSimulator::setAuthorizationStatus(AuthorizationStatus status) {
    bool refused = false;
    {
        std::lock_guard guard(m_lock);
        const bool wasAllowed = allowedLocked();
        m_status = status;
        refused = wasAllowed && !allowedLocked();
    }
    if (refused)
        failWithCode(error::kDenied);
}

std::optional<Coordinate> LocationSimulator::position() const {
    std::lock_guard guard(m_lock);
    return m_position;
}

bool LocationSimulator::allowedLocked() const {
    return m_servicesEnabled && m_status != AuthorizationStatus::Denied &&
           m_status != AuthorizationStatus::Restricted;
}

std::vector<LocationSimulator::Updating> LocationSimulator::liveManagersLocked() {
    std::erase_if(m_updating, [](const Updating& entry) { return entry.manager.expired(); });
    return m_updating;
}

bool LocationSimulator::setPosition(Coordinate coordinate) {
    std::vector<Updating> managers;
    {
        std::lock_guard guard(m_lock);
        if (!coordinate.isValid())
            return false;
        m_position = coordinate;
        if (!allowedLocked())
            return true;
        managers = liveManagersLocked();
    }
    for (const Updating& entry : managers) {
        if (auto manager = entry.manager.lock())
            postPosition(manager, manager->generation(), coordinate);
    }
    return true;
}

void LocationSimulator::clearPosition() {
    std::lock_guard guard(m_lock);
    m_position.reset();
}

void LocationSimulator::failWithCode(std::int64_t code) {
    std::vector<Updating> managers;
    {
        std::lock_guard guard(m_lock);
        managers = liveManagersLocked();
    }
    for (const Updating& entry : managers) {
        if (auto manager = entry.manager.lock())
            postFailure(manager, manager->generation(), code);
    }
}

std::size_t LocationSimulator::updatingManagerCount() const {
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(std::count_if(m_updating.begin(), m_updating.end(),
                                                  [](const Updating& e) { return !e.manager.expired(); }));
}

void LocationSimulator::reset() {
    std::lock_guard guard(m_lock);
    m_servicesEnabled = true;
    m_status = AuthorizationStatus::Authorized;
    m_position.reset();
    // A manager that is updating stays known: it says so itself and would
    // otherwise never hear anything again.
    liveManagersLocked();
}

void LocationSimulator::managerStarted(const std::shared_ptr<LocationManager>& manager) {
    std::optional<Coordinate> position;
    bool allowed = false;
    {
        std::lock_guard guard(m_lock);
        liveManagersLocked();
        m_updating.push_back({manager, manager.get()});
        allowed = allowedLocked();
        position = m_position;
    }
    // Told after the start returns, as the phone tells it.
    if (!allowed)
        postFailure(manager, manager->generation(), error::kDenied);
    else if (position)
        postPosition(manager, manager->generation(), *position);
}

void LocationSimulator::managerStopped(const LocationManager* manager) {
    std::lock_guard guard(m_lock);
    std::erase_if(m_updating, [manager](const Updating& entry) {
        return entry.address == manager || entry.manager.expired();
    });
}

void LocationSimulator::postPosition(const std::weak_ptr<LocationManager>& manager, std::uint64_t generation,
                                     Coordinate coordinate) {
    core::RunLoop::main().perform([manager, generation, coordinate] {
        if (auto alive = manager.lock())
            alive->deliverPosition(Location(coordinate, kFixAccuracy, core::Clock::now()), generation);
    });
}

void LocationSimulator::postFailure(const std::weak_ptr<LocationManager>& manager, std::uint64_t generation,
                                    std::int64_t code) {
    core::RunLoop::main().perform([manager, generation, code] {
        if (auto alive = manager.lock())
            alive->deliverFailure(code, generation);
    });
}

} // namespace location
