/*
 * Builds the two kinds of map item. Without a known position, the current-location item is still
 * marked as such and its coordinate stays 0, 0.
 */
#include "map/MapItem.h"

#include "location/LocationSimulator.h"

namespace map {

MapItem MapItem::mapItemForCurrentLocation() {
    MapItem item;
    item.isCurrentLocation = true;
    if (auto position = location::LocationSimulator::shared().position())
        item.coordinate = *position;
    return item;
}

MapItem MapItem::forPlacemark(Coordinate coordinate, std::optional<std::string> name) {
    MapItem item;
    item.coordinate = coordinate;
    item.name = std::move(name);
    return item;
}

} // namespace map
