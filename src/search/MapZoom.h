#pragma once

#include <string>

namespace map {
class MapView;
} // namespace map

namespace lirvo {

// The zoom level of the hotel maps and the pin picture that goes with it.
namespace mapZoom {

constexpr const char* kPinImageFar = "mappin_bg.png";   // zoom 14 and below
constexpr const char* kPinImageNear = "mappin_bg2.png"; // above 14

// 21 − round(log2(span × 2^28 / (width × 180))) in doubles, halves rounded
// away from zero: `longitudeSpan` degrees shown over `widthPoints` points.
double zoomLevelForSpan(double longitudeSpan, double widthPoints);
// The same of a map: its region's longitude span over its width.
double zoomLevel(const map::MapView& mapView);
std::string pinImageNameForZoom(double zoom);

} // namespace mapZoom

} // namespace lirvo
