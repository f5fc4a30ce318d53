// What the service remembers during a run: accounts, guests, orders, cards,
// comments and photos, and the paging rules of its lists.

#include "ServiceClient.h"

#include "booking/RequestCode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace booking::test {
namespace {

// GoogleTest builds a new fixture, and with it a new server and client, for each test. A test must
// therefore create what it needs and not count on what an earlier one did.
class StateFlowTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no request is sent to a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Builds the parameters of a logged-in call. The code covers the user id alone, so the extra
    // pairs can vary without changing it.
    Params member(const std::string& userid, const std::string& key, Params more = {}) const {
        Params params{{"userid", userid}, {"key", key}, {"os", "ios"}, {"code", client.code({userid})}};
        params.insert(params.end(), more.begin(), more.end());
        return params;
    }

    // Builds a booking form for one room and two nights. An empty uid leaves that field out
    // altogether, which sends the booking with no member attached.
    Params booking(const std::string& uid, const std::string& rid, const std::string& pid,
                   Params more = {}) const {
        // The hotel id is the first four characters of the room id: room "100101" belongs to hotel
        // "1001". The request code further down covers this id only.
        std::string hid = rid.substr(0, 4);
        Params params{
            {"hid", hid},          {"rid", rid},     {"pid", pid},          {"tm1", "2030-05-06"},
            {"tm2", "2030-05-08"}, {"roomNum", "1"}, {"guestname", "李明"}, {"mobile", "10098765400"}};
        if (!uid.empty())
            params.emplace_back("uid", uid);
        params.insert(params.end(), {{"agentid", "182"}, {"unionid", "2.1.1"}, {"latetime", "18:00"}});
        // Extra pairs are appended and do not replace a fixed field of the same name. A test that
        // needs another value for a fixed field has to change the finished list in place.
        params.insert(params.end(), more.begin(), more.end());
        params.insert(params.end(), {{"os", "ios"}, {"code", client.code({hid})}});
        return params;
    }

    // Reads the names through the service in the order of the reply, so comparing the result with
    // a vector checks the order as well as the content.
    std::vector<std::string> guestNames(const std::string& userid, const std::string& key) const {
        Answer answer = client.get("/v20/userGetCommonGuest.php", member(userid, key));
        std::vector<std::string> names;
        for (const auto& guest : answer.json["result"])
            names.push_back(guest.value("name", ""));
        return names;
    }

    // The server is declared before the client because the client keeps a reference to it: members
    // are built in this order and destroyed in reverse. The client reads the port at each request,
    // so it can be built before SetUp starts the server.
    BookingServer server;
    ServiceClient client{server};
};

// Takes one account from registration to login, then its guest list through adding, a repeated
// name, a change and a delete. Each step builds on the state left by the one before, so their
// order matters.
TEST_F(StateFlowTest, RegisterLogInAndKeepFrequentGuests) {
    // The code covers the mobile number and the password in that order; the repeated password is
    // not part of it.
    Params registration{{"mobile", "10055500001"},
                        {"password", "secret12"},
                        {"repassword", "secret12"},
                        {"code", client.code({"10055500001", "secret12"})},
                        {"os", "ios"}};
    EXPECT_TRUE(client.post("/v20/userRegister.php", registration).ok());
    Answer twice = client.post("/v20/userRegister.php", registration);
    EXPECT_TRUE(twice.refused()) << "a mobile number is one account";
    EXPECT_EQ(twice.msg(), "该手机号已注册");

    // logIn turns a refusal into empty strings, so an empty key stands for the failed login.
    EXPECT_EQ(logIn(client, "10055500001", "wrong123").second, "");
    auto [userid, key] = logIn(client, "10055500001", "secret12");
    ASSERT_FALSE(key.empty());
    // The key in the login reply must be the same one the server object holds for this number.
    EXPECT_EQ(key, server.loginKeyFor("10055500001"));
    EXPECT_TRUE(guestNames(userid, key).empty());

    EXPECT_TRUE(client
                    .post("/v20/userAddCommonGuest.php",
                          member(userid, key, {{"name", "王芳"}, {"mobile", "10098765401"}}))
                    .ok());
    EXPECT_TRUE(client.post("/v20/userAddCommonGuest.php", member(userid, key, {{"name", "张伟"}})).ok());
    // The same name a second time is refused, and the list read next shows that the refusal left
    // it at two names.
    EXPECT_TRUE(
        client.post("/v20/userAddCommonGuest.php", member(userid, key, {{"name", "张伟"}})).refused());
    EXPECT_EQ(guestNames(userid, key), (std::vector<std::string>{"王芳", "张伟"}));

    // The change and the delete need the id that the service gave the guest. Entry 0 is 王芳, since
    // the list was just seen to keep the order of adding.
    Answer list = client.get("/v20/userGetCommonGuest.php", member(userid, key));
    std::string gid = list.json["result"][0].value("id", "");
    EXPECT_EQ(list.json["result"][0].value("phone", ""), "10098765401");
    EXPECT_TRUE(
        client
            .post("/v20/userModifyCommonGuest.php",
                  member(userid, key, {{"gid", gid}, {"newname", "王芳芳"}, {"mobile", "10098765409"}}))
            .ok());
    // A changed guest keeps its place at the head of the list.
    EXPECT_EQ(guestNames(userid, key), (std::vector<std::string>{"王芳芳", "张伟"}));
    EXPECT_TRUE(client.post("/v20/userDelCommonGuest.php", member(userid, key, {{"gid", gid}})).ok());
    EXPECT_EQ(guestNames(userid, key), (std::vector<std::string>{"张伟"}));
    // Deleting an id that is already gone is refused, not passed over as done.
    Answer gone = client.post("/v20/userDelCommonGuest.php", member(userid, key, {{"gid", gid}}));
    EXPECT_TRUE(gone.refused());
}

