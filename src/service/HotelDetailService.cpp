/*
 * Sends the calls about one hotel and turns each reply into the item lists its screens read. A
 * call method sets the call state, sets up the address, adds the parameters found in its
 * dictionary and sends a GET. When the reply text arrives, parseJSON picks the parser by that same
 * state, so a call and its parser are tied together only by the state value. Parsers refill the
 * lists in place instead of swapping them, which keeps a list held by a screen current. What a bad
 * or empty reply does to the old items differs from parser to parser.
 */
#include "service/HotelDetailService.h"

#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

namespace {

using R = ReplyFields;

// A successful reply whose "result" is a list (an empty one included).
bool isListReply(const core::Value& reply) {
    // Emptiness is not tested here, so "nothing found" still counts as an answer when the parsers
    // pass this result to judgeRead.
    return ReplyFields::isSuccess(reply) && reply["result"].isArray();
}

// A successful reply whose "result" is a non-empty list replaces the items of
// `list` in place (screens keep the list); any other reply leaves it as it was.
// Entries that are not objects are skipped.
template <typename List, typename MakeItem>
void refillFromList(const core::Value& reply, List& list, MakeItem makeItem) {
    const core::Value& result = reply["result"];
    // An empty list is refused here although isListReply accepts it. With 5 photos held, a
    // "result" of [] keeps all 5, while one with 2 objects and a string leaves the 2 new ones.
    if (!isListReply(reply) || result.empty())
        return;
    // From here the old items are gone: a non-empty list without a single object in it leaves the
    // list empty.
    list.clear();
    for (const core::Value& entry : result.itemsView()) {
        if (entry.isDictionary())
            list.push_back(makeItem(entry));
    }
}

// Used for both photo replies, the list in parseHotelImages and the keyed one in parseHotelImage,
// which adds image_id itself. Review pictures come under "small" and "big" and are read in
// parseComment instead.
std::shared_ptr<HotelImageItem> hotelPhoto(const core::Value& picture) {
    auto item = std::make_shared<HotelImageItem>();
    item->image_title = picture["title"];
    item->image_pic500 = picture["pic500"];
    item->image_pic160 = picture["pic160"];
    return item;
}

} // namespace

HotelDetailService::HotelDetailService()
    : ServiceBase(kHotelDetailServiceHandle) {}

// ---- the calls -----------------------------------------------------------

void HotelDetailService::getHotelRoomDetail(const core::Value& dic) {
    // From now on this service's failures stay silent: the detail screen shows its own message.
    setHandleState(kSilentFailuresState);
    // The state has to be set before sendGet, because it decides which parser reads the reply.
    setCallState(kRoomState);
    InitCommonParamsWithURL3W(m_constants.roomAPI());
    if (R::has(dic, "hotelId"))
        addParam("hid", R::textOrNull(dic["hotelId"]));
    if (R::has(dic, "startTime"))
        addParam("tm1", R::textOrNull(dic["startTime"]));
    if (R::has(dic, "endTime"))
        addParam("tm2", R::textOrNull(dic["endTime"]));
    // With no "agentId", or with 0 or a negative number, the default goes out; 305 is sent as
    // given. The null test comes first, so intValue is asked only of a value that is there.
    const core::Value& agentId = dic["agentId"];
    addParam("orderfrom", !agentId.isNull() && agentId.intValue() >= 1 ? R::textOrNull(agentId)
                                                                       : core::Value(Constants::kAgentId));
    addParam("ver", R::has(dic, "ver") ? R::textOrNull(dic["ver"]) : core::Value(Constants::kDefaultVer));
    sendGet();
}

// Common body of the review, photo and introduction calls, which differ only in state, address and
// paging. A "page" in the dictionary is ignored unless withPage is true, and only getHotelComment
// passes that.
void HotelDetailService::sendHotelCall(unsigned state, const std::string& path, const core::Value& dic,
                                       bool withPage) {
    setCallState(static_cast<int>(state));
    InitCommonParamsWithURL(path);
    if (R::has(dic, "hotelId"))
        addParam("hid", dic["hotelId"]);
    if (withPage && R::has(dic, "page"))
        addParam("page", dic["page"]);
    addParam("os", R::valueOr(dic, "os", Constants::kDefaultOs));
    // The default code is made from the same "hotelId" that goes out as "hid", so a change to one
    // must be matched in the other. A code given by the caller takes its place.
    addParam("code", R::valueOr(dic, "code", requestCode({dic["hotelId"]})));
    sendGet();
}

void HotelDetailService::getHotelComment(const core::Value& dic) {
    sendHotelCall(kCommentState, m_constants.hotelCommentApi(), dic, true);
}

