/*
 * Answers two calls from the catalogue: the hotel search and a city's recommended hotels. The
 * search settles the place, refuses bad input, runs every hotel through the filters, works out a
 * name for what was sought, sorts the hits and returns one page. The recommendation is a shorter
 * walk over the same hotels. Both collect pointers into the catalogue and turn them into reply
 * entries through HotelFacts at the end.
 */
#include "booking/SearchEndpoints.h"
#include "booking/JsonRead.h"

#include "booking/DayText.h"
#include "booking/HotelFacts.h"
#include "core/Text.h"

#include <algorithm>
#include <set>

namespace booking {

namespace {

// Splits at commas, trims the pieces and drops empty and repeated ones: "3, 5,,3" gives {"3",
// "5"}. An empty text gives an empty set, which the search takes as no filter. The set is in text
// order, not in the order of the request.
std::set<std::string> commaList(const std::string& text) {
    std::set<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = core::text::trimWhitespace(text.substr(start, end - start));
        if (!item.empty())
            items.insert(item);
        start = end + 1;
    }
    return items;
}

bool contains(const std::string& haystack, const std::string& needle) {
    // Without the first test an empty needle would be found in every text.
    return !needle.empty() && haystack.find(needle) != std::string::npos;
}

struct Candidate {
    // Points at the catalogue's own entry rather than a copy, so the catalogue's hotels must stay
    // in place until the reply is built.
    const Json* hotel{nullptr};
    double distance{-1}; // metres from the search position; -1 without one
};

Reply search(Call& call) {
    const Catalog& catalog = call.catalog();
    using F = HotelFacts;

    // Where: a city, or a position in either datum ("x"/"y" are the second datum's lng/lat).
    std::string cityId = call.value("cityid");
    // A position counts only when no cityid was sent, and a full lng/lat pair wins over x/y. The
    // flag secondDatum remembers which pair was used, because the hotel's coordinates have to be
    // read in the same datum.
    bool byPosition = false;
    double lat = 0, lng = 0;
    bool secondDatum = false;
    if (!call.has("cityid")) {
        if (call.has("lng") && call.has("lat")) {
            byPosition = true;
            lat = core::text::doubleValue(call.value("lat"));
            lng = core::text::doubleValue(call.value("lng"));
        } else if (call.has("x") && call.has("y")) {
            byPosition = true;
            secondDatum = true;
            lat = core::text::doubleValue(call.value("y"));
            lng = core::text::doubleValue(call.value("x"));
        }
    }
    // Later code dereferences catalog.city(cityId) without a check whenever there is no position,
    // so this refusal has to come first.
    if (!byPosition && (cityId.empty() || catalog.city(cityId) == nullptr))
        return Reply::fail("请选择城市");
    // Dates and the page as the service reads them: a date that is no day of
    // the calendar, a stay that ends before it begins (or is longer than the
    // plans' call takes), or a page before the first, is refused, as the
    // plans' call refuses the same dates.
    if ((!call.value("tm1").empty() || !call.value("tm2").empty()) &&
        !F::stay(call.value("tm1"), call.value("tm2"), call.today()))
        return Reply::fail("入住日期或离店日期有误");
    // A call without a page passes and gets page 1 below.
    if (call.has("page") && call.intValue("page", 0) < 1)
        return Reply::fail("页码有误");
    // In metres, like the distance it is compared with; zero or less falls back to the default.
    double radius = call.has("juli") ? core::text::doubleValue(call.value("juli"))
                                     : SearchEndpoints::kDefaultRadiusMetres;
    if (radius <= 0)
        radius = SearchEndpoints::kDefaultRadiusMetres;

    std::string keyword = core::text::trimWhitespaceAndNewlines(call.value("key"));
    std::string nameWord = core::text::trimWhitespaceAndNewlines(call.value("hotelname"));
    std::set<std::string> ranks = commaList(call.value("rank"));
    // A "0" anywhere in the list lifts the filter, so "0,4" accepts every rank.
    bool anyRank = ranks.empty() || ranks.contains("0");
    std::set<std::string> services = commaList(call.value("services"));
    std::set<std::string> chains = commaList(call.value("lsid"));
    std::set<std::string> hotelIds = commaList(call.value("hotelid"));
    bool withoutFull = call.intValue("roomType", 0) >= 1;
    // A bound sent empty counts as no bound, so a blank maxprice filters nothing out.
    bool hasMin = call.has("minprice") && !call.value("minprice").empty();
    bool hasMax = call.has("maxprice") && !call.value("maxprice").empty();
    double minPrice = core::text::doubleValue(call.value("minprice"));
    double maxPrice = core::text::doubleValue(call.value("maxprice"));

    std::string keyName = byPosition ? "我的位置" : F::text(*catalog.city(cityId), "cname");
    std::vector<Candidate> found;
    // The filters are joined by "and": the first one a hotel fails drops it. Hits are collected in
    // catalogue order, which the stable sorts below keep among equals.
    for (const Json& hotel : catalog.hotels()) {
        Candidate candidate{&hotel, -1};
        if (byPosition) {
            double hLat = F::number(hotel, secondDatum ? "baidu_lat" : "lat");
            double hLng = F::number(hotel, secondDatum ? "baidu_lng" : "lng");
            candidate.distance = F::distanceMetres(lat, lng, hLat, hLng);
            // A hotel exactly at the radius stays in.
            if (candidate.distance > radius)
                continue;
        } else if (F::text(hotel, "ecityid") != cityId) {
            continue;
        }
        if (call.has("esdid") && F::text(hotel, "esdid") != call.value("esdid"))
            continue;
        if (call.has("eareaid") && F::text(hotel, "eareaid") != call.value("eareaid"))
            continue;
        if (call.has("mapbarid")) {
            // The comparison is between JSON values, so the list has to hold texts: a number 12
            // would not equal "12". The keyword search below also reads these ids as texts.
            const Json& near = JsonRead::list(hotel, "mapbarid");
            if (std::find(near.begin(), near.end(), Json(call.value("mapbarid"))) == near.end())
                continue;
        }
        if (!chains.empty() && !chains.contains(F::text(hotel, "lsid")))
            continue;
        if (!hotelIds.empty() && !hotelIds.contains(F::text(hotel, "id")))
            continue;
        if (!anyRank && !ranks.contains(F::text(hotel, "rank")))
            continue;
        double price = F::number(hotel, "min_jiage");
        // Both bounds are inclusive: with 200 and 300, hotels at 200 and at 300 both stay.
        if ((hasMin && price < minPrice) || (hasMax && price > maxPrice))
            continue;
        if (withoutFull && F::text(hotel, "isfull") != "1")
            continue;
        // Each requested service is the name of a hotel field that must read "1", so two services
        // need both fields. An empty set passes every hotel.
        bool servicesMet = std::all_of(services.begin(), services.end(), [&](const std::string& s) {
            return F::text(hotel, s.c_str()) == "1";
        });
        if (!servicesMet)
            continue;
        if (!nameWord.empty() && !contains(F::text(hotel, "hotelname"), nameWord) &&
            !contains(F::text(hotel, "shortname"), nameWord))
            continue;
        if (!keyword.empty()) {
            // One hit is enough, in any of the five fields or in the name of a landmark listed for
            // the hotel. An id the catalogue does not know has no area and is passed over.
            bool matches = false;
            for (const char* key : {"hotelname", "shortname", "address", "esdname", "eareaname"})
                matches = matches || contains(F::text(hotel, key), keyword);
            for (const auto& id : JsonRead::list(hotel, "mapbarid")) {
                auto landmark = catalog.area(id.get<std::string>());
                matches = matches || (landmark.area && contains(F::text(*landmark.area, "name"), keyword));
            }
            if (!matches)
                continue;
        }
        found.push_back(candidate);
    }

    // The search's name for what was looked for.
    for (const char* areaKey : {"esdid", "eareaid", "mapbarid"}) {
        // Later matches overwrite earlier ones, so mapbarid wins over eareaid and eareaid over
        // esdid; the chain, then hotelname and key follow with rising priority. An unknown id
        // leaves the name as it was.
        if (call.has(areaKey)) {
            auto area = catalog.area(call.value(areaKey));
            if (area.area)
                keyName = F::text(*area.area, "name");
        }
    }
    // With several chains the first in text order gives the name: for "9,10" that is "10".
    if (!chains.empty() && catalog.chain(*chains.begin()))
        keyName = F::text(*catalog.chain(*chains.begin()), "name");
    if (!keyword.empty())
        keyName = keyword;
    else if (!nameWord.empty())
        keyName = nameWord;

    // 1 sorts by price upwards, 2 by price downwards, 3 by score from the highest. Any other value
    // means nearest first for a position and catalogue order for a city.
    int order = call.intValue("px", 0);
    auto price = [](const Candidate& c) { return F::number(*c.hotel, "min_jiage"); };
    if (order == 1)
        std::stable_sort(found.begin(), found.end(), [&](auto& a, auto& b) { return price(a) < price(b); });
    else if (order == 2)
        std::stable_sort(found.begin(), found.end(), [&](auto& a, auto& b) { return price(a) > price(b); });
    else if (order == 3)
        std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) {
            return F::number(*a.hotel, "comment_scores") > F::number(*b.hotel, "comment_scores");
        });
    else if (byPosition)
        std::stable_sort(found.begin(), found.end(),
                         [](auto& a, auto& b) { return a.distance < b.distance; });

    std::vector<Json> entries;
    for (const auto& candidate : found) {
        // Metres become kilometres with two decimals, so 1234 gives "1.23"; the -1 of a city
        // search gives an empty text.
        std::string juli =
            candidate.distance < 0 ? "" : core::text::formatFixed(candidate.distance / 1000.0, 2);
        entries.push_back(F::listEntry(*candidate.hotel, juli, true, call.state()));
    }
    int pages = 0;
    int pageSize = call.intValue("pagesize", SearchEndpoints::kDefaultPageSize);
    // Paging comes after all entries are built, because total counts every hit and not just those
    // on this page.
    Json hotels = F::page(entries, call.intValue("page", 1), pageSize, &pages);
    Json result = Json::object();
    result["total"] = static_cast<int>(entries.size());
    result["pages"] = pages;
    result["keyname"] = keyName;
    result["hotels"] = std::move(hotels);
    return Reply::ok(result);
}

