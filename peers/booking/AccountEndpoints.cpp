/*
 * Answers the calls about a member's account, working on the users, reset codes and orders kept in
 * the shared service state. addTo ties each path to its required fields, its signature and a
 * handler; BookingServer::answer checks the first two, in that order, before the handler runs.
 * Handlers that work on a member's own lists first ask call.member() and reply that the login has
 * expired when there is none. Refusals come before any change, so a refused call leaves the
 * account as it was. Lists are collected in full and then cut to a page by pagedList.
 */
#include "booking/AccountEndpoints.h"

#include "booking/HotelFacts.h"
#include "booking/MemberContentEndpoints.h"
#include "core/Text.h"

#include <algorithm>
#include <set>

namespace booking {

namespace {

using F = HotelFacts;

// Shared by the handlers that need a logged-in member, so they all word the refusal alike.
const char* const kLoginExpired = "登录已失效，请重新登录";

// Eleven ASCII digits starting with 1. A country prefix such as +86 makes the text too long and is
// refused. The size test comes first, so text[0] is there to read.
bool isMobileNumber(const std::string& text) {
    return text.size() == 11 && text[0] == '1' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Passwords are checked by their length in characters, not bytes.
std::string passwordProblem(const std::string& password, const std::string& again) {
    // Seven Chinese characters are 21 bytes of UTF-8 but 7 UTF-16 units, so they pass a limit of
    // 20 that a byte count would exceed. Both bounds are inclusive, and a wrong length is reported
    // before a mismatch.
    std::size_t length = core::text::utf16Length(password);
    if (length < AccountEndpoints::kMinPasswordLength || length > AccountEndpoints::kMaxPasswordLength)
        return "密码长度为6-20位";
    if (password != again)
        return "两次输入的密码不一致";
    // Empty means no problem; the callers test for that.
    return {};
}

// An unknown number and a wrong password get the same answer. On success the reply carries the
// login key, under the field name that the member calls require.
Reply login(Call& call) {
    User* user = call.state().userByMobile(call.value("mobile"));
    if (user == nullptr || user->password != call.value("password"))
        return Reply::fail("手机号或密码错误");
    const std::string& key = call.state().logIn(*user);
    Json result = Json::object();
    result["userid"] = user->userid;
    // The user name in replies is the mobile number; the nickname travels separately.
    result["username"] = user->mobile;
    result["key"] = key;
    result["money"] = user->money;
    result["nickname"] = user->nickname;
    return Reply::ok(result, "登录成功");
}

// The form of the number and the password are checked before the number is looked up, so a badly
// formed call hears about its form first. The reply has no login key: a new member still has to
// log in.
Reply registration(Call& call) {
    std::string mobile = call.value("mobile");
    if (!isMobileNumber(mobile))
        return Reply::fail("请输入正确的手机号码");
    std::string problem = passwordProblem(call.value("password"), call.value("repassword"));
    if (!problem.empty())
        return Reply::fail(problem);
    if (call.state().userByMobile(mobile) != nullptr)
        return Reply::fail("该手机号已注册");
    User& user = call.state().addUser(mobile, call.value("password"));
    return Reply::ok({{"userid", user.userid}, {"username", user.mobile}}, "注册成功");
}

// The state makes the code and returns it, or returns an empty text when the number has used up
// its requests. The code itself is never put in the reply; BookingServer::resetCodeFor reads it
// from the state.
Reply sendResetCode(Call& call) {
    std::string mobile = call.value("mobile");
    if (call.state().userByMobile(mobile) == nullptr)
        return Reply::fail("该手机号未注册");
    if (call.state().sendResetCode(mobile).empty()) {
        // Not a failure of the call: the number simply may not ask again today.
        Json reply = Json::object();
        reply["isok"] = 2;
        reply["msg"] = "获取验证码次数已达上限，请明天再试";
        return Reply::json(reply);
    }
    Json reply = Json::object();
    reply["isok"] = 1;
    reply["msg"] = "验证码已发送到您的手机";
    return Reply::json(reply);
}

// The code is checked before the new password and used up only once that password is stored. A
// password of the wrong length, or one that does not match its repeat, therefore leaves the code
// good for another try.
Reply resetPassword(Call& call) {
    std::string mobile = call.value("mobile");
    User* user = call.state().userByMobile(mobile);
    if (user == nullptr)
        return Reply::fail("该手机号未注册");
    const ResetCode* code = call.state().resetCode(mobile);
    // A record whose code is blank counts as no code at all.
    if (code == nullptr || code->code.empty() || code->code != call.value("verifyCode"))
        return Reply::fail("验证码错误");
    std::string problem = passwordProblem(call.value("password"), call.value("repassword"));
    if (!problem.empty())
        return Reply::fail(problem);
    user->password = call.value("password");
    call.state().consumeResetCode(mobile);
    Json reply = Json::object();
    reply["isok"] = 1;
    reply["msg"] = "密码重置成功，请使用新密码登录";
    return Reply::json(reply);
}

// The phone goes out as "phone", though addGuest and modifyGuest take it in as "mobile".
Json guestList(const User& user) {
    Json result = Json::array();
    for (const auto& guest : user.guests)
        result.push_back({{"id", guest.id}, {"name", guest.name}, {"phone", guest.phone}});
    return result;
}

Reply guests(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kLoginExpired);
    return Reply::ok(guestList(*user));
}

// The bare reply of the guest changes, which have no result to return.
Json messageOnly(int isok, const std::string& msg) {
    Json reply = Json::object();
    reply["isok"] = isok;
    reply["msg"] = msg;
    return reply;
}

Reply addGuest(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kLoginExpired);
    // Trimmed before the tests below, so a name of spaces alone counts as missing and a name
    // differing only in outer spaces counts as a duplicate.
    std::string name = core::text::trimWhitespaceAndNewlines(call.value("name"));
    if (name.empty())
        return Reply::fail("请填写入住人姓名");
    if (std::any_of(user->guests.begin(), user->guests.end(), [&](const Guest& g) { return g.name == name; }))
        return Reply::fail("该常用入住人已存在");
    // With 19 guests saved the twentieth still goes in; with 20 the next is refused. A repeated
    // name on a full list is reported as a duplicate, since that test comes first.
    if (user->guests.size() >= AccountEndpoints::kMaxGuests)
        return Reply::fail("常用入住人最多20位");
    // The mobile is not among this path's required fields, so a guest may be stored without a
    // phone.
    user->guests.push_back({call.state().newGuestId(), name, call.value("mobile")});
    return Reply::json(messageOnly(1, "添加成功"));
}

// The pointer leads into the user's own vector: writing through it changes the stored guest, and
// adding or erasing guests can leave it dangling.
Guest* findGuest(User& user, const std::string& id) {
    for (auto& guest : user.guests) {
        if (guest.id == id)
            return &guest;
    }
    return nullptr;
}

Reply deleteGuest(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kLoginExpired);
    std::string id = call.value("gid");
    // Only asks whether the guest exists, so that an unknown id is not answered as a deletion. The
    // pointer is not kept, as the erase below would invalidate it.
    if (findGuest(*user, id) == nullptr)
        return Reply::fail("常用入住人不存在");
    std::erase_if(user->guests, [&](const Guest& g) { return g.id == id; });
    return Reply::json(messageOnly(1, "删除成功"));
}

