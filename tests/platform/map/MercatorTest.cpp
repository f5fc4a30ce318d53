#include "map/MapGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace map {
namespace {

// Reference values from python's math over the same formulas:
//   x = (lng + 180) / 360 * 2**28
//   y = (0.5 - log((1 + sin φ) / (1 - sin φ)) / (4 π)) * 2**28
TEST(MercatorTest, PointsForCoordinatesAndBackMatchPythonMath) {
    struct Case {
        Coordinate coordinate;
        MapPoint point;
    };
    const Case cases[] = {
        {{0, 0}, {134217728.0, 134217728.0}},
        {{39.9042, 116.4074}, {221017376.6132622, 101717253.54726878}},
        {{31.2304, 121.4737}, {224795083.6986311, 109683727.16714066}},
        {{-33.8688, 151.2093}, {246967554.10261333, 161086037.16240326}},
        {{85, -180}, {0.0, 439674.4024835378}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coordinate.latitude) + "," + std::to_string(c.coordinate.longitude));
        const MapPoint p = mercator::pointForCoordinate(c.coordinate);
        EXPECT_NEAR(p.x, c.point.x, 1e-6);
        EXPECT_NEAR(p.y, c.point.y, 1e-6);
        const Coordinate back = mercator::coordinateForPoint(p);
        EXPECT_NEAR(back.latitude, c.coordinate.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.coordinate.longitude, 1e-9);
    }
    // A point a little off the middle of the world, back to degrees.
    const Coordinate near = mercator::coordinateForPoint({134217728.0 + 1000, 134217728.0 - 5000});
    EXPECT_NEAR(near.latitude, 0.0067055225219279984, 1e-12);
    EXPECT_NEAR(near.longitude, 0.001341104507446289, 1e-12);
}

// Beijing, Shanghai and Shenzhen: the polygon's bounding rectangle and the
// region it covers, against python's math.
TEST(MercatorTest, TheBoundingRectangleOfAPolygonBecomesARegion) {
    const std::vector<MapPoint> points{mercator::pointForCoordinate({39.9042, 116.4074}),
                                       mercator::pointForCoordinate({31.2304, 121.4737}),
                                       mercator::pointForCoordinate({22.5431, 114.0579})};
    const MapRect rect = mercator::boundingRectForPoints(points);
    EXPECT_NEAR(rect.origin.x, 219265462.43584, 1e-5);
    EXPECT_NEAR(rect.origin.y, 101717253.54726878, 1e-5);
    EXPECT_NEAR(rect.size.width, 5529621.262791097, 1e-5);
    EXPECT_NEAR(rect.size.height, 15239850.498398378, 1e-5);

    const CoordinateRegion region = mercator::regionForMapRect(rect);
    EXPECT_NEAR(region.center.latitude, 31.62697154039568, 1e-9);
    EXPECT_NEAR(region.center.longitude, 117.7658, 1e-9);
    EXPECT_NEAR(region.span.latitudeDelta, 17.3611, 1e-9);
    EXPECT_NEAR(region.span.longitudeDelta, 7.4158, 1e-9);

    // One point: a rectangle of no size, a region of no span centred on it.
    const MapRect single = mercator::boundingRectForPoints({points[1]});
    EXPECT_EQ(single.size, (MapSize{0, 0}));
    const CoordinateRegion at = mercator::regionForMapRect(single);
    EXPECT_NEAR(at.center.latitude, 31.2304, 1e-9);
    EXPECT_EQ(at.span, (CoordinateSpan{0, 0}));
    EXPECT_EQ(mercator::boundingRectForPoints({}), MapRect{});
}

// The poles lie beyond the square world: they clamp to its edges, never to infinity.
TEST(MercatorTest, ThePolesClampToTheWorldsEdges) {
    const MapPoint north = mercator::pointForCoordinate({90, 0});
    const MapPoint south = mercator::pointForCoordinate({-90, 0});
    EXPECT_NEAR(north.y, 0, 1e-6);
    EXPECT_NEAR(south.y, mercator::kWorldWidth, 1e-6);
    const MapRect world = mercator::mapRectForRegion({{0, 0}, {180, 360}});
    EXPECT_NEAR(world.size.width, mercator::kWorldWidth, 1e-6);
    EXPECT_NEAR(world.size.height, mercator::kWorldWidth, 1e-6);
}

TEST(MercatorTest, ARegionsRectangleRunsFromItsNorthWestToItsSouthEastCorner) {
    const CoordinateRegion region{{31.2304, 121.4737}, {0.05, 0.05}};
    const MapRect rect = mercator::mapRectForRegion(region);
    const MapPoint nw = mercator::pointForCoordinate({31.2554, 121.4487});
    const MapPoint se = mercator::pointForCoordinate({31.2054, 121.4987});
    EXPECT_NEAR(rect.origin.x, nw.x, 1e-6);
    EXPECT_NEAR(rect.origin.y, nw.y, 1e-6);
    EXPECT_NEAR(rect.maxX(), se.x, 1e-6);
    EXPECT_NEAR(rect.maxY(), se.y, 1e-6);
    // And back: the same region (the centre moves a hair north: Mercator stretches the north).
    const CoordinateRegion back = mercator::regionForMapRect(rect);
    EXPECT_NEAR(back.span.latitudeDelta, 0.05, 1e-9);
    EXPECT_NEAR(back.span.longitudeDelta, 0.05, 1e-9);
    EXPECT_NEAR(back.center.longitude, 121.4737, 1e-9);
    EXPECT_NEAR(back.center.latitude, 31.2304, 1e-4);
}

} // namespace
} // namespace map
