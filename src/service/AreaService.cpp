/*
 * Fetches places of one kind per call and files them in the container kept for that kind. A call
 * stores its state, builds the request and sends it; the reply comes back to parseJSON as bare
 * text, and the stored state alone decides which parse method reads it. That method turns JSON
 * entries into items through the small makers below and refills its container in place, so whoever
 * holds the shared pointer sees the new entries.
 */
#include "service/AreaService.h"

#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

namespace {

// Empties `list` and makes one item per object of `entries`, in reply order
// (entries that are not objects are left out).
template <class Item, class Make> void refill(ItemList<Item>& list, const core::Value& entries, Make make) {
    // Clearing comes before the entries are looked at, so the old items go even when the new list
    // is empty. The list object itself stays, which keeps the pointers held by callers valid.
    list.clear();
    for (const core::Value& entry : entries.itemsView()) {
        if (entry.isDictionary())
            list.push_back(make(entry));
    }
}

std::shared_ptr<CBDItem> districtOf(const core::Value& entry) {
    auto item = std::make_shared<CBDItem>();
    item->cbdId = entry["sid"];
    item->cityId = entry["cid"];
    item->cbdName = entry["cbdName"];
    item->cbdHotels = entry["hotelnum"];
    item->cbdNameAb = entry["suoxie"];
    item->cbdNameFirst = entry["abcd"];
    item->cbdNameFull = entry["pinyin"];
    return item;
}

// Serves both getPilotStation and getLableByAri, since parseLable reads either reply: a key
// changed here changes both.
std::shared_ptr<PilotItem> pilotOf(const core::Value& entry) {
    auto item = std::make_shared<PilotItem>();
    item->pilotType = entry["classname"];
    item->pilotName = entry["name"];
    item->pilotId = entry["id"];
    item->pilotBaiDuLat = entry["baidu_lat"];
    item->pilotBaiDuLng = entry["baidu_lng"];
    return item;
}

// Two city ids are kept apart: "cityid" becomes cityOldId and "ecityid" becomes cityId.
// getPilotStation asks for the old one by that name, so the two must not be swapped.
std::shared_ptr<SubwayItem> lineOf(const core::Value& entry) {
    auto item = std::make_shared<SubwayItem>();
    item->subWayId = entry["zhuantiid"];
    item->subWayName = entry["title"];
    item->cityOldId = entry["cityid"];
    item->cityOldName = entry["cityname"];
    item->cityId = entry["ecityid"];
    item->cityName = entry["ecityname"];
    item->subWayPaiXu = entry["paixu"];
    item->subWayType = entry["typename"];
    return item;
}

// Here subWayId comes from the entry's "id" and cityId from "cityid", while lineOf fills its
// fields of the same names from "zhuantiid" and "ecityid". Equal field names in the two item types
// do not mean equal sources.
std::shared_ptr<StationItem> stationOf(const core::Value& entry) {
    auto item = std::make_shared<StationItem>();
    item->subWayId = entry["id"];
    item->stationName = entry["title"];
    item->stationMapId = entry["ditie"];
    item->subWayName = entry["ditietitle"];
    item->stationPaiXu = entry["paixu"];
    item->cityId = entry["cityid"];
    return item;
}

std::shared_ptr<BrandItem> chainOf(const core::Value& entry) {
    auto item = std::make_shared<BrandItem>();
    item->brandId = entry["id"];
    item->brandName = entry["lsname"];
    item->brandHotelName = entry["liansuo"];
    item->brandImage = entry["tupian"];
    item->brandHotels = entry["hotelnum"];
    item->brandHotel = entry["ls"];
    item->brandNameAb = entry["suoxie"];
    item->brandNameFirst = entry["abcd"];
    item->brandNameFull = entry["pinyin"];
    return item;
}

std::shared_ptr<AreaItem> areaOf(const core::Value& entry) {
    auto item = std::make_shared<AreaItem>();
    item->areaId = entry["areaid"];
    item->cityId = entry["cityid"];
    item->areaName = entry["areaname"];
    // This reply spells the key "hotelNum", while districtOf and chainOf read "hotelnum". JSON
    // keys are case-sensitive, so each spelling has to stay as it is.
    item->areaHotels = entry["hotelNum"];
    return item;
}

std::shared_ptr<SearchAutoItem> suggestionOf(const core::Value& entry) {
    auto item = std::make_shared<SearchAutoItem>();
    item->type = entry["type"];
    item->name = entry["value"];
    item->autoId = entry["id"];
    return item;
}

} // namespace

AreaService::AreaService()
    : ServiceBase(kAreaServiceHandle) {}

// ---- the calls -----------------------------------------------------------

void AreaService::startGet(State state, const std::string& path) {
    // parseJSON is given nothing but the text, so the state has to be in place before the request
    // is sent.
    setCallState(static_cast<int>(state));
    InitCommonParamsWithURL(path);
}

