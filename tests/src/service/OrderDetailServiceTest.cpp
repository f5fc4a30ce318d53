/*
 * Drives the order service through bookings, saved cards, the pass status call and the older order
 * calls, checking what is sent and what the replies leave in the service. A test either lets the
 * test server answer from its own state or prepares the next reply, then starts the call through
 * run, which returns the event text that was heard. Bookings and comments end with an outcome such
 * as done or refused, while the reading calls just report that they finished, so their results
 * must be judged by the lists. The order and card lists are refilled in place, so a pointer taken
 * before a call shows the latest contents.
 */
#include "ServiceCallTest.h"

#include "core/Log.h"
#include "core/UserDefaults.h"
#include "service/OrderDetailService.h"

namespace lirvo::testing {
namespace {

using core::Value;

// These paths are used both to prepare a reply and to find the last request, so they have to match
// what the service calls.
const std::string kBookPath = "/v20/postBook.php";
const std::string kCardsPath = "/v20/getUserCards.php";
const std::string kPassPath = "/v20/is_addToPassbook.php";

// Made up, but passes the check digit test as a real card number does.
const std::string kCardNumber = "0411111111111116";
// The logged booking is searched for this as a plain substring. Other test data in that booking
// must not contain the same three digits in a row, or the log test fails without a leak.
const std::string kSecurityCode = "737";
const std::string kIdentityNumber = "110101199001011234";

using Names = std::vector<std::string>;

class OrderDetailServiceTest : public ServiceCallTest {
protected:
    // The service adds two more fields to a booking while these defaults are set. Left in place,
    // they would break the exact field lists that other tests expect.
    void TearDown() override {
        core::UserDefaults::standard().removeObject(OrderDetailService::kDeviceTokenDefault);
        core::UserDefaults::standard().removeObject(OrderDetailService::kDeviceNameDefault);
        ServiceCallTest::TearDown();
    }

    // Built with the fixture object, so it exists before SetUp runs, and each test starts with a
    // new service because gtest creates a new fixture for it.
    std::shared_ptr<OrderDetailService> service = make<OrderDetailService>();

