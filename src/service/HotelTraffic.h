#pragma once

#include "core/Value.h"

namespace lirvo {

// One transport note of a hotel's introduction.
struct HotelTraffic {
    core::Value distance_km;
    core::Value time_minute;
    core::Value dayPrice_yuan;
    core::Value traffic_name; // the station, airport or stop
};

} // namespace lirvo
