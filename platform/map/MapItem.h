#pragma once

#include "map/MapGeometry.h"

#include <optional>
#include <string>

namespace map {

// A place handed to the maps application: the phone's current location, or
// a placemark at a coordinate with a name.
struct MapItem {
    bool isCurrentLocation{false};
    Coordinate coordinate; // of the placemark; the fix, when known, for the current location
    std::optional<std::string> name;

    static MapItem mapItemForCurrentLocation();
    static MapItem forPlacemark(Coordinate coordinate, std::optional<std::string> name = std::nullopt);
};

} // namespace map