    // A booking of one room of hotel 1001 for two nights, as the booking form makes it.
    static Value booking(const std::string& room = "100102", const std::string& plan = "1001021") {
        // Several members go out under other names: rm as roomNum, guest as guestname and end as
        // latetime. hotelName is there to show that a member the form does not use is left out of
        // the request.
        return Value::dictionary({{"hid", "1001"},
                                  {"rid", room},
                                  {"pid", plan},
                                  {"tm1", "2013-05-01"},
                                  {"tm2", "2013-05-03"},
                                  {"rm", "1"},
                                  {"guest", "林小雨"},
                                  {"mobile", "10012345699"},
                                  {"end", "18:00"},
                                  {"hotelName", "not sent"}});
    }
    // The plan of room 100102 that needs a card for an arrival after 18:00.
    static Value guaranteed() { return with(booking("100102", "1001022"), {{"end", "20:00"}}); }
    // A pair replaces a member that is already set. That is how guaranteed() turns the arrival
    // 18:00 of the plain booking into 20:00.
    static Value with(Value dic, std::initializer_list<std::pair<std::string, Value>> more) {
        for (const auto& [key, value] : more)
            dic.set(key, value);
        return dic;
    }
    // These values overwrite what the booking already had. A test that wants another number,
    // expiry date or bank must therefore apply with() around newCard(), not inside it.
    static Value newCard(Value dic) {
        return with(std::move(dic), {{"numberCard", kCardNumber},
                                     {"YCard", "2030"},
                                     {"MCard", "12"},
                                     {"guestName", "林小雨"},
                                     {"CFIndex", "0"},
                                     {"guestNmber", kIdentityNumber},
                                     {"ccv2", kSecurityCode},
                                     {"bank", "ICBC"},
                                     {"ishold", "1"}});
    }
    std::string book(const Value& dic) {
        return run([&] { service->getOrderDetailList(dic, heardBy(*service)); });
    }
    // The reply has to be prepared first, because book() returns after the booking has been
    // answered.
    std::string bookReplying(const std::string& reply) {
        nextReply(kBookPath, reply);
        return book(booking());
    }
    // Signs in directly in the server's state, so no login request is recorded. The number must
    // belong to a user the state knows, as the lookup result is used at once. The pair holds the
    // user id first and the new login key second.
    std::pair<std::string, std::string> logIn(const std::string& mobile) {
        return server.withState([&](booking::ServiceState& state) {
            booking::User* user = state.userByMobile(mobile);
            return std::pair{user->userid, state.logIn(*user)};
        });
    }
};

TEST_F(OrderDetailServiceTest, TheBookingFormIsPostedInItsOrderWithTheGuaranteeItChose) {
    // The field names are cut into blocks in sending order, and each case joins the ones it
    // expects. A user id goes between stay and fixed, and the card fields go between fixed and
    // signing.
    const Names stay = {"hid", "rid", "pid", "tm1", "tm2", "roomNum", "guestname", "mobile"};
    const Names fixed = {"agentid", "unionid", "latetime"};
    const Names signing = {"os", "code"};
    auto join = [](std::initializer_list<Names> parts) {
        Names all;
        for (const Names& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Both kinds of guarantee end with bank and has_card. A saved card is named by its last four
    // digits and sends no number, expiry date or identity fields.
    const Names savedCard = {"last_four", "bank", "has_card"};
    const Names cardFields = {"ishold",   "pucardno", "puyear", "pumonth", "puname",
                              "puidtype", "puidno",   "pucode", "bank",    "has_card"};
    // names must match the whole request, in order, while values lists just the fields a case is
    // about.
    struct Case {
        const char* what;
        Value dic;
        Names names;
        std::vector<std::pair<std::string, std::string>> values;
    };
    // Masked values are shown as the server records them, not as they were sent: of the 16 digits
    // of the test card, twelve become stars and 1116 stays. has_card is 1 for a saved card and 0
    // for a new one unless the caller sets it, as the 9 does. Likewise os and code are filled in
    // when the caller gives none, the code being computed from the hotel id.
    const std::vector<Case> cases = {
        {"no guarantee",
         booking(),
         join({stay, fixed, signing}),
         {{"roomNum", "1"},
          {"guestname", "林小雨"},
          {"agentid", "182"},
          {"unionid", "2.1.1"},
          {"latetime", "18:00"},
          {"os", "ios"},
          {"code", Constants::requestCode({"1001"})}}},
        {"a signed-in user",
         with(booking(), {{"uid", "5001"}}),
         join({stay, {"uid"}, fixed, signing}),
         {{"uid", "5001"}}},
        {"a saved card wins over a new one",
         newCard(with(booking(), {{"last_four", "2131"}, {"uid", "5001"}})),
         join({stay, {"uid"}, fixed, savedCard, signing}),
         {{"last_four", "2131"}, {"bank", "ICBC"}, {"has_card", "1"}}},
        {"a new card",
         newCard(booking()),
         join({stay, fixed, cardFields, signing}),
         {{"ishold", "1"},
          {"pucardno", "************1116"},
          {"puyear", "2030"},
          {"pumonth", "12"},
          {"puname", "林小雨"},
          {"puidtype", "0"},
          {"puidno", "***"},
          {"pucode", "***"},
          {"has_card", "0"}}},
        {"the caller's card flag, latest arrival as a number, os and code",
         with(newCard(booking()), {{"has_card", "9"}, {"end", 20}, {"os", "android"}, {"code", "c0de"}}),
         join({stay, fixed, cardFields, signing}),
         {{"has_card", "9"}, {"latetime", "20"}, {"os", "android"}, {"code", "c0de"}}},
        {"missing values send no field",
         Value::dictionary({{"hid", "1001"}, {"rm", 2}}),
         {"hid", "roomNum", "agentid", "unionid", "os", "code"},
         {{"roomNum", "2"}}},
    };
    for (const Case& c : cases) {
        // answered() gives the same text for a booking and for a refusal. These cases are about
        // the request, so it does not matter which of them came back.
        EXPECT_EQ(answered(book(c.dic)), "answered 4 state 0") << c.what;
        booking::LoggedRequest sent = lastRequest(kBookPath);
        EXPECT_EQ(sent.method, "POST") << c.what;
        EXPECT_EQ(sent.paramNames(), c.names) << c.what;
        for (const auto& [name, value] : c.values)
            EXPECT_EQ(sent.form.value(name), value) << c.what << ": " << name;
    }

    // A phone registered for push messages names itself in every booking.
    core::UserDefaults::standard().setString(OrderDetailService::kDeviceTokenDefault, "f00dcafe");
    // The service was created before these defaults were set, so it has to read them when it
    // books. Both fields then follow the code, at the very end of the form.
    core::UserDefaults::standard().setString(OrderDetailService::kDeviceNameDefault, "小雨的手机");
    EXPECT_EQ(book(booking()), "ended 4 done state 0");
    booking::LoggedRequest sent = lastRequest(kBookPath);
    EXPECT_EQ(sent.paramNames(), join({stay, fixed, signing, {"deviceToken", "deviceName"}}));
    EXPECT_EQ(sent.form.value("deviceToken"), "f00dcafe");
    EXPECT_EQ(sent.form.value("deviceName"), "小雨的手机");
}

TEST_F(OrderDetailServiceTest, CardDataNeverReachesALog) {
    // The capture has to start before the booking, or lines written while the request is built
    // would be missed.
    core::Log::Capture captured;
    auto [userid, key] = logIn("10012345601");
    EXPECT_EQ(book(newCard(with(guaranteed(), {{"uid", userid}}))), "ended 4 done state 0");
    // The arrival at 20:00 needs a valid card, so an accepted booking shows that the real number
    // reached the server. Without that, finding no card data in the logs would prove little.
    ASSERT_EQ(service->orderArray()->size(), 1u);
    EXPECT_TRUE((*service->orderArray())[0]->orderError.isNull())
        << (*service->orderArray())[0]->orderError.description();
    for (const std::string& secret : {kCardNumber, kSecurityCode, kIdentityNumber}) {
        EXPECT_FALSE(captured.contains(secret)) << "the client's log";
        EXPECT_EQ(lastRequest(kBookPath).rawBody.find(secret), std::string::npos) << "the stand-in's log";
    }
}

TEST_F(OrderDetailServiceTest, BookingRepliesOfTheServiceBecomeAnOrderOrItsRefusal) {
    auto [userid, key] = logIn("10012345601");
    auto orders = service->orderArray(); // the order result screen keeps this list

    // Room 100101 has one room left: the first booking takes it.
    ASSERT_EQ(book(booking("100101", "1001011")), "ended 4 done state 0");
    ASSERT_EQ(orders->size(), 1u);
    const OrderItem made = *(*orders)[0];
    EXPECT_TRUE(made.orderError.isNull());
    ASSERT_TRUE(made.orderId.isString());
    EXPECT_FALSE(made.orderId.asString().empty());
    // The booking form's own hotelName says "not sent", so the right name can only have come from
    // the reply. It is compared with the catalogue to avoid repeating it here.
    EXPECT_EQ(made.hotelName.asString(), (*server.catalog().hotel("1001"))["hotelname"].get<std::string>());
    EXPECT_EQ(made.xinghao, Value("标准间"));
    EXPECT_EQ(made.rooms, Value("1"));
    EXPECT_EQ(made.startTime, Value("2013-05-01"));
    EXPECT_EQ(made.endTime, Value("2013-05-03"));
    // One room from 1 May to 3 May is two nights, and 2 times 15 gives 30.
    EXPECT_EQ(made.jiangJin, Value("30")) << "15 a night";
    EXPECT_GT(made.z_price.intValue(), 1600);
    EXPECT_TRUE(made.key.isString());
    EXPECT_TRUE(made.formtime.isString());
    EXPECT_TRUE(made.orderstatus.isString());
    // Looks in the server's own records, which shows that the returned id names a stored order and
    // that the guest's name arrived intact.
    EXPECT_TRUE(server.withState([&](booking::ServiceState& state) {
        const booking::Order* order = state.order(made.orderId.asString());
        return order && order->guest == "林小雨";
    }));

    struct Case {
        const char* what;
        Value dic;
        std::string errorType; // "" for none
        std::string error;
    };
    // The first two cases depend on the booking above having taken the last room. The others use
    // room 100102, so the card decides. In the check digit test every second digit from the right
    // is doubled: 0411111111111116 adds up to 30, which divides by 10, while the same number
    // ending in 7 adds up to 31 and fails. The card dated April 2013 ends before the stay on 1
    // May, and the user has no card ending in 0000.
    const std::vector<Case> cases = {
        {"the room is full now", booking("100101", "1001011"), "1", "所选房型已满房，请选择其他房型"},
        {"another plan of the full room", booking("100101", "1001013"), "1",
         "所选房型已满房，请选择其他房型"},
        {"a late arrival without a card", guaranteed(), "", "请提供信用卡担保"},
        {"a card that fails the check digit",
         with(newCard(guaranteed()), {{"numberCard", "0411111111111117"}}), "2",
         "信用卡信息有误，请核对后重新提交"},
        {"a card that expires before the stay",
         with(newCard(guaranteed()), {{"YCard", "2013"}, {"MCard", "4"}}), "2",
         "信用卡信息有误，请核对后重新提交"},
        {"a saved card the user does not have",
         with(guaranteed(), {{"uid", userid}, {"last_four", "0000"}, {"bank", "ICBC"}}), "2",
         "未找到该信用卡，请重新填写"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answered(book(c.dic)), "answered 4 state 0") << c.what;
        // Still one entry after each refusal: it takes the place of the previous result and is not
        // added behind it.
        ASSERT_EQ(orders->size(), 1u) << c.what;
        const OrderItem& refusal = *(*orders)[0];
        EXPECT_EQ(refusal.orderError, Value(c.error)) << c.what;
        // The missing card is refused with a text but without a type, so the type must be null
        // there and not an empty text.
        EXPECT_EQ(refusal.orderErrorType, c.errorType.empty() ? Value() : Value(c.errorType)) << c.what;
        EXPECT_TRUE(refusal.orderId.isNull()) << c.what;
    }

    // With a saved card of the user's the same plan is booked.
    EXPECT_EQ(book(with(guaranteed(), {{"uid", userid}, {"last_four", "2131"}, {"bank", "ICBC"}})),
              "ended 4 done state 0");
    // The refusal of the last case must be gone, its error text included, once a booking succeeds
    // through the same service.
    ASSERT_EQ(orders->size(), 1u);
    EXPECT_TRUE((*orders)[0]->orderError.isNull());
    EXPECT_TRUE((*orders)[0]->orderId.isString());
}

TEST_F(OrderDetailServiceTest, ABookingReplyIsReadByItsIsok) {
    auto orders = service->orderArray();
    // item tells whether the reply leaves an entry at all. Where it is false the list must be
    // empty, and the three values are not looked at.
    struct Case {
        const char* what;
        std::string reply;
        bool item;
        Value orderId, error, errorType;
    };
    // The refusal text is taken from the first source that has one: c, then a, then msg, then the
    // built-in message. With c empty and a set to "A" the text is "A"; with a result that is plain
    // text, msg is used. The type comes from b, where the number 2 becomes "2". The order number
    // 13050100001 does not fit in 32 bits, so it must reach its text form without passing through
    // a narrower integer.
    const std::vector<Case> cases = {
        {"an order", R"({"isok":1,"result":{"order_id":13050100001,"Jiangjin":20,"tm1":"2013-05-01"}})", true,
         "13050100001", Value(), Value()},
        {"an order without its result", R"({"isok":"1","msg":"成功"})", false, {}, {}, {}},
        {"an order whose result is no object", R"({"isok":1,"result":"13050100001"})", false, {}, {}, {}},
        {"a refusal with a kind and a text",
         R"({"isok":0,"msg":"m","result":{"b":"3","a":"A"}})",
         true,
         {},
         "A",
         "3"},
        {"the card text comes first",
         R"({"isok":0,"msg":"m","result":{"a":"A","b":2,"c":"C"}})",
         true,
         {},
         "C",
         "2"},
        {"an empty text says nothing",
         R"({"isok":"0","msg":"m","result":{"c":"","a":"A"}})",
         true,
         {},
         "A",
         Value()},
        {"a refusal whose result is text",
         R"({"isok":0,"msg":"请提供信用卡担保","result":"需要担保"})",
         true,
         {},
         "请提供信用卡担保",
         Value()},
        {"a refusal without any text",
         R"({"isok":0,"msg":""})",
         true,
         {},
         OrderDetailService::kBookingRefusedMessage,
         Value()},
        {"no isok at all", R"({"msg":"维护中"})", true, {}, "维护中", Value()},
        // The service had the whole booking and said nothing the client can read: it may have booked.
        {"a reply that is no JSON", "<html>502 Bad Gateway</html>", false, {}, {}, {}},
        {"JSON that is no object", R"(["isok",0])", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The booking's outcome is heard, whichever it is (the outcomes have a table of their own):
        // here, what the reply leaves in the order list.
        const std::string heard = bookReplying(c.reply);
        // The outcome word in the middle differs between the cases, so just the fixed beginning
        // and end are compared.
        EXPECT_TRUE(heard.rfind("ended 4 ", 0) == 0 && heard.ends_with(" state 0"))
            << c.what << ": " << heard;
        // The service must still hand out the same list object, because the result screen keeps
        // its pointer across bookings.
        EXPECT_EQ(service->orderArray(), orders) << c.what;
        // No order and no refusal: the outcome is not known.
        ASSERT_EQ(orders->size(), c.item ? 1u : 0u) << c.what;
        // The list is empty in these cases, so there is no first entry to read.
        if (!c.item)
            continue;
        EXPECT_EQ((*orders)[0]->orderId, c.orderId) << c.what;
        EXPECT_EQ((*orders)[0]->orderError, c.error) << c.what;
        EXPECT_EQ((*orders)[0]->orderErrorType, c.errorType) << c.what;
    }
    EXPECT_EQ(bookReplying(R"({"isok":1,"result":{"order_id":"1","Jiangjin":20}})"), "ended 4 done state 0");
    ASSERT_EQ(orders->size(), 1u);
    EXPECT_EQ((*orders)[0]->jiangJin, Value("20")) << "numbers become their text";
    // Any other isok is no order either: a refusal in its words, never the last order left in place.
    EXPECT_EQ(bookReplying(R"({"isok":2,"msg":"处理中","result":{"order_id":"2"}})"),
              "ended 4 refused state 0");
    ASSERT_EQ(orders->size(), 1u);
    // The reply did contain an order id of 2. It is dropped, since an id counts only together with
    // an isok of 1.
    EXPECT_TRUE((*orders)[0]->orderId.isNull());
    EXPECT_EQ((*orders)[0]->orderError, Value("处理中"));
}

TEST_F(OrderDetailServiceTest, SavedCardsOfTheSignedInUser) {
    auto [userid, key] = logIn("10012345601");
    auto cards = service->userCardsArray();
    // The dictionary names the key before the user id, yet the address checked below has uid
    // first: the order of the fields comes from the service, not from the caller.
    EXPECT_EQ(run([&] {
                  service->getUserCards(Value::dictionary({{"key", key}, {"uid", userid}}));
              }),
              "finished 4 state 8");
    // The login key is masked in the stand-in's log.
    EXPECT_EQ(lastRequest(kCardsPath).rawQuery,
              "uid=5001&key=***&os=ios&code=" + Constants::requestCode({"5001"}));
    ASSERT_EQ(cards->size(), 2u);
    EXPECT_EQ((*cards)[0]->bankId, Value("ICBC"));
    EXPECT_EQ((*cards)[1]->bankId, Value("CCB"));
    EXPECT_TRUE((*cards)[0]->bankName.isNull());

    // A new card kept with a booking ("ishold" 1) is among the saved ones afterwards.
    EXPECT_EQ(book(with(newCard(guaranteed()), {{"uid", userid}, {"bank", "BOC"}})), "ended 4 done state 0");
    EXPECT_EQ(run([&] {
                  service->getUserCards(Value::dictionary({{"uid", userid}, {"key", key}}));
              }),
              "finished 4 state 8");
    // The two earlier cards keep their places and the new one comes last. Its bank was set around
    // newCard(), which would otherwise have put its own bank back.
    ASSERT_EQ(cards->size(), 3u);
    EXPECT_EQ((*cards)[2]->bankId, Value("BOC"));

    // Refusals keep the cards as they were.
    for (const Value& dic : {Value::dictionary({{"uid", userid}, {"key", "stale"}}),
                             Value::dictionary({{"uid", userid}, {"key", key}, {"code", "forged"}})}) {
        // A refused call reports the same text as a successful one, so the unchanged count is what
        // shows the refusal here.
        EXPECT_EQ(run([&] { service->getUserCards(dic); }), "finished 4 state 8");
        EXPECT_EQ(cards->size(), 3u);
    }
    // A code given by the caller is sent as it is, in place of the computed one.
    EXPECT_EQ(lastRequest(kCardsPath).rawQuery, "uid=5001&key=***&os=ios&code=forged");
    // An object where the list of cards belongs leaves the cards alone, but the empty list
    // prepared next is a valid answer and clears them. The two must not be treated alike, or a
    // malformed reply would wipe the saved cards.
    nextReply(kCardsPath, R"({"isok":1,"result":{"bank":"ICBC"}})");
    EXPECT_EQ(run([&] {
                  service->getUserCards(Value::dictionary({{"uid", userid}, {"key", key}}));
              }),
              "finished 4 state 8");
    EXPECT_EQ(cards->size(), 3u);
    nextReply(kCardsPath, R"({"isok":1,"result":[]})");
    EXPECT_EQ(run([&] {
                  service->getUserCards(Value::dictionary({{"uid", userid}, {"key", key}}));
              }),
              "finished 4 state 8");
    EXPECT_TRUE(cards->empty());
}

TEST_F(OrderDetailServiceTest, PassWalletStatusIsTheServicesOrZero) {
    EXPECT_EQ(run([&] { service->getHotelOrderPassBookStatus(Value("13030100001")); }), "finished 4 state 3");
    booking::LoggedRequest sent = lastRequest(kPassPath);
    EXPECT_EQ(sent.method, "POST");
    // The body is compared as a whole: this call sends the order id alone, without the os and code
    // fields that a booking carries.
    EXPECT_EQ(sent.rawBody, "orderid=13030100001");
    EXPECT_EQ(service->orderStatus_PK(), Value("0"));
    EXPECT_EQ(service->orderMeg(), Value("尚未添加到Passbook"));

    struct Case {
        std::string reply;
        Value status, message;
    };
    // The status may come as text or as a number and ends up as "1" either way. With isok 0 the
    // status in the result is ignored and becomes "0", while the message is kept. The last two
    // replies have no message, and the null expected there shows that the text of the case before
    // does not linger.
    const std::vector<Case> cases = {
        {R"({"isok":1,"msg":"已添加","result":{"status":"1"}})", "1", "已添加"},
        {R"({"isok":1,"msg":"已添加","result":{"status":1}})", "1", "已添加"},
        {R"({"isok":0,"msg":"失败","result":{"status":"1"}})", "0", "失败"},
        {R"({"isok":1,"result":["1"]})", "0", Value()},
        {"no json", "0", Value()},
    };
    for (const Case& c : cases) {
        nextReply(kPassPath, c.reply);
        EXPECT_EQ(run([&] { service->getHotelOrderPassBookStatus(Value("1")); }), "finished 4 state 3");
        EXPECT_EQ(service->orderStatus_PK(), c.status) << c.reply;
        EXPECT_EQ(service->orderMeg(), c.message) << c.reply;
    }
}

TEST_F(OrderDetailServiceTest, TheOlderOrderCallsAskTheOlderInterface) {
    auto [userid, key] = logIn("10012345601");

    EXPECT_EQ(run([&] { service->getMyHotelOrderByUser(Value(userid), Value(key), Value(3), Value(5)); }),
              "finished 4 state 2");
    // The older calls are compared as whole queries: they carry neither os nor code, and the key
    // is masked in the record.
    EXPECT_EQ(lastRequest("/utf-8/u.myOrder.php").rawQuery, "uid=5001&key=***&month=3&pagesize=5");
    ASSERT_EQ(service->myOrderArr()->size(), 5u);
    for (const auto& order : *service->myOrderArr()) {
        EXPECT_TRUE(order->order_id.isString());
        EXPECT_TRUE(order->order_hotelname.isString());
    }

    EXPECT_EQ(run([&] { service->getHotelOrderById(Value("13030100001"), Value(key)); }),
              "finished 4 state 1");
    EXPECT_EQ(lastRequest("/utf-8/u.myOrderInfo.php").rawQuery, "fid=13030100001&key=***");
    ASSERT_EQ(service->hotelOrderArr()->size(), 1u);
    // This call answers with a single order, which is still delivered as a list of one.
    const MyOrderItem& order = *(*service->hotelOrderArr())[0];
    EXPECT_EQ(order.order_id, Value("13030100001"));
    EXPECT_EQ(order.order_hotelid, Value("1001"));
    EXPECT_EQ(order.order_rztm1, Value("2013-01-01"));
    EXPECT_EQ(order.order_rzname, Value("李明"));

    // Several ids travel in one text, separated by commas. The answer goes into the same list as
    // the call by month, so the five orders from before become two.
    EXPECT_EQ(run([&] { service->getDataBaseOrderByids(Value("13030100001,13030100002"), Value(key)); }),
              "finished 4 state 4");
    EXPECT_EQ(lastRequest("/utf-8/u.myOrderByIds.php").paramNames(), (Names{"orderids", "key"}));
    ASSERT_EQ(service->myOrderArr()->size(), 2u) << "the key went as its MD5";
    EXPECT_EQ((*service->myOrderArr())[1]->order_id, Value("13030100002"));

    EXPECT_EQ(run([&] { service->getCommentHotelList(Value(userid), Value(key), Value(4), Value(1)); }),
              "finished 4 state 5");
    EXPECT_EQ(lastRequest("/utf-8/u.allowCorderList.php").paramNames(),
              (Names{"uid", "key", "pagesize", "pg"}));
    ASSERT_EQ(service->commentHotelArr()->size(), 4u) << "the key went as its MD5";
    // Four stays were asked for and four came, so at least two pages means that the user has more
    // stays than this page shows.
    EXPECT_GE(service->commentHoteltotalPg(), 2);
    const CommentHotelItem& stay = *(*service->commentHotelArr())[0];
    EXPECT_TRUE(stay.orderStatus.isString()) << "numbers become their text";
    EXPECT_TRUE(stay.isComment.isString());
    EXPECT_TRUE(stay.eid.isString());

    // The dictionary calls the order eid, but the form sends it as orderid. comefrom is not given
    // here at all: the service adds it at the end with the value 1.
    EXPECT_EQ(run([&] {
                  service->postComment(Value::dictionary({{"uid", userid},
                                                          {"key", key},
                                                          {"eid", "13030100002"},
                                                          {"tm1", "2013-02-04"},
                                                          {"tm2", "2013-02-06"},
                                                          {"haoping", "1"},
                                                          {"facilities", "4"},
                                                          {"health", "5"},
                                                          {"price", "4"},
                                                          {"location", "3"},
                                                          {"content", "安静，早餐不错"}}),
                                       heardBy(*service));
              }),
              "ended 4 done state 6");
    EXPECT_EQ(lastRequest("/utf-8/u.allowComment.php").paramNames(),
              (Names{"uid", "key", "orderid", "tm1", "tm2", "haoping", "facilities", "health", "price",
                     "location", "content", "comefrom"}));
    EXPECT_EQ(lastRequest("/utf-8/u.allowComment.php").form.value("comefrom"), "1");
    EXPECT_EQ(service->postCommentIsOk(), Value("1")) << service->postCommentMsg().description();
    EXPECT_EQ(service->postCommentMsg(), Value("点评成功"));

    // No key is passed in, yet the request has one, so the service makes it itself. The record
    // masks it, and the pictures coming back are the sign that it was accepted.
    EXPECT_EQ(run([&] { service->getUploadImageNamesByUid(Value(userid), Value("13030100001")); }),
              "finished 4 state 7");
    EXPECT_EQ(lastRequest("/utf-8/u.uploadPicList.php").rawQuery, "uid=5001&key=***&orderid=13030100001");
    ASSERT_EQ(service->uploadImageName()->size(), 2u) << "the key is the upload list's digest";
    EXPECT_EQ((*service->uploadImageName())[1]->imageYuanyin, Value("图片模糊"));
    EXPECT_EQ((*service->uploadImageName())[1]->imageAudit, Value("-1"));
    EXPECT_EQ(service->imageMsg(), Value("成功"));
}

TEST_F(OrderDetailServiceTest, OlderRepliesFollowTheirOwnRules) {
    // Prepares one reply and then runs one operation, so each step below sees exactly the reply
    // written beside it. All steps share one service, and several rely on what the step before
    // left behind.
    auto call = [&](const std::string& path, const std::string& reply,
                    const std::function<void()>& operation) {
        nextReply(path, reply);
        return run(operation);
    };
    // The month is a null value on purpose: it is still sent, as the text (null), and the field is
    // not left out.
    auto myOrders = [&] { service->getMyHotelOrderByUser(Value("1"), Value("k"), Value(), Value(10)); };
    EXPECT_EQ(
        call(
            "/utf-8/u.myOrder.php",
            R"({"reqdata":[{"id":"1","daily_price":"300"},{"id":2,"daily_price":[300]},{"hotelid":"3"},{"id":"4"}]})",
            myOrders),
        "finished 4 state 2");
    EXPECT_EQ(lastRequest("/utf-8/u.myOrder.php").rawQuery, "uid=1&key=***&month=(null)&pagesize=10");
    // Records 1 and 2 are read. The third has a hotel id but no id of its own and ends the walk,
    // so record 4 is not reached although it is complete.
    ASSERT_EQ(service->myOrderArr()->size(), 2u) << "the walk stops at the first record without an id";
    EXPECT_EQ((*service->myOrderArr())[0]->order_daily_price, Value("300"));
    EXPECT_EQ((*service->myOrderArr())[1]->order_id, Value("2"));
    EXPECT_TRUE((*service->myOrderArr())[1]->order_daily_price.isNull()) << "only a text price is kept";
    // An object instead of a list leaves the two orders in place. The call by ids, tested next,
    // fills the same list but empties it before it reads the reply.
    EXPECT_EQ(call("/utf-8/u.myOrder.php", R"({"retHeader":{},"reqdata":{"id":"9"}})", myOrders),
              "finished 4 state 2");
    EXPECT_EQ(service->myOrderArr()->size(), 2u) << "no list, no change";

    auto byIds = [&] { service->getDataBaseOrderByids(Value("1"), Value("k")); };
    EXPECT_EQ(call("/utf-8/u.myOrderByIds.php", R"({"isok":1,"data":[{"id":"5"}]})", byIds),
              "finished 4 state 4");
    ASSERT_EQ(service->myOrderArr()->size(), 1u);
    EXPECT_EQ(call("/utf-8/u.myOrderByIds.php", R"({"isok":"0","data":[{"id":"5"}]})", byIds),
              "finished 4 state 4");
    EXPECT_TRUE(service->myOrderArr()->empty()) << "emptied first, whatever the reply";

    auto byId = [&] { service->getHotelOrderById(Value("1"), Value("k")); };
    // Here reqdata is the order itself and not a list. A record without an id gives no entry, and
    // the order from the call before is removed as well.
    EXPECT_EQ(call("/utf-8/u.myOrderInfo.php", R"({"reqdata":{"id":"1"}})", byId), "finished 4 state 1");
    EXPECT_EQ(service->hotelOrderArr()->size(), 1u);
    EXPECT_EQ(call("/utf-8/u.myOrderInfo.php", R"({"reqdata":{"hotelid":"1"}})", byId), "finished 4 state 1");
    EXPECT_TRUE(service->hotelOrderArr()->empty());

    auto stays = [&] { service->getCommentHotelList(Value("1"), Value("k"), Value(10), Value(1)); };
    EXPECT_EQ(
        call("/utf-8/u.allowCorderList.php", R"({"retHeader":{"totalpg":"3"},"reqdata":[{"eid":7}]})", stays),
        "finished 4 state 5");
    // The page count came as the text "3" and is handed out as a number.
    EXPECT_EQ(service->commentHoteltotalPg(), 3);
    ASSERT_EQ(service->commentHotelArr()->size(), 1u);
    EXPECT_EQ((*service->commentHotelArr())[0]->eid, Value("7"));
    EXPECT_EQ(call("/utf-8/u.allowCorderList.php", R"({"reqdata":"none"})", stays), "finished 4 state 5");
    // The reply has no header, so the count from the call before stays, while the list of stays is
    // emptied. The two are not updated together.
    EXPECT_EQ(service->commentHoteltotalPg(), 3);
    EXPECT_TRUE(service->commentHotelArr()->empty());

    auto uploads = [&] { service->getUploadImageNamesByUid(Value("1"), Value("2")); };
    EXPECT_EQ(call("/utf-8/u.uploadPicList.php", R"({"msg":"成功","info":[{"sheshi_id":1}]})", uploads),
              "finished 4 state 7");
    ASSERT_EQ(service->uploadImageName()->size(), 1u);
    EXPECT_EQ(call("/utf-8/u.uploadPicList.php", R"({"msg":"暂无上传图片","info":[]})", uploads),
              "finished 4 state 7");
    // An empty list of pictures does not clear the names read before, but the message is taken
    // from the new reply. A caller can therefore hold old names beside a message that says there
    // are none.
    EXPECT_EQ(service->uploadImageName()->size(), 1u);
    EXPECT_EQ(service->imageMsg(), Value("暂无上传图片"));

    // Just the user id is given, so the rest of the comment is missing and must not show up as
    // empty fields in the form.
    auto comment = [&] { service->postComment(Value::dictionary({{"uid", "1"}}), heardBy(*service)); };
    EXPECT_EQ(call("/utf-8/u.allowComment.php", R"({"isok":0,"msg":"该订单已点评"})", comment),
              "ended 4 refused state 6");
    EXPECT_EQ(service->postCommentIsOk(), Value("0"));
    EXPECT_EQ(service->postCommentMsg(), Value("该订单已点评"));
    EXPECT_EQ(lastRequest("/utf-8/u.allowComment.php").paramNames(), (Names{"uid", "comefrom"}))
        << "no key at all: an empty key has no digest";
}

} // namespace
} // namespace lirvo::testing
