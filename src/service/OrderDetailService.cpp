/*
 * Sends the booking, saved-card, pass wallet and older order and comment requests, and turns their
 * replies into item lists and texts that screens read through the getters. Each call first stores
 * its call state, then sets up the request, adds its parameters and sends it. When the reply
 * arrives, parseJSON picks the reader by that state alone, so the state must still be the one of
 * the call being answered. The lists are emptied and refilled in place, so whoever shares a list
 * sees the next reply in it. What an unusable reply does to earlier results differs from reader to
 * reader.
 */
#include "service/OrderDetailService.h"

#include "core/Text.h"
#include "core/UserDefaults.h"
#include "core/ValueText.h"
#include "foundation/encoding/Digests.h"
#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

namespace {

using R = ReplyFields;

// The MD5 of a key as the older calls send it; none for an empty key.
core::Value md5OfKey(const core::Value& key) {
    std::optional<std::string> digest = encoding::stringFromMD5(core::textOrEmpty(key));
    // An absent digest becomes a null Value, so the callers pass null as "key" instead of a
    // made-up text.
    return digest ? core::Value(*digest) : core::Value();
}

// The first of the texts that says something (blanks say nothing).
core::Value firstText(std::initializer_list<core::Value> candidates) {
    // The order of the candidates is their priority: the first usable one wins and the rest are
    // not looked at.
    for (const core::Value& candidate : candidates) {
        core::Value text = R::textOrNull(candidate);
        // Trimming serves the test only; the text is returned with its own spaces. From null, "  "
        // and " Full " the result is " Full ".
        if (!text.isNull() && !core::text::trimWhitespaceAndNewlines(text.asString()).empty())
            return text;
    }
    return {};
}

// Builds the item for the three readers of older orders (by id, by user, by a list of ids), so a
// key changed here changes for all of them. It does not check the record: each caller first makes
// sure that it is a dictionary.
std::shared_ptr<MyOrderItem> olderOrder(const core::Value& record) {
    auto item = std::make_shared<MyOrderItem>();
    item->order_id = R::textOrNull(record, "id");
    item->order_hotelid = R::textOrNull(record, "hotelid");
    item->order_hotelname = R::textOrNull(record, "hotelname");
    item->order_telphone = R::textOrNull(record, "telphone");
    item->order_address = R::textOrNull(record, "address");
    item->order_roomid = R::textOrNull(record, "roomid");
    item->order_xinghao = R::textOrNull(record, "xinghao");
    item->order_rooms = R::textOrNull(record, "rooms");
    item->order_z_price = R::textOrNull(record, "z_price");
    item->order_rzname = R::textOrNull(record, "rzname");
    item->order_rzmobile = R::textOrNull(record, "rzmobile");
    item->order_rztm1 = R::textOrNull(record, "rztm1");
    item->order_rztm2 = R::textOrNull(record, "rztm2");
    // Read with stringOnly, unlike the other fields here, which go through textOrNull.
    item->order_daily_price = R::stringOnly(record, "daily_price");
    item->order_orderstatus = R::textOrNull(record, "orderstatus");
    item->order_formid = R::textOrNull(record, "formid");
    item->order_jiangjin = R::textOrNull(record, "jiangjin");
    item->order_confirmtype = R::textOrNull(record, "confirmtype");
    item->order_istel = R::textOrNull(record, "istel");
    item->order_yuanyin = R::textOrNull(record, "yuanyin");
    item->order_uptime = R::textOrNull(record, "uptime");
    item->order_isdp = R::textOrNull(record, "isdp");
    item->order_notes = R::textOrNull(record, "notes");
    item->order_uploadpic = R::textOrNull(record, "uploadpic");
    item->order_key = R::textOrNull(record, "key");
    item->order_orderstatus_num = R::textOrNull(record, "orderstatus_num");
    item->order_hotel_lat = R::textOrNull(record, "lat");
    item->order_hotel_lng = R::textOrNull(record, "lng");
    return item;
}

} // namespace

OrderDetailService::OrderDetailService()
    : ServiceBase(kOrderDetailServiceHandle) {}

// ---- the calls -----------------------------------------------------------