// Each row breaks one registration rule and expects the message for that rule, which shows that
// the refusal came from the intended check.
TEST_F(StateFlowTest, RegistrationRefusesBadInputWithoutCreatingAnAccount) {
    struct Case {
        const char* mobile;
        const char* password;
        const char* again;
        const char* msg;
    };
    for (const Case& c : {Case{"12345", "secret12", "secret12", "请输入正确的手机号码"},
                          Case{"10055500003", "short", "short", "密码长度为6-20位"},
                          Case{"10055500003", "secret12", "secret13", "两次输入的密码不一致"}}) {
        // The code is worked out from the row's own values, so it matches the bad input and cannot
        // be the reason for the refusal.
        Answer answer = client.post("/v20/userRegister.php", {{"mobile", c.mobile},
                                                              {"password", c.password},
                                                              {"repassword", c.again},
                                                              {"code", client.code({c.mobile, c.password})},
                                                              {"os", "ios"}});
        EXPECT_TRUE(answer.refused()) << c.msg;
        EXPECT_EQ(answer.msg(), c.msg);
    }
    // The lookup becomes a bool inside the callback, so no pointer into the server's state leaves
    // it. The number is the well-formed one that the second and third rows share.
    EXPECT_EQ(server.withState([](ServiceState& s) { return s.userByMobile("10055500003") != nullptr; }),
              false);
}

// Follows one order from booking through cancellation and checks that the order lists and the
// order's own record agree. The member must start without running orders, since the running list
// is expected to hold exactly one.
TEST_F(StateFlowTest, BookListCancelAndSeeTheNewStatus) {
    auto [userid, key] = logIn(client, "10012345602", "lirvo1235"); // a member without orders
    Answer booked = client.post("/v20/postBook.php", booking(userid, "100101", "1001011"));
    // The steps below need the order id, so a refused booking ends the test here and prints the
    // reply.
    ASSERT_TRUE(booked.ok()) << booked.body;
    std::string orderid = booked.json["result"].value("order_id", "");
    EXPECT_EQ(booked.json["result"].value("orderstatus", ""), "待确认");
    EXPECT_EQ(booked.json["result"].value("tm1", ""), "2030-05-06");

    // These parameters are kept because the same request is sent again after the cancellation,
    // when the running list must be empty.
    Params running = member(userid, key, {{"status", "on"}, {"pagesize", "10"}, {"page", "1"}});
    Answer on = client.get("/v20/userOrderList.php", running);
    ASSERT_EQ(on.json["result"]["orders"].size(), 1u);
    EXPECT_EQ(on.json["result"]["orders"][0].value("orderid", ""), orderid);
    EXPECT_EQ(on.json["result"].value("total", 0), 1);

    // The cancel key is the digest of the prefix and the order id, no salt.
    EXPECT_TRUE(
        client.get("/v20/CancelOrder.php", {{"orderid", orderid}, {"key", md5Hex("QZ#" + orderid + "x")}})
            .refused());
    // This key differs from the refused one only by the missing "x", so the refusal above came
    // from the key. It also shows that the failed try left the order open to cancellation.
    Answer cancelled =
        client.get("/v20/CancelOrder.php", {{"orderid", orderid}, {"key", md5Hex("QZ#" + orderid)}});
    ASSERT_TRUE(cancelled.ok()) << cancelled.body;
    EXPECT_EQ(cancelled.json["result"].value("orderstatus", ""), "已取消");
    Answer again =
        client.get("/v20/CancelOrder.php", {{"orderid", orderid}, {"key", md5Hex("QZ#" + orderid)}});
    EXPECT_TRUE(again.refused()) << "a cancelled order cannot be cancelled twice";

    // The order is looked up without user id or key: the code covers the order id alone. The
    // record must show the cancellation both as text and as status "4".
    Answer info = client.get("/v20/getOrderinfoById.php",
                             {{"os", "ios"}, {"code", client.code({orderid})}, {"orderid", orderid}});
    EXPECT_EQ(info.json["result"].value("orderstatus", ""), "已取消");
    EXPECT_EQ(info.json["result"].value("status", ""), "4");
    EXPECT_TRUE(client.get("/v20/userOrderList.php", running).json["result"]["orders"].empty());
    // The cancelled order has not vanished: it has moved from the "on" list to the "off" list.
    Answer off = client.get("/v20/userOrderList.php",
                            member(userid, key, {{"status", "off"}, {"pagesize", "10"}, {"page", "1"}}));
    EXPECT_EQ(off.json["result"]["orders"][0].value("orderid", ""), orderid);
}

