#pragma once

#include "core/Value.h"
#include "service/ItemList.h"
#include "service/MyPhotoItem.h"

namespace lirvo {

// One stay on a hotel's photo wall, with its photos.
struct MyPhotoWallItem {
    core::Value orderId; // "orderid": the order (stay) the photos belong to
    // "pics": null when the reply has no list of photos for the stay.
    SharedItemList<MyPhotoItem> photos;
    core::Value rztm;    // check-in date of the stay
    core::Value xinghao; // room type of the stay (the wall's row title)
};

} // namespace lirvo
