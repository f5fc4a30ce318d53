#pragma once

#include "location/Coordinate.h"

#include <vector>

namespace map {

using Coordinate = location::Coordinate;

// Degrees of latitude and longitude a region covers.
struct CoordinateSpan {
    double latitudeDelta{0};
    double longitudeDelta{0};
    bool operator==(const CoordinateSpan&) const = default;
};

// A centre and the span around it: what a map shows.
struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

// A point of the flat Web-Mercator world, kWorldWidth points square: x grows
// eastwards from longitude -180, y southwards from the top edge (about 85.05
// degrees north).
struct MapPoint {
    double x{0};
    double y{0};
    bool operator==(const MapPoint&) const = default;
};

struct MapSize {
    double width{0};
    double height{0};
    bool operator==(const MapSize&) const = default;
};

struct MapRect {
    MapPoint origin;
    MapSize size;
    bool operator==(const MapRect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    // Edges included: a point on the border lies inside.
    bool contains(const MapPoint& point) const {
        return point.x >= minX() && point.x <= maxX() && point.y >= minY() && point.y <= maxY();
    }
};

namespace mercator {

constexpr double kWorldWidth = 268435456.0; // map points, 2 to the 28th
// The latitude of the world's top edge (degrees); beyond it points clamp to the edge.
constexpr double kMaxLatitude = 85.0511287798066;

// Where a coordinate lies on the flat world, and back.
MapPoint pointForCoordinate(const Coordinate& coordinate);
Coordinate coordinateForPoint(const MapPoint& point);

// The smallest rectangle holding every point (a polygon's bounding rectangle);
// an empty rectangle at the origin for no points.
MapRect boundingRectForPoints(const std::vector<MapPoint>& points);

// The region a map rectangle covers: centred on the rectangle's middle, as
// many degrees as lie between its edges.
CoordinateRegion regionForMapRect(const MapRect& rect);

// The rectangle a region covers: from its north-west to its south-east corner.
MapRect mapRectForRegion(const CoordinateRegion& region);

} // namespace mercator

} // namespace map
