/*
 * Answers requests about one hotel, and about the places near a position, from the catalog, with
 * member comments and bookings taken from the service state. The hotel handlers look up "hid" and
 * stop with a failure reply when the catalog has no such hotel; the surroundings handler works
 * from coordinates instead. HotelFacts does the pricing, paging and distance work, and the
 * handlers shape its results into a reply. addTo ties the paths to the handlers, along with their
 * required parameters and signatures.
 */
#include "booking/HotelEndpoints.h"
#include "booking/JsonRead.h"

#include "booking/HotelFacts.h"
#include "core/Text.h"

#include <algorithm>

namespace booking {

namespace {

using F = HotelFacts;

Reply rooms(Call& call) {
    const Json* hotel = call.catalog().hotel(call.value("hid"));
    if (hotel == nullptr)
        return Reply::fail("酒店不存在");
    // Both dates may be absent, which is why the route requires "hid" alone: the stay then
    // defaults to one night from today.
    auto stay = F::stay(call.value("tm1"), call.value("tm2"), call.today());
    if (!stay)
        return Reply::fail("入住日期或离店日期有误");
    Json rooms = Json::array();
    for (const auto& room : JsonRead::list(*hotel, "rooms"))
        rooms.push_back(F::roomEntry(room, *stay, call.state()));
    return Reply::ok({{"rooms", rooms}});
}

Reply comments(Call& call) {
    std::string hotelId = call.value("hid");
    const Json* hotel = call.catalog().hotel(hotelId);
    if (hotel == nullptr)
        return Reply::fail("酒店不存在");
    // The whole list is built for each page, since the page count and the newest-first order
    // depend on every comment.
    std::vector<Json> all = F::comments(call, call.state(), hotelId);
    int pages = 0;
    Json list = F::page(all, call.intValue("page", 1), HotelEndpoints::kCommentPageSize, &pages);
    // The overall scores are the hotel's stored ones, not an average of the comments listed.
    const Json& scores = JsonRead::object(*hotel, "scores");
    Json result = Json::object();
    result["totalPage"] = pages;
    for (const char* key : {"zongfen", "fuwu", "sheshi", "weisheng", "huanjing"})
        result[key] = F::text(scores, key);
    result["list"] = std::move(list);
    return Reply::ok(result);
}

Reply pictures(Call& call) {
    const Json* hotel = call.catalog().hotel(call.value("hid"));
    if (hotel == nullptr)
        return Reply::fail("酒店不存在");
    Json result = Json::array();
    for (const auto& picture : JsonRead::list(*hotel, "pictures")) {
        std::string id = F::text(picture, "id");
        result.push_back({{"title", F::text(picture, "title")},
                          {"pic500", "/interface/hotelpic.php?id=" + id + "&s=500"},
                          {"pic160", "/interface/hotelpic.php?id=" + id + "&s=160"}});
    }
    return Reply::ok(result);
}

Reply introduction(Call& call) {
    const Json* hotel = call.catalog().hotel(call.value("hid"));
    if (hotel == nullptr)
        return Reply::fail("酒店不存在");
    Json result = Json::object();
    result["services"] = JsonRead::list(*hotel, "services");
    result["content"] = F::text(*hotel, "content");
    result["traffics"] = JsonRead::list(*hotel, "traffics");
    return Reply::ok(result);
}

Reply around(Call& call) {
    double lat = core::text::doubleValue(call.value("lat"));
    double lng = core::text::doubleValue(call.value("lng"));
    // "key" names a category of places here; an empty one keeps every category.
    std::string category = call.value("key");
    // The places of the city nearest to the position.
    const Json* nearestCity = nullptr;
    double nearest = 0;
    for (const auto& city : call.catalog().cities()) {
        double d = F::distanceMetres(lat, lng, F::number(city, "lat"), F::number(city, "lng"));
        // The null test lets the first city in whatever its distance; after that, a strictly
        // nearer one replaces it.
        if (nearestCity == nullptr || d < nearest) {
            nearestCity = &city;
            nearest = d;
        }
    }
    struct Place {
        const Json* place;
        double distance;
    };
    std::vector<Place> places;
    if (nearestCity) {
        for (const auto& place : call.catalog().around(F::text(*nearestCity, "ecityid"))) {
            if (!category.empty() && F::text(place, "category") != category)
                continue;
            double d = F::distanceMetres(lat, lng, F::number(place, "lat"), F::number(place, "lng"));
            if (d <= HotelEndpoints::kAroundRadiusMetres)
                places.push_back({&place, d});
        }
    }
    // Sorting has to come before the cut to kAroundMaxPlaces, or nearer places could be dropped.
    // The stable sort keeps places at equal distance in catalog order.
    std::stable_sort(places.begin(), places.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    if (places.size() > HotelEndpoints::kAroundMaxPlaces)
        places.resize(HotelEndpoints::kAroundMaxPlaces);
    Json result = Json::array();
    for (const auto& [place, distance] : places) {
        // Adding 0.5 before the cast rounds to the nearest metre, so 149.6 is sent as "150".
        result.push_back({{"name", F::text(*place, "name")},
                          {"lat", F::text(*place, "lat")},
                          {"lng", F::text(*place, "lng")},
                          {"telephone", F::text(*place, "telephone")},
                          {"distance", std::to_string(static_cast<int>(distance + 0.5))}});
    }
    return Reply::ok(result);
}

} // namespace

void HotelEndpoints::addTo(EndpointTable& table) {
    table.get("/e/json_app.php", {"hid"}, std::nullopt, rooms);
    table.get("/v20/getCommentByHotelId.php", {"hid"}, Signature::code({"hid"}), comments);
    table.get("/v20/getHotelPic.php", {"hid"}, Signature::code({"hid"}), pictures);
    table.get("/v20/getHotelInfo.php", {"hid"}, Signature::code({"hid"}), introduction);
    table.get("/v20/getAround.php", {"lat", "lng"}, Signature::code({"lat", "lng"}), around);
}

} // namespace booking
