/*
 * Computes the distance between two fixes on a spherical earth.
 */
#include "location/Location.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace location {

double Location::distanceFromLocation(const Location& other) const {
    constexpr double toRadians = std::numbers::pi / 180;
    const double lat1 = m_coordinate.latitude * toRadians;
    const double lat2 = other.m_coordinate.latitude * toRadians;
    const double dLat = lat2 - lat1;
    const double dLng = (other.m_coordinate.longitude - m_coordinate.longitude) * toRadians;
    // Haversine: steady for the short distances a distance filter compares.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push h slightly past 1, where asin gives NaN, hence the clamp. For two points
    // on the equator 90 degrees apart h is 0.5, giving about 10,007,543 metres.
    return 2 * kEarthRadius * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

} // namespace location
