/*
 * Fetches the two photo lists, hotels and stays, and refills one shared list with the entries of
 * the latest reply. Both requests go through sendList, which records the state that parseJSON uses
 * to choose the parser. Both parsers start with successfulResult, which empties the list and
 * judges the reply before any entry is added.
 */
#include "service/MyPhotoService.h"

#include "core/ValueText.h"
#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

void MyPhotoService::getMyPhotoHotelList(const core::Value& dic) {
    sendList(kHotelListState, m_constants.myPhotoHotelListAPI(), dic, {"userid", "page", "pagesize", "key"});
}

void MyPhotoService::getMyPhotoWallList(const core::Value& dic) {
    sendList(kPhotoWallState, m_constants.myPhotoWallListAPI(), dic,
             {"userid", "hotelid", "page", "pagesize", "key"});
}

void MyPhotoService::sendList(unsigned state, const std::string& path, const core::Value& dic,
                              std::initializer_list<const char*> names) {
    setCallState(static_cast<int>(state));
    InitCommonParamsWithURL(path);
    for (const char* name : names)
        addParam(name, dic[name], true);
    // The code is made from the userid alone, whichever names were sent; a missing userid counts
    // as empty text here.
    const core::Value& userid = dic["userid"];
    addParam("code", core::Value(Constants::requestCode({core::textOrEmpty(userid)})));
    addParam("os", core::Value(Constants::kDefaultOs));
    sendGet();
}

void MyPhotoService::parseJSON(const std::string& text) {
    switch (myPhotoServiceState()) {
    case kHotelListState:
        // The parsed reply is a temporary that lasts until this call returns, which is long enough
        // for the pointer into it that successfulResult hands back.
        parsePhotoHotel(json::JSONValue(text));
        break;
    case kPhotoWallState:
        parsePhotoWall(json::JSONValue(text));
        break;
    default:
        break;
    }
}

// The returned pointer leads into the caller's reply, so it must not be kept longer than that
// reply. The list is emptied in place, and holders of the shared pointer see it empty even when
// the read fails.
const core::Value* MyPhotoService::successfulResult(const core::Value& reply, std::string_view listKey) {
    // Whatever the reply holds, the last page is gone.
    m_myPhotoHotelArray->clear();
    const core::Value& result = reply["result"];
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isDictionary() &&
                         (result[listKey].isNull() || result[listKey].isArray()));
    if (!readVerdict().isAnswered())
        return nullptr;
    // Reached only by an answered read; after a failure the page count of the earlier reply stays.
    m_totalPage = result["pages"];
    return &result;
}

void MyPhotoService::parsePhotoHotel(const core::Value& reply) {
    const core::Value* result = successfulResult(reply, "hotels");
    if (result == nullptr)
        return;
    for (const core::Value& entry : (*result)["hotels"].itemsView()) {
        if (!entry.isDictionary())
            continue;
        // The members are filled by position, so this order must match the field order of
        // MyPhotoHotelItem.
        m_myPhotoHotelArray->emplace_back(std::make_shared<MyPhotoHotelItem>(MyPhotoHotelItem{
            entry["hid"], entry["hotelname"], entry["nums"], entry["picture"], entry["uptime"]}));
    }
}

void MyPhotoService::parsePhotoWall(const core::Value& reply) {
    const core::Value* result = successfulResult(reply, "orders");
    if (result == nullptr)
        return;
    for (const core::Value& entry : (*result)["orders"].itemsView()) {
        if (!entry.isDictionary())
            continue;
        auto stay = std::make_shared<MyPhotoWallItem>();
        stay->orderId = entry["orderid"];
        const core::Value& pics = entry["pics"];
        // An empty "pics" array gives the stay a new empty list; with no array, photos keeps its
        // initial value.
        if (pics.isArray()) {
            stay->photos = makeItemList<MyPhotoItem>();
            for (const core::Value& pic : pics.itemsView()) {
                if (!pic.isDictionary())
                    continue;
                // Filled by position as well: reordering the fields of MyPhotoItem would silently
                // swap values, since they share one type.
                stay->photos->push_back(std::make_shared<MyPhotoItem>(MyPhotoItem{
                    pic["bigpic"], pic["pic"], pic["jiangjin"], pic["shenhe"], pic["type"], pic["yuanyin"]}));
            }
        }
        stay->rztm = entry["rztm"];
        stay->xinghao = entry["xinghao"];
        m_myPhotoHotelArray->emplace_back(std::move(stay));
    }
}

} // namespace lirvo
