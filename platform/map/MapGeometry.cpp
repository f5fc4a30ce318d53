/*
 * Converts between degrees and the flat Mercator world, for single points and for whole
 * rectangles. The rectangle functions are built on the two point conversions, so the clamping at
 * the poles applies to regions too.
 */
#include "map/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace map::mercator {

MapPoint pointForCoordinate(const Coordinate& coordinate) {
    // Longitude 0 gives 134217728, half the world's width. Longitudes are neither clamped nor
    // wrapped, so x can fall outside the world.
    const double x = (coordinate.longitude + 180.0) / 360.0 * kWorldWidth;
    // The poles lie infinitely far away: the square world ends at its edges.
    const double latitude = std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude);
    // The clamped latitude keeps s strictly between -1 and 1, so the logarithm below stays finite.
    const double s = std::sin(latitude * std::numbers::pi / 180.0);
    // At the equator s is 0 and the logarithm 0, so y is half the world, 134217728.
    const double y = (0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * std::numbers::pi)) * kWorldWidth;
    return {x, y};
}

Coordinate coordinateForPoint(const MapPoint& point) {
    const double longitude = point.x / kWorldWidth * 360.0 - 180.0;
    // The inverse of the formula above: y 0 gives n equal to pi, which leads back to about 85.05
    // degrees.
    const double n = std::numbers::pi * (1.0 - 2.0 * point.y / kWorldWidth);
    const double latitude =
        (2.0 * std::atan(std::exp(n)) - std::numbers::pi / 2.0) * 180.0 / std::numbers::pi;
    return {latitude, longitude};
}

MapRect boundingRectForPoints(const std::vector<MapPoint>& points) {
    if (points.empty())
        return {};
    double minX = points.front().x, maxX = minX;
    double minY = points.front().y, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

CoordinateRegion regionForMapRect(const MapRect& rect) {
    const Coordinate northWest = coordinateForPoint({rect.minX(), rect.minY()});
    const Coordinate southEast = coordinateForPoint({rect.maxX(), rect.maxY()});
    // The middle is taken in map points, not as the mean of the latitudes. For y from 0 to half
    // the world, the edges are 85.05 and 0 degrees but the centre is about 66.5.
    const Coordinate middle = coordinateForPoint({rect.midX(), rect.midY()});
    return {middle, {northWest.latitude - southEast.latitude, southEast.longitude - northWest.longitude}};
}

MapRect mapRectForRegion(const CoordinateRegion& region) {
    const MapPoint northWest = pointForCoordinate({region.center.latitude + region.span.latitudeDelta / 2,
                                                   region.center.longitude - region.span.longitudeDelta / 2});
    const MapPoint southEast = pointForCoordinate({region.center.latitude - region.span.latitudeDelta / 2,
                                                   region.center.longitude + region.span.longitudeDelta / 2});
    return {northWest, {southEast.x - northWest.x, southEast.y - northWest.y}};
}

} // namespace map::mercator
