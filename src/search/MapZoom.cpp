/*
 * Turns the longitude span a map shows into a rounded zoom level, and a zoom level into a pin
 * picture name.
 */
#include "search/MapZoom.h"

#include "map/MapGeometry.h"
#include "map/MapView.h"

#include <cmath>

namespace lirvo::mapZoom {

// A span of 0.01 degrees over 320 points gives log2(46.6), about 5.54, which rounds to 6, so the
// zoom is 15.
double zoomLevelForSpan(double longitudeSpan, double widthPoints) {
    // std::round rounds halves away from zero.
    return 21 - std::round(std::log2(longitudeSpan * map::mercator::kWorldWidth / (widthPoints * 180)));
}

double zoomLevel(const map::MapView& mapView) {
    return zoomLevelForSpan(mapView.region().span.longitudeDelta, mapView.bounds().width());
}

std::string pinImageNameForZoom(double zoom) {
    return zoom > 14 ? kPinImageNear : kPinImageFar;
}

} // namespace lirvo::mapZoom
