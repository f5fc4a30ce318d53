/*
 * Answers GET requests about city areas, subway lines, hotel chains and trains by reading the
 * shared catalog and shaping the result as JSON. Handlers that take a city pass the id through one
 * check first, then filter that city's areas or hotels into a flat list or into groups by letter.
 * The railway part builds its results from each train's ordered stop list, where positions give
 * the direction of travel and clock times give durations. The handlers change no state of their
 * own, so requests can come in any order once the routes are registered at the end.
 */
#include "booking/LegacyPlaceEndpoints.h"
#include "booking/JsonRead.h"

#include "booking/HotelFacts.h"
#include "booking/LegacyShapes.h"
#include "core/Text.h"

#include <algorithm>
#include <map>

namespace booking {

namespace {

using F = HotelFacts;
using L = LegacyShapes;

// Scans the whole hotel list on each call. The handlers below call it once per area, so their cost
// grows with areas times hotels. The key names the hotel field that holds the area id, and the
// comparison is exact.
int hotelsIn(const Catalog& catalog, const char* key, const std::string& value) {
    int count = 0;
    for (const auto& hotel : catalog.hotels()) {
        if (F::text(hotel, key) == value)
            ++count;
    }
    return count;
}

// {"letters": [...], "districts": {letter: [entries]}} in letter order.
Json lettered(const std::vector<std::pair<std::string, Json>>& entries) {
    // The map sorts its keys, which gives the letter order, while entries under one letter keep
    // their input order. Entries for B, A, B give letters [A, B], with two entries under B.
    std::map<std::string, Json> byLetter;
    for (const auto& [letter, entry] : entries) {
        auto& list = byLetter[letter];
        // A letter seen for the first time starts as a null value, so it is made an array before
        // anything is appended.
        if (list.is_null())
            list = Json::array();
        list.push_back(entry);
    }
    Json letters = Json::array();
    Json districts = Json::object();
    for (auto& [letter, list] : byLetter) {
        letters.push_back(letter);
        districts[letter] = list;
    }
    return {{"letters", letters}, {"districts", districts}};
}

// Turns an id the catalog does not know into the empty string, so callers have a single "no such
// city" value. chainsByLetter tests for it directly; the area handlers pass it on to areasOf and
// test that result for null.
std::string cityOf(const Call& call, const char* field) {
    std::string id = call.value(field);
    return call.catalog().city(id) ? id : std::string();
}

// Groups the city's "shangyequ" areas by their "abcd" text. Each hotel count comes from matching
// the area id against the hotels' "esdid" field, and is sent as text rather than as a number.
Reply businessDistricts(Call& call) {
    std::string cityId = cityOf(call, "cityId");
    const Json* areas = call.catalog().areasOf(cityId);
    if (areas == nullptr)
        return Reply::json(L::retError("城市不存在"));
    std::vector<std::pair<std::string, Json>> entries;
    for (const auto& area : JsonRead::list(*areas, "shangyequ")) {
        entries.emplace_back(
            F::text(area, "abcd"),
            Json{{"sid", F::text(area, "id")},
                 {"cid", cityId},
                 {"cbdName", F::text(area, "name")},
                 {"hotelnum", std::to_string(hotelsIn(call.catalog(), "esdid", F::text(area, "id")))},
                 {"suoxie", F::text(area, "suoxie")},
                 {"abcd", F::text(area, "abcd")},
                 {"pinyin", F::text(area, "pinyin")}});
    }
    return Reply::json(L::retHeader(lettered(entries)));
}

// Flattens several kinds of area into one list, in the order the kinds are passed, and tags each
// entry with the class name paired with its kind.
Json pilots(const Json& areas, std::initializer_list<std::pair<const char*, const char*>> kinds) {
    Json list = Json::array();
    for (const auto& [kind, className] : kinds) {
        for (const auto& area : JsonRead::list(areas, kind)) {
            // The stored coordinates are shifted by fixed amounts before they are sent: a latitude
            // of 39.9 goes out as 39.906 and a longitude of 116.4 as 116.4065, written with six
            // decimals.
            double lat = F::number(area, "lat");
            double lng = F::number(area, "lng");
            list.push_back({{"classname", className},
                            {"name", F::text(area, "name")},
                            {"id", F::text(area, "id")},
                            {"baidu_lat", core::text::formatFixed(lat + 0.006, 6)},
                            {"baidu_lng", core::text::formatFixed(lng + 0.0065, 6)}});
        }
    }
    return list;
}

Reply stations(Call& call) {
    const Json* areas = call.catalog().areasOf(cityOf(call, "cityid"));
    if (areas == nullptr)
        return Reply::json(L::retError("城市不存在"));
    return Reply::json(L::retHeader(pilots(*areas, {{"huochejichang", "火车站/机场"}})));
}

Reply labels(Call& call) {
    // The value must match this exact spelling. Anything else gets the unknown method error before
    // the city is looked at.
    if (call.value("method") != "lable")
        return Reply::json(L::retError("未知方法"));
    const Json* areas = call.catalog().areasOf(cityOf(call, "cityid"));
    if (areas == nullptr)
        return Reply::json(L::retError("城市不存在"));
    return Reply::json(
        L::retHeader(pilots(*areas, {{"jingdianzhoubian", "景点"}, {"huochejichang", "交通"}})));
}

Reply subwayLines(Call& call) {
    std::string cityId = cityOf(call, "cityid");
    const Json* areas = call.catalog().areasOf(cityId);
    if (areas == nullptr)
        return Reply::json(L::retError("城市不存在"));
    // Dereferences the city lookup without a test of its own, so it must stay below the areas
    // check. It relies on areasOf giving null for the empty id that cityOf returns for an unknown
    // city.
    std::string cityName = F::text(*call.catalog().city(cityId), "cname");
    Json lines = Json::array();
    for (const auto& line : JsonRead::list(*areas, "subway")) {
        lines.push_back({{"zhuantiid", F::text(line, "lineid")},
                         {"title", F::text(line, "title")},
                         {"cityid", cityId},
                         {"cityname", cityName},
                         {"ecityid", cityId},
                         {"ecityname", cityName},
                         {"paixu", F::text(line, "paixu")},
                         {"typename", "地铁"}});
    }
    return Reply::json(L::retHeader(lines));
}

// The request carries only a line id, so the cities are searched in catalog order until one has
// that line. The first match wins, and its city supplies the "cityid" of each station.
Reply subwayStations(Call& call) {
    std::string lineId = call.value("lineid");
    for (const auto& city : call.catalog().cities()) {
        std::string cityId = F::text(city, "ecityid");
        const Json* areas = call.catalog().areasOf(cityId);
        // A city without area data is passed over rather than ending the search, since a later
        // city may own the line.
        if (areas == nullptr)
            continue;
        for (const auto& line : JsonRead::list(*areas, "subway")) {
            if (F::text(line, "lineid") != lineId)
                continue;
            Json list = Json::array();
            for (const auto& station : JsonRead::list(line, "stations")) {
                list.push_back({{"id", F::text(station, "id")},
                                {"title", F::text(station, "title")},
                                {"ditie", lineId},
                                {"ditietitle", F::text(line, "title")},
                                {"paixu", F::text(station, "paixu")},
                                {"cityid", cityId}});
            }
            // Returning here means a known line without stations still gets a normal reply with an
            // empty list. The error below is reached only when no city has the line.
            return Reply::json(L::retHeader(list));
        }
    }
    return Reply::json(L::retError("线路不存在"));
}

Reply chainsByLetter(Call& call) {
    std::string cityId = cityOf(call, "cityid");
    // Without this check an unknown city would be compared as an empty id against the hotels and
    // answered as a success instead of an error.
    if (cityId.empty())
        return Reply::json(L::retError("城市不存在"));
    std::vector<std::pair<std::string, Json>> entries;
    for (const auto& chain : call.catalog().chains()) {
        int count = 0;
        for (const auto& hotel : call.catalog().hotels()) {
            if (F::text(hotel, "ecityid") == cityId && F::text(hotel, "lsid") == F::text(chain, "id"))
                ++count;
        }
        // Chains with no hotel in this city are dropped, so a letter is listed only when at least
        // one chain stands under it.
        if (count == 0)
            continue;
        entries.emplace_back(F::text(chain, "abcd"), Json{{"id", F::text(chain, "id")},
                                                          {"lsname", F::text(chain, "name")},
                                                          {"liansuo", F::text(chain, "name")},
                                                          {"tupian", "/interface/hotelpic.php?id=chain_" +
                                                                         F::text(chain, "id") + "&s=80"},
                                                          {"hotelnum", std::to_string(count)},
                                                          {"ls", F::text(chain, "category")},
                                                          {"suoxie", F::text(chain, "suoxie")},
                                                          {"abcd", F::text(chain, "abcd")},
                                                          {"pinyin", F::text(chain, "pinyin")}});
    }
    return Reply::json(L::retHeader(lettered(entries)));
}

// Unlike the business districts, these areas go out as a flat list in catalog order, and their
// hotels are matched through "eareaid".
Reply adminAreas(Call& call) {
    std::string cityId = cityOf(call, "cityId");
    const Json* areas = call.catalog().areasOf(cityId);
    if (areas == nullptr)
        return Reply::json(L::retError("城市不存在"));
    Json list = Json::array();
    for (const auto& area : JsonRead::list(*areas, "xingzhengqu")) {
        list.push_back(
            {{"areaid", F::text(area, "id")},
             {"cityid", cityId},
             {"areaname", F::text(area, "name")},
             {"hotelNum", std::to_string(hotelsIn(call.catalog(), "eareaid", F::text(area, "id")))}});
    }
    return Reply::json(L::retHeader(list));
}

// Has no error reply: an unknown city or a blank word ends in an empty "info" list.
Reply olderSuggestions(Call& call) {
    std::string cityId = cityOf(call, "ecityid");
    std::string word = core::text::trimWhitespaceAndNewlines(call.value("s"));
    Json info = Json::array();
    const Json* areas = call.catalog().areasOf(cityId);
    // The empty word has to be excluded because find returns position 0 for it, which would make
    // each name in the city a match.
    if (areas != nullptr && !word.empty()) {
        // This order decides the order of the suggestions: the four area kinds first, hotels after
        // them. The match is a plain substring test anywhere in the name, and the number of
        // results is not limited.
        for (const char* kind : {"shangyequ", "xingzhengqu", "jingdianzhoubian", "huochejichang"}) {
            for (const auto& area : JsonRead::list(*areas, kind)) {
                if (F::text(area, "name").find(word) != std::string::npos)
                    info.push_back(
                        {{"type", "1"}, {"value", F::text(area, "name")}, {"id", F::text(area, "id")}});
            }
        }
        for (const auto& hotel : call.catalog().hotels()) {
            if (F::text(hotel, "ecityid") == cityId &&
                F::text(hotel, "hotelname").find(word) != std::string::npos)
                info.push_back(
                    {{"type", "2"}, {"value", F::text(hotel, "hotelname")}, {"id", F::text(hotel, "id")}});
        }
    }
    return Reply::json({{"info", info}});
}

// --- railway ----------------------------------------------------------------

Reply railwayCities(Call& call) {
    const Json& stations = JsonRead::list(call.catalog().trains(), "stations");
    // The hot group comes first, then the stations by letter.
    std::vector<std::pair<std::string, Json>> entries;
    // The whole station record is the entry, so its fields reach the reply unchanged.
    for (const auto& station : stations)
        entries.emplace_back(F::text(station, "abcd"), station);
    Json grouped = lettered(entries);
    Json letters = Json::array({"热门"});
    // Copies the sorted letters behind the hot label. The label is added by hand because the
    // sorting in lettered would not put it first.
    for (const auto& letter : grouped["letters"])
        letters.push_back(letter);
    Json hot = Json::array();
    // The hot group is the first four stations in catalog order, or fewer if there are not that
    // many. They also stay listed under their own letters.
    for (std::size_t i = 0; i < stations.size() && i < 4; ++i)
        hot.push_back(stations[i]);
    grouped["districts"]["热门"] = hot;
    grouped["letters"] = letters;
    return Reply::json(L::retHeader(grouped));
}

struct TrainStop {
    const Json* train;
    int from{-1}; // index of the boarding stop
    int to{-1};   // index of the leaving stop
};

// Converts "HH:MM" to minutes after midnight: "08:35" gives 8 * 60 + 35 = 515. Text that is not
// five characters with a colon in the middle gives -1, which callers can tell apart from midnight,
// 0.
int minutesOf(const std::string& time) {
    if (time.size() != 5 || time[2] != ':')
        return -1;
    return core::text::intValue(time.substr(0, 2)) * 60 + core::text::intValue(time.substr(3, 2));
}

// Hours are not wrapped at a day: 435 gives "07:15" and 1500 gives "25:00".
std::string duration(int minutes) {
    return core::text::format("%02d:%02d", minutes / 60, minutes % 60);
}

// Describes the stretch between two stop positions, both inclusive. An invalid range gives an
// empty object; this also covers a train without stops, for which whole-route callers pass 0 and
// -1.
Json trainBasics(const Json& train, int from, int to) {
    const Json& stops = JsonRead::list(train, "stops");
    if (from < 0 || to < from || static_cast<std::size_t>(to) >= stops.size())
        return Json::object();
    const Json& first = stops[static_cast<std::size_t>(from)];
    const Json& last = stops[static_cast<std::size_t>(to)];
    int start = minutesOf(F::text(first, "StartTime"));
    int end = minutesOf(F::text(last, "ArriveTime"));
    // An arrival earlier on the clock than the departure is taken as the next day. From 23:10
    // (1390) to 06:25 (385) the cost is 385 + 1440 - 1390 = 435 minutes, sent as "07:15" with
    // "CostDays" of "1".
    int cost = end >= start ? end - start : end + 24 * 60 - start;
    Json item = Json::object();
    item["TrainName"] = F::text(train, "TrainName");
    item["TrainCode"] = F::text(train, "TrainCode");
    item["Type"] = F::text(train, "Type");
    item["StartStation"] = F::text(first, "StationName");
    item["EndStation"] = F::text(last, "StationName");
    item["StartTime"] = F::text(first, "StartTime");
    item["EndTime"] = F::text(last, "ArriveTime");
    item["CostTime"] = duration(cost);
    item["CostDays"] = end >= start ? "0" : "1";
    // Stop distances are treated as running totals along the route, so the stretch is their
    // difference: stops at 120 and 455 give "335".
    item["Distance"] = std::to_string(core::text::intValue(F::text(last, "Distance")) -
                                      core::text::intValue(F::text(first, "Distance")));
    const Json& prices = JsonRead::object(train, "prices");
    // Prices belong to the train as a whole, so they are the same whichever stretch was asked for.
    for (const char* key :
         {"HardSeat", "SoftSeat", "HardSleep", "SoftSleep", "SeatA", "SeatB", "SeatSuper", "GJRW"})
        item[key] = F::text(prices, key);
    item["LowPriceInfo"] = "";
    return item;
}

// Wraps a train list in the common reply, always as a single page. An empty list sets the message
// but leaves "IsError" at "0", so finding nothing does not count as a failure.
Json timetable(const Json& list, const char* listKey, int count) {
    Json reply = Json::object();
    reply["IsError"] = "0";
    reply["ErrorMessage"] = count == 0 ? "未找到车次" : "";
    reply["CurPageIndex"] = "1";
    reply["AllPageCount"] = "1";
    reply["TrainListCnt"] = std::to_string(count);
    reply[listKey] = list;
    return reply;
}

// Needs the exact station name and gives the first position that has it, or -1. Positions follow
// the travel order, which lets callers compare two of them.
int stopIndex(const Json& train, const std::string& station) {
    const Json& stops = JsonRead::list(train, "stops");
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (F::text(stops[i], "StationName") == station)
            return static_cast<int>(i);
    }
    return -1;
}

Reply unionCall(Call& call) {
    const Json& trains = JsonRead::list(call.catalog().trains(), "trains");
    std::string method = call.value("m");
    // Limits the requested size to 1 through 100: 0 becomes 1 and 500 becomes 100. It caps the
    // three list searches; the stop times ignore it.
    int pageSize = std::clamp(call.intValue("pagesize", LegacyPlaceEndpoints::kTrainPageSize), 1, 100);
    Json list = Json::array();
    if (method == "train.SelectTrainInfoByStartEnd") {
        std::string from = call.value("startstation");
        std::string to = call.value("endstation");
        for (const auto& train : trains) {
            int a = stopIndex(train, from);
            int b = stopIndex(train, to);
            // Requiring b > a keeps only trains that reach the destination after the start. For
            // stops A, B, C, a request from C to A gives 2 and 0 and is skipped, as is a request
            // with the same station twice.
            if (a >= 0 && b > a && static_cast<int>(list.size()) < pageSize)
                list.push_back(trainBasics(train, a, b));
        }
        return Reply::json(timetable(list, "TrainBacicInfoList", static_cast<int>(list.size())));
    }
    if (method == "train.SelectTrainInfoByStation") {
        std::string station = call.value("stationname");
        for (const auto& train : trains) {
            int at = stopIndex(train, station);
            if (at < 0 || static_cast<int>(list.size()) >= pageSize)
                continue;
            // The train has at least one stop here, because the station was found on it, so this
            // index is not negative.
            int last = static_cast<int>(JsonRead::list(train, "stops").size()) - 1;
            // The basics cover the whole route from first to last stop; the searched station is
            // added separately below. Duration and distance are taken out again, so they are not
            // part of this reply.
            Json item = trainBasics(train, 0, last);
            item.erase("CostTime");
            item.erase("Distance");
            const Json& stop = JsonRead::list(train, "stops")[static_cast<std::size_t>(at)];
            item["SearchStation"] = station;
            item["SearchStationArriveTime"] = F::text(stop, "ArriveTime");
            item["SearchStationStartTime"] = F::text(stop, "StartTime");
            list.push_back(std::move(item));
        }
        return Reply::json(timetable(list, "TrainInfoStations", static_cast<int>(list.size())));
    }
    if (method == "train.SelectTrainBasicInfo") {
        // Upper-casing lets "g1" find names stored as "G1". The test below is on the prefix, so
        // "G10" matches too, while an empty key matches nothing.
        std::string key = core::text::toUpperAscii(call.value("trainname"));
        for (const auto& train : trains) {
            if (!key.empty() && core::text::hasPrefix(F::text(train, "TrainName"), key) &&
                static_cast<int>(list.size()) < pageSize)
                list.push_back(
                    trainBasics(train, 0, static_cast<int>(JsonRead::list(train, "stops").size()) - 1));
        }
        return Reply::json(timetable(list, "TrainBacicInfoList", static_cast<int>(list.size())));
    }
    if (method == "train.GetStopTimes") {
        std::string name = core::text::toUpperAscii(call.value("trainname"));
        for (const auto& train : trains) {
            // Here the full name must match, and the first train that has it is answered.
            if (F::text(train, "TrainName") != name)
                continue;
            Json stops = Json::array();
            // Despite its name, this keeps the first readable departure time of the run and is not
            // moved on from stop to stop. Each "CostTime" is therefore counted from the start of
            // the journey.
            int previous = -1;
            for (const auto& stop : JsonRead::list(train, "stops")) {
                Json item = stop;
                item["TrainName"] = F::text(train, "TrainName");
                item["TrainCode"] = F::text(train, "TrainCode");
                int arrive = minutesOf(F::text(stop, "ArriveTime"));
                // Adding 1440 before the remainder carries the time over midnight: leaving at
                // 22:00 (1320) and arriving at 01:30 (90) gives 210 minutes, "03:30".
                item["CostTime"] =
                    previous < 0 || arrive < 0 ? "00:00" : duration((arrive - previous + 1440) % 1440);
                item["CostDays"] = "0";
                // Set after the cost is worked out, so that the first stop itself reports "00:00".
                if (previous < 0)
                    previous = minutesOf(F::text(stop, "StartTime"));
                stops.push_back(std::move(item));
            }
            return Reply::json(
                {{"IsError", "0"}, {"StopTimeCnt", std::to_string(stops.size())}, {"StopTimeList", stops}});
        }
        // An unknown train is reported as an error here, unlike the list searches, which return an
        // empty list with "IsError" at "0".
        return Reply::json({{"IsError", "1"}, {"StopTimeCnt", "0"}});
    }
    return Reply::json({{"IsError", "1"}, {"ErrorMessage", "未知方法"}});
}

} // namespace