// The parameter is spelled "cityId" here and in getAreaList, but "cityid" in getSubwayList and
// getBrandList, though all four take it from the caller's "cityId".
void AreaService::getCbdList(const core::Value& dic) {
    startGet(kCbdState, m_constants.cbdApi());
    addParam("cityId", dic["cityId"]);
    addParam("agentId", dic["agentId"]);
    addParam("agentKey", dic["agentKey"]);
    sendGet();
}

void AreaService::getPilotStation(const core::Value& dic) {
    startGet(kPilotStationState, m_constants.trafficApi());
    addParam("cityid", dic["cityOldId"]);
    sendGet();
}

void AreaService::getLableByAri(const core::Value& dic) {
    // The state is set directly rather than through startGet, because the gateway is given as a
    // full address with its host, not as a path.
    setCallState(kLableState);
    InitCommonParamsWithAddress(m_constants.apiHostNameNew());
    addParam("method", kLableMethod, true);
    addParam("cityid", dic["cid"], true);
    addParam("agent_id", dic["agentid"], true);
    addParam("agent_md", dic["agentmd"], true);
    addParam("classid", Constants::kGatewayClassId, true);
    sendGet();
}

void AreaService::getSubwayList(const core::Value& dic) {
    startGet(kSubwayState, m_constants.subwayLineApi());
    addParam("cityid", dic["cityId"]);
    sendGet();
}

void AreaService::getSubWayStation(const core::Value& dic) {
    startGet(kSubwayStationState, m_constants.subwayStationApi());
    addParam("lineid", dic["subWayId"]);
    sendGet();
}

void AreaService::getBrandList(const core::Value& dic) {
    startGet(kBrandState, m_constants.liansuoApi());
    addParam("cityid", dic["cityId"]);
    addParam("agent_id", dic["agentId"]);
    addParam("agent_md", dic["agentKey"]);
    sendGet();
}

void AreaService::getAreaList(const core::Value& dic) {
    startGet(kAreaState, m_constants.areaApi());
    addParam("cityId", dic["cityId"]);
    sendGet();
}

void AreaService::getSearchAuto(const core::Value& dic) {
    startGet(kSearchAutoState, m_constants.searchAuto());
    addParam("ecityid", dic["cityId"]);
    addParam("s", ReplyFields::percentEncoded(dic["searchData"])); // a missing word: no "s"
    sendGet();
}

// ---- the replies -----------------------------------------------------------

void AreaService::parseJSON(const std::string& text) {
    // Read as unsigned so that one comparison rejects both ends: 8 is above 7, and -1 turns into a
    // huge number. Such a reply is dropped before its text is parsed.
    const unsigned state = areaServiceState();
    if (state > kSearchAutoState)
        return;
    core::Value reply = json::JSONValue(text);
    switch (state) {
    case kCbdState:
        parseCBD(reply);
        break;
    case kPilotStationState:
    case kLableState:
        parseLable(reply);
        break;
    case kSubwayState:
        parseSubway(reply);
        break;
    case kSubwayStationState:
        parseSWStation(reply);
        break;
    case kBrandState:
        parseBrand(reply);
        break;
    case kAreaState:
        parsecityArea(reply);
        break;
    case kSearchAutoState:
        parseSearchByAuto(reply);
        break;
    default:
        break;
    }
}

void AreaService::parseCBD(const core::Value& reply) {
    m_cityCbdDic->fill(reply["reqdata"], districtOf, [](std::size_t, const ItemList<CBDItem>&) {});
}

void AreaService::parseBrand(const core::Value& reply) {
    m_brandDic->fill(reply["reqdata"], chainOf, [](std::size_t, const ItemList<BrandItem>&) {});
}

void AreaService::parseLable(const core::Value& reply) {
    // Only a list replaces the points: a refusal keeps what the screen shows.
    const core::Value& points = reply["reqdata"];
    if (points.isArray())
        refill(*m_pilotArray, points, pilotOf);
}

// There is no list check as in parseLable: a reply without "reqdata" still clears the lines of the
// previous one. Stations and areas below behave the same way.
void AreaService::parseSubway(const core::Value& reply) {
    refill(*m_citySubWayArray, reply["reqdata"], lineOf);
}

void AreaService::parseSWStation(const core::Value& reply) {
    refill(*m_subWayStationArray, reply["reqdata"], stationOf);
}

void AreaService::parsecityArea(const core::Value& reply) {
    refill(*m_cityAreaArray, reply["reqdata"], areaOf);
}

void AreaService::parseSearchByAuto(const core::Value& reply) {
    // The suggestions come without an envelope.
    const core::Value& suggestions = reply["info"];
    // An empty "info" list clears the old suggestions; a missing one, or one that is no list,
    // leaves them standing.
    if (suggestions.isArray())
        refill(*m_searchAutoArray, suggestions, suggestionOf);
}

} // namespace lirvo
