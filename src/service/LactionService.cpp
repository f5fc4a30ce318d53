/*
 * Sends four GET calls for the city side of the search and keeps each reply in a property of its
 * own. Each call records its state, begins the parameters for its address, adds them and sends;
 * parseJSON later reads the state back to choose the property. The object holds one state at a
 * time, so a reply is filed under the operation recorded last.
 */
#include "service/LactionService.h"

#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

using core::Value;

LactionService::LactionService()
    : ServiceBase(kLactionServiceHandle) {}

void LactionService::getCityList() {
    setCallState(kCityList);
    InitCommonParamsWithURLNew(m_constants.getCitylists());
    addParam("os", Constants::kDefaultOs);
    addParam("code", Constants::requestCode({}));
    sendGet();
}

void LactionService::getJianChe(const Value& dic) {
    setCallState(kJianChe);
    InitCommonParamsWithURLNew(m_constants.getJianChe());
    addParam("ecityid", dic["ecityid"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["ecityid"]}));
    sendGet();
}

void LactionService::getAddressByLatLng(const Value& dic) {
    setCallState(kAddressByLatLng);
    InitCommonParamsWithURLNew(m_constants.getAddressByLatLng());
    addParam("lat", dic["lat"]);
    addParam("lng", dic["lng"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["lat"], dic["lng"]}));
    sendGet();
}

void LactionService::getSuggestKeyOrHotel(const Value& dic) {
    setCallState(kSuggestKeyOrHotel);
    InitCommonParamsWithURLNew(m_constants.getSuggestKeyOrHotel());
    addParam("ecityid", dic["ecityid"]);
    addParam("row", dic["row"]);
    addParam("type", dic["type"]);
    const Value& key = dic["key"];
    // The key is escaped here, so callers pass plain text. It is not part of the code, which
    // covers the ecityid alone.
    addParam("key", ReplyFields::percentEncoded(key));
    addParam("os", dic["os"]);
    addParam("code", requestCode({dic["ecityid"]}));
    sendGet();
}

void LactionService::parseJSON(const std::string& text) {
    const Value reply = json::JSONValue(text);
    // Not const, because the getJianChe case filters two lists inside it before keeping it.
    Value payload = ReplyFields::payload(reply);
    switch (lactionServiceState()) {
    case kCityList:
        m_city_arrs = ReplyFields::objectsOnly(payload);
        // The raw payload is judged, not the filtered list: an array whose entries were all left
        // out still counts as an array.
        judgeRead(reply, payload.isArray());
        break;
    case kJianChe:
        ReplyFields::keepObjectsOnly(payload, "location");
        ReplyFields::keepObjectsOnly(payload, "hotels");
        m_JianChe = payload;
        judgeRead(reply, payload.isDictionary());
        break;
    case kAddressByLatLng:
        m_loction_city_dic = payload;
        judgeRead(reply, payload.isDictionary());
        break;
    case kSuggestKeyOrHotel:
        m_suggest_array = ReplyFields::objectsOnly(payload);
        judgeRead(reply, payload.isArray());
        break;
    default:
        break;
    }
}

} // namespace lirvo
