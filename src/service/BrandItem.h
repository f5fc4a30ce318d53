#pragma once

#include "core/Value.h"

namespace lirvo {

// A hotel chain of the older interface, as the reply delivered each value
// (null when absent).
struct BrandItem {
    core::Value brandId;        // "id"
    core::Value brandName;      // "lsname"
    core::Value brandHotelName; // "liansuo"
    core::Value brandImage;     // "tupian": the chain's logo
    core::Value brandHotels;    // "hotelnum": hotels of the chain in the city
    core::Value brandHotel;     // "ls"
    core::Value brandNameAb;    // "suoxie": the name's initials
    core::Value brandNameFirst; // "abcd": the initial letter
    core::Value brandNameFull;  // "pinyin"
};

} // namespace lirvo