// Checks that the nightly prices add up to the plan's total, and that a booking for two rooms
// costs twice the total for one.
TEST_F(StateFlowTest, BookingPricesTheStayNightByNight) {
    Answer rooms =
        client.get("/e/json_app.php", {{"hid", "1001"}, {"tm1", "2030-05-06"}, {"tm2", "2030-05-08"}});
    // The reference points into the reply held by rooms, so that Answer must stay alive as long as
    // plan is used.
    const auto& plan = rooms.json["result"]["rooms"][0]["plans"][0];
    // From 6 May to 8 May is two nights, so the day of leaving has no price entry.
    ASSERT_EQ(plan["date"].size(), 2u);
    // Prices travel as text and are converted before adding. Nights at 200 and 250 would need a
    // totalprice of "450".
    int sum = std::stoi(plan["date"][0].value("price", "0")) + std::stoi(plan["date"][1].value("price", "0"));
    EXPECT_EQ(plan.value("totalprice", ""), std::to_string(sum));
    // A room type with at least two rooms left and a plan that needs no guarantee.
    std::string rid;
    std::string pid;
    for (const auto& hotel : server.catalog().hotels()) {
        for (const auto& room : hotel["rooms"]) {
            const auto& first = room["plans"][0];
            // The test on rid keeps the first match while the loops run on. Two rooms must be left
            // because the booking below asks for two, and the plan must do without a card because
            // none is sent.
            if (rid.empty() && room.value("amount", 0) >= 2 && first.value("iscard", "") == "0" &&
                first.value("romms", "") == "0") {
                rid = room.value("rid", "");
                pid = first.value("planid", "");
            }
        }
    }
    ASSERT_FALSE(rid.empty());
    // The hotel is asked for the same dates as the booking form uses, so the total read here
    // covers the same nights as the order.
    Answer priced = client.get("/e/json_app.php",
                               {{"hid", rid.substr(0, 4)}, {"tm1", "2030-05-06"}, {"tm2", "2030-05-08"}});
    int roomTotal = 0;
    for (const auto& room : priced.json["result"]["rooms"]) {
        if (room.value("rid", "") == rid)
            roomTotal = std::stoi(room["plans"][0].value("totalprice", "0"));
    }
    Params twoRooms = booking("", rid, pid);
    // The room count is changed in place, as appending a second roomNum would send the field
    // twice.
    for (auto& [name, value] : twoRooms) {
        if (name == "roomNum")
            value = "2";
    }
    Answer booked = client.post("/v20/postBook.php", twoRooms);
    ASSERT_TRUE(booked.ok()) << booked.body;
    // If one room costs 500 for the whole stay, z_price must be "1000".
    EXPECT_EQ(booked.json["result"].value("z_price", ""), std::to_string(2 * roomTotal));
    // Dates that are not dates, or in the wrong order, are refused.
    for (const char* tm2 : {"2030-05-05", "2030-02-30", "tomorrow"}) {
        Answer bad = client.get("/e/json_app.php", {{"hid", "1001"}, {"tm1", "2030-05-06"}, {"tm2", tm2}});
        EXPECT_TRUE(bad.refused()) << tm2;
    }
}

// A hotel whose first room's plans include one that always needs a guarantee.
struct GuaranteedPlan {
    // An empty rid is the sign that no room matched. Both plan ids belong to the room named by
    // rid.
    std::string rid, plainPid, guaranteePid;
};

// Returns the first room that offers both kinds of plan. Within a room the last plan of each kind
// wins, because a later match overwrites an earlier one.
GuaranteedPlan findGuaranteedPlan(const Catalog& catalog) {
    for (const auto& hotel : catalog.hotels()) {
        for (const auto& room : hotel["rooms"]) {
            // With three rooms left, a test can make two bookings and still have one room for a
            // third try. A refusal of that third try then comes from the card and not from a full
            // room.
            if (room.value("amount", 0) < 3)
                continue;
            GuaranteedPlan found{room.value("rid", ""), {}, {}};
            // A plan with iscard "1" counts as guaranteed whatever its romms says. Of the others,
            // only those with romms "0" count as plain, and the rest are passed over.
            for (const auto& plan : room["plans"]) {
                if (plan.value("iscard", "") == "1")
                    found.guaranteePid = plan.value("planid", "");
                else if (plan.value("romms", "") == "0")
                    found.plainPid = plan.value("planid", "");
            }
            if (!found.guaranteePid.empty() && !found.plainPid.empty())
                return found;
        }
    }
    return {};
}

// Books the same plan with no card, with a new card, with the saved card and with an unknown one.
// The order must stay: the card list has to be empty at first, and the saved-card form works only
// after the new card was kept.
TEST_F(StateFlowTest, GuaranteeWithANewCardThenWithTheSavedOne) {
    GuaranteedPlan plan = findGuaranteedPlan(server.catalog());
    ASSERT_FALSE(plan.rid.empty());
    auto [userid, key] = logIn(client, "10012345602", "lirvo1235");
    // The card list takes the member's id as uid, not userid, so the member helper does not fit
    // here. The code still covers that same id.
    Params cards{{"uid", userid}, {"key", key}, {"os", "ios"}, {"code", client.code({userid})}};
    EXPECT_TRUE(client.get("/v20/getUserCards.php", cards).json["result"].empty());

    // Without a card the plan is refused with a text result.
    Answer unguaranteed = client.post("/v20/postBook.php", booking(userid, plan.rid, plan.guaranteePid));
    EXPECT_TRUE(unguaranteed.refused());
    EXPECT_TRUE(unguaranteed.json["result"].is_string());

    // The card is valid for the stay: it runs to May 2031, while the booking form asks for May
    // 2030. The value "1" in ishold asks the service to keep the card, on which the later steps
    // depend.
    Params newCard{{"ishold", "1"},
                   {"pucardno", "0200000000000008"},
                   {"puyear", "2031"},
                   {"pumonth", "05"},
                   {"puname", "李明"},
                   {"puidtype", "0"},
                   {"puidno", "990000000000000012"},
                   {"pucode", "737"},
                   {"bank", "CMB"},
                   {"has_card", "0"}};
    Answer booked = client.post("/v20/postBook.php", booking(userid, plan.rid, plan.guaranteePid, newCard));
    ASSERT_TRUE(booked.ok()) << booked.body;
    // A plain booking starts as 待确认, while one with an accepted card starts as 已担保.
    EXPECT_EQ(booked.json["result"].value("orderstatus", ""), "已担保");

    // "ishold" kept the card: the saved-card form can use it now.
    Answer saved = client.get("/v20/getUserCards.php", cards);
    ASSERT_EQ(saved.json["result"].size(), 1u);
    EXPECT_EQ(saved.json["result"][0].value("bank", ""), "CMB");
    EXPECT_EQ(saved.json["result"][0].value("last_four", ""), "0008");
    // The saved-card form carries no number, holder or expiry date. The last four digits and the
    // bank pick the card, and has_card is "1" instead of "0".
    Params savedCard{{"last_four", "0008"}, {"bank", "CMB"}, {"has_card", "1"}};
    EXPECT_TRUE(
        client.post("/v20/postBook.php", booking(userid, plan.rid, plan.guaranteePid, savedCard)).ok());
    // No card ending in 9999 was saved for this member, so the bank alone must not be enough to
    // find a match.
    Params unknownCard{{"last_four", "9999"}, {"bank", "CMB"}, {"has_card", "1"}};
    Answer refused =
        client.post("/v20/postBook.php", booking(userid, plan.rid, plan.guaranteePid, unknownCard));
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.json["result"].value("b", ""), "2");
}

