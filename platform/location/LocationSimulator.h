#pragma once

#include "location/AuthorizationStatus.h"
#include "location/Coordinate.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace location {

class LocationManager;

// The phone's position service, as tests and the launcher drive it: whether
// location services are on, what the application is allowed, where the phone
// is, and the failures it meets. Everything it reports reaches the updating
// managers on the main run loop, in the order it was asked, so a test spins
// the loop (never sleeps) and a launcher run prints the same every time.
//
// One per process. Settings may be changed from any thread; the reports are
// always made on the main thread.
class LocationSimulator final {
public:
    static constexpr double kFixAccuracy = 5; // metres, the accuracy of every fix

    static LocationSimulator& shared();

    // ---- settings (after reset: on, authorised, no position) ----
    // Turning services off, or denying or restricting the application, tells
    // every updating manager error::kDenied (and so stops it), as the phone
    // does when the user says no.
    bool servicesEnabled() const;
    void setServicesEnabled(bool enabled);
    AuthorizationStatus authorizationStatus() const;
    // Not determined counts as allowed: nobody is there to answer the
    // question the phone would ask.
    void setAuthorizationStatus(AuthorizationStatus status);

    // ---- the position ----
    std::optional<Coordinate> position() const;
    // The phone is at `coordinate` now: every updating manager hears it (a
    // manager started later hears it at its start). False, and nothing
    // changes, for a coordinate out of range.
    bool setPosition(Coordinate coordinate);
    // The phone no longer knows where it is; nothing is reported.
    void clearPosition();

    // ---- failures ----
    // Every updating manager hears the failure `code` (location::error).
    void failWithCode(std::int64_t code);

    // The managers updating now.
    std::size_t updatingManagerCount() const;

    // Back to the settings above, with no position; for tests and a new
    // launcher run. Managers updating now go on updating.
    void reset();

    // ---- from LocationManager ----
    void managerStarted(const std::shared_ptr<LocationManager>& manager);
    void managerStopped(const LocationManager* manager);

private:
    LocationSimulator() = default;

    // Whether updates may run: services on and the application not denied.
    bool allowedLocked() const;
    // The updating managers still alive, with the start each belongs to.
    struct Updating {
        std::weak_ptr<LocationManager> manager;
        const LocationManager* address{nullptr};
    };
    std::vector<Updating> liveManagersLocked();
    static void postPosition(const std::weak_ptr<LocationManager>& manager, std::uint64_t generation,
                             Coordinate coordinate);
    static void postFailure(const std::weak_ptr<LocationManager>& manager, std::uint64_t generation,
                            std::int64_t code);

    mutable std::mutex m_lock;
    bool m_servicesEnabled{true};
    AuthorizationStatus m_status{AuthorizationStatus::Authorized};
    std::optional<Coordinate> m_position;
    std::vector<Updating> m_updating;
};

} // namespace location
