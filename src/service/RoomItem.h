#pragma once

#include "core/Value.h"

namespace lirvo {

// One room type of the room-price reply. Text fields hold the reply's value
// only when it was a string, the two lists only when they were arrays; null
// otherwise.
struct RoomItem {
    core::Value roomId;          // "rid", as the reply gives it
    core::Value roomName;        // "title", as the reply gives it
    core::Value roomWifi;        // "adsl"
    core::Value roomBed;         // "bed"
    core::Value roomSize;        // "area", square metres
    core::Value roomFloor;       // "floor"
    core::Value roomStatus;      // "status"
    core::Value roomNotes;       // "notes"
    core::Value availableAmount; // "AvailableAmount": rooms left
    // "img": the room's pictures, dictionaries whose "spic" is a picture address.
    core::Value roomImage;
    // "plans": the rate plans exactly as the reply has them ("planid", "planname",
    // "totalprice", "priceCode", "iscard", "cardrule", "carddesc", "jiangjin",
    // "date", "description", "menshi", "status", "Garantee_Details"); the detail
    // and booking screens read them.
    core::Value roomPlans;
};

} // namespace lirvo
