#pragma once

#include "core/Date.h"
#include "location/Coordinate.h"

namespace location {

// One position fix: where, how precisely (metres), and when.
class Location final {
public:
    static constexpr double kEarthRadius = 6371000.0; // metres, the mean radius

    Location(Coordinate coordinate, double horizontalAccuracy, core::Date timestamp)
        : m_coordinate(coordinate)
        , m_horizontalAccuracy(horizontalAccuracy)
        , m_timestamp(timestamp) {}

    const Coordinate& coordinate() const { return m_coordinate; }
    double horizontalAccuracy() const { return m_horizontalAccuracy; }
    const core::Date& timestamp() const { return m_timestamp; }

    // The great-circle distance to `other` in metres.
    double distanceFromLocation(const Location& other) const;

private:
    Coordinate m_coordinate;
    double m_horizontalAccuracy{0}; // metres
    core::Date m_timestamp;
};

} // namespace location
