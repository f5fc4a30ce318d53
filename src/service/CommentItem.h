#pragma once

#include "core/Value.h"
#include "service/HotelImageItem.h"
#include "service/ItemList.h"

namespace lirvo {

// One guest review of a hotel, with the reviewer's scores (0 to 10).
struct CommentItem {
    core::Value hotelId;  // "hotelid"
    core::Value userId;   // "userid"
    core::Value zongfen;  // overall
    core::Value fuwu;     // service
    core::Value sheshi;   // facilities
    core::Value weisheng; // hygiene
    core::Value huanjing; // environment
    core::Value user;     // "username"
    core::Value time;
    core::Value content;
    // The review's pictures: image_title ("title"), image_pic160 ("small"), image_pic500 ("big").
    SharedItemList<HotelImageItem> pic{makeItemList<HotelImageItem>()};
};

} // namespace lirvo