// The parameter spelled in each route must be the one its handler reads: "cityId" for the business
// districts and administrative areas, "cityid" for the traffic, subway line and chain routes.
// Further values, such as the suggestion word "s", are read only inside the handlers.
void LegacyPlaceEndpoints::addTo(EndpointTable& table) {
    table.get("/wireless/v1.0/abcd.e_cbd.php", {"cityId"}, std::nullopt, businessDistricts);
    table.get("/utf-8/traffic.php", {"cityid"}, std::nullopt, stations);
    table.get("/api/gateway.php", {"method"}, std::nullopt, labels);
    table.get("/utf-8/getSubwayLine.php", {"cityid"}, std::nullopt, subwayLines);
    table.get("/utf-8/getSubwayStation.php", {"lineid"}, std::nullopt, subwayStations);
    table.get("/wireless/v1.0/abcd.liansuo.php", {"cityid"}, std::nullopt, chainsByLetter);
    table.get("/utf-8/getArea.php", {"cityId"}, std::nullopt, adminAreas);
    table.get("/utf-8/suggestion.php", {"ecityid"}, std::nullopt, olderSuggestions);
    table.get("/wireless/v1.0/abcd.TrainHotCity.php", {}, std::nullopt, railwayCities);
    table.get("/index.php", {"m"}, std::nullopt, unionCall);
}

} // namespace booking
