#include "location/LocationManager.h"

#include "core/ThreadCheck.h"
#include "location/LocationError.h"
#include "location/LocationSimulator.h"

namespace location {

std::shared_ptr<LocationManager> LocationManager::create() {
    return std::shared_ptr<LocationManager>(new LocationManager());
}

bool LocationManager::locationServicesEnabled() {
    return LocationSimulator::shared().servicesEnabled();
}

AuthorizationStatus LocationManager::authorizationStatus() {
    return LocationSimulator::shared().authorizationStatus();
}

LocationManager::~LocationManager() {
    if (m_updating)
        LocationSimulator::shared().managerStopped(this);
}

void LocationManager::startUpdatingLocation() {
    core::ThreadCheck::assertMainThread();
    if (m_updating)
        return;
    m_updating = true;
    m_reportedSinceStart = false;
    ++m_generation;
    LocationSimulator::shared().managerStarted(shared_from_this());
}

void LocationManager::stopUpdatingLocation() {
    core::ThreadCheck::assertMainThread();
    if (!m_updating)
        return;
    m_updating = false;
    ++m_generation;
    LocationSimulator::shared().managerStopped(this);
}

void LocationManager::deliverPosition(const Location& fix, std::uint64_t generation) {
    if (!m_updating || generation != m_generation)
        return;
    // The filter compares with the last position reported since the start:
    // a manager started again hears where the phone is, moved or not.
    if (m_reportedSinceStart && m_location && m_distanceFilter >= 0 &&
        fix.distanceFromLocation(*m_location) < m_distanceFilter)
        return;
    std::optional<Location> old = m_location;
    m_location = fix;
    m_reportedSinceStart = true;
    // The delegate may stop, start or drop this manager: keep it alive.
    std::shared_ptr<LocationManager> keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->locationManagerDidUpdateToLocation(*this, fix, old);
}

void LocationManager::deliverFailure(std::int64_t code, std::uint64_t generation) {
    if (!m_updating || generation != m_generation)
        return;
    if (code == error::kDenied)
        stopUpdatingLocation();
    std::shared_ptr<LocationManager> keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->locationManagerDidFailWithError(*this, core::Error{error::kDomain, code, {}, {}});
}

} // namespace location