void HotelDetailService::getHotelImage(const core::Value& dic) {
    sendHotelCall(kHotelImagesState, m_constants.hotelImages(), dic, false);
}

void HotelDetailService::gethotelIntroduce(const core::Value& dic) {
    sendHotelCall(kIntroduceState, m_constants.hotelIntroduce(), dic, false);
}

// Both around calls use this one address and the same parameters. Only the state tells them apart,
// and through it the parser that reads the places.
void HotelDetailService::sendAroundCall(unsigned state, const core::Value& dic) {
    setCallState(static_cast<int>(state));
    InitCommonParamsWithURL(m_constants.hotelAroundInfo());
    if (R::has(dic, "lat"))
        addParam("lat", dic["lat"]);
    if (R::has(dic, "lng"))
        addParam("lng", dic["lng"]);
    // The category word is free text, so it is percent-encoded before it joins the request; the
    // coordinates go as they are.
    if (R::has(dic, "key"))
        addParam("key", R::percentEncoded(dic["key"]));
    // The default code takes the latitude first, then the longitude; the category word is not
    // among its inputs.
    addParam("code", R::valueOr(dic, "code", requestCode({dic["lat"], dic["lng"]})));
    sendGet();
}

// Fills the same m_hotelAroundInfoArray as gethotelAroundInfo, so on one service the later reply
// with places replaces those of the earlier one.
void HotelDetailService::gethotelAroundOtherInfo(const core::Value& dic) {
    sendAroundCall(kAroundOtherInfoState, dic);
}

void HotelDetailService::gethotelAroundInfo(const core::Value& dic) {
    sendAroundCall(kAroundInfoState, dic);
}

void HotelDetailService::getHotelInfo(const core::Value& dic) {
    setCallState(kHotelInfoState);
    InitCommonParamsWithURL(m_constants.hotelInfo());
    if (R::has(dic, "hotelId"))
        addParam("hotelId", dic["hotelId"]);
    sendGet();
}

void HotelDetailService::getHotelImageClass(const core::Value& dic) {
    setCallState(kImageClassState);
    InitCommonParamsWithURL(m_constants.hotelImageClass());
    if (R::has(dic, "hotelId")) {
        // The id and its digest are made from one string so that they agree. Without a "hotelId"
        // neither is added, yet the call is still sent.
        std::string hotelId = dic["hotelId"].stringValue();
        addParam("hotelId", core::Value(hotelId), true);
        addParam("md", core::Value(Constants::pictureDigest(hotelId)), true);
    }
    sendGet();
}

void HotelDetailService::getHotelClassImage(const core::Value& dic) {
    setCallState(kImageByClassState);
    InitCommonParamsWithURL(m_constants.hotelImageByClass());
    if (R::has(dic, "hotelId"))
        addParam("hotelId", dic["hotelId"]);
    if (R::has(dic, "imageClass"))
        addParam("imageClass", R::percentEncoded(dic["imageClass"]));
    sendGet();
}

// The id is read from "hid" here, not from "hotelId" as in the other calls; a dictionary built for
// those would send neither the id nor the digest.
void HotelDetailService::hotelUserImageByDic(const core::Value& dic) {
    setCallState(kHotelUserImageState);
    InitCommonParamsWithURL(m_constants.userImageAPI());
    if (R::has(dic, "hid")) {
        std::string hotelId = dic["hid"].stringValue();
        addParam("hid", dic["hid"], true);
        addParam("md", core::Value(Constants::pictureDigest(hotelId)), true);
    }
    sendGet();
}

// ---- the replies -----------------------------------------------------------

void HotelDetailService::parseJSON(const std::string& text) {
    unsigned state = detailServiceState();
    // kIntroduceState is the highest state, so a new one above it must move this bound too or its
    // replies are dropped. The state is unsigned: a call state of -1 turns into a huge number and
    // also ends here, before the text is parsed.
    if (state > kIntroduceState)
        return;
    core::Value reply = json::JSONValue(text);
    switch (state) {
    case kRoomState:
        parseRoom(reply);
        break;
    case kCommentState:
        parseComment(reply);
        break;
    // Reached only when the state is set from outside through setDetailServiceState(2).
    case kHotelImageState:
        parseHotelImage(reply);
        break;
    case kHotelUserImageState:
        parseHotelUserImage(reply);
        break;
    case kHotelInfoState:
        break; // the older hotel information is not kept
    case kImageClassState:
        parseImageClass(reply);
        break;
    case kImageByClassState:
        parseImageByClass(reply);
        break;
    case kHotelImagesState:
        parseHotelImages(reply);
        break;
    case kAroundInfoState:
        parseHotelAroundInfo(reply);
        break;
    case kAroundOtherInfoState:
        parseHotelAroundOtherInfo(reply);
        break;
    case kIntroduceState:
        parseHotelIntroduce(reply);
        break;
    default:
        break;
    }
}

