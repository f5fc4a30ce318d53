#pragma once

#include "core/Value.h"

namespace lirvo {

// A hotel for which the signed-in user has uploaded photos. Each field is the
// reply's member as the JSON reader delivered it, null when the entry lacks it.
struct MyPhotoHotelItem {
    core::Value hid;       // "hid"
    core::Value hotelName; // "hotelname"
    core::Value nums;      // "nums": the hotel's photo count
    core::Value picture;   // "picture": picture address of the hotel
    core::Value uptime;    // "uptime": upload time, shown as text
};

} // namespace lirvo