// The card cases the data names for the client's card forms and the launcher's journeys.
TEST_F(StateFlowTest, TheDataNamesACardItAcceptsOneItRefusesAndAMemberWithTwoSavedCards) {
    GuaranteedPlan plan = findGuaranteedPlan(server.catalog());
    // Card numbers and holder details are read from the catalog's extras, so a change of the data
    // reaches this test without an edit here.
    const Json& cases = server.catalog().extras()["testCards"];
    const std::string accepted = cases.value("accepted", "");
    const std::string refused = cases.value("refused", "");
    ASSERT_FALSE(accepted.empty());
    // If both names led to the same number, the two bookings below could not have opposite
    // results.
    ASSERT_NE(accepted, refused);
    // Only the number differs between the two cards built here, so the number alone explains why
    // one booking succeeds and the other does not. With ishold at "0" neither asks to be kept.
    auto card = [&](const std::string& number) {
        return Params{{"ishold", "0"},
                      {"pucardno", number},
                      {"puyear", "2031"},
                      {"pumonth", "05"},
                      {"puname", cases.value("holder", "")},
                      {"puidtype", "0"},
                      {"puidno", cases.value("identity", "")},
                      {"pucode", cases.value("cvv2", "")},
                      {"bank", "CMB"},
                      {"has_card", "0"}};
    };
    EXPECT_TRUE(
        client.post("/v20/postBook.php", booking("", plan.rid, plan.guaranteePid, card(accepted))).ok());
    Answer no = client.post("/v20/postBook.php", booking("", plan.rid, plan.guaranteePid, card(refused)));
    EXPECT_TRUE(no.refused());
    EXPECT_EQ(no.json["result"].value("b", ""), "2");

    struct Member {
        const char* mobile;
        const char* password;
        std::vector<std::string> banks;
    };
    // One member has two saved cards and the other none, whose empty result gives an empty vector.
    // The banks are compared in order, so the reply must list CMB before ICBC.
    for (const Member& m :
         {Member{"10012345605", "lirvo1238", {"CMB", "ICBC"}}, Member{"10012345602", "lirvo1235", {}}}) {
        // The trace adds the mobile number to a failure in this round, since the comparison itself
        // does not say which member it was about.
        SCOPED_TRACE(m.mobile);
        auto [userid, key] = logIn(client, m.mobile, m.password);
        Answer cards =
            client.get("/v20/getUserCards.php",
                       {{"uid", userid}, {"key", key}, {"os", "ios"}, {"code", client.code({userid})}});
        std::vector<std::string> banks;
        for (const auto& saved : cards.json["result"])
            banks.push_back(saved.value("bank", ""));
        EXPECT_EQ(banks, m.banks);
    }
}

// Checks the two refusal shapes side by side: a card fault gives "b" as "2" with a text in "c",
// and a full room gives "b" as "1" with a text in "a".
TEST_F(StateFlowTest, RefusedBookingsUseTheDocumentedShapes) {
    GuaranteedPlan plan = findGuaranteedPlan(server.catalog());
    struct Case {
        const char* name;
        const char* number;
        const char* year;
        const char* month;
        const char* code;
    };
    // Each card fault alone; the booking is refused with "b" and "c" and no order is made.
    for (const Case& c : {Case{"checkDigit", "0200000000000006", "2031", "05", "737"},
                          Case{"expired", "0200000000000008", "2030", "04", "737"},
                          Case{"securityCode", "0200000000000008", "2031", "05", "7a7"},
                          Case{"tooShort", "020000005", "2031", "05", "737"}}) {
        Params card{{"ishold", "0"},
                    {"pucardno", c.number},
                    {"puyear", c.year},
                    {"pumonth", c.month},
                    {"puname", "李明"},
                    {"puidtype", "0"},
                    {"puidno", "990000000000000012"},
                    {"pucode", c.code},
                    {"bank", "CMB"},
                    {"has_card", "0"}};
        Answer answer = client.post("/v20/postBook.php", booking("", plan.rid, plan.guaranteePid, card));
        EXPECT_TRUE(answer.refused()) << c.name;
        EXPECT_EQ(answer.json["result"].value("b", ""), "2") << c.name;
        EXPECT_FALSE(answer.json["result"].value("c", "").empty()) << c.name;
    }
    // A full room: "a" and "b".
    std::string fullRid;
    std::string fullPid;
    for (const auto& hotel : server.catalog().hotels()) {
        for (const auto& room : hotel["rooms"]) {
            // The default of 1 keeps a room without an amount from being taken for a full one. The
            // first full room found is used.
            if (room.value("amount", 1) == 0 && fullRid.empty()) {
                fullRid = room.value("rid", "");
                fullPid = room["plans"][0].value("planid", "");
            }
        }
    }
    Answer full = client.post("/v20/postBook.php", booking("", fullRid, fullPid));
    EXPECT_TRUE(full.refused());
    EXPECT_EQ(full.json["result"].value("b", ""), "1");
    EXPECT_FALSE(full.json["result"].value("a", "").empty());
    // Orders marked as seeded are left out, so only those made during the test count. The four
    // card faults and the full room are five refused bookings, and together they must leave 0
    // orders.
    EXPECT_EQ(server.withState([](ServiceState& s) {
        int made = 0;
        for (const Order* order : s.allOrders())
            made += order->seeded ? 0 : 1;
        return made;
    }),
              0);
}

