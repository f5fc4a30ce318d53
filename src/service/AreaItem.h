#pragma once

#include "core/Value.h"

namespace lirvo {

// An administrative area of a city (older interface), as the reply delivered
// each value (null when absent).
struct AreaItem {
    core::Value areaId;     // "areaid"
    core::Value cityId;     // "cityid"
    core::Value areaName;   // "areaname"
    core::Value areaHotels; // "hotelNum"
};

} // namespace lirvo