void OrderDetailService::getOrderDetailList(const core::Value& dic,
                                            std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    // Stored before anything is sent, because parseJSON and replyNamesWhatTheCallNeeds go by this
    // state to treat the reply as a booking's.
    setCallState(kBookingState);
    PostInitCommonParamsWithURL(m_constants.orderAPI());
    markChangesServiceState(std::move(outcomes));
    postaddParam("hid", dic["hid"]);
    postaddParam("rid", dic["rid"]);
    postaddParam("pid", dic["pid"]);
    postaddParam("tm1", dic["tm1"]);
    postaddParam("tm2", dic["tm2"]);
    postaddParam("roomNum", dic["rm"]);
    postaddParam("guestname", dic["guest"]);
    postaddParam("mobile", dic["mobile"]);
    // Left out altogether, not sent empty, when the form has no "uid": a booking can be made
    // without signing in.
    if (R::has(dic, "uid"))
        postaddParam("uid", dic["uid"]);
    postaddParam("agentid", Constants::kAgentId);
    postaddParam("unionid", Constants::kUnionId);
    postaddParam("latetime", R::textOrNull(dic["end"]));
    // The saved card takes precedence: if the form has both "last_four" and "numberCard", the new
    // card's number, holder and security code are not sent. With neither key the booking goes out
    // without any card parameter, "has_card" included.
    if (R::has(dic, "last_four")) {
        // A card saved with an earlier booking.
        postaddParam("last_four", dic["last_four"]);
        postaddParam("bank", dic["bank"]);
        // The default differs by branch, "1" for a saved card and "0" for a new one; a "has_card"
        // in the form replaces either.
        postaddParam("has_card", R::valueOr(dic, "has_card", "1"));
    } else if (R::has(dic, "numberCard")) {
        // A new card: number, expiry, holder, identity document and security code.
        postaddParam("ishold", dic["ishold"]);
        postaddParam("pucardno", dic["numberCard"]);
        postaddParam("puyear", dic["YCard"]);
        postaddParam("pumonth", dic["MCard"]);
        // The card holder, from "guestName". The "guestname" parameter further up is the staying
        // guest and comes from "guest"; the two are easy to swap because they differ only in case.
        postaddParam("puname", dic["guestName"]);
        postaddParam("puidtype", dic["CFIndex"]);
        postaddParam("puidno", dic["guestNmber"]);
        postaddParam("pucode", dic["ccv2"]);
        postaddParam("bank", dic["bank"]);
        postaddParam("has_card", R::valueOr(dic, "has_card", "0"));
    }
    postaddParam("os", R::valueOr(dic, "os", Constants::kDefaultOs));
    // The default code is computed from the hotel id, the same value sent as "hid"; getUserCards
    // computes its own from the user id. A change of the id a call sends must reach its code as
    // well.
    postaddParam("code", R::valueOr(dic, "code", requestCode({dic["hid"]})));
    core::UserDefaults& defaults = core::UserDefaults::standard();
    core::Value deviceToken = defaults.object(kDeviceTokenDefault);
    // The device name goes along only with a push token; without a token neither parameter is
    // sent.
    if (!deviceToken.isNull()) {
        postaddParam("deviceToken", deviceToken);
        postaddParam("deviceName", defaults.object(kDeviceNameDefault));
    }
    sendPost();
}

// Sends the user's key as the caller gives it, while getDataBaseOrderByids, getCommentHotelList
// and postComment send its MD5.
void OrderDetailService::getUserCards(const core::Value& dic) {
    setCallState(kUserCardsState);
    InitCommonParamsWithURL(m_constants.userCards());
    addParam("uid", dic["uid"]);
    addParam("key", dic["key"]);
    addParam("os", R::valueOr(dic, "os", Constants::kDefaultOs));
    addParam("code", R::valueOr(dic, "code", requestCode({dic["uid"]})));
    sendGet();
}

void OrderDetailService::getHotelOrderPassBookStatus(const core::Value& orderId) {
    setCallState(kPassBookState);
    PostInitCommonParamsWithURL(m_constants.orderPassBookStaus());
    postaddParam("orderid", orderId);
    sendPost();
}

// The order id travels as "fid" here, but as "orderid" in the pass wallet call.
void OrderDetailService::getHotelOrderById(const core::Value& orderId, const core::Value& key) {
    setCallState(kOrderByIdState);
    InitCommonParamsWithURL(m_constants.myOrderInfo());
    addParam("fid", orderId, true);
    addParam("key", key, true);
    sendGet();
}

