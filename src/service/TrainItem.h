#pragma once

#include "core/Value.h"

namespace lirvo {

// A train of a timetable list, as the reply delivered each value (null when
// absent). The lists by start and end and by train number set the first
// nineteen fields; the list through one station sets them but `costTime` and
// `distance`, and the three fields of the station searched for.
struct TrainItem {
    core::Value trainName;    // "TrainName"
    core::Value trainCode;    // "TrainCode"
    core::Value type;         // "Type"
    core::Value startStation; // "StartStation"
    core::Value endStation;   // "EndStation"
    core::Value startTime;    // "StartTime"
    core::Value endTime;      // "EndTime"
    core::Value costTime;     // "CostTime"
    core::Value costDays;     // "CostDays"
    core::Value distance;     // "Distance"
    core::Value hardSeat;     // "HardSeat"
    core::Value softSeat;     // "SoftSeat"
    core::Value hardSleep;    // "HardSleep"
    core::Value softSleep;    // "SoftSleep"
    core::Value seatA;        // "SeatA"
    core::Value seatB;        // "SeatB"
    core::Value seatSuper;    // "SeatSuper"
    core::Value gjrw;         // "GJRW"
    core::Value lowPriceInfo; // "LowPriceInfo"
    // The train's times at the station searched for (the through-station list only).
    core::Value searchStation;           // "SearchStation"
    core::Value searchStationArriveTime; // "SearchStationArriveTime"
    core::Value searchStationStartTime;  // "SearchStationStartTime"
};

} // namespace lirvo
