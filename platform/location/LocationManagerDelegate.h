#pragma once

#include "core/Error.h"

namespace location {

class LocationManager;

// A position on the globe, in degrees.
struct Coordinate {
    double latitude{0};
    double longitude{0};
};

// What a location manager tells its delegate, on the main thread.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // locationManager:didUpdateToLocation:fromLocation:
    virtual void didUpdateToLocation(LocationManager& /*manager*/, const Coordinate& /*newLocation*/,
                                     const Coordinate& /*oldLocation*/) {}
    // locationManager:didFailWithError: (domain "kCLErrorDomain"; 0 no position, 1 denied).
    virtual void didFailWithError(LocationManager& /*manager*/, const core::Error& /*error*/) {}
};

} // namespace location