// Takes the last unit of a room and checks that the hotel's room listing and the next booking both
// reflect it.
TEST_F(StateFlowTest, BookingTheLastRoomsMakesThePlanFull) {
    // Find a room with exactly one room left.
    std::string rid;
    std::string pid;
    for (const auto& hotel : server.catalog().hotels()) {
        for (const auto& room : hotel["rooms"]) {
            // The plan must need no card, because the booking form is sent here without card
            // fields.
            bool plain =
                room["plans"][0].value("romms", "") == "0" && room["plans"][0].value("iscard", "") == "0";
            // With exactly one room left, a single booking brings the amount from 1 to 0.
            if (room.value("amount", 0) == 1 && plain && rid.empty()) {
                rid = room.value("rid", "");
                pid = room["plans"][0].value("planid", "");
            }
        }
    }
    ASSERT_FALSE(rid.empty());
    // Asks the service again at each call, so the values before and after the booking can be
    // compared. It returns a copy, since the reply ends with the call. If the room is not listed,
    // the result is null JSON, on which value throws and so fails the test.
    auto plansOf = [&] {
        Answer rooms = client.get("/e/json_app.php", {{"hid", rid.substr(0, 4)}});
        for (const auto& room : rooms.json["result"]["rooms"]) {
            if (room.value("rid", "") == rid)
                return room;
        }
        return nlohmann::ordered_json();
    };
    EXPECT_EQ(plansOf().value("AvailableAmount", ""), "1");
    ASSERT_TRUE(client.post("/v20/postBook.php", booking("", rid, pid)).ok());
    // A room that has run out stays in the listing, with an amount of "0" and status "1" on its
    // plan.
    auto after = plansOf();
    EXPECT_EQ(after.value("AvailableAmount", ""), "0");
    EXPECT_EQ(after["plans"][0].value("status", ""), "1");
    // The same form was accepted a moment ago, so what changed is the number of rooms left.
    EXPECT_TRUE(client.post("/v20/postBook.php", booking("", rid, pid)).refused());
}

// Resets a password and then uses up the number's allowance of codes. The resets come first,
// because they need the code from the first request, and the later requests count on top of it.
TEST_F(StateFlowTest, PasswordResetWithTheCodeTheTestReads) {
    const std::string mobile = "10012345603";
    Params ask{{"mobile", mobile}, {"os", "ios"}, {"code", client.code({mobile})}};
    EXPECT_TRUE(client.get("/v20/sendResetPasswordCode.php", ask).ok());
    // The code is read from the server object, as the reply to the request is only checked for
    // success.
    std::string verify = server.resetCodeFor(mobile);
    ASSERT_EQ(verify.size(), 6u);
    // The request code covers the mobile number, the password and the verification code in that
    // order, so it is built anew for each try. The lambda's code argument travels as verifyCode,
    // while the field named code holds the digest.
    auto reset = [&](const std::string& code, const std::string& password) {
        return client.post("/v20/userResetPassword.php", {{"mobile", mobile},
                                                          {"password", password},
                                                          {"repassword", password},
                                                          {"code", client.code({mobile, password, code})},
                                                          {"verifyCode", code},
                                                          {"os", "ios"}});
    };
    // A fixed wrong guess could happen to be the real code, so 654321 takes over when 123456 is
    // the right one. The success on the next line shows that one wrong try does not use up the
    // code.
    EXPECT_TRUE(reset(verify == "123456" ? "654321" : "123456", "renewed1").refused());
    EXPECT_TRUE(reset(verify, "renewed1").ok());
    EXPECT_TRUE(reset(verify, "renewed2").refused()) << "a code works once";
    // The old password must stop working and the first new one must work. That also shows that the
    // refused second reset did not change the password.
    EXPECT_EQ(logIn(client, mobile, "lirvo1236").second, "");
    EXPECT_NE(logIn(client, mobile, "renewed1").second, "");

    // The number may ask for a few codes; then the service answers a non-zero, non-one isok.
    EXPECT_TRUE(client.get("/v20/sendResetPasswordCode.php", ask).ok());
    EXPECT_TRUE(client.get("/v20/sendResetPasswordCode.php", ask).ok());
    // Three requests were accepted before this one, the first of them at the top of the test. This
    // fourth gets isok 2, for which both ok and refused are false, so the number itself is
    // compared.
    Answer limit = client.get("/v20/sendResetPasswordCode.php", ask);
    EXPECT_EQ(limit.isok(), 2);
    EXPECT_FALSE(limit.msg().empty());
    // An unknown number gets isok 0, which sets it apart from the 2 that marks the limit.
    Answer unknown =
        client.get("/v20/sendResetPasswordCode.php",
                   {{"mobile", "10099999999"}, {"os", "ios"}, {"code", client.code({"10099999999"})}});
    EXPECT_TRUE(unknown.refused());
}

// Walks through the whole result list and one page beyond it, collecting hotel ids to show that
// the pages neither overlap nor leave gaps.
TEST_F(StateFlowTest, SearchPagesToTheLastPage) {
    // The page must stay the second pair, because the loop rewrites query[1]. No page size is
    // sent, so the checks rest on the service's own size of ten.
    Params query{{"cityid", "0101"}, {"page", "1"}, {"os", "ios"}, {"agent_id", "182"}};
    Answer first = client.get("/v20/search.php", query);
    int total = first.json["result"].value("total", 0);
    int pages = first.json["result"].value("pages", 0);
    EXPECT_GE(total, 60);
    // The division rounds up: 60 hotels make 6 pages and 61 make 7.
    EXPECT_EQ(pages, (total + 9) / 10);
    std::set<std::string> seen;
    for (int page = 1; page <= pages + 1; ++page) {
        query[1].second = std::to_string(page);
        Answer answer = client.get("/v20/search.php", query);
        // The last page holds what is left over. A total of 63 has 7 pages and leaves 63 - 60 = 3,
        // while a total of 70 leaves a full 10. The page after it must hold none.
        std::size_t expected = page < pages    ? 10u
                               : page == pages ? static_cast<std::size_t>(total - 10 * (pages - 1))
                                               : 0u;
        EXPECT_EQ(answer.json["result"]["hotels"].size(), expected) << "page " << page;
        for (const auto& hotel : answer.json["result"]["hotels"])
            seen.insert(hotel.value("id", ""));
    }
    // The page sizes checked above add up to the total, so a set of that same size means no id
    // came twice.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(total)) << "every hotel on exactly one page";
}

