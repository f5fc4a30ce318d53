#pragma once

namespace location {

// A point on the earth in degrees (WGS 84): north and east are positive.
struct Coordinate {
    double latitude{0};
    double longitude{0};

    // Both within their ranges (latitude -90..90, longitude -180..180).
    bool isValid() const {
        return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
    }
    bool operator==(const Coordinate&) const = default;
};

} // namespace location
