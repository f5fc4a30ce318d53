#pragma once

#include "core/Value.h"

#include <memory>

namespace lirvo {

// One hotel as the whole application passes it around: the search fills it;
// the lists, map pins, favourites, detail, booking and order screens read it;
// the order screens also write an order's fields into it.
//
// Every field holds what the reply held under its key (a string, or a number
// where the service sends numbers; nothing is converted). A key the reply did
// not have leaves its field null.
struct HotelItem {
    // ---- the hotel (keys of a hotel object in the search replies) ----
    core::Value hotelId;         // "id"
    core::Value hotelName;       // "hotelname"
    core::Value hotelPicture;    // "picture": relative paths go behind the image host
    core::Value hotelMinPicture; // "pic153"
    core::Value hotelEsdName;    // "esdname": business district
    core::Value hotelEareaName;  // "eareaname": district
    core::Value hotelXingji;     // "xingji": star rating
    core::Value hotelPrice;      // "min_jiage": lowest price
    core::Value hotelLng;        // "lng"
    core::Value hotelLat;        // "lat"
    // The second datum's coordinates are read crossed, and the screens that
    // use them compensate: hotelBdLng holds "baidu_lat", hotelBdLat "baidu_lng".
    core::Value hotelBdLng;        // "baidu_lat"
    core::Value hotelBdLat;        // "baidu_lng"
    core::Value hotelScores;       // "comment_scores"
    core::Value hotelEcityId;      // "ecityid"
    core::Value hotelCityName;     // "cityname"
    core::Value hotelJuLi;         // "juli": distance from the search position
    core::Value hotelWifi;         // "wifi"
    core::Value hotelCarpark;      // "carpark"
    core::Value hotelFanXian;      // "fanxian": cash-back bonus
    core::Value hotelType;         // "isfull": full-house flag
    core::Value hotelShortName;    // "shortname"
    core::Value hotelAddress;      // "address"
    core::Value hotelcommentTotle; // "comment_count"
    core::Value hotelZx;           // "zhuangxiu": set by the hotel search only

    // ---- an order (never filled by the search) ----
    core::Value arrivelatetime;
    core::Value iscard;
    core::Value orderid;
    core::Value orderstatus;
    core::Value rooms;
    core::Value rzTm1;
    core::Value rzTm2;
    core::Value rzmobile;
    core::Value rzname;
    core::Value status;
    core::Value uptime;
    core::Value xinghao;
    core::Value z_price;
    core::Value zhuangxiu;

    // A hotel from one hotel object of a reply: the 23 hotel fields, and
    // hotelZx too when `withRenovation` (the search has it, the recommended
    // list does not).
    static std::shared_ptr<HotelItem> fromHotel(const core::Value& hotel, bool withRenovation);
};

} // namespace lirvo