// Tries the filters and orderings one at a time against the same city, then a search around a
// position and one for an unknown city.
TEST_F(StateFlowTest, SearchFiltersAndOrders) {
    // Asks for pages of 100, so the loops below see more than a default page of ten. The result is
    // returned by value because the Answer it comes from is a temporary.
    auto search = [&](Params more) {
        Params query{{"cityid", "0101"}, {"pagesize", "100"}};
        query.insert(query.end(), more.begin(), more.end());
        return client.get("/v20/search.php", query).json["result"];
    };
    auto all = search({});
    auto cheapFirst = search({{"px", "1"}});
    double previous = 0;
    // The comparison starts from 0 and lets equal prices pass, so hotels at the same price may
    // follow one another.
    for (const auto& hotel : cheapFirst["hotels"]) {
        double price = std::stod(hotel.value("min_jiage", "0"));
        EXPECT_LE(previous, price);
        previous = price;
    }
    // The check counts both limits, 200 and 400, as inside the band.
    auto band = search({{"minprice", "200"}, {"maxprice", "400"}});
    for (const auto& hotel : band["hotels"]) {
        double price = std::stod(hotel.value("min_jiage", "0"));
        EXPECT_TRUE(price >= 200 && price <= 400) << price;
    }
    // Services joined by a comma must both be present; a hotel with only one of them would fail
    // here.
    auto withWifi = search({{"services", "wifi,carpark"}});
    for (const auto& hotel : withWifi["hotels"]) {
        EXPECT_EQ(hotel.value("wifi", ""), "1");
        EXPECT_EQ(hotel.value("carpark", ""), "1");
    }
    // The hotels this filter lets through carry isfull "1", so in this field "1" goes with rooms
    // to be had. The smaller total needs at least one hotel in the data that the filter drops.
    auto available = search({{"roomType", "1"}});
    EXPECT_LT(available.value("total", 0), all.value("total", 0)) << "some hotels are full";
    for (const auto& hotel : available["hotels"])
        EXPECT_EQ(hotel.value("isfull", ""), "1");
    // An area key names the parameter that carries the area: its name becomes the key name.
    std::string district = all["hotels"][0].value("esdname", "");
    const auto* areas = server.catalog().areasOf("0101");
    std::string districtId;
    // The hotel entry gives the district's name, but the search takes its id, so the id is looked
    // up by name in the city's area list.
    for (const auto& area : (*areas)["shangyequ"]) {
        if (area.value("name", "") == district)
            districtId = area.value("id", "");
    }
    auto inDistrict = search({{"esdid", districtId}});
    EXPECT_EQ(inDistrict.value("keyname", ""), district);
    for (const auto& hotel : inDistrict["hotels"])
        EXPECT_EQ(hotel.value("esdname", ""), district);
    // Around a position, nearest first, with the distance in kilometres.
    Answer nearby =
        client.get("/v20/search.php", {{"lat", "39.904200"}, {"lng", "116.407400"}, {"juli", "3000"}});
    double last = 0;
    for (const auto& hotel : nearby.json["result"]["hotels"]) {
        // The field juli is sent in metres and read back in kilometres: a radius of 3000 allows at
        // most 3.0 here. The default of "99" makes an entry without a distance fail.
        double km = std::stod(hotel.value("juli", "99"));
        EXPECT_LE(km, 3.0);
        EXPECT_LE(last, km);
        last = km;
    }
    // A city id the service does not know is refused, not answered with an empty list.
    EXPECT_TRUE(client.get("/v20/search.php", {{"cityid", "9999"}}).refused());
}

// Reads a member's order list on its first page and past its end, then the list of a member who
// has nothing in it.
TEST_F(StateFlowTest, UserCentreListsFollowThePagingRule) {
    auto [loggedInUser, loggedInKey] = logIn(client, "10012345601", "lirvo1234");
    // Plain copies: a lambda cannot capture structured bindings in every compiler we build with.
    std::string userid = loggedInUser;
    std::string key = loggedInKey;
    auto page = [&](const std::string& n) {
        return client
            .get("/v20/userOrderList.php",
                 member(userid, key, {{"status", "off"}, {"pagesize", "10"}, {"page", n}}))
            .json["result"];
    };
    auto first = page("1");
    int total = first.value("total", 0);
    // A second page needs more than ten orders. With pages at 2 and a size of ten, the total must
    // lie between 11 and 20, which makes page 3 the first one past the end.
    ASSERT_GT(total, 10);
    EXPECT_EQ(first.value("pages", 0), 2);
    EXPECT_EQ(first.value("curpage", 0), 1);
    // The total tells the two empty replies apart: past the end it keeps its value, while for a
    // list with no entries it is 0.
    auto beyond = page("3");
    EXPECT_EQ(beyond.value("curpage", 0), 3) << "past the end: curpage beyond pages, total not 0";
    EXPECT_EQ(beyond.value("total", 0), total);
    EXPECT_TRUE(beyond["orders"].empty());
    // An empty list: total 0 and pages 0.
    auto [other, otherKey] = logIn(client, "10012345602", "lirvo1235");
    auto empty =
        client.get("/v20/userOrderList.php", member(other, otherKey, {{"status", "on"}, {"page", "1"}}))
            .json["result"];
    // The default of -1 makes a missing field fail, where a default of 0 would let it pass
    // unnoticed.
    EXPECT_EQ(empty.value("total", -1), 0);
    EXPECT_EQ(empty.value("pages", -1), 0);
}

