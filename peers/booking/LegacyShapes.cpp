/*
 * Builds the JSON replies of the older interface: a success envelope with paging figures, a
 * refusal envelope with the same outer keys, and the flat record of one order. The functions keep
 * no state; the order record looks up its hotel and room in the catalog. Result code and message
 * stand both in the inner header and at the top level, so the two copies have to change together.
 */
#include "booking/LegacyShapes.h"

#include "booking/HotelFacts.h"

#include <algorithm>

namespace booking {

Json LegacyShapes::retHeader(const Json& reqdata, int page, int pageSize, int total) {
    // A negative total means the payload is the whole result: an array counts its elements,
    // anything else counts as 1.
    int count = total >= 0 ? total : (reqdata.is_array() ? static_cast<int>(reqdata.size()) : 1);
    int size = pageSize > 0 ? pageSize : std::max(1, count);
    Json header = Json::object();
    header["retcode"] = "0";
    header["retmsg"] = "成功";
    header["totalput"] = std::to_string(count);
    // Rounds up: 45 items at 20 a page give (45 + 19) / 20 = 3 pages. The size is at least 1, so
    // an empty list gives 0 pages without dividing by zero.
    header["totalpg"] = std::to_string((count + size - 1) / size);
    header["pagesize"] = std::to_string(size);
    header["page"] = std::to_string(page);
    Json reply = Json::object();
    reply["retHeader"] = header;
    reply["retcode"] = "0";
    reply["retmsg"] = "成功";
    reply["error"] = "";
    reply["reqdata"] = reqdata;
    return reply;
}

Json LegacyShapes::retError(const std::string& message) {
    Json reply = Json::object();
    reply["retHeader"] = {{"retcode", "1"}, {"retmsg", message}};
    reply["retcode"] = "1";
    reply["retmsg"] = message;
    reply["error"] = message;
    reply["reqdata"] = nullptr;
    return reply;
}

Json LegacyShapes::orderRecord(const Order& order, const Catalog& catalog) {
    using F = HotelFacts;
    const Json* hotel = catalog.hotel(order.hid);
    // A hotel or room not found in the catalog leaves its texts empty, yet the keys stay in the
    // record.
    const Json* room = hotel ? catalog.room(*hotel, order.rid) : nullptr;
    auto hotelText = [&](const char* key) { return hotel ? F::text(*hotel, key) : std::string(); };
    Json record = Json::object();
    record["id"] = order.orderid;
    record["hotelid"] = order.hid;
    record["hotelname"] = hotelText("hotelname");
    record["telphone"] = hotelText("telephone");
    record["address"] = hotelText("address");
    record["roomid"] = order.rid;
    record["xinghao"] = room ? F::text(*room, "title") : std::string();
    record["rooms"] = std::to_string(order.rooms);
    record["z_price"] = order.zPrice;
    record["rzname"] = order.guest;
    record["rzmobile"] = order.mobile;
    record["rztm1"] = order.tm1;
    record["rztm2"] = order.tm2;
    record["daily_price"] = order.rooms > 0 ? order.zPrice : std::string();
    record["orderstatus"] = orderStatusText(order.status);
    record["formid"] = order.orderid;
    record["jiangjin"] = order.jiangjin;
    record["confirmtype"] = "1";
    record["istel"] = "0";
    record["yuanyin"] = "";
    record["uptime"] = order.formtime;
    record["isdp"] = order.comment ? "1" : "0";
    record["notes"] = "";
    record["uploadpic"] = std::to_string(order.photos.size());
    record["key"] = order.key;
    record["orderstatus_num"] = std::to_string(order.status);
    record["lat"] = hotelText("lat");
    record["lng"] = hotelText("lng");
    return record;
}

} // namespace booking
