/*
 * Answers the questions a client has before it searches for hotels: which cities there are, which
 * city a position belongs to, and which districts, landmarks, chains and hotels can narrow a
 * search in a city. The handlers only read the catalogue and keep nothing between calls. Those
 * that take a city refuse an unknown one first, so an empty list means a known city with nothing
 * to offer. A shared table of area kinds ties the catalogue's keys to the names shown and to the
 * search parameters.
 */
#include "booking/PlaceEndpoints.h"
#include "booking/JsonRead.h"

#include "booking/HotelFacts.h"
#include "core/Text.h"

#include <algorithm>
#include <set>

namespace booking {

namespace {

using F = HotelFacts;

// The four kinds of districts and landmarks, with the search parameter that
// carries an entry's id.
struct AreaKind {
    // Serves both as the key of the list in a city's areas and as the type that clients send to
    // areasOfKind, so the two cannot be changed apart.
    const char* kind;
    const char* name;
    // Not unique: the last two kinds share "mapbarid", so an entry's kind cannot be told from its
    // parameter.
    const char* searchParameter;
};
constexpr AreaKind kAreaKinds[] = {
    {"shangyequ", "商业区", "esdid"},
    {"xingzhengqu", "行政区", "eareaid"},
    {"jingdianzhoubian", "景点周边", "mapbarid"},
    {"huochejichang", "火车站/机场", "mapbarid"},
};

Json idAndName(const Json& entry) {
    return {{"id", F::text(entry, "id")}, {"name", F::text(entry, "name")}};
}

// Returns pointers to the catalogue's own entries, not copies, so they must not outlive it. A city
// without hotels gives an empty vector.
std::vector<const Json*> hotelsOf(const Catalog& catalog, const std::string& cityId) {
    std::vector<const Json*> hotels;
    for (const auto& hotel : catalog.hotels()) {
        if (F::text(hotel, "ecityid") == cityId)
            hotels.push_back(&hotel);
    }
    return hotels;
}

// The chains with hotels in a city, optionally of one category, in data order.
Json chainsIn(const Catalog& catalog, const std::string& cityId, const std::string* category) {
    // Chain ids are gathered first and the chains walked afterwards, so a chain with five hotels
    // in the city is listed once. A null category means no filter.
    std::set<std::string> present;
    for (const Json* hotel : hotelsOf(catalog, cityId))
        present.insert(F::text(*hotel, "lsid"));
    Json result = Json::array();
    for (const auto& chain : catalog.chains()) {
        if (!present.contains(F::text(chain, "id")))
            continue;
        if (category && F::text(chain, "category") != *category)
            continue;
        result.push_back(idAndName(chain));
    }
    return result;
}

Reply cityList(Call& call) {
    Json result = Json::array();
    for (const auto& city : call.catalog().cities()) {
        Json entry = Json::object();
        for (const char* key : {"cname", "ecityid", "abcd", "pinyin", "suoxie"})
            entry[key] = F::text(city, key);
        result.push_back(std::move(entry));
    }
    return Reply::ok(result);
}

// Builds two groups, location and hotels, where each entry pairs a list with the search parameter
// that takes the ids in it. A kind without entries is still sent, with an empty list.
Reply keywordCategories(Call& call) {
    const Catalog& catalog = call.catalog();
    std::string cityId = call.value("ecityid");
    const Json* areas = catalog.areasOf(cityId);
    if (areas == nullptr)
        return Reply::fail("城市不存在");
    Json location = Json::array();
    for (const auto& kind : kAreaKinds) {
        Json list = Json::array();
        for (const auto& entry : JsonRead::list(*areas, kind.kind))
            list.push_back(idAndName(entry));
        location.push_back({{"name", kind.name}, {"key", kind.searchParameter}, {"list", list}});
    }
    std::vector<const Json*> popular = hotelsOf(catalog, cityId);
    // Best score first. The stable sort keeps catalogue order among equals: scores 4.2, 4.8, 4.2
    // come out as the second, first and third hotel, so the cut below gives the same hotels on
    // each call.
    std::stable_sort(popular.begin(), popular.end(), [](const Json* a, const Json* b) {
        return F::number(*a, "comment_scores") > F::number(*b, "comment_scores");
    });
    // The size test matters: resizing a shorter vector would fill it up with null pointers, which
    // the loop below dereferences.
    if (popular.size() > PlaceEndpoints::kPopularHotels)
        popular.resize(PlaceEndpoints::kPopularHotels);
    Json popularList = Json::array();
    for (const Json* hotel : popular)
        popularList.push_back({{"id", F::text(*hotel, "id")}, {"name", F::text(*hotel, "shortname")}});
    Json hotels = Json::array();
    hotels.push_back({{"name", "连锁品牌"}, {"key", "lsid"}, {"list", chainsIn(catalog, cityId, nullptr)}});
    hotels.push_back({{"name", "热门酒店"}, {"key", "hotelid"}, {"list", popularList}});
    return Reply::ok({{"location", location}, {"hotels", hotels}});
}

// Finds the nearest city by measuring the distance to each one, then repeats the search among that
// city's business districts to word the address. A position exactly kServiceRangeMetres away is
// still served.
Reply positionToCity(Call& call) {
    double lat = core::text::doubleValue(call.value("lat"));
    double lng = core::text::doubleValue(call.value("lng"));
    const Json* nearest = nullptr;
    double distance = 0;
    for (const auto& city : call.catalog().cities()) {
        double d = F::distanceMetres(lat, lng, F::number(city, "lat"), F::number(city, "lng"));
        // The null test lets the first city in, since the starting distance of 0 is no
        // measurement. On a tie the earlier city stays.
        if (nearest == nullptr || d < distance) {
            nearest = &city;
            distance = d;
        }
    }
    if (nearest == nullptr || distance > PlaceEndpoints::kServiceRangeMetres)
        return Reply::fail("当前位置不在服务范围内");
    Json result = Json::object();
    result["name"] = F::text(*nearest, "cname");
    result["ecityid"] = F::text(*nearest, "ecityid");
    // The business district nearest to the position, as the place's street-level name.
    const Json* district = nullptr;
    double best = 0;
    if (const Json* areas = call.catalog().areasOf(F::text(*nearest, "ecityid"))) {
        for (const auto& entry : JsonRead::list(*areas, "shangyequ")) {
            double d = F::distanceMetres(lat, lng, F::number(entry, "lat"), F::number(entry, "lng"));
            if (district == nullptr || d < best) {
                district = &entry;
                best = d;
            }
        }
    }
    // The address joins city name, district name and "附近" (nearby); it is empty when the city has
    // no business districts, and the call still succeeds.
    result["address"] =
        district ? F::text(*nearest, "cname") + F::text(*district, "name") + "附近" : std::string();
    return Reply::ok(result);
}

// Names match anywhere in the text and as typed, pinyin only from its start and in lower case:
// "Bei" finds the pinyin "beijing", "jing" does not. An empty word would match every entry, so
// suggestions returns before it gets here.
bool matchesWord(const Json& entry, const std::string& word, const std::string& lowerWord) {
    return F::text(entry, "name").find(word) != std::string::npos ||
           F::text(entry, "shortname").find(word) != std::string::npos ||
           core::text::hasPrefix(F::text(entry, "pinyin"), lowerWord);
}

Reply suggestions(Call& call) {
    const Catalog& catalog = call.catalog();
    std::string cityId = call.value("ecityid");
    const Json* areas = catalog.areasOf(cityId);
    if (areas == nullptr)
        return Reply::fail("城市不存在");
    std::string word = core::text::trimWhitespaceAndNewlines(call.value("key"));
    std::string lowerWord = core::text::toLowerAscii(word);
    // Requests outside 1 to 100 are pulled to the nearer end instead of refused, so a row of 0
    // still gives one suggestion.
    int rows = std::clamp(call.intValue("row", PlaceEndpoints::kDefaultSuggestions), 1, 100);
    Json result = Json::array();
    // Captures result by reference, so each call sees the current count.
    auto full = [&] { return static_cast<int>(result.size()) >= rows; };
    // Comes after the city check, so an unknown city fails even with an empty key.
    if (word.empty())
        return Reply::ok(result);
    // Type "2" searches hotels, by full and short name but not by pinyin; any other type, or none,
    // searches the areas.
    if (call.value("type") == "2") {
        for (const Json* hotel : hotelsOf(catalog, cityId)) {
            if (full())
                break;
            if (F::text(*hotel, "hotelname").find(word) != std::string::npos ||
                F::text(*hotel, "shortname").find(word) != std::string::npos)
                result.push_back({{"id", F::text(*hotel, "id")}, {"name", F::text(*hotel, "hotelname")}});
        }
    } else {
        // The kinds share one limit in table order: with 3 rows and two matching business
        // districts, a single place is left for the other kinds. Once full, the remaining entries
        // are passed over without being compared.
        for (const auto& kind : kAreaKinds) {
            for (const auto& entry : JsonRead::list(*areas, kind.kind)) {
                if (!full() && matchesWord(entry, word, lowerWord))
                    result.push_back(idAndName(entry));
            }
        }
    }
    return Reply::ok(result);
}

// The city only has to exist; the categories are the same for all cities, even where a category
// has no chain.
Reply brandCategories(Call& call) {
    if (call.catalog().city(call.value("ecityid")) == nullptr)
        return Reply::fail("城市不存在");
    Json result = Json::array();
    for (const auto& category : call.catalog().chainCategories())
        result.push_back({{"name", F::text(category, "name")}, {"key", F::text(category, "key")}});
    return Reply::ok(result);
}

Reply chainsOfCategory(Call& call) {
    if (call.catalog().city(call.value("ecityid")) == nullptr)
        return Reply::fail("城市不存在");
    std::string category = call.value("type");
    // An unknown category is not an error and gives an empty list. The pointer is never null here,
    // so an empty type does not switch the filter off.
    return Reply::ok(chainsIn(call.catalog(), call.value("ecityid"), &category));
}

Reply areaKinds(Call& call) {
    if (call.catalog().city(call.value("cityid")) == nullptr)
        return Reply::fail("城市不存在");
    Json result = Json::array();
    // Here "key" is the kind itself, to be sent back as the type of areasOfKind, whereas in
    // keywordCategories "key" is a search parameter.
    for (const auto& kind : kAreaKinds)
        result.push_back({{"name", kind.name}, {"key", kind.kind}});
    return Reply::ok(result);
}

Reply areasOfKind(Call& call) {
    const Json* areas = call.catalog().areasOf(call.value("cityid"));
    if (areas == nullptr)
        return Reply::fail("城市不存在");
    std::string type = call.value("type");
    // The type comes from the client and is used as a JSON key below, so it is first held against
    // the table. That also tells a wrong type, which fails, from a kind without entries, which
    // gives an empty list.
    bool known = std::any_of(std::begin(kAreaKinds), std::end(kAreaKinds),
                             [&](const AreaKind& kind) { return type == kind.kind; });
    if (!known)
        return Reply::fail("筛选类型有误");
    Json result = Json::array();
    for (const auto& entry : JsonRead::list(*areas, type.c_str()))
        result.push_back(idAndName(entry));
    return Reply::ok(result);
}

} // namespace

// The last two routes call the city "cityid", the others "ecityid", and their handlers read just
// that spelling. For getShaiXuan the signature names the city alone, not the type.
void PlaceEndpoints::addTo(EndpointTable& table) {
    table.get("/v20/getCitylists.php", {}, Signature::code({}), cityList);
    table.get("/v20/checkByCity.php", {"ecityid"}, Signature::code({"ecityid"}), keywordCategories);
    table.get("/v20/getAddressByLatLng.php", {"lat", "lng"}, Signature::code({"lat", "lng"}), positionToCity);
    table.get("/v20/getSuggestKeyOrHotel.php", {"ecityid"}, Signature::code({"ecityid"}), suggestions);
    table.get("/v20/checkPinPaiByCity.php", {"ecityid"}, Signature::code({"ecityid"}), brandCategories);
    table.get("/v20/getLiansuoByCity.php", {"ecityid", "type"}, Signature::code({"ecityid", "type"}),
              chainsOfCategory);
    table.get("/v20/checkSqDibiao.php", {"cityid"}, Signature::code({"cityid"}), areaKinds);
    table.get("/v20/getShaiXuan.php", {"type", "cityid"}, Signature::code({"cityid"}), areasOfKind);
}

} // namespace booking