// The reply fills myOrderArr, which getDataBaseOrderByids fills too, so the later of the two
// replies replaces the orders of the earlier one.
void OrderDetailService::getMyHotelOrderByUser(const core::Value& userId, const core::Value& userKey,
                                               const core::Value& months, const core::Value& pageSize) {
    setCallState(kMyOrdersState);
    InitCommonParamsWithURL(m_constants.myOrder());
    addParam("uid", userId, true);
    addParam("key", userKey, true);
    addParam("month", months, true);
    addParam("pagesize", pageSize, true);
    sendGet();
}

void OrderDetailService::getDataBaseOrderByids(const core::Value& orderIds, const core::Value& key) {
    setCallState(kOrdersByIdsState);
    PostInitCommonParamsWithURL(m_constants.dataBaseOrderAPI());
    postaddParam("orderids", orderIds);
    postaddParam("key", md5OfKey(key));
    sendPost();
}

// Asks for one page. The reader empties commentHotelArr for each reply, so a caller that gathers
// several pages must copy the items before the next reply; commentHoteltotalPg tells how many
// pages there are.
void OrderDetailService::getCommentHotelList(const core::Value& userId, const core::Value& key,
                                             const core::Value& pageSize, const core::Value& page) {
    setCallState(kCommentHotelListState);
    InitCommonParamsWithURL(m_constants.commentHotelList());
    addParam("uid", userId, true);
    addParam("key", md5OfKey(key), true);
    addParam("pagesize", pageSize, true);
    addParam("pg", page, true);
    sendGet();
}

void OrderDetailService::postComment(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    setCallState(kPostCommentState);
    PostInitCommonParamsWithURL(m_constants.postComment());
    markChangesServiceState(std::move(outcomes));
    postaddParam("uid", dic["uid"]);
    postaddParam("key", md5OfKey(dic["key"]));
    // The stay's id is under "eid" in the dictionary, the key that CommentHotelItem::eid is read
    // from, and is sent as "orderid".
    postaddParam("orderid", dic["eid"]);
    // These parameters have the same name in the dictionary and in the request, so a new one of
    // that kind needs only its name here.
    for (const char* name : {"tm1", "tm2", "haoping", "facilities", "health", "price", "location", "content"})
        postaddParam(name, dic[name]);
    postaddParam("comefrom", "1");
    sendPost();
}

void OrderDetailService::getUploadImageNamesByUid(const core::Value& userId, const core::Value& orderId) {
    setCallState(kUploadImageState);
    InitCommonParamsWithURL(m_constants.uploadImageName());
    addParam("uid", userId, true);
    // This call takes no key from its caller: the key is derived from the user id, so both
    // parameters must come from the same userId.
    addParam("key", core::Value(Constants::uploadListKey(core::textOrEmpty(userId))), true);
    addParam("orderid", orderId, true);
    sendGet();
}

// ---- the replies -----------------------------------------------------------

void OrderDetailService::parseJSON(const std::string& text) {
    unsigned state = orderDetailState();
    // States are compared as unsigned, so this one test also turns away a negative call state: -1
    // becomes the largest unsigned value. It relies on kUserCardsState being the highest state; a
    // new state above it needs this bound moved as well as a case below.
    if (state > kUserCardsState)
        return;
    // The text may be no JSON object at all; the readers get the value as parsed and do their own
    // checks of its shape.
    core::Value reply = json::JSONValue(text);
    switch (state) {
    case kBookingState:
        parseOrderJSON(reply);
        break;
    case kOrderByIdState:
        parseHotelOrder(reply);
        break;
    case kMyOrdersState:
        parseMyHotelOrder(reply);
        break;
    case kPassBookState:
        parsePassBookStatus(reply);
        break;
    case kOrdersByIdsState:
        parseDataBaseOrder(reply);
        break;
    case kCommentHotelListState:
        parseCommentHotelList(reply);
        break;
    case kPostCommentState:
        parsePostComment(reply);
        break;
    case kUploadImageState:
        parseUploadImage(reply);
        break;
    case kUserCardsState:
        parseUserCards(reply);
        break;
    default:
        break;
    }
}

// Shared by replyNamesWhatTheCallNeeds and parseOrderJSON, so that the verdict on a booking reply
// and the order list follow the same rule.
bool OrderDetailService::namesAnOrder(const core::Value& reply) {
    const core::Value& result = reply["result"];
    // A "result" that is no dictionary counts as having no order id. A number is read as its
    // decimal text, so 1205 names an order, while "" and "  " do not.
    const core::Value orderId = result.isDictionary() ? R::textOrNull(result, "order_id") : core::Value();
    return !core::text::trimWhitespace(core::textOrEmpty(orderId)).empty();
}

