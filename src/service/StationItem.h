#pragma once

#include "core/Value.h"

namespace lirvo {

// A subway station of the older interface, as the reply delivered each value
// (null when absent).
struct StationItem {
    core::Value subWayId;     // "id"
    core::Value stationName;  // "title"
    core::Value stationMapId; // "ditie": the line
    core::Value subWayName;   // "ditietitle": the line's name
    core::Value stationPaiXu; // "paixu": the place on the line
    core::Value cityId;       // "cityid"
};

} // namespace lirvo
