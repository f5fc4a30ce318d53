#pragma once

#include "core/Value.h"

namespace lirvo {

// A stay that may still be reviewed (older interface). Text fields.
struct CommentHotelItem {
    core::Value hotelId;     // "hotelid"
    core::Value hotelName;   // "hotelname"
    core::Value roomId;      // "roomid"
    core::Value xingHao;     // "xinghao"
    core::Value eid;         // "eid": the order
    core::Value orderStatus; // "orderstatus"
    core::Value jiangJin;    // "jiangjin"
    core::Value rztm1;       // "rztm1"
    core::Value picSum;      // "picsum"
    core::Value upNum;       // "upnum"
    core::Value isComment;   // "iscomment"
};

} // namespace lirvo
