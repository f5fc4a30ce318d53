#pragma once

#include "ui/Geometry.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace map {
class MapView;
} // namespace map

namespace lirvo::launcher {

// The map on the visible screen as the launcher prints and touches it.
namespace mapPage {

// The map shown on the visible screen; nullptr when there is none.
std::shared_ptr<map::MapView> visibleMap();

// What a user sees of the map: its region and zoom, each annotation in the
// map's order (numbered from 1 as tap-pin counts them) with its kind,
// texts, picture and the labels that show on its pin, then the open callout.
// Empty when no map shows.
std::vector<std::string> lines();

// A finger on the pin of the `number`-th annotation (from 1); false (and
// why) when it has no pin on the map or the pin cannot be touched.
bool tapPin(std::size_t number, std::string* reason);
// A finger held at a point of the screen until a long press begins, then lifted.
bool longPressAt(ui::Point point);

// The hand-offs to the phone's maps application, one line each.
std::vector<std::string> handOffs();

} // namespace mapPage
} // namespace lirvo::launcher
