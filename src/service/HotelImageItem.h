#pragma once

#include "core/Value.h"

namespace lirvo {

// One picture: a hotel photo, a guest's upload, or a picture of a picture
// class. Each call fills its own group of fields; the rest stay null.
struct HotelImageItem {
    // A hotel photo (also a review's picture).
    core::Value image_id;
    core::Value image_title;
    core::Value image_pic500; // large picture address
    core::Value image_pic160; // small picture address

    // A guest's upload.
    core::Value imageuser_type;
    core::Value imageuser_title;
    core::Value imageuser_content;
    core::Value imageuser_xinghao; // room type
    core::Value imageuser_nickname;
    core::Value imageuser_picurl;
    core::Value imageuser_picture;
    core::Value imageuser_uptime;
    core::Value imageuser_roomid;

    // A picture of a picture class.
    core::Value imageRoomType;
    core::Value imageSmall;
    core::Value imageBig;
    core::Value imageClassArr; // the list of picture classes

    // Declared for the screens; no reply fills them.
    core::Value image_classArr;
    core::Value imageuserclass_pic;
    core::Value imageuserclass_bigpic;
    core::Value imageuserclass_xinghao;
    core::Value imageUrl;
};

} // namespace lirvo
