#pragma once

#include "core/Value.h"

namespace lirvo {

// A subway line of the older interface, as the reply delivered each value
// (null when absent).
struct SubwayItem {
    core::Value subWayId;    // "zhuantiid"
    core::Value subWayName;  // "title"
    core::Value cityOldId;   // "cityid": the city in the older numbering
    core::Value cityOldName; // "cityname"
    core::Value cityId;      // "ecityid"
    core::Value cityName;    // "ecityname"
    core::Value subWayPaiXu; // "paixu": the place in the list
    core::Value subWayType;  // "typename"
};

} // namespace lirvo