// Posts a comment on a finished stay and looks for it in three places: by order id, in the
// member's written list and in the hotel's list.
TEST_F(StateFlowTest, CommentOnAStayThenReadItBack) {
    auto [userid, key] = logIn(client, "10012345601", "lirvo1234");
    Answer waiting =
        client.get("/v20/userCommentList.php", member(userid, key, {{"status", "on"}, {"page", "1"}}));
    // The first stay waiting for a comment supplies the order id for the rest of the test, so an
    // empty list ends it here.
    ASSERT_FALSE(waiting.json["result"]["lists"].empty());
    std::string orderid = waiting.json["result"]["lists"][0].value("orderid", "");
    std::string hotelName = waiting.json["result"]["lists"][0].value("hotelname", "");
    // Location is the only score set to 3, so reading "3" back below shows that the scores were
    // not mixed up.
    Params comment = member(userid, key,
                            {{"orderid", orderid},
                             {"tm1", "2013-02-01"},
                             {"tm2", "2013-02-02"},
                             {"haoping", "1"},
                             {"comefrom", "iphone"},
                             {"price", "5"},
                             {"facilities", "4"},
                             {"location", "3"},
                             {"health", "4"},
                             {"content", "早餐丰富，房间安静。"}});
    Answer posted = client.post("/v20/postUserComment.php", comment);
    ASSERT_TRUE(posted.ok()) << posted.body;
    EXPECT_TRUE(client.post("/v20/postUserComment.php", comment).refused()) << "one comment per stay";

    Answer mine = client.get("/v20/getCommentByOrderid.php", member(userid, key, {{"orderid", orderid}}));
    EXPECT_EQ(mine.json["result"].value("content", ""), "早餐丰富，房间安静。");
    EXPECT_EQ(mine.json["result"].value("location", ""), "3");
    Answer written =
        client.get("/v20/userCommentList.php", member(userid, key, {{"status", "off"}, {"page", "1"}}));
    bool listed = false;
    // The rating is sent as "1" and listed as the label 好评. The flag gathers over the loop, so the
    // entry may stand anywhere on the page.
    for (const auto& entry : written.json["result"]["lists"])
        listed = listed || (entry.value("orderid", "") == orderid && entry.value("haoping", "") == "好评");
    EXPECT_TRUE(listed);
    // The hotel's own list shows it first.
    std::string hid = server.withState([&](ServiceState& s) { return s.order(orderid)->hid; });
    Answer hotel = client.get("/v20/getCommentByHotelId.php",
                              {{"hid", hid}, {"page", "1"}, {"code", client.code({hid})}});
    EXPECT_EQ(hotel.json["result"]["list"][0].value("content", ""), "早餐丰富，房间安静。");
    EXPECT_FALSE(hotelName.empty());
    Answer missingScore =
        client.post("/v20/postUserComment.php",
                    member(userid, key, {{"orderid", orderid}, {"haoping", "1"}, {"content", "x"}}));
    EXPECT_TRUE(missingScore.refused());
}

// Uploads a photo for a stay, tries a duplicate and a text file, then follows the link on the
// hotel's photo wall back to the same bytes.
TEST_F(StateFlowTest, UploadAStayPhotoAndSeeItOnTheWall) {
    auto [userid, key] = logIn(client, "10012345601", "lirvo1234");
    Answer stays =
        client.get("/v20/userUpableHotelList.php", member(userid, key, {{"page", "1"}, {"pagesize", "10"}}));
    std::string orderid = stays.json["result"]["hotels"][0].value("orderid", "");
    std::string hid = stays.json["result"]["hotels"][0].value("hid", "");
    // The picture comes from the service's own image address, which gives the upload real image
    // bytes without a file kept beside the test.
    Answer picture = client.get("/interface/hotelpic.php", {{"id", "mine"}, {"s", "120"}});
    // The category goes in as the number 221, and the wall is expected to show it as the label
    // 客房全景.
    Params fields{{"userid", userid},    {"sid", "221"}, {"orderid", orderid},
                  {"key", key},          {"os", "ios"},  {"code", client.code({userid})},
                  {"comefrom", "iphone"}};
    // The values fill FilePart by position: field, file name, content type and data. Swapping two
    // of them would still compile, since all four are strings.
    ServiceClient::FilePart photo{"photos", userid + "__221__" + orderid + "__0.000000", "image/png",
                                  picture.body};
    Answer uploaded =
        client.postMultipart("/v20/postUserImage.php?x=0&y=0&devicename=iPhone5,2", fields, {photo});
    ASSERT_TRUE(uploaded.ok()) << uploaded.body;
    // The fields and bytes are exactly those just accepted, so the repetition is the only thing
    // left to object to.
    Answer duplicate =
        client.postMultipart("/v20/postUserImage.php?x=0&y=0&devicename=iPhone5,2", fields, {photo});
    EXPECT_EQ(duplicate.msg(), "该图片已经存在!");
    // The form fields are the accepted ones again, and only the file has changed, so the message
    // must be about the file.
    ServiceClient::FilePart text{"photos", "note.txt", "text/plain", "not a picture"};
    EXPECT_EQ(client.postMultipart("/v20/postUserImage.php?x=0&y=0&devicename=x", fields, {text}).msg(),
              "对不起，这里您只能上传图片文件！");

    Answer wall = client.get("/v20/getUpedImageByHotelid.php",
                             member(userid, key, {{"hotelid", hid}, {"page", "1"}, {"pagesize", "20"}}));
    std::string small;
    // The wall groups photos by stay, and the new one is expected last in its stay's list. If the
    // stay is not on this page, small stays empty and the assertion after the loop stops the test.
    for (const auto& stay : wall.json["result"]["orders"]) {
        if (stay.value("orderid", "") == orderid) {
            const auto& last = stay["pics"].back();
            small = last.value("pic", "");
            EXPECT_EQ(last.value("shenhe", ""), "0") << "new photos wait for review";
            EXPECT_EQ(last.value("type", ""), "客房全景") << "the upload's category, by its label";
        }
    }
    ASSERT_FALSE(small.empty());
    // The image host serves the uploaded bytes themselves.
    EXPECT_EQ(client.getRaw(small).body, picture.body);
}

