#pragma once

#include "core/Value.h"
#include "service/HotelTraffic.h"
#include "service/ItemList.h"

namespace lirvo {

// A hotel's introduction.
struct HotelIntroduce {
    core::Value services; // array of the hotel's service names; null unless the reply had an array
    core::Value content;  // the introduction text
    SharedItemList<HotelTraffic> traffic{makeItemList<HotelTraffic>()};
};

} // namespace lirvo
