#pragma once

#include "core/Value.h"

namespace lirvo {

// A business district of the older interface, as the reply delivered each
// value (null when absent).
struct CBDItem {
    core::Value cbdId;        // "sid"
    core::Value cityId;       // "cid"
    core::Value cbdName;      // "cbdName"
    core::Value cbdHotels;    // "hotelnum": hotels in the district
    core::Value cbdNameAb;    // "suoxie": the name's initials
    core::Value cbdNameFirst; // "abcd": the initial letter
    core::Value cbdNameFull;  // "pinyin"
};

} // namespace lirvo