Reply modifyGuest(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kLoginExpired);
    Guest* guest = findGuest(*user, call.value("gid"));
    if (guest == nullptr)
        return Reply::fail("常用入住人不存在");
    std::string name = core::text::trimWhitespaceAndNewlines(call.value("newname"));
    if (name.empty())
        return Reply::fail("请填写入住人姓名");
    guest->name = name;
    // A call that leaves the mobile out changes the name and keeps the stored phone.
    if (call.has("mobile"))
        guest->phone = call.value("mobile");
    return Reply::json(messageOnly(1, "修改成功"));
}

// The user centre's paging: curpage is the page asked for, even past the end.
Reply pagedList(Call& call, const std::vector<Json>& items, const char* listKey, int defaultPageSize) {
    // A page of 0 or below is read as page 1.
    int page = std::max(1, call.intValue("page", 1));
    int pages = 0;
    Json slice = F::page(items, page, call.intValue("pagesize", defaultPageSize), &pages);
    Json result = Json::object();
    result["curpage"] = page;
    result["pages"] = pages;
    // Counts the whole list, not the slice: 45 orders at 10 a page report 45 on each page.
    result["total"] = static_cast<int>(items.size());
    result[listKey] = std::move(slice);
    return Reply::ok(result);
}

// The orders that count as a visit, for both frequentHotels and stays.
bool stayed(const Order& order) {
    return order.status == kOrderCheckedIn || order.status == kOrderCheckedOut;
}

Reply frequentHotels(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kLoginExpired);
    std::vector<Json> hotels;
    std::set<std::string> seen;
    for (const Order* order : call.state().ordersOf(user->userid)) {
        const Json* hotel = call.catalog().hotel(order->hid);
        // The insert must stay last. It runs only for an order that counts, so a cancelled order
        // does not mark its hotel as seen and hide a later stay there.
        if (!stayed(*order) || hotel == nullptr || !seen.insert(order->hid).second)
            continue;
        hotels.push_back(F::listEntry(*hotel, "", false, call.state()));
    }
    return pagedList(call, hotels, "hotels", 10);
}

