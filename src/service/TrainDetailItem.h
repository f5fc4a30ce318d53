#pragma once

#include "core/Value.h"

namespace lirvo {

// One stop of a train, as the reply delivered each value (null when absent).
struct TrainDetailItem {
    core::Value trainName;   // "TrainName"
    core::Value trainCode;   // "TrainCode"
    core::Value stationNO;   // "StationNo": the stop's number along the route
    core::Value stationName; // "StationName"
    core::Value arriveTime;  // "ArriveTime"
    core::Value startTime;   // "StartTime"
    core::Value costTime;    // "CostTime"
    core::Value costDays;    // "CostDays"
    core::Value distance;    // "Distance"
    core::Value lat;         // "Lat"
    core::Value lng;         // "Lng"
};

} // namespace lirvo
