/*
 * Answers the older "/utf-8/" calls on hotels, orders and accounts. addTo registers each path with
 * its required parameters, its signature or none, and its handler. Many member calls go through
 * memberByKey, which compares "key" with the stored login key or its MD5; others carry a signature
 * built by the small helpers here. The handlers read the catalog and work on users and orders
 * through pointers into the service state, so an edit takes effect at once. Reply shapes differ
 * from call to call ("isok" with "error" or "msg", "status" with "data", retHeader or retError),
 * and each handler keeps to its own keys.
 */
#include "booking/LegacyEndpoints.h"
#include "booking/JsonRead.h"

#include "booking/DayText.h"
#include "booking/HotelFacts.h"
#include "booking/LegacyPlaceEndpoints.h"
#include "booking/LegacyShapes.h"
#include "booking/RequestCode.h"
#include "core/Text.h"

#include <algorithm>
#include <sstream>

namespace booking {

namespace {

using F = HotelFacts;
using L = LegacyShapes;

const char* const kLegacyLoginExpired = "登录已失效，请重新登录";

// Shared by calls that answer just success or failure. "isok" is the text "1" or "0" here, while
// olderComment sends it as a number.
Json okPair(bool ok, const std::string& error) {
    Json reply = Json::object();
    reply["isok"] = ok ? "1" : "0";
    reply["error"] = error;
    return reply;
}

// The older calls name the member "uid" and pass either the login key itself
// or its MD5.
User* memberByKey(Call& call, bool hashedKey) {
    User* user = call.state().userById(call.value("uid"));
    // A member without a login key is refused, since an empty "key" would otherwise match the
    // empty login key.
    if (user == nullptr || user->loginKey.empty())
        return nullptr;
    // The caller decides which form its call uses, and the other form is refused: staysToComment
    // and olderComment pass true, the others false.
    std::string expected = hashedKey ? md5Hex(user->loginKey) : user->loginKey;
    return call.value("key") == expected ? user : nullptr;
}

// The digest travels in "md" and covers the field's value followed by the service's suffix, in
// that order.
Signature pictureDigest(const char* field) {
    Signature signature;
    signature.param = "md";
    signature.parts = {SignaturePart::field(field),
                       SignaturePart::serviceKey(&ServiceKeys::pictureDigestSuffix)};
    return signature;
}

// The list must hold one or two names, because the second branch reads the first two entries
// without looking at the size.
Signature accountCode(std::vector<const char*> fieldsAroundWord) {
    // "Vexum"+x for one field, x+"Vexum"+y for two.
    Signature signature;
    auto word = SignaturePart::serviceKey(&ServiceKeys::accountCodeWord);
    if (fieldsAroundWord.size() == 1) {
        signature.parts = {word, SignaturePart::field(fieldsAroundWord[0])};
    } else {
        signature.parts = {SignaturePart::field(fieldsAroundWord[0]), word,
                           SignaturePart::field(fieldsAroundWord[1])};
    }
    return signature;
}

// --- hotels ---------------------------------------------------------------

Reply hotelInfo(Call& call) {
    // Either name may carry the hotel, so the route lists no required parameter.
    std::string id = call.has("hid") ? call.value("hid") : call.value("hotelId");
    const Json* hotel = call.catalog().hotel(id);
    if (hotel == nullptr)
        return Reply::json(L::retError("酒店不存在"));
    Json info = F::listEntry(*hotel, "", true, call.state());
    info["telephone"] = F::text(*hotel, "telephone");
    info["content"] = F::text(*hotel, "content");
    info["services"] = JsonRead::list(*hotel, "services");
    return Reply::json(L::retHeader(info));
}

// Collects the distinct picture titles in the order they first appear and numbers them from 1, so
// titles A, B, A give A the id "1" and B the id "2". The names are what imagesOfClass compares
// with "imageClass".
Reply imageClasses(Call& call) {
    const Json* hotel = call.catalog().hotel(call.value("hotelId"));
    if (hotel == nullptr)
        return Reply::json({{"status", "0"}, {"data", nullptr}});
    Json data = Json::array();
    Json classes = Json::array();
    std::vector<std::string> seen;
    for (const auto& picture : JsonRead::list(*hotel, "pictures")) {
        std::string title = F::text(picture, "title");
        if (std::find(seen.begin(), seen.end(), title) != seen.end())
            continue;
        // The title has to be stored before the id is taken, because the id is the size of the
        // list; the other way round, ids would start at 0.
        seen.push_back(title);
        data.push_back({{"imageRoomType", title}});
        classes.push_back({{"id", std::to_string(seen.size())}, {"name", title}});
    }
    Json reply = Json::object();
    reply["status"] = "1";
    reply["data"] = data;
    reply["imageClassArr"] = classes;
    return Reply::json(reply);
}

Reply imagesOfClass(Call& call) {
    const Json* hotel = call.catalog().hotel(call.value("hotelId"));
    if (hotel == nullptr)
        return Reply::json(L::retError("酒店不存在"));
    std::string wanted = call.value("imageClass");
    Json pictures = Json::array();
    for (const auto& picture : JsonRead::list(*hotel, "pictures")) {
        if (!wanted.empty() && F::text(picture, "title") != wanted)
            continue;
        std::string id = F::text(picture, "id");
        pictures.push_back({{"imageRoomType", F::text(picture, "title")},
                            {"imageSmall", "/interface/hotelpic.php?id=" + id + "&s=160"},
                            {"imageBig", "/interface/hotelpic.php?id=" + id + "&s=500"}});
    }
    return Reply::json(L::retHeader(pictures));
}

// Gathers the photos attached to orders at this hotel, so it walks the orders of all members. A
// room or user that cannot be found leaves its texts empty, and the photo is still listed.
Reply guestPhotosOfHotel(Call& call) {
    std::string hotelId = call.value("hid");
    const Json* hotel = call.catalog().hotel(hotelId);
    if (hotel == nullptr)
        return Reply::json(L::retError("酒店不存在"));
    Json photos = Json::array();
    for (const Order* order : call.state().allOrders()) {
        if (order->hid != hotelId)
            continue;
        const User* user = call.state().userById(order->userid);
        const Json* room = call.catalog().room(*hotel, order->rid);
        for (const auto& photo : order->photos) {
            photos.push_back({{"type", photo.type},
                              {"title", room ? F::text(*room, "title") : std::string()},
                              {"content", ""},
                              {"xinghao", room ? F::text(*room, "title") : std::string()},
                              {"nickname", user ? user->nickname : std::string()},
                              {"picurl", "/interface/hotelpic.php?id=" + photo.id + "&s=500"},
                              {"picture", "/interface/hotelpic.php?id=" + photo.id + "&s=160"},
                              {"uptime", photo.uptime},
                              {"roomid", order->rid}});
        }
    }
    return Reply::json(L::retHeader({{"room_pic", photos}}));
}

// --- orders ---------------------------------------------------------------

Reply orderById(Call& call) {
    const Order* order = call.state().order(call.value("fid"));
    if (order == nullptr)
        return Reply::json(L::retError("订单不存在"));
    const User* owner = call.state().userById(order->userid);
    std::string key = call.value("key");
    // Two keys open an order: its own, or the plain login key of its owner. An owner without a
    // login key is left out, so an empty key cannot match through the owner.
    bool allowed = key == order->key || (owner && !owner->loginKey.empty() && key == owner->loginKey);
    if (!allowed)
        return Reply::json(L::retError(kLegacyLoginExpired));
    return Reply::json(L::retHeader(L::orderRecord(*order, call.catalog())));
}

// Sends the first page and no other: the loop stops at "pagesize", held between 1 and 100, and the
// header names page 1. With 25 orders and no "pagesize", 10 are sent.
Reply ordersOfMember(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json(L::retError(kLegacyLoginExpired));
    int pageSize = std::clamp(call.intValue("pagesize", 10), 1, 100);
    Json records = Json::array();
    for (const Order* order : call.state().ordersOf(user->userid)) {
        if (static_cast<int>(records.size()) >= pageSize)
            break;
        records.push_back(L::orderRecord(*order, call.catalog()));
    }
    return Reply::json(L::retHeader(records, 1, pageSize));
}

// The key is checked against the owner of each order, as an MD5, not once for the call. Unknown
// ids and those of other members are dropped in silence, so two good ids out of three give two
// records and "isok" "1"; it is "0" when nothing is left.
Reply ordersByIds(Call& call) {
    std::stringstream ids(call.value("orderids"));
    std::string id;
    Json data = Json::array();
    while (std::getline(ids, id, ',')) {
        const Order* order = call.state().order(core::text::trimWhitespace(id));
        if (order == nullptr)
            continue;
        const User* owner = call.state().userById(order->userid);
        if (owner == nullptr || owner->loginKey.empty() || call.value("key") != md5Hex(owner->loginKey))
            continue;
        data.push_back(L::orderRecord(*order, call.catalog()));
    }
    Json reply = Json::object();
    reply["isok"] = data.empty() ? "0" : "1";
    reply["data"] = data;
    return Reply::json(reply);
}

// The one rule for which orders count as a stay, shared by the comment calls and staysAsHotels; a
// guest can comment from check-in on.
bool orderWasStayed(const Order& order) {
    return order.status == kOrderCheckedIn || order.status == kOrderCheckedOut;
}

Reply staysToComment(Call& call) {
    User* user = memberByKey(call, true);
    if (user == nullptr)
        return Reply::json(L::retError(kLegacyLoginExpired));
    // The stays are collected in full before paging, because the header needs their total. Those
    // already commented on stay in the list, marked by "iscomment" 1.
    std::vector<Json> stays;
    for (const Order* order : call.state().ordersOf(user->userid)) {
        if (!orderWasStayed(*order))
            continue;
        const Json* hotel = call.catalog().hotel(order->hid);
        const Json* room = hotel ? call.catalog().room(*hotel, order->rid) : nullptr;
        stays.push_back({{"hotelid", order->hid},
                         {"hotelname", hotel ? F::text(*hotel, "hotelname") : std::string()},
                         {"roomid", order->rid},
                         {"xinghao", room ? F::text(*room, "title") : std::string()},
                         {"eid", order->orderid},
                         {"orderstatus", order->status},
                         {"jiangjin", core::text::intValue(order->jiangjin)},
                         {"rztm1", order->tm1},
                         {"picsum", 9},
                         {"upnum", static_cast<int>(order->photos.size())},
                         {"iscomment", order->comment ? 1 : 0}});
    }
    int pageSize = std::clamp(call.intValue("pagesize", 10), 1, 100);
    int page = std::max(1, call.intValue("pg", 1));
    int pages = 0;
    Json slice = F::page(stays, page, pageSize, &pages);
    return Reply::json(L::retHeader(slice, page, pageSize, static_cast<int>(stays.size())));
}

Reply olderComment(Call& call) {
    User* user = memberByKey(call, true);
    if (user == nullptr)
        return Reply::json({{"isok", 0}, {"msg", kLegacyLoginExpired}});
    Order* order = call.state().order(call.value("orderid"));
    // Another member's order, and one not yet stayed, get the same reply as a missing one.
    if (order == nullptr || order->userid != user->userid || !orderWasStayed(*order))
        return Reply::json({{"isok", 0}, {"msg", "订单不存在"}});
    // An order holds one comment: a second is refused and does not replace the first.
    if (order->comment)
        return Reply::json({{"isok", 0}, {"msg", "该订单已点评"}});
    // Ratings are kept as the text that was sent. HotelFacts::comments parses them when it lists
    // the comment, which it finds through order->comment.
    OrderComment comment;
    comment.haoping = call.value("haoping");
    comment.price = call.value("price");
    comment.facilities = call.value("facilities");
    comment.location = call.value("location");
    comment.health = call.value("health");
    comment.content = call.value("content");
    comment.time = DayText::dateTime(call.now());
    order->comment = comment;
    return Reply::json({{"isok", 1}, {"msg", "点评成功"}});
}

Reply uploadedPhotosOfOrder(Call& call) {
    const User* user = call.state().userById(call.value("uid"));
    const Order* order = call.state().order(call.value("orderid"));
    // No login key is compared here: "key" carries the signature described by uploadListKey, and
    // the order must belong to the "uid" it covers.
    if (user == nullptr || order == nullptr || order->userid != user->userid)
        return Reply::json({{"msg", "订单不存在"}});
    Json info = Json::array();
    for (const auto& photo : order->photos) {
        info.push_back({{"sheshi_id", photo.id},
                        {"type", photo.type},
                        {"status", "1"},
                        {"surl", "/interface/hotelpic.php?id=" + photo.id + "&s=160"},
                        {"burl", "/interface/hotelpic.php?id=" + photo.id + "&s=500"},
                        {"sh", photo.shenhe},
                        {"yuanyin", photo.yuanyin}});
    }
    // An order without photos is not a failure: "info" is an empty list and the message alone
    // differs.
    return Reply::json({{"msg", info.empty() ? "暂无上传图片" : "成功"}, {"info", info}});
}

// --- accounts -------------------------------------------------------------

Json userInfo(const User& user) {
    // "username" carries the mobile number and "RealName" the nickname. "key" is the login key
    // that memberByKey compares on later calls, so it has to be the current one.
    Json info = Json::object();
    info["uid"] = user.userid;
    info["username"] = user.mobile;
    info["RealName"] = user.nickname;
    info["RegTime"] = "2012-12-01 10:00:00";
    info["Money"] = user.money;
    info["txMoney"] = user.money;
    info["key"] = user.loginKey;
    info["checked"] = "1";
    info["MemberLevel"] = "1";
    info["Email"] = "";
    info["sex"] = "0";
    return info;
}

Reply olderLogin(Call& call) {
    User* user = call.state().userByMobile(call.value("user"));
    if (user == nullptr || user->password != call.value("pass"))
        return Reply::json({{"userinfo", {{"error", "用户名或密码错误"}}}});
    // logIn has to run before userInfo, which copies the member's login key into the reply.
    call.state().logIn(*user);
    return Reply::json({{"userinfo", userInfo(*user)}});
}

Reply olderRegistration(Call& call) {
    std::string mobile = call.value("mobile");
    // The length test comes first, so mobile[0] is not read from an empty string.
    if (mobile.size() != 11 || mobile[0] != '1')
        return Reply::json({{"reginfo", {{"error", "请输入正确的手机号码"}}}});
    if (call.state().userByMobile(mobile))
        return Reply::json({{"reginfo", {{"error", "该手机号已注册"}}}});
    // The length counts UTF-16 units, not bytes: six Chinese characters pass, while two, which
    // take six bytes in UTF-8, do not.
    if (core::text::utf16Length(call.value("password")) < 6)
        return Reply::json({{"reginfo", {{"error", "密码长度为6-20位"}}}});
    User& user = call.state().addUser(mobile, call.value("password"));
    return Reply::json({{"reginfo", {{"uid", user.userid}, {"error", ""}}}});
}

Reply olderUserInfo(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json({{"userinfo", {{"error", kLegacyLoginExpired}}}});
    return Reply::json({{"userinfo", userInfo(*user)}});
}

Reply addFavourite(Call& call) {
    User* user = memberByKey(call, false);
    std::string hotelId = call.value("hid");
    Json reply = Json::object();
    reply["uid"] = call.value("uid");
    reply["hid"] = hotelId;
    // Both refusals share this reply. When the member is not recognised the login message wins,
    // even if the hotel is unknown as well.
    if (user == nullptr || call.catalog().hotel(hotelId) == nullptr) {
        reply["isok"] = "0";
        reply["note"] = "";
        reply["error"] = user ? "酒店不存在" : kLegacyLoginExpired;
        return Reply::json(reply);
    }
    // Adding a hotel twice succeeds without a second entry, and deleteFavourite relies on that
    // when it erases a single match.
    if (std::find(user->favouriteHotels.begin(), user->favouriteHotels.end(), hotelId) ==
        user->favouriteHotels.end())
        user->favouriteHotels.push_back(hotelId);
    reply["isok"] = "1";
    reply["note"] = "收藏成功";
    reply["error"] = "";
    return Reply::json(reply);
}

Reply deleteFavourite(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json(okPair(false, kLegacyLoginExpired));
    std::string hotelId = call.value("hid");
    auto& list = user->favouriteHotels;
    auto it = std::find(list.begin(), list.end(), hotelId);
    if (it == list.end())
        return Reply::json(okPair(false, "未收藏该酒店"));
    list.erase(it);
    return Reply::json(okPair(true, ""));
}

Reply favourites(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json(L::retError(kLegacyLoginExpired));
    Json hotels = Json::array();
    // Hotels the catalog does not have are skipped in the reply but stay in the member's list.
    for (const auto& id : user->favouriteHotels) {
        if (const Json* hotel = call.catalog().hotel(id))
            hotels.push_back(F::listEntry(*hotel, "", true, call.state()));
    }
    return Reply::json(L::retHeader(hotels));
}

Reply olderGuests(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json({{"isok", "0"}, {"msg", kLegacyLoginExpired}});
    std::string joined;
    // Guests are packed into one text as name-phone pairs joined by "{^}": A with 1 and B with 2
    // give "A-1{^}B-2". The separator goes in front of each guest but the first.
    for (const auto& guest : user->guests) {
        if (!joined.empty())
            joined += "{^}";
        joined += guest.name + "-" + guest.phone;
    }
    return Reply::json({{"isok", "1"}, {"msg", ""}, {"rzr", joined}});
}

Reply olderDeleteGuest(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json(okPair(false, kLegacyLoginExpired));
    std::string name = call.value("name");
    std::string tel = call.value("tel");
    // With "tel" empty, every guest of that name goes; otherwise name and phone must both match.
    // Comparing the sizes tells whether anything was removed.
    auto before = user->guests.size();
    std::erase_if(user->guests,
                  [&](const Guest& g) { return g.name == name && (tel.empty() || g.phone == tel); });
    bool removed = user->guests.size() != before;
    return Reply::json(okPair(removed, removed ? "" : "常用入住人不存在"));
}

Reply olderAddGuest(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json(okPair(false, kLegacyLoginExpired));
    // Trimming first means that a name of blanks is refused, before a guest id is drawn for it.
    std::string name = core::text::trimWhitespaceAndNewlines(call.value("name"));
    if (name.empty())
        return Reply::json(okPair(false, "请填写入住人姓名"));
    user->guests.push_back({call.state().newGuestId(), name, call.value("tel")});
    return Reply::json(okPair(true, ""));
}

Reply olderSendCode(Call& call) {
    std::string mobile = call.value("mobile");
    if (call.state().userByMobile(mobile) == nullptr)
        return Reply::json(okPair(false, "该手机号未注册"));
    // An empty result from sendResetCode is taken as a refusal. The code itself is not part of the
    // reply.
    if (call.state().sendResetCode(mobile).empty())
        return Reply::json(okPair(false, "获取验证码次数已达上限"));
    return Reply::json(okPair(true, ""));
}

Reply olderResetPassword(Call& call) {
    std::string mobile = call.value("mobile");
    User* user = call.state().userByMobile(mobile);
    const ResetCode* code = call.state().resetCode(mobile);
    // The code must exist, be non-empty and match. The empty test keeps a call with an empty
    // "vcode" from matching an empty code.
    if (user == nullptr || code == nullptr || code->code.empty() || code->code != call.value("vcode"))
        return Reply::json(okPair(false, "验证码错误"));
    // The length is tested before the code is consumed, so a member who sends too short a password
    // can try again with the same code.
    if (core::text::utf16Length(call.value("newpwd")) < 6)
        return Reply::json(okPair(false, "密码长度为6-20位"));
    user->password = call.value("newpwd");
    call.state().consumeResetCode(mobile);
    return Reply::json(okPair(true, ""));
}

Reply olderCancel(Call& call) {
    Order* order = call.state().order(call.value("fid"));
    if (order == nullptr)
        return Reply::json({{"ResultCode", "1"}, {"ResultMessage", "订单不存在"}});
    // An order that is no longer running keeps its status. "ResultCode" is "0" for success, the
    // reverse of "isok".
    if (!isOrderRunning(order->status))
        return Reply::json({{"ResultCode", "1"}, {"ResultMessage", "该订单当前状态不能取消"}});
    order->status = kOrderCancelled;
    return Reply::json({{"ResultCode", "0"}, {"ResultMessage", "订单已取消"}});
}

Reply changeInfo(Call& call) {
    User* user = call.state().userByMobile(call.value("mobile"));
    if (user == nullptr)
        return Reply::json(okPair(false, "用户不存在"));
    std::string realName = core::text::trimWhitespaceAndNewlines(call.value("realname"));
    // A blank name leaves the nickname as it is, and the call still reports success.
    if (!realName.empty())
        user->nickname = realName;
    return Reply::json(okPair(true, ""));
}

Reply changePassword(Call& call) {
    User* user = call.state().userByMobile(call.value("mobile"));
    // The old password arrives as an MD5, so the stored one is hashed for the comparison. The
    // result picks the message and nothing else: both ways out are refusals, and no state changes.
    if (user == nullptr || md5Hex(user->password) != call.value("old_password"))
        return Reply::json(okPair(false, "原密码错误"));
    // The call carries only the new password's digest, and the current login
    // signs with the password itself, so a change made here could never be used
    // to log in again: the service refuses it and points to the password reset.
    return Reply::json(okPair(false, "请通过找回密码设置新密码"));
}

// Turns orders into hotels: one stayed at several times appears once, at the place of its first
// listed stay, so stays at hotels 7, 9 and 7 give 7 and 9.
Reply staysAsHotels(Call& call) {
    User* user = memberByKey(call, false);
    if (user == nullptr)
        return Reply::json({{"status", "0"}, {"message", kLegacyLoginExpired}, {"data", nullptr}});
    Json hotels = Json::array();
    std::vector<std::string> seen;
    for (const Order* order : call.state().ordersOf(user->userid)) {
        const Json* hotel = call.catalog().hotel(order->hid);
        if (!orderWasStayed(*order) || hotel == nullptr ||
            std::find(seen.begin(), seen.end(), order->hid) != seen.end())
            continue;
        seen.push_back(order->hid);
        hotels.push_back(F::listEntry(*hotel, "", true, call.state()));
    }
    return Reply::json({{"status", "1"}, {"message", ""}, {"data", hotels}});
}

// The signature travels in "key" and covers the service's prefix followed by the field, so on this
// route "key" is not a login key.
Signature cancelKey(const char* field) {
    Signature signature;
    signature.param = "key";
    signature.parts = {SignaturePart::serviceKey(&ServiceKeys::cancelKeyPrefix), SignaturePart::field(field)};
    return signature;
}

Signature uploadListKey() {
    Signature signature;
    signature.param = "key";
    signature.parts = {SignaturePart::serviceKey(&ServiceKeys::uploadListKeyPrefix),
                       SignaturePart::field("uid")};
    return signature;
}

} // namespace

// Where "key" is listed as required and there is no signature, the handler compares it itself.
// Where the signature travels in "key", the required list leaves it out and the handler does not
// look at it.
void LegacyEndpoints::addTo(EndpointTable& table) {
    // Hotels.
    table.get("/utf-8/hotelinfo.php", {}, std::nullopt, hotelInfo);
    table.get("/utf-8/hotel.room.type.php", {"hotelId"}, pictureDigest("hotelId"), imageClasses);
    table.get("/utf-8/hotel.picture.xinghao.php", {"hotelId"}, std::nullopt, imagesOfClass);
    table.get("/utf-8/hotel_upfile.php", {"hid"}, pictureDigest("hid"), guestPhotosOfHotel);
    // Orders.
    table.get("/utf-8/u.myOrderInfo.php", {"fid", "key"}, std::nullopt, orderById);
    table.get("/utf-8/u.myOrder.php", {"uid", "key"}, std::nullopt, ordersOfMember);
    table.post("/utf-8/u.myOrderByIds.php", {"orderids", "key"}, std::nullopt, ordersByIds);
    table.get("/utf-8/u.allowCorderList.php", {"uid", "key"}, std::nullopt, staysToComment);
    table.post("/utf-8/u.allowComment.php", {"uid", "key", "orderid"}, std::nullopt, olderComment);
    table.get("/utf-8/u.uploadPicList.php", {"uid", "orderid"}, uploadListKey(), uploadedPhotosOfOrder);
    // Accounts.
    table.get("/utf-8/u.login.php", {"user", "pass"}, accountCode({"user", "pass"}), olderLogin);
    table.get("/utf-8/u.reg.php", {"mobile", "password"}, accountCode({"mobile", "password"}),
              olderRegistration);
    table.get("/utf-8/u.info.php", {"uid", "key"}, std::nullopt, olderUserInfo);
    table.get("/utf-8/u.addmyhotel.php", {"uid", "hid", "key"}, std::nullopt, addFavourite);
    table.get("/utf-8/u.delmyhotel.php", {"uid", "hid", "key"}, std::nullopt, deleteFavourite);
    table.get("/utf-8/u.myhotel.php", {"uid", "key"}, std::nullopt, favourites);
    table.get("/utf-8/u.myCommonGuest.php", {"uid", "key"}, std::nullopt, olderGuests);
    table.get("/utf-8/u.myCommonGuestDel.php", {"uid", "name", "key"}, std::nullopt, olderDeleteGuest);
    table.get("/utf-8/u.myCommonGuestAdd.php", {"uid", "name", "key"}, std::nullopt, olderAddGuest);
    table.get("/utf-8/u.sendGetPWDsms.php", {"mobile"}, accountCode({"mobile"}), olderSendCode);
    table.get("/utf-8/u.resetPassword.php", {"mobile", "vcode", "newpwd"}, accountCode({"mobile"}),
              olderResetPassword);
    table.get("/utf-8/a.CancelOrder.php", {"fid"}, cancelKey("fid"), olderCancel);
    table.get("/utf-8/user.rest.info.php", {"mobile"}, accountCode({"mobile"}), changeInfo);
    table.get("/utf-8/user.rest.password.php", {"mobile", "old_password", "newpwd"}, accountCode({"mobile"}),
              changePassword);
    table.get("/utf-8/user.permanent.hotel.php", {"uid", "key"}, std::nullopt, staysAsHotels);

    LegacyPlaceEndpoints::addTo(table);
}

} // namespace booking