Reply orderList(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kLoginExpired);
    std::string status = call.value("status");
    std::vector<Json> orders;
    for (const Order* order : call.state().ordersOf(user->userid)) {
        bool running = isOrderRunning(order->status);
        // "on" keeps the running orders and "off" the others; a missing or different status keeps
        // both.
        if ((status == "on" && !running) || (status == "off" && running))
            continue;
        orders.push_back(F::orderListEntry(*order, call.catalog()));
    }
    return pagedList(call, orders, "orders", 10);
}

Reply orderInfo(Call& call) {
    const Order* order = call.state().order(call.value("orderid"));
    if (order == nullptr)
        return Reply::fail("订单不存在");
    return Reply::ok(F::orderDetail(*order, call.catalog()));
}

Reply cancelOrder(Call& call) {
    Order* order = call.state().order(call.value("orderid"));
    if (order == nullptr)
        return Reply::fail("订单不存在");
    if (!isOrderRunning(order->status))
        return Reply::fail("该订单当前状态不能取消");
    // Changed in place in the state, so later order lists and details read the new status.
    order->status = kOrderCancelled;
    return Reply::ok({{"orderstatus", orderStatusText(order->status)}}, "订单已取消");
}

// One entry for each order, unlike frequentHotels: two stays at the same hotel give two entries,
// each with its own photo allowance.
Reply stays(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kLoginExpired);
    std::vector<Json> hotels;
    for (const Order* order : call.state().ordersOf(user->userid)) {
        const Json* hotel = call.catalog().hotel(order->hid);
        if (!stayed(*order) || hotel == nullptr)
            continue;
        const Json* room = call.catalog().room(*hotel, order->rid);
        Json entry = Json::object();
        entry["orderid"] = order->orderid;
        entry["hid"] = order->hid;
        entry["hotelname"] = F::text(*hotel, "hotelname");
        // The hotel was checked above, but the room may be gone from the catalog; the stay is then
        // listed with an empty text here.
        entry["xinghao"] = room ? F::text(*room, "title") : std::string();
        entry["rztm"] = order->tm1;
        // How many photos the stay may still take.
        entry["picnums"] = std::to_string(MemberContentEndpoints::photosStillAllowed(*order));
        hotels.push_back(std::move(entry));
    }
    return pagedList(call, hotels, "hotels", 10);
}

// For the cancel call "key" is the signature itself, built from a service prefix and the order id,
// not the login key that other calls send under that name. BookingServer::answer compares the two.
Signature cancelKey() {
    Signature signature;
    signature.param = "key";
    signature.parts = {SignaturePart::serviceKey(&ServiceKeys::cancelKeyPrefix),
                       SignaturePart::field("orderid")};
    return signature;
}

} // namespace

// Each row gives the path, the fields that must not be empty, the signature and the handler.
// Optional fields such as status, page or a guest's mobile are left out of the required names,
// because an empty one would be refused before the handler could apply its default.
void AccountEndpoints::addTo(EndpointTable& table) {
    table.post("/v20/userLogin.php", {"mobile", "password"}, Signature::code({"mobile", "password"}), login);
    table.post("/v20/userRegister.php", {"mobile", "password", "repassword"},
               Signature::code({"mobile", "password"}), registration);
    table.get("/v20/sendResetPasswordCode.php", {"mobile"}, Signature::code({"mobile"}), sendResetCode);
    table.post("/v20/userResetPassword.php", {"mobile", "password", "repassword", "verifyCode"},
               Signature::code({"mobile", "password", "verifyCode"}), resetPassword);
    table.get("/v20/userGetCommonGuest.php", {"userid", "key"}, Signature::code({"userid"}), guests);
    table.post("/v20/userAddCommonGuest.php", {"userid", "key", "name"}, Signature::code({"userid"}),
               addGuest);
    table.post("/v20/userDelCommonGuest.php", {"userid", "key", "gid"}, Signature::code({"userid"}),
               deleteGuest);
    table.post("/v20/userModifyCommonGuest.php", {"userid", "key", "gid", "newname"},
               Signature::code({"userid"}), modifyGuest);
    table.get("/v20/myPermanenHotels.php", {"userid", "key"}, Signature::code({"userid"}), frequentHotels);
    table.get("/v20/userOrderList.php", {"userid", "key"}, Signature::code({"userid"}), orderList);
    table.get("/v20/getOrderinfoById.php", {"orderid"}, Signature::code({"orderid"}), orderInfo);
    table.get("/v20/CancelOrder.php", {"orderid", "key"}, cancelKey(), cancelOrder);
    table.get("/v20/userUpableHotelList.php", {"userid", "key"}, Signature::code({"userid"}), stays);
}

} // namespace booking
