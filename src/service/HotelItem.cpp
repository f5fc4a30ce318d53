/*
 * Builds a HotelItem from one hotel object of a reply by copying each value under its key, without
 * checking or converting it, so readers must cope with null and with either text or numbers.
 */
#include "service/HotelItem.h"

namespace lirvo {

std::shared_ptr<HotelItem> HotelItem::fromHotel(const core::Value& hotel, bool withRenovation) {
    auto item = std::make_shared<HotelItem>();
    item->hotelId = hotel["id"];
    item->hotelName = hotel["hotelname"];
    item->hotelPicture = hotel["picture"];
    item->hotelMinPicture = hotel["pic153"];
    item->hotelEsdName = hotel["esdname"];
    item->hotelEareaName = hotel["eareaname"];
    item->hotelXingji = hotel["xingji"];
    item->hotelPrice = hotel["min_jiage"];
    item->hotelLng = hotel["lng"];
    item->hotelLat = hotel["lat"];
    item->hotelBdLng = hotel["baidu_lat"];
    item->hotelBdLat = hotel["baidu_lng"];
    item->hotelScores = hotel["comment_scores"];
    item->hotelEcityId = hotel["ecityid"];
    item->hotelCityName = hotel["cityname"];
    item->hotelJuLi = hotel["juli"];
    item->hotelWifi = hotel["wifi"];
    item->hotelCarpark = hotel["carpark"];
    item->hotelFanXian = hotel["fanxian"];
    item->hotelType = hotel["isfull"];
    item->hotelShortName = hotel["shortname"];
    item->hotelAddress = hotel["address"];
    item->hotelcommentTotle = hotel["comment_count"];
    // Without the flag hotelZx stays null even if the object has the key. The order field named
    // zhuangxiu is a separate member and is not touched here.
    if (withRenovation)
        item->hotelZx = hotel["zhuangxiu"];
    return item;
}

} // namespace lirvo