void HotelDetailService::parseRoom(const core::Value& reply) {
    // Emptied before the reply is judged, so a refused or unreadable reply leaves no rooms, and no
    // earlier prices, on show.
    m_roomsArray->clear();
    // This lookup runs before the checks below, so it relies on Value accepting a key that is
    // missing at either level.
    const core::Value& rooms = reply["result"]["rooms"];
    // No "rooms" list at all is no room either; one of another kind is no answer.
    judgeRead(reply, ReplyFields::isSuccess(reply) && reply["result"].isDictionary() &&
                         (rooms.isNull() || rooms.isArray()));
    // The verdict is the one judgeRead has just recorded. A successful reply without "rooms" is
    // answered and stops here with an empty list, which a screen can tell from a failure by the
    // verdict.
    if (!readVerdict().isAnswered() || !R::isNonEmptyArray(rooms))
        return;
    for (const core::Value& room : rooms.itemsView()) {
        if (!room.isDictionary())
            continue;
        auto item = std::make_shared<RoomItem>();
        // The id and the name are taken whatever their kind, unlike the fields below.
        item->roomId = room["rid"];
        item->roomName = room["title"];
        // A value of the wrong kind is left out rather than handed to the screens.
        item->roomWifi = R::stringOnly(room, "adsl");
        item->roomBed = R::stringOnly(room, "bed");
        item->roomSize = R::stringOnly(room, "area");
        item->roomFloor = R::stringOnly(room, "floor");
        item->roomStatus = R::stringOnly(room, "status");
        item->roomNotes = R::stringOnly(room, "notes");
        item->availableAmount = R::stringOnly(room, "AvailableAmount");
        item->roomImage = R::arrayOnly(room, "img");
        item->roomPlans = R::arrayOnly(room, "plans");
        m_roomsArray->push_back(std::move(item));
    }
}

void HotelDetailService::parseComment(const core::Value& reply) {
    // Each reply replaces the reviews instead of adding to them: after page 2 arrives only page 2
    // is held, so a screen that shows both must keep page 1 itself.
    m_hotelCommentArray->clear();
    const core::Value& result = reply["result"];
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isDictionary() &&
                         (result["list"].isNull() || result["list"].isArray()));
    if (!readVerdict().isAnswered())
        return;
    // Page count and scores change only with an answered reply. After a refused one the review
    // list is empty while these still hold the earlier values.
    m_totalPage = result["totalPage"];
    m_zongfen = result["zongfen"];
    m_fuwu = result["fuwu"];
    m_sheshi = result["sheshi"];
    m_weisheng = result["weisheng"];
    m_huanjing = result["huanjing"];
    const core::Value& list = result["list"];
    if (!R::isNonEmptyArray(list))
        return;
    for (const core::Value& review : list.itemsView()) {
        if (!review.isDictionary())
            continue;
        auto item = std::make_shared<CommentItem>();
        item->hotelId = review["hotelid"];
        item->userId = review["userid"];
        item->zongfen = review["zongfen"];
        item->fuwu = review["fuwu"];
        item->sheshi = review["sheshi"];
        item->weisheng = review["weisheng"];
        item->huanjing = review["huanjing"];
        item->user = review["username"];
        item->time = review["time"];
        item->content = review["content"];
        const core::Value& pictures = review["pic"];
        // A review without a "pic" array is still kept, and an entry in it that is not an object
        // costs only that picture, not the review.
        if (pictures.isArray()) {
            item->pic->clear();
            for (const core::Value& picture : pictures.itemsView()) {
                if (!picture.isDictionary())
                    continue;
                auto image = std::make_shared<HotelImageItem>();
                image->image_title = picture["title"];
                image->image_pic160 = picture["small"];
                image->image_pic500 = picture["big"];
                item->pic->push_back(std::move(image));
            }
        }
        m_hotelCommentArray->push_back(std::move(item));
    }
}

void HotelDetailService::parseHotelImages(const core::Value& reply) {
    judgeRead(reply, isListReply(reply));
    refillFromList(reply, *m_hotelImagesArray, hotelPhoto);
}

void HotelDetailService::parseHotelAroundOtherInfo(const core::Value& reply) {
    judgeRead(reply, isListReply(reply));
    refillFromList(reply, *m_hotelAroundInfoArray, [](const core::Value& place) {
        auto item = std::make_shared<AroundItem>();
        item->infoName = place["name"];
        item->infoLat = place["lat"];
        item->infoLng = place["lng"];
        item->infoTelephone = place["telephone"];
        item->infoDistance = place["distance"];
        return item;
    });
}