// Sends an error report, a feedback text and a device token, then looks into the server's state to
// see what was kept.
TEST_F(StateFlowTest, RecordedPostsAndDeviceTokens) {
    client.post("/v20/app_error_feedback.php", {{"os", "ios"},
                                                {"code", client.code({"182"})},
                                                {"agent_id", "182"},
                                                {"title1", "NSRangeException"},
                                                {"title2", "<error = x>"},
                                                {"body", "stack"}});
    // The client encodes the percent sign as well, so "a%20b" travels as "a%2520b". One decoding
    // gives "a%20b" and a second gives "a b", the text expected in the state.
    client.post("/v20/feedBack.php",
                {{"content", "a%20b"}, {"agent_id", "182"}, {"code", client.code({"182"})}, {"os", "ios"}});
    Answer saved =
        client.post("/utf-8/push/save_device.php", {{"dev_name", "iPhone5,2"}, {"dev_token", "abc123"}});
    EXPECT_EQ(saved.json.value("status", ""), "1");
    Answer badge =
        client.post("/utf-8/push/clear_badge.php", {{"dev_token", "abc123"}, {"apitag", "clearBadgeApi"}});
    EXPECT_EQ(badge.json.value("apitag", ""), "clearBadgeApi");
    EXPECT_EQ(badge.json.value("status", ""), "1");
    // A token that was never saved gets status "0", and the state check below expects the list of
    // badge clears to hold abc123 alone.
    EXPECT_EQ(
        client.post("/utf-8/push/clear_badge.php", {{"dev_token", "unknown"}, {"apitag", "clearBadgeApi"}})
            .json.value("status", ""),
        "0");
    // Only EXPECT checks fit in this callback: an ASSERT leaves with a bare return, which does not
    // compile in a lambda that returns an int.
    server.withState([](ServiceState& s) {
        EXPECT_EQ(s.crashRecords.size(), 1u);
        EXPECT_EQ(s.crashRecords[0].value("title1"), "NSRangeException");
        // The feedback text was encoded twice on the wire; the service decodes both levels.
        EXPECT_EQ(s.feedback.at(0).value("content"), "a b");
        EXPECT_EQ(s.deviceTokens["abc123"], "iPhone5,2");
        EXPECT_EQ(s.badgeClears, std::vector<std::string>{"abc123"});
        return 0;
    });
}

// Has a pass made for an order and opens it with Python, so the archive is judged by a reader
// other than the service's own code.
TEST_F(StateFlowTest, WalletPassCarriesTheOrderAsSerial) {
    // The body is written out by hand and skips encode, so the Chinese text is sent without
    // percent-encoding.
    std::string body = "orderid=1001&guest=李明&mobile=10098765400&price=536&room=标准间&indate=2030-05-06&"
                       "outdate=2030-05-07"
                       "&hotelname=x&hoteladdress=y&latitude=31.2&longitude=121.4";
    Answer pass = client.postRaw("/v20/passBook.php", body, "application/x-www-form-urlencoded");
    ASSERT_EQ(pass.status, 200);
    EXPECT_EQ(pass.contentType, "application/vnd.apple.pkpass");
    // An outside reader opens the archive.
    support::TempDir dir;
    {
        // Binary mode keeps the archive's bytes unchanged. The file is closed before the command
        // starts, because buffered data might otherwise not be on disk when Python reads it.
        std::FILE* file = std::fopen(dir.file("p.pkpass").c_str(), "wb");
        std::fwrite(pass.body.data(), 1, pass.body.size(), file);
        std::fclose(file);
    }
    // Python prints the serialNumber found in the archive's pass.json. If the archive cannot be
    // opened or lacks that entry, the script stops before printing and the comparison fails.
    std::string serial =
        support::runCommand("python3 -c \"import zipfile,json;z=zipfile.ZipFile('" + dir.file("p.pkpass") +
                            "');z.testzip();print(json.loads(z.read('pass.json'))['serialNumber'])\"");
    // Python's print adds the line break, so the expected text carries it too.
    EXPECT_EQ(serial, "1001\n");
}

// The pass state is kept per id sent: "0" until a pass was made for that id.
TEST_F(StateFlowTest, PassStateFollowsThePassMadeForTheId) {
    // Asks for the state anew at each call, so the same id can be compared before and after its
    // pass is made.
    auto state = [&](const std::string& id) {
        return client.post("/v20/is_addToPassbook.php", {{"orderid", id}}).json["result"].value("status", "");
    };
    EXPECT_EQ(state("1001"), "0");
    // The order id alone is enough to have a pass made. This request is what turns the state of
    // 1001 from "0" to "1".
    ASSERT_EQ(client.post("/v20/passBook.php", {{"orderid", "1001"}}).status, 200);
    EXPECT_EQ(state("1001"), "1");
    // A second id still at "0" shows that the state is not one flag shared by all orders.
    EXPECT_EQ(state("1002"), "0");
}

} // namespace
} // namespace booking::test
