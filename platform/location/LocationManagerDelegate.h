#pragma once

#include "core/Error.h"
#include "location/Location.h"

#include <optional>

namespace location {

class LocationManager;

// What a location manager tells its delegate, on the main thread. Both are
// optional.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    // locationManager:didUpdateToLocation:fromLocation: — `oldLocation` is the
    // manager's previous fix, none for the first.
    virtual void locationManagerDidUpdateToLocation(LocationManager& /*manager*/,
                                                    const Location& /*newLocation*/,
                                                    const std::optional<Location>& /*oldLocation*/) {}
    // locationManager:didFailWithError: — codes of location::error.
    virtual void locationManagerDidFailWithError(LocationManager& /*manager*/, const core::Error& /*error*/) {
    }
};

} // namespace location
