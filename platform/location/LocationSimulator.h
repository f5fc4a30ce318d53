#pragma once

#include "location/LocationManagerDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace location {

class LocationManager;

// Where the stand-in phone is, set by tests and the launcher. A manager
// that starts updating gets the position (or the failure) on the next turn
// of the main loop, unless the simulator holds its reports; `release` then
// hands them to every manager still updating. Main thread only.
class LocationSimulator final {
public:
    static constexpr const char* kErrorDomain = "kCLErrorDomain";
    static constexpr std::int64_t kErrorLocationUnknown = 0;
    static constexpr std::int64_t kErrorDenied = 1;

    static void setPosition(const Coordinate& position);
    // Every later lookup fails with this code.
    static void setFailure(std::int64_t code);
    static std::optional<Coordinate> position();

    // While held, starting managers wait; release reports to all of them.
    static void hold();
    static void release();
    static bool isHeld();

    // How many managers are updating now.
    static int updatingManagers();

    // No position (lookups fail with "location unknown"), nothing held, no manager known.
    static void resetForTesting();

private:
    friend class LocationManager;
    static void started(const std::shared_ptr<LocationManager>& manager);
    static void stopped(const LocationManager* manager);
};

} // namespace location
