/*
 * Answers the booking calls: placing an order, listing a member's saved cards, and making a wallet
 * pass and telling whether one was made. The booking handler checks the request step by step,
 * settles whether a card backs it, and only then prices and stores the order, so a refusal leaves
 * no order behind. The handlers share the service state reached through the call: orders, users
 * with their cards, and the set of ids a pass was made for. The pass calls depend on that set
 * alone and do not look the order up.
 */
#include "booking/OrderEndpoints.h"
#include "booking/JsonRead.h"

#include "booking/DayText.h"
#include "booking/HotelFacts.h"
#include "booking/StoredZip.h"
#include "core/Digest.h"
#include "core/Text.h"

#include <algorithm>

namespace booking {

namespace {

using F = HotelFacts;

bool allDigits(const std::string& text) {
    // Empty text is refused here, so a missing card field fails the same way as one with letters
    // in it.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The check digit test every card number passes.
bool luhnValid(const std::string& number) {
    // Goes from the last digit to the first and doubles every second one; taking 9 off a two-digit
    // result equals adding its digits. For "59": 9, then 5 doubled is 10 and becomes 1, sum 10,
    // valid. The text must hold digits only, which cardAccepted checks first.
    int sum = 0;
    bool twice = false;
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        int digit = *it - '0';
        if (twice) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// A new card is accepted when it looks like a real one and is valid at check-in.
bool cardAccepted(Call& call, const std::string& checkIn) {
    std::string number = call.value("pucardno");
    if (!allDigits(number) || number.size() < 13 || number.size() > 19 || !luhnValid(number))
        return false;
    std::string code = call.value("pucode");
    if (!allDigits(code) || code.size() < 3 || code.size() > 4)
        return false;
    if (core::text::trimWhitespace(call.value("puname")).empty() || call.value("puidno").empty())
        return false;
    std::string year = call.value("puyear");
    std::string month = call.value("pumonth");
    if (!allDigits(year) || !allDigits(month))
        return false;
    int y = core::text::intValue(year);
    int m = core::text::intValue(month);
    // Two-digit years are taken as 20xx: "27" becomes 2027.
    if (y < 100)
        y += 2000;
    if (m < 1 || m > 12)
        return false;
    // The year is read from the first four characters of checkIn and the month from positions 5
    // and 6, so the text must be laid out like 2026-05-20. A card is still good in its last month:
    // 5/2026 passes for that date, 4/2026 does not.
    int checkInYear = core::text::intValue(checkIn.substr(0, 4));
    int checkInMonth = core::text::intValue(checkIn.substr(5, 2));
    return y > checkInYear || (y == checkInYear && m >= checkInMonth);
}

// Any one of three grounds is enough: the plan always asks for a card, the booking reaches the
// plan's room count, or the chosen arrival time asks for one. With "romms" at 3, two rooms pass
// and three need a card; a count below 1 sets no limit.
bool guaranteeNeeded(const Json& plan, int rooms, const std::string& lateTime) {
    if (F::text(plan, "iscard") == "1")
        return true;
    int fromRooms = core::text::intValue(F::text(plan, "romms"));
    if (fromRooms >= 1 && rooms >= fromRooms)
        return true;
    for (const auto& option : JsonRead::list(plan, "arrivals")) {
        if (F::text(option, "value") == lateTime && F::text(option, "garantee") == "1")
            return true;
    }
    return false;
}

// The "b" value tells this refusal from the one for a full house, which book sends with "1".
Reply cardRefused(const std::string& text) {
    return Reply::fail("信用卡担保失败", {{"b", "2"}, {"c", text}});
}

// Checks run from plan to dates, room count, guest, user and free rooms before any card is looked
// at, so a booking refused for those reasons saves no card. A card is kept only once it has been
// accepted, and byCard then rules out the guarantee refusal, the last one left.
Reply book(Call& call) {
    const Catalog& catalog = call.catalog();
    const Json* hotel = catalog.hotel(call.value("hid"));
    // Each lookup needs the one before it, so a wrong hotel or room id also ends as a null plan
    // and gets the same reply.
    const Json* room = hotel ? catalog.room(*hotel, call.value("rid")) : nullptr;
    const Json* plan = room ? catalog.plan(*room, call.value("pid")) : nullptr;
    if (plan == nullptr)
        return Reply::fail("预订信息有误", "所选房型不存在");
    auto stay = F::stay(call.value("tm1"), call.value("tm2"), call.today());
    if (!stay)
        return Reply::fail("入住日期有误", "请重新选择入住和离店日期");
    int rooms = call.intValue("roomNum", 0);
    // The reply text spells out the limit of 6, so it has to change together with
    // kMaxRoomsPerBooking.
    if (rooms < 1 || rooms > OrderEndpoints::kMaxRoomsPerBooking)
        return Reply::fail("房间数量有误", "请选择1至6间房");
    if (core::text::trimWhitespace(call.value("guestname")).empty() || call.value("mobile").empty())
        return Reply::fail("请填写入住人和手机号码", "入住信息不完整");
    User* user = nullptr;
    if (call.has("uid")) {
        user = call.state().userById(call.value("uid"));
        if (user == nullptr)
            return Reply::fail("用户不存在", "请重新登录");
    }
    if (F::planFull(*room, *plan, call.state()) || F::roomsLeft(*room, call.state()) < rooms)
        return Reply::fail("房间已满", {{"a", "所选房型已满房，请选择其他房型"}, {"b", "1"}});

    std::string lateTime = call.value("latetime");
    bool byCard = false;
    std::string cardBank = call.value("bank");
    std::string cardLastFour;
    // A saved card wins over new card fields when both are sent. It must match in bank and last
    // four digits, and without a user it is refused, as there are no cards to search.
    if (call.has("last_four")) {
        cardLastFour = call.value("last_four");
        bool known = user && std::any_of(user->cards.begin(), user->cards.end(), [&](const SavedCard& card) {
                         return card.bank == cardBank && card.lastFour == cardLastFour;
                     });
        if (!known)
            return cardRefused("未找到该信用卡，请重新填写");
        byCard = true;
    } else if (call.has("pucardno")) {
        if (!cardAccepted(call,
                          call.value("tm1").empty() ? DayText::format(stay->firstDay) : call.value("tm1")))
            return cardRefused("信用卡信息有误，请核对后重新提交");
        std::string number = call.value("pucardno");
        // cardAccepted has made sure of at least 13 digits, so size() - 4 cannot wrap around.
        cardLastFour = number.substr(number.size() - 4);
        byCard = true;
        bool keep = call.value("ishold") == "1";
        // Looks for the same bank and last four digits, so that booking twice with one card does
        // not list it twice.
        bool saved = user && std::any_of(user->cards.begin(), user->cards.end(), [&](const SavedCard& card) {
                         return card.bank == cardBank && card.lastFour == cardLastFour;
                     });
        if (keep && user && !saved)
            user->cards.push_back({cardBank, cardLastFour});
    }
    if (!byCard && guaranteeNeeded(*plan, rooms, lateTime))
        return Reply::fail("请提供信用卡担保", "该房型需要信用卡担保");

    // nights fills in the price of the whole stay for one room; the room count comes in below. A
    // total of 900 for two rooms is stored as "1800".
    int total = 0;
    F::nights(*plan, *stay, &total);
    Order order;
    order.userid = user ? user->userid : std::string();
    order.hid = call.value("hid");
    order.rid = call.value("rid");
    order.pid = call.value("pid");
    order.rooms = rooms;
    order.tm1 = DayText::format(stay->firstDay);
    // tm2 is the day of leaving, not the last night: two nights from the 10th give the 12th.
    order.tm2 = DayText::format(stay->firstDay + stay->nights);
    order.guest = call.value("guestname");
    order.mobile = call.value("mobile");
    order.latetime = lateTime;
    if (byCard)
        order.iscard = std::string(1, '1'); // (not a literal: works around a GCC 12 -Wrestrict false alarm)
    order.status = byCard ? kOrderGuaranteed : kOrderWaiting;
    order.zPrice = std::to_string(total * rooms);
    // Counted per room and night: 20 for 3 nights in 2 rooms gives "120".
    order.jiangjin = std::to_string(core::text::intValue(F::text(*plan, "jiangjin")) * stay->nights * rooms);
    order.formtime = DayText::dateTime(call.now());
    // order is moved from here and must not be read again. The reply takes its values from stored,
    // which is also where orderid and key come from, as neither is set above.
    Order& stored = call.state().addOrder(std::move(order));

    Json result = Json::object();
    result["order_id"] = stored.orderid;
    result["hotelname"] = F::text(*hotel, "hotelname");
    result["xinghao"] = F::text(*room, "title");
    result["rooms"] = std::to_string(stored.rooms);
    result["formtime"] = stored.formtime;
    result["orderstatus"] = orderStatusText(stored.status);
    result["z_price"] = stored.zPrice;
    result["Jiangjin"] = stored.jiangjin;
    result["key"] = stored.key;
    result["tm1"] = stored.tm1;
    result["tm2"] = stored.tm2;
    return Reply::ok(result, "预订成功");
}

Reply userCards(Call& call) {
    User* user = call.member("uid", "key");
    if (user == nullptr)
        return Reply::fail("登录已失效，请重新登录");
    // A member without cards gets an empty array, not a failure.
    Json result = Json::array();
    for (const auto& card : user->cards)
        result.push_back({{"bank", card.bank}, {"last_four", card.lastFour}});
    return Reply::ok(result);
}

// The pass state is kept per the id the client sends (the order record's
// "id", which is the hotel's): "1" once the pass call made a pass for it.
Reply passStatus(Call& call) {
    bool added = call.state().passesMade.count(call.value("orderid")) != 0;
    return Reply::ok({{"status", added ? "1" : "0"}}, added ? "已添加到Passbook" : "尚未添加到Passbook");
}

Reply passFile(Call& call) {
    std::string serial = call.value("orderid");
    if (serial.empty())
        return Reply::fail("缺少订单号");
    // From here on passStatus answers "1" for this id; asking for the pass again changes nothing
    // in the set.
    call.state().passesMade.insert(serial);
    Json pass = Json::object();
    pass["formatVersion"] = 1;
    pass["passTypeIdentifier"] = "pass.example.lirvo.hotel";
    pass["serialNumber"] = serial;
    pass["organizationName"] = "Lirvo";
    pass["description"] = "酒店预订";
    Json fields = Json::array();
    for (const char* key :
         {"guest", "mobile", "price", "room", "indate", "outdate", "hotelname", "hoteladdress"})
        fields.push_back({{"key", key}, {"value", call.value(key)}});
    pass["hotelBooking"] = {{"fields", fields}};
    pass["locations"] = Json::array({{{"latitude", core::text::doubleValue(call.value("latitude"))},
                                      {"longitude", core::text::doubleValue(call.value("longitude"))}}});
    // The text is dumped once and used twice, because the manifest's SHA-1 has to match the exact
    // bytes of pass.json in the archive. Dumping it again with another indent would break the
    // match.
    std::string passText = pass.dump(1);
    Json manifest = {{"pass.json", core::Digest::sha1Hex(passText)}};
    StoredZip zip;
    zip.add("pass.json", passText);
    zip.add("manifest.json", manifest.dump());
    return Reply::data("application/vnd.apple.pkpass", zip.bytes());
}

} // namespace

void OrderEndpoints::addTo(EndpointTable& table) {
    // book also reads uid, latetime, bank and the card fields, which are not in this list because
    // a booking can go through without them.
    table.post("/v20/postBook.php", {"hid", "rid", "pid", "tm1", "tm2", "roomNum", "guestname", "mobile"},
               Signature::code({"hid"}), book);
    table.get("/v20/getUserCards.php", {"uid", "key"}, Signature::code({"uid"}), userCards);
    table.post("/v20/is_addToPassbook.php", {"orderid"}, std::nullopt, passStatus);
    table.post("/v20/passBook.php", {"orderid"}, std::nullopt, passFile);
}

} // namespace booking