bool OrderDetailService::replyNamesWhatTheCallNeeds(int state, const core::Value& reply) const {
    // Only a booking has a condition here; replies to the other calls pass whatever they hold.
    return static_cast<unsigned>(state) != kBookingState || namesAnOrder(reply);
}

// Leaves the list in one of three forms: empty (outcome unknown), one item with an orderId
// (booked), or one item with an orderError (refused). Each path clears the list first, so an
// earlier booking's outcome cannot be taken for this one's.
void OrderDetailService::parseOrderJSON(const core::Value& reply) {
    // A reply that is no JSON object (a gateway's page, a cut or garbled
    // text) came from a service that had the whole booking: read as a
    // refusal, the result screen would say it failed and offer 重新预订, a
    // second order where the first may exist. It holds no order.
    if (!reply.isDictionary()) {
        m_orderArray->clear();
        return;
    }
    // Any "isok" but 1 is no order: a refusal (an absent one too, though its
    // outcome is unknown and no screen shows it).
    int isok = reply["isok"].intValue();
    const core::Value& result = reply["result"];
    if (isok == 1) {
        m_orderArray->clear();
        // The service says it booked, so the order most likely exists, but
        // without its number the client can neither show it nor keep it: an
        // outcome the form cannot know, not a result screen with a blank order.
        if (!namesAnOrder(reply))
            return;
        const core::Value orderId = R::textOrNull(result, "order_id");
        auto order = std::make_shared<OrderItem>();
        order->orderId = orderId;
        order->hotelName = R::textOrNull(result, "hotelname");
        order->xinghao = R::textOrNull(result, "xinghao");
        order->rooms = R::textOrNull(result, "rooms");
        order->formtime = R::textOrNull(result, "formtime");
        order->orderstatus = R::textOrNull(result, "orderstatus");
        order->z_price = R::textOrNull(result, "z_price");
        // The key has a capital J in a booking reply, while the older order and comment replies
        // spell it "jiangjin".
        order->jiangJin = R::textOrNull(result, "Jiangjin");
        order->key = R::textOrNull(result, "key");
        order->startTime = R::textOrNull(result, "tm1");
        order->endTime = R::textOrNull(result, "tm2");
        m_orderArray->push_back(std::move(order));
    } else {
        m_orderArray->clear();
        auto refusal = std::make_shared<OrderItem>();
        // A refusal may come with a "result" that is no object; then only "msg" can supply the
        // text and the error type stays null.
        bool detailed = result.isDictionary();
        if (detailed)
            refusal->orderErrorType = R::textOrNull(result, "b");
        // Texts inside "result" come before the general "msg". With "c" blank, "a" "Sold out" and
        // "msg" "error", the refusal reads "Sold out".
        refusal->orderError = firstText(
            {detailed ? result["c"] : core::Value(), detailed ? result["a"] : core::Value(), reply["msg"]});
        // The result screen tells a refusal by its text: one without text must not pass for an order.
        if (refusal->orderError.isNull())
            refusal->orderError = kBookingRefusedMessage;
        m_orderArray->push_back(std::move(refusal));
    }
}

void OrderDetailService::parseUserCards(const core::Value& reply) {
    const core::Value& result = reply["result"];
    // Cards that did not arrive are no answer of "none": the screen reads the verdict.
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isArray());
    // The verdict is already recorded, so returning here keeps the cards of the last good reply.
    // An empty array does not stop here: it is a real answer of no cards and empties the list.
    if (!ReplyFields::isSuccess(reply) || !result.isArray())
        return;
    m_userCardsArray->clear();
    for (const core::Value& card : result.itemsView()) {
        if (!card.isDictionary())
            continue;
        auto item = std::make_shared<UserCardsItem>();
        item->bankId = R::textOrNull(card, "bank");
        m_userCardsArray->push_back(std::move(item));
    }
}

void OrderDetailService::parsePassBookStatus(const core::Value& reply) {
    // Taken from each reply, successful or not, so the message belongs to the same reply as the
    // status set below.
    m_orderMeg = R::textOrNull(reply, "msg");
    const core::Value& result = reply["result"];
    if (ReplyFields::isSuccess(reply) && result.isDictionary())
        m_orderStatusPK = R::textOrNull(result, "status");
    else
        m_orderStatusPK = "0";
}

