#pragma once

#include "core/Value.h"

namespace lirvo {

// One place near a hotel.
struct AroundItem {
    // Filled by the surroundings call.
    core::Value infoName;
    core::Value infoLat;
    core::Value infoLng;
    core::Value infoTelephone;
    core::Value infoDistance; // metres
    // Filled only by the older surroundings variant.
    core::Value infoId;
    core::Value infoX;
    core::Value infoY;
    core::Value infoBaidu_lat;
    core::Value infoBaidu_lng;
};

} // namespace lirvo
