/*
 * Turns catalog JSON, orders and service state into the values and reply objects the endpoints
 * send. text and number are the base: they read a member whatever its kind, so the entry builders
 * can copy keys without checking each one. The dates of a stay become a first day and a night
 * count, nights prices a plan over them, and roomEntry joins those prices with the rooms still
 * left. Member comments live on the orders, so the comment list and the count in listEntry both
 * walk the orders in the state.
 */
#include "booking/HotelFacts.h"
#include "booking/JsonRead.h"

#include "booking/DayText.h"
#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace booking {

// Strings come back without quotes, while other kinds go through dump, so 12 becomes "12" and true
// becomes "true". A non-object, a missing key and null all give "", so callers cannot tell them
// apart.
std::string HotelFacts::text(const Json& object, const char* key) {
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

double HotelFacts::number(const Json& object, const char* key) {
    return core::text::doubleValue(text(object, key));
}

// Great-circle distance by the haversine formula; the arguments are in degrees.
double HotelFacts::distanceMetres(double lat1, double lng1, double lat2, double lng2) {
    constexpr double kEarthRadiusMetres = 6371000.0;
    auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    double dLat = radians(lat2 - lat1);
    double dLng = radians(lng2 - lng1);
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push the root slightly above 1 for opposite points, where asin would give NaN,
    // so it is capped.
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

namespace {

// Comments members wrote on their stays (in the data or during this run).
int memberComments(const ServiceState& state, const std::string& hotelId) {
    int count = 0;
    for (const Order* order : state.allOrders()) {
        if (order->hid == hotelId && order->comment)
            ++count;
    }
    return count;
}

std::string scoreText(double score) {
    return core::text::formatFixed(score, 1);
}

} // namespace

Json HotelFacts::listEntry(const Json& hotel, const std::string& juli, bool withRenovation,
                           ServiceState& state) {
    Json entry = Json::object();
    for (const char* key :
         {"id", "hotelname", "picture", "pic153", "esdname", "eareaname", "xingji", "min_jiage", "lng", "lat",
          "baidu_lat", "baidu_lng", "comment_scores", "ecityid", "cityname"})
        entry[key] = text(hotel, key);
    entry["juli"] = juli;
    for (const char* key : {"wifi", "carpark", "fanxian", "isfull", "shortname", "address"})
        entry[key] = text(hotel, key);
    // The stored count is topped up with the comments found on orders: 12 stored and 2 written by
    // members give "14".
    int comments =
        static_cast<int>(number(hotel, "comment_count")) + memberComments(state, text(hotel, "id"));
    entry["comment_count"] = std::to_string(comments);
    if (withRenovation)
        entry["zhuangxiu"] = text(hotel, "zhuangxiu");
    return entry;
}

std::vector<Json> HotelFacts::comments(const Call& call, ServiceState& state, const std::string& hotelId) {
    std::vector<Json> result;
    for (const Order* stay : state.allOrders()) {
        const Order& order = *stay;
        if (order.hid != hotelId || !order.comment)
            continue;
        const OrderComment& c = *order.comment;
        // Guests rate 1 to 5; the hotel's list shows scores out of 10.
        auto ten = [](const std::string& rating) { return std::to_string(core::text::intValue(rating) * 2); };
        // Four ratings of 1 to 5 sum to at most 20, and halving puts the total on the 10-point
        // scale: 4, 5, 4 and 5 give 18, shown as "9.0".
        double total = (core::text::intValue(c.price) + core::text::intValue(c.facilities) +
                        core::text::intValue(c.location) + core::text::intValue(c.health)) /
                       2.0;
        // An order whose user is not found still shows its comment, under an anonymous name.
        const User* user = state.userById(order.userid);
        Json entry = Json::object();
        entry["hotelid"] = hotelId;
        entry["userid"] = order.userid;
        entry["zongfen"] = scoreText(total);
        entry["fuwu"] = ten(c.price);
        entry["sheshi"] = ten(c.facilities);
        entry["weisheng"] = ten(c.health);
        entry["huanjing"] = ten(c.location);
        entry["username"] = user ? user->nickname : std::string("匿名用户");
        entry["time"] = c.time;
        entry["content"] = c.content;
        entry["pic"] = Json::array();
        result.push_back(std::move(entry));
    }
    // Stored comments go in after the members' ones, and the stable sort below keeps that order
    // when times are equal. Times are compared as text, so newest first holds only for times
    // written year first with fixed-width parts.
    for (const auto& stored : call.catalog().comments(hotelId)) {
        Json entry = Json::object();
        entry["hotelid"] = hotelId;
        for (const char* key :
             {"userid", "zongfen", "fuwu", "sheshi", "weisheng", "huanjing", "username", "time", "content"})
            entry[key] = text(stored, key);
        entry["pic"] = Json::array();
        for (const auto& picture : JsonRead::list(stored, "pic")) {
            std::string id = text(picture, "id");
            entry["pic"].push_back({{"title", text(picture, "title")},
                                    {"small", "/interface/hotelpic.php?id=" + id + "&s=160"},
                                    {"big", "/interface/hotelpic.php?id=" + id + "&s=500"}});
        }
        result.push_back(std::move(entry));
    }
    // Newest first, whoever wrote them.
    std::stable_sort(result.begin(), result.end(),
                     [](const Json& a, const Json& b) { return text(a, "time") > text(b, "time"); });
    return result;
}

// Days are whole numbers, so the night count is a plain difference: day 100 to day 103 is 3
// nights, 100 to 128 is 28 and passes, 100 to 129 is refused.
std::optional<HotelFacts::Stay> HotelFacts::stay(const std::string& tm1, const std::string& tm2,
                                                 std::int64_t today) {
    Stay stay;
    std::optional<std::int64_t> first =
        tm1.empty() ? std::optional<std::int64_t>(today) : DayText::parse(tm1);
    if (!first)
        return std::nullopt;
    // A missing departure means the day after the arrival, also when the arrival was given.
    std::optional<std::int64_t> last =
        tm2.empty() ? std::optional<std::int64_t>(*first + 1) : DayText::parse(tm2);
    if (!last || *last <= *first || *last - *first > kMaxNights)
        return std::nullopt;
    stay.firstDay = *first;
    stay.nights = static_cast<int>(*last - *first);
    return stay;
}

// With a base of 200 and a delta of 30, three nights from a Thursday cost 200, 230 and 230, and
// total becomes 660. total may be null when the caller needs the list alone.
Json HotelFacts::nights(const Json& plan, const Stay& stay, int* total) {
    Json dates = Json::array();
    int sum = 0;
    int base = plan.value("price", 0);
    int weekendDelta = plan.value("weekendDelta", 0);
    for (int n = 0; n < stay.nights; ++n) {
        std::int64_t day = stay.firstDay + n;
        int weekday = DayText::weekday(day);
        // Friday and Saturday nights cost more at most hotels.
        int price = base + ((weekday == 5 || weekday == 6) ? weekendDelta : 0);
        sum += price;
        dates.push_back({{"date", DayText::format(day)},
                         {"price", std::to_string(price)},
                         {"jiangjin", text(plan, "jiangjin")}});
    }
    if (total)
        *total = sum;
    return dates;
}

// Bookings are taken off the room's amount and the result is held at zero, so 3 rooms with 4
// booked give 0. planFull tests for exactly 0 and depends on this floor.
int HotelFacts::roomsLeft(const Json& room, const ServiceState& state) {
    return std::max(0, room.value("amount", 0) - state.bookedRooms(text(room, "rid")));
}

bool HotelFacts::planFull(const Json& room, const Json& plan, const ServiceState& state) {
    return plan.value("full", false) || roomsLeft(room, state) == 0;
}

Json HotelFacts::roomEntry(const Json& room, const Stay& stay, const ServiceState& state) {
    int left = roomsLeft(room, state);
    Json entry = Json::object();
    entry["rid"] = text(room, "rid");
    entry["title"] = text(room, "title");
    entry["adsl"] = text(room, "adsl");
    entry["bed"] = text(room, "bed");
    entry["area"] = text(room, "area");
    entry["floor"] = text(room, "floor");
    // The status runs opposite to a yes or no: "0" is bookable and "1" is full, for the room as
    // for its plans.
    entry["status"] = left > 0 ? "0" : "1";
    entry["notes"] = text(room, "notes");
    entry["AvailableAmount"] = std::to_string(left);
    entry["img"] = Json::array();
    for (const auto& id : JsonRead::list(room, "img"))
        entry["img"].push_back({{"spic", "/interface/hotelpic.php?id=" + id.get<std::string>() + "&s=160"}});
    entry["plans"] = Json::array();
    for (const auto& plan : JsonRead::list(room, "plans")) {
        int total = 0;
        // The nights are priced even for a plan that will list none, because the total comes from
        // the same pass.
        Json dates = nights(plan, stay, &total);
        Json p = Json::object();
        p["planid"] = text(plan, "planid");
        p["planname"] = text(plan, "planname");
        p["totalprice"] = std::to_string(total);
        p["priceCode"] = text(plan, "priceCode");
        p["iscard"] = text(plan, "iscard");
        p["cardrule"] = {{"romms", text(plan, "romms")}};
        p["carddesc"] = text(plan, "carddesc");
        p["jiangjin"] = text(plan, "jiangjin");
        // A plan sold without nightly prices (an hourly room) lists no nights.
        p["date"] = plan.value("nightly", true) ? std::move(dates) : Json::array();
        p["description"] = JsonRead::object(plan, "description");
        p["menshi"] = text(plan, "menshi");
        p["status"] = planFull(room, plan, state) ? "1" : "0";
        p["Garantee_Details"] = JsonRead::list(plan, "arrivals");
        entry["plans"].push_back(std::move(p));
    }
    return entry;
}

// Works without the hotel or the room: if the catalog lacks the hotel, only the order's own keys
// are sent, and a missing room leaves "xinghao" empty. "comment_count" is the stored one here,
// without the members' comments that listEntry adds.
Json HotelFacts::orderDetail(const Order& order, const Catalog& catalog) {
    Json detail = Json::object();
    const Json* hotel = catalog.hotel(order.hid);
    const Json* room = hotel ? catalog.room(*hotel, order.rid) : nullptr;
    // The hotel's keys come first ("id" is the hotel's, as in every hotel
    // object); the order's own keys follow.
    if (hotel) {
        for (const char* key :
             {"id",        "hotelname", "picture", "pic153",    "esdname",   "eareaname",      "xingji",
              "min_jiage", "lng",       "lat",     "baidu_lat", "baidu_lng", "comment_scores", "ecityid",
              "cityname",  "wifi",      "carpark", "shortname", "address",   "comment_count",  "zhuangxiu"})
            detail[key] = text(*hotel, key);
        detail["juli"] = "";
    }
    detail["orderid"] = order.orderid;
    detail["orderId"] = order.orderid;
    detail["orderstatus"] = orderStatusText(order.status);
    detail["status"] = std::to_string(order.status);
    detail["xinghao"] = room ? text(*room, "title") : std::string();
    detail["rooms"] = std::to_string(order.rooms);
    detail["z_price"] = order.zPrice;
    detail["fanxian"] = order.jiangjin;
    detail["uptime"] = order.formtime;
    detail["rzTm1"] = order.tm1;
    detail["rzTm2"] = order.tm2;
    detail["rzname"] = order.guest;
    detail["rzmobile"] = order.mobile;
    detail["arrivelatetime"] = order.latetime;
    detail["iscard"] = order.iscard;
    return detail;
}

Json HotelFacts::orderListEntry(const Order& order, const Catalog& catalog) {
    const Json* hotel = catalog.hotel(order.hid);
    Json entry = Json::object();
    entry["orderid"] = order.orderid;
    entry["hotelname"] = hotel ? text(*hotel, "hotelname") : std::string();
    entry["orderstatus"] = orderStatusText(order.status);
    entry["status"] = std::to_string(order.status);
    entry["z_price"] = order.zPrice;
    entry["fanxian"] = order.jiangjin;
    entry["rzTm1"] = order.tm1;
    entry["rzTm2"] = order.tm2;
    entry["pic153"] = hotel ? text(*hotel, "pic153") : std::string();
    entry["ecityid"] = hotel ? text(*hotel, "ecityid") : std::string();
    return entry;
}

// The page count rounds up: 23 items by 10 give (23 + 9) / 10 = 3 pages, and page 3 holds the
// items at indexes 20 to 22. No items give 0 pages, and a page past the end gives an empty list.
Json HotelFacts::page(const std::vector<Json>& items, int page, int pageSize, int* pages) {
    pageSize = std::clamp(pageSize, 1, 100);
    int count = static_cast<int>(items.size());
    if (pages)
        *pages = (count + pageSize - 1) / pageSize;
    Json slice = Json::array();
    // Capping the page at 1000000 and the size at 100 keeps their product at 100000000, inside the
    // range of int.
    page = std::clamp(page, 1, 1000000);
    for (int i = (page - 1) * pageSize; i < count && i < page * pageSize; ++i)
        slice.push_back(items[static_cast<std::size_t>(i)]);
    return slice;
}

} // namespace booking