// Places read here get an id and two coordinate pairs, but infoLat, infoLng, infoTelephone and
// infoDistance are not set. Code reading the shared list has to know which call filled it.
void HotelDetailService::parseHotelAroundInfo(const core::Value& reply) {
    refillFromList(reply, *m_hotelAroundInfoArray, [](const core::Value& place) {
        auto item = std::make_shared<AroundItem>();
        item->infoId = place["id"];
        item->infoName = place["name"];
        item->infoX = place["x"];
        item->infoY = place["y"];
        item->infoBaidu_lat = place["baidu_lat"];
        item->infoBaidu_lng = place["baidu_lng"];
        return item;
    });
}

void HotelDetailService::parseHotelIntroduce(const core::Value& reply) {
    const core::Value& result = reply["result"];
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isDictionary());
    if (!readVerdict().isAnswered())
        return;
    // Cleared only after the reply is accepted, so a refused one keeps the earlier introduction,
    // the opposite of the rooms and reviews.
    m_hotelIntroduceArray->clear();
    auto introduction = std::make_shared<HotelIntroduce>();
    introduction->services = R::arrayOnly(result, "services");
    introduction->content = result["content"];
    const core::Value& traffics = result["traffics"];
    if (R::isNonEmptyArray(traffics)) {
        for (const core::Value& note : traffics.itemsView()) {
            if (!note.isDictionary())
                continue;
            auto traffic = std::make_shared<HotelTraffic>();
            traffic->distance_km = note["distance_km"];
            traffic->time_minute = note["time_minute"];
            traffic->dayPrice_yuan = note["dayPrice_yuan"];
            traffic->traffic_name = note["traffic_name"];
            introduction->traffic->push_back(std::move(traffic));
        }
    }
    // One push after the clear keeps the list at a single introduction. It is added even when the
    // reply had no "traffics", and then its traffic list is empty.
    m_hotelIntroduceArray->push_back(std::move(introduction));
}

// ---- replies of the older interface ("retHeader" and "data" shapes) --------

void HotelDetailService::parseHotelUserImage(const core::Value& reply) {
    const core::Value& uploads = reply["reqdata"]["room_pic"];
    // Both levels are checked before the old uploads are dropped. An empty "room_pic" array passes
    // and empties the list, which refillFromList would not do.
    if (!reply["reqdata"].isDictionary() || !uploads.isArray())
        return;
    m_hotelUserImgArrs->clear();
    for (const core::Value& upload : uploads.itemsView()) {
        if (!upload.isDictionary())
            continue;
        auto item = std::make_shared<HotelImageItem>();
        item->imageuser_type = upload["type"];
        item->imageuser_title = upload["title"];
        item->imageuser_content = upload["content"];
        item->imageuser_xinghao = upload["xinghao"];
        item->imageuser_nickname = upload["nickname"];
        item->imageuser_picurl = upload["picurl"];
        item->imageuser_picture = upload["picture"];
        item->imageuser_uptime = upload["uptime"];
        item->imageuser_roomid = upload["roomid"];
        m_hotelUserImgArrs->push_back(std::move(item));
    }
}

void HotelDetailService::parseHotelImage(const core::Value& reply) {
    const core::Value& pictures = reply["reqdata"];
    if (!pictures.isDictionary())
        return;
    m_hotelImgArrs->clear();
    // The pictures come as a dictionary, not a list, and the id exists only as the key: an entry
    // "71" with a title and two addresses becomes an item whose image_id is "71".
    for (const auto& [key, picture] : pictures.entries()) {
        auto item = hotelPhoto(picture);
        item->image_id = core::Value(key);
        m_hotelImgArrs->push_back(std::move(item));
    }
}

void HotelDetailService::parseImageByClass(const core::Value& reply) {
    const core::Value& pictures = reply["reqdata"];
    // An empty array counts as no reply here, so the pictures of the class shown before stay in
    // the list.
    if (!R::isNonEmptyArray(pictures))
        return;
    m_hotelImageClassArray->clear();
    for (const core::Value& picture : pictures.itemsView()) {
        if (!picture.isDictionary())
            continue;
        auto item = std::make_shared<HotelImageItem>();
        item->imageRoomType = picture["imageRoomType"];
        item->imageSmall = picture["imageSmall"];
        item->imageBig = picture["imageBig"];
        m_hotelImageClassArray->push_back(std::move(item));
    }
}

void HotelDetailService::parseImageClass(const core::Value& reply) {
    if (!reply["data"].isArray())
        return;
    // One item is pushed after this clear, so the list never holds more than one.
    m_imageClassArray->clear();
    auto item = std::make_shared<HotelImageItem>();
    item->imageClassArr = reply["imageClassArr"];
    m_imageClassArray->push_back(std::move(item));
}

} // namespace lirvo
