#pragma once

#include "location/LocationManagerDelegate.h"

#include <memory>

namespace location {

// The phone's position source. While updating, it hands the simulated
// position (or failure) of `LocationSimulator` to its delegate (weak) on
// the main thread; stopping, or a delegate that is gone, ends the reports.
// Made with `create`; main thread only.
class LocationManager final : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double kAccuracyBestForNavigation = -2; // metres, as the platform names it
    static constexpr double kAccuracyBest = -1;              // metres
    static constexpr double kDistanceFilterNone = -1;        // metres

    static std::shared_ptr<LocationManager> create();
    ~LocationManager();

    std::shared_ptr<LocationManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

    // The simulator's report reaches the manager (main thread).
    void deliverPosition(const Coordinate& position);
    void deliverFailure(const core::Error& error);

private:
    LocationManager() = default;

    std::weak_ptr<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy{kAccuracyBest};
    double m_distanceFilter{kDistanceFilterNone};
    bool m_updating{false};
    Coordinate m_last;
};

} // namespace location
