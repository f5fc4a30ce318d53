/*
 * Keeps a manager's entry with the simulator in step with m_updating and passes the simulator's
 * reports to the delegate. Reports that arrive while it is not updating are dropped.
 */
#include "location/LocationManager.h"

#include "location/LocationSimulator.h"

namespace location {

std::shared_ptr<LocationManager> LocationManager::create() {
    return std::shared_ptr<LocationManager>(new LocationManager());
}

LocationManager::~LocationManager() {
    if (m_updating)
        LocationSimulator::stopped(this);
}

void LocationManager::startUpdatingLocation() {
    m_updating = true;
    // shared_from_this needs a shared owner, which create guarantees.
    LocationSimulator::started(shared_from_this());
}

void LocationManager::stopUpdatingLocation() {
    if (!m_updating)
        return;
    m_updating = false;
    LocationSimulator::stopped(this);
}

void LocationManager::deliverPosition(const Coordinate& position) {
    if (!m_updating)
        return;
    // The delegate may release the last outside owner during the call.
    auto keep = shared_from_this();
    const Coordinate old = m_last;
    // Stored before the delegate runs; the first report's old position is 0, 0.
    m_last = position;
    if (auto delegate = m_delegate.lock())
        delegate->didUpdateToLocation(*this, position, old);
}

void LocationManager::deliverFailure(const core::Error& error) {
    if (!m_updating)
        return;
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didFailWithError(*this, error);
}

} // namespace location
