#pragma once

#include "core/Error.h"
#include "location/AuthorizationStatus.h"
#include "location/Location.h"
#include "location/LocationManagerDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace location {

// Reports the phone's position to its delegate while updating. On this
// phone the positions come from the LocationSimulator: a started manager
// hears the simulator's position (when it has one) on the main run loop,
// and every later position that lies at least `distanceFilter` from the last
// one it reported. Starting when location services are off, or the
// application is denied or restricted, reports error::kDenied and stops.
//
// Main thread only. Made with `create`; the delegate is held weakly and is
// not called once it is gone.
class LocationManager final : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double kDistanceFilterNone = -1; // every position
    static constexpr double kAccuracyBest = -1;       // metres, as precise as it gets
    static constexpr double kAccuracyBestForNavigation = -2;

    static std::shared_ptr<LocationManager> create();

    // ---- class questions ----
    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    std::weak_ptr<LocationManagerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }
    // The last fix reported; none before the first.
    const std::optional<Location>& location() const { return m_location; }

    // ---- from the simulator (on the main loop) ----
    // A position for the start `generation`: reported unless the manager has
    // stopped or started again since, or the filter holds it back.
    void deliverPosition(const Location& fix, std::uint64_t generation);
    // A failure for the start `generation`; kDenied stops the updates.
    void deliverFailure(std::int64_t code, std::uint64_t generation);
    std::uint64_t generation() const { return m_generation; }

private:
    LocationManager() = default;

    double m_desiredAccuracy{kAccuracyBest};
    double m_distanceFilter{kDistanceFilterNone};
    std::weak_ptr<LocationManagerDelegate> m_delegate; // not owned
    bool m_updating{false};
    std::uint64_t m_generation{0}; // counts the starts and stops
    std::optional<Location> m_location;
    bool m_reportedSinceStart{false};
};

} // namespace location
