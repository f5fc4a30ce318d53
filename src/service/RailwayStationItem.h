#pragma once

#include "core/Value.h"

namespace lirvo {

// A railway station of the timetable service, as the reply delivered each
// value (null when absent).
struct RailwayStationItem {
    core::Value stationName;    // "StationName"
    core::Value stationCode;    // "StationCode"
    core::Value stationShortBy; // "StationShortBy"
    core::Value pinyin;         // "pinyin"
    core::Value abcd;           // "abcd": the initial letter
    core::Value suoxie;         // "suoxie": the name's initials
};

} // namespace lirvo
