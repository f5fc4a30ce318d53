#pragma once

#include "core/Value.h"

namespace lirvo {

// An order record of the older interface. Text fields, from the keys named.
struct MyOrderItem {
    core::Value order_id;              // "id"
    core::Value order_hotelid;         // "hotelid"
    core::Value order_hotelname;       // "hotelname"
    core::Value order_telphone;        // "telphone"
    core::Value order_address;         // "address"
    core::Value order_roomid;          // "roomid"
    core::Value order_xinghao;         // "xinghao"
    core::Value order_rooms;           // "rooms"
    core::Value order_z_price;         // "z_price"
    core::Value order_rzname;          // "rzname": guest name
    core::Value order_rzmobile;        // "rzmobile": guest mobile
    core::Value order_rztm1;           // "rztm1": check-in
    core::Value order_rztm2;           // "rztm2": check-out
    core::Value order_daily_price;     // "daily_price", only when it is a string
    core::Value order_orderstatus;     // "orderstatus"
    core::Value order_formid;          // "formid"
    core::Value order_jiangjin;        // "jiangjin"
    core::Value order_confirmtype;     // "confirmtype"
    core::Value order_istel;           // "istel"
    core::Value order_yuanyin;         // "yuanyin": reason
    core::Value order_uptime;          // "uptime"
    core::Value order_isdp;            // "isdp"
    core::Value order_notes;           // "notes"
    core::Value order_uploadpic;       // "uploadpic"
    core::Value order_key;             // "key"
    core::Value order_orderstatus_num; // "orderstatus_num"
    core::Value order_hotel_lat;       // "lat"
    core::Value order_hotel_lng;       // "lng"
};

} // namespace lirvo
