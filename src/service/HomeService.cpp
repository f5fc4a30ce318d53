/*
 * Builds the hotel search and the recommended-hotel request from a caller's dictionary and turns
 * the replies into hotel lists. Each call first records its state, by which parseJSON later picks
 * the parser. Both parsers judge the reply before reading hotels from it, but they treat the
 * previous list differently when a reply is refused.
 */
#include "service/HomeService.h"

#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

#include <algorithm>

namespace lirvo {

namespace {
using R = ReplyFields;
} // namespace

HomeService::HomeService()
    : ServiceBase(kHomeServiceHandle) {}

void HomeService::searchHotelList(const core::Value& dic) {
    setCallState(kSearchState);
    InitCommonParamsWithURL(m_constants.searchAPI());
    // One kind of place is sent, the first that is complete: city, then "lng" with "lat", then "x"
    // with "y". A dictionary with "cityId" and coordinates searches by city, and its "juli" is not
    // sent.
    if (R::has(dic, "cityId")) {
        addParam("cityid", dic["cityId"]);
    } else if (R::has(dic, "lng") && R::has(dic, "lat")) {
        addParam("lng", dic["lng"]);
        addParam("lat", dic["lat"]);
        if (R::has(dic, "juli"))
            addParam("juli", dic["juli"]);
    } else if (R::has(dic, "x") && R::has(dic, "y")) {
        addParam("x", dic["x"]);
        addParam("y", dic["y"]);
        if (R::has(dic, "juli"))
            addParam("juli", dic["juli"]);
    }
    if (R::has(dic, "page"))
        addParam("page", dic["page"]);
    if (R::has(dic, "startTime"))
        addParam("tm1", dic["startTime"]);
    if (R::has(dic, "endTime"))
        addParam("tm2", dic["endTime"]);
    if (R::has(dic, "minprice"))
        addParam("minprice", dic["minprice"]);
    if (R::has(dic, "maxprice"))
        addParam("maxprice", dic["maxprice"]);
    if (R::has(dic, "key"))
        addParam("key", R::percentEncoded(dic["key"]));
    if (R::has(dic, "hotelname"))
        addParam("hotelname", R::percentEncoded(dic["hotelname"]));
    // The area and hotel filters name their own parameter: "esdid", "eareaid", "mapbarid", ...
    if (R::has(dic, "areaKey"))
        addParam(dic["areaKey"].stringValue(), dic["areaId"]);
    if (R::has(dic, "hotelKey"))
        addParam(dic["hotelKey"].stringValue(), dic["hotelid"]);
    if (R::has(dic, "services"))
        addParam("services", dic["services"]);
    if (R::has(dic, "roomType"))
        addParam("roomType", dic["roomType"]);
    if (R::has(dic, "sequence"))
        addParam("px", dic["sequence"]);
    if (R::has(dic, "rank"))
        addParam("rank", dic["rank"]);
    if (R::has(dic, "lsid"))
        addParam("lsid", dic["lsid"]);
    addParam("os", R::valueOr(dic, "os", Constants::kDefaultOs));
    addParam("agent_id", R::valueOr(dic, "agentId", Constants::kAgentId));
    if (R::has(dic, "pageSize"))
        addParam("pagesize", dic["pageSize"]);
    sendGet();
}

void HomeService::searchCommendHotelList(const core::Value& dic) {
    setCallState(kCommendState);
    InitCommonParamsWithURL(m_constants.searchCommendAPI());
    addParam("cityid", dic["cityId"]);
    if (R::has(dic, "startTime"))
        addParam("tm1", dic["startTime"]);
    if (R::has(dic, "endTime"))
        addParam("tm2", dic["endTime"]);
    addParam("agent_id", R::valueOr(dic, "agentId", Constants::kAgentId));
    addParam("os", R::valueOr(dic, "os", Constants::kDefaultOs));
    // The caller's own "code" wins; otherwise the code is computed from the city id alone, the
    // same value sent as "cityid".
    addParam("code", R::valueOr(dic, "code", requestCode({dic["cityId"]})));
    sendGet();
}

void HomeService::parseJSON(const std::string& text) {
    switch (homeServiceState()) {
    case kSearchState:
        parseSearch(text);
        break;
    case kCommendState:
        parseSearchCommend(text);
        break;
    default:
        break;
    }
}

void HomeService::parseSearch(const std::string& text) {
    core::Value reply = json::JSONValue(text);
    // Each reply replaces the page, whatever it holds: the list screen keeps its own list.
    m_hotelsArray->clear();
    const core::Value& result = reply["result"];
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isDictionary());
    m_searchAccepted = readVerdict().isAnswered();
    if (!m_searchAccepted)
        return;
    // Counts below zero count nothing: no "全部（-5）", no pages to ask for.
    if (result.contains("total"))
        m_totalHotel = std::max(0, result["total"].intValue());
    if (result.contains("pages"))
        m_totalPage = std::max(0, result["pages"].intValue());
    if (result.contains("keyname"))
        m_keyName = ReplyFields::text(result["keyname"]);
    const core::Value& hotels = result["hotels"];
    // The counts are already updated here, so an accepted reply without hotels still reports its
    // totals with an empty list.
    if (!R::isNonEmptyArray(hotels))
        return;
    // A hotel naming no id is no row a user could open.
    for (const core::Value& hotel : hotels.itemsView()) {
        if (ReplyFields::isEntry(hotel, "id"))
            m_hotelsArray->push_back(HotelItem::fromHotel(hotel, true));
    }
}

void HomeService::parseSearchCommend(const std::string& text) {
    core::Value reply = json::JSONValue(text);
    const core::Value& result = reply["result"];
    // Here "result" is itself the array of hotels, where the search expects a dictionary holding
    // "hotels".
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isArray());
    if (!readVerdict().isAnswered())
        return;
    // Cleared only after acceptance, so a refused reply keeps the recommendations already held; an
    // accepted empty array does clear them.
    m_commendHotelsArray->clear();
    for (const core::Value& hotel : result.itemsView()) {
        if (ReplyFields::isEntry(hotel, "id"))
            m_commendHotelsArray->push_back(HotelItem::fromHotel(hotel, false));
    }
}

} // namespace lirvo