void OrderDetailService::parseHotelOrder(const core::Value& reply) {
    const core::Value& record = reply["reqdata"];
    // Without a "reqdata" object the earlier order stays in the list; an object without "id"
    // empties it.
    if (!record.isDictionary())
        return;
    m_hotelOrderArr->clear();
    if (record.contains("id"))
        m_hotelOrderArr->push_back(olderOrder(record));
}

void OrderDetailService::parseMyHotelOrder(const core::Value& reply) {
    const core::Value& records = reply["reqdata"];
    if (!records.isArray())
        return;
    m_myOrderArr->clear();
    for (const core::Value& record : records.itemsView()) {
        // Reading ends at the first entry that is no object or has no "id": if the second of three
        // lacks it, the list holds one order. parseDataBaseOrder skips entries that are no objects
        // and goes on.
        if (!record.isDictionary() || !record.contains("id"))
            break;
        m_myOrderArr->push_back(olderOrder(record));
    }
}

void OrderDetailService::parseDataBaseOrder(const core::Value& reply) {
    // Emptied before the reply is checked, so a failed or empty answer leaves no orders, whereas
    // parseMyHotelOrder keeps the earlier ones when "reqdata" is no array.
    m_myOrderArr->clear();
    const core::Value& records = reply["data"];
    // Compared as text, so "isok" may be the number 1 or the text "1".
    if (R::textOrNull(reply, "isok") != core::Value("1") || !R::isNonEmptyArray(records))
        return;
    for (const core::Value& record : records.itemsView()) {
        if (record.isDictionary())
            m_myOrderArr->push_back(olderOrder(record));
    }
}

void OrderDetailService::parseCommentHotelList(const core::Value& reply) {
    // A reply without "retHeader" leaves the page total of the earlier reply in place.
    if (reply.contains("retHeader"))
        m_commentHoteltotalPg = reply["retHeader"]["totalpg"].intValue();
    m_commentHotelArr->clear();
    for (const core::Value& stay : reply["reqdata"].itemsView()) {
        if (!stay.isDictionary())
            continue;
        auto item = std::make_shared<CommentHotelItem>();
        item->hotelId = R::textOrNull(stay, "hotelid");
        item->hotelName = R::textOrNull(stay, "hotelname");
        item->roomId = R::textOrNull(stay, "roomid");
        item->xingHao = R::textOrNull(stay, "xinghao");
        item->eid = R::textOrNull(stay, "eid");
        item->orderStatus = R::textOrNull(stay, "orderstatus");
        item->jiangJin = R::textOrNull(stay, "jiangjin");
        item->rztm1 = R::textOrNull(stay, "rztm1");
        item->picSum = R::textOrNull(stay, "picsum");
        item->upNum = R::textOrNull(stay, "upnum");
        item->isComment = R::textOrNull(stay, "iscomment");
        m_commentHotelArr->push_back(std::move(item));
    }
}

// Both texts are stored unjudged; whoever shows the result has to compare postCommentIsOk itself.
void OrderDetailService::parsePostComment(const core::Value& reply) {
    m_postCommentIsOk = R::textOrNull(reply, "isok");
    m_postCommentMsg = R::textOrNull(reply, "msg");
}

void OrderDetailService::parseUploadImage(const core::Value& reply) {
    m_imageMsg = R::textOrNull(reply, "msg");
    const core::Value& photos = reply["info"];
    // With no photos in "info" the earlier list stays, although imageMsg already comes from this
    // reply.
    if (!R::isNonEmptyArray(photos))
        return;
    m_uploadImageName->clear();
    for (const core::Value& photo : photos.itemsView()) {
        if (!photo.isDictionary())
            continue;
        auto item = std::make_shared<UploadImageItem>();
        // Some reply keys differ from the fields they fill: "sheshi_id" is the image id and "sh"
        // goes to imageAudit.
        item->imageId = R::textOrNull(photo, "sheshi_id");
        item->imageType = R::textOrNull(photo, "type");
        item->imageStatus = R::textOrNull(photo, "status");
        item->imageSurl = R::textOrNull(photo, "surl");
        item->imageBurl = R::textOrNull(photo, "burl");
        item->imageAudit = R::textOrNull(photo, "sh");
        item->imageYuanyin = R::textOrNull(photo, "yuanyin");
        m_uploadImageName->push_back(std::move(item));
    }
}

} // namespace lirvo
