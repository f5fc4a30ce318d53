#pragma once

#include "core/Value.h"

namespace lirvo {

// A point of interest (station, airport, sight) of the older interface, as
// the reply delivered each value (null when absent).
struct PilotItem {
    core::Value pilotType;     // "classname"
    core::Value pilotName;     // "name"
    core::Value pilotId;       // "id"
    core::Value pilotBaiDuLat; // "baidu_lat"
    core::Value pilotBaiDuLng; // "baidu_lng"
};

} // namespace lirvo