Reply recommended(Call& call) {
    const Catalog& catalog = call.catalog();
    std::string cityId = call.value("cityid");
    if (catalog.city(cityId) == nullptr)
        return Reply::fail("城市不存在");
    std::vector<const Json*> hotels;
    for (const Json& hotel : catalog.hotels()) {
        if (HotelFacts::text(hotel, "ecityid") == cityId && HotelFacts::text(hotel, "isfull") == "1")
            hotels.push_back(&hotel);
    }
    std::stable_sort(hotels.begin(), hotels.end(), [](const Json* a, const Json* b) {
        return HotelFacts::number(*a, "comment_scores") > HotelFacts::number(*b, "comment_scores");
    });
    Json result = Json::array();
    // At most five hotels, the best scored first; a city with fewer gives a shorter list, and one
    // with none an empty list.
    for (std::size_t i = 0; i < hotels.size() && i < 5; ++i)
        result.push_back(HotelFacts::listEntry(*hotels[i], "", false, call.state()));
    return Reply::ok(result);
}

} // namespace

void SearchEndpoints::addTo(EndpointTable& table) {
    table.get("/v20/search.php", {}, std::nullopt, search);
    // The code for this call covers the cityid followed by the salt, so a client has to sign
    // exactly the value it sends.
    table.get("/v20/getRecommendHotelByCityId.php", {"cityid"}, Signature::code({"cityid"}), recommended);
}

} // namespace booking
