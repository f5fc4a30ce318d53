#include "src/hotel/OrderTestSupport.h"

#include "booking/LoggedRequest.h"
#include "booking/StoredZip.h"
#include "core/FileSystem.h"
#include "foundation/json/Json.h"
#include "hotel/MapViewController.h"
#include "location/LocationError.h"
#include "location/LocationSimulator.h"
#include "map/MapsApp.h"
#include "passes/AddPassesViewController.h"
#include "passes/PassLibrary.h"
#include "service/HotelItem.h"
#include "storage/HotelOrderModel.h"
#include "support/EscapeSamples.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "uitest/Tables.h"

namespace lirvo::testing {
namespace {

using core::Value;

// Each path serves both as the key for scripting replies and as the key for counting and reading
// back the logged requests.
constexpr const char* kPassStatePath = "/v20/is_addToPassbook.php";
constexpr const char* kPassPath = "/v20/passBook.php";
constexpr const char* kInfoPath = "/v20/getOrderinfoById.php";
constexpr const char* kCancelPath = "/v20/CancelOrder.php";
constexpr const char* kWaitingOrder = "13030100012";   // status 1, at hotel 1063
constexpr const char* kConfirmedOrder = "13030100013"; // status 2, at hotel 1068

// A record as the order history hands it over.
Value record(const std::string& status, const std::string& fanxian = "15", const std::string& iscard = "1") {
    // "id" (1063) and "orderid" (13050100001) differ, so a test can tell which of them a request
    // carried: the pass requests use "id", the cancel uses "orderid". The two coordinate pairs
    // differ for the same reason. The mutable copy lets a test overwrite single fields with set().
    return Value::dictionary({{"id", "1063"},
                              {"orderid", "13050100001"},
                              {"orderstatus", "待确认"},
                              {"status", Value(status)},
                              {"hotelname", "曦湾度假(北京松涛店)"},
                              {"xinghao", "标准间"},
                              {"rooms", "2"},
                              {"address", "北京市青萝区望舒路169号"},
                              {"z_price", "602"},
                              {"fanxian", Value(fanxian)},
                              {"uptime", "2013-05-01 09:00"},
                              {"rzTm1", "2013-05-01"},
                              {"rzTm2", "2013-05-03"},
                              {"rzname", "张三"},
                              {"rzmobile", "000012345678"},
                              {"arrivelatetime", "18"},
                              {"iscard", Value(iscard)},
                              {"lat", "39.892782"},
                              {"lng", "116.437383"},
                              {"baidu_lat", "39.8"},
                              {"baidu_lng", "116.4"}})
        .mutableCopy();
}

// Builds a zip with pass.json as its sole entry, which is enough for the screen and the library to
// read a serial number. The serial is spliced into the JSON unescaped, so it must hold no quote or
// backslash.
core::Bytes passBytes(const std::string& serial) {
    booking::StoredZip zip;
    zip.add("pass.json",
            R"({"passTypeIdentifier":"pass.example.lirvo.hotel","serialNumber":")" + serial + R"("})");
    return core::bytesFromString(zip.bytes());
}

// The tests read "pk.pkpass" back through passFilePath(); another name puts a second pass beside
// it. A failed ASSERT leaves just this helper, and the calling test goes on.
void storePass(const std::string& name, const std::string& serial) {
    ASSERT_TRUE(core::FileSystem::writeAtomically(core::FileSystem::libraryDirectory() + "/" + name,
                                                  passBytes(serial)));
}

class OrderDetailsTest : public OrderScreenTest {
protected:
    // The pass library, the maps application and the location simulator are shared by the whole
    // process. A presentation, hand-off or position left by an earlier test would end the waits
    // below at once, before the screen under test had done anything.
    void SetUp() override {
        OrderScreenTest::SetUp();
        passes::PassLibrary::resetForTesting();
        map::MapsApp::shared().reset();
        location::LocationSimulator::shared().reset();
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT after holding the pass replies would leave them
        // held, so they are released here before the base class tears down.
        server.releaseReplies(kPassPath);
        passes::PassLibrary::resetForTesting();
        map::MapsApp::shared().reset();
        location::LocationSimulator::shared().reset();
        OrderScreenTest::TearDown();
    }

    // The detail of a given record over two placeholder screens; the pass state answered.
    std::shared_ptr<OrderDetailsViewController> openRecord(const Value& given) {
        // Every opening starts from a newly built stack of two placeholders, so a test may open
        // several records in a row; `detail` then points to the latest screen.
        buildStack(2);
        detail = OrderDetailsViewController::create();
        // The record is set before the push, so the screen has it by its first appearance.
        detail->setDetailDic(given);
        pushScreen(detail);
        // The count covers the whole log. If an earlier opening is still logged, this holds at
        // once and waitForQuiet() does the real waiting; a test that must see the new request
        // compares with a count taken before.
        EXPECT_TRUE(support::spinMainUntil([&] { return server.requestCount(kPassStatePath) >= 1; }, 10));
        waitForQuiet();
        return detail;
    }

    // The stand-in's record of an order, opened as the order history hands it over.
    std::shared_ptr<OrderDetailsViewController> openStoredOrder(const std::string& orderId) {
        // Loads the order by id just to get its record, then opens a second screen with that
        // record, which replaces `detail`. The log therefore already holds a read by id when this
        // returns, and a one-shot reply queued for kInfoPath before the call would be used up
        // here.
        openById(orderId);
        const Value given = detail->detailDic();
        EXPECT_TRUE(given.isDictionary());
        return openRecord(given);
    }

    // The detail loaded by id, as a push message opens it.
    std::shared_ptr<OrderDetailsViewController> openById(const std::string& orderId) {
        buildStack(2);
        // The factory finds the screen by its class name. The cast is unchecked, so the name must
        // stay that of OrderDetailsViewController.
        detail = std::static_pointer_cast<OrderDetailsViewController>(ScreenFactory::shared().create(
            "OrderDetailsViewController",
            ScreenValues().set("gotoType", Value(1)).set("orderId", Value(orderId))));
        pushScreen(detail);
        // A pass state request shows that the record has arrived, because the screen needs the
        // record's "id" to send it. An order the service does not know sends none, so this helper
        // cannot open one.
        EXPECT_TRUE(support::spinMainUntil([&] { return server.requestCount(kPassStatePath) >= 1; }, 10));
        waitForQuiet();
        return detail;
    }

    void waitForQuiet() {
        // The result is not checked: if the animation is still there after 10 seconds, the
        // assertions that follow have to show it. idle() then lets the work queued behind the
        // animation run.
        support::spinMainUntil([] { return !loadingAnimation::isLoadingAnimationShown(); }, 10);
        idle();
    }

    // 1 the four-button bar, 2 the three-button bar, 0 none.
    int shownBar() const {
        // Both bars showing at once is reported as a failure rather than returned as a value. It
        // has to be an EXPECT, since ASSERT cannot be used in a function that returns an int.
        const bool one = !detail->view1()->isHidden();
        const bool two = !detail->view2()->isHidden();
        EXPECT_FALSE(one && two);
        return one ? 1 : two ? 2 : 0;
    }

    // Hidden bars are passed over, so a tag is tapped where the user could reach it. The result is
    // false when no visible bar has the tag, and otherwise whatever the tap reports.
    bool tapBarButton(int tag) {
        for (const auto& bar : {detail->view1(), detail->view2()}) {
            if (bar->isHidden())
                continue;
            if (auto button = bar->viewWithTag(tag))
                return ui::test::tap(*button);
        }
        return false;
    }

    // The pass download runs on the main loop: spin it until the stand-in has the request.
    bool passRequested(std::size_t count) {
        // The count is a total since the log was last cleared, not the number of new requests, so
        // callers with earlier downloads pass their old count plus one.
        return support::spinMainUntil([&] { return server.requestCount(kPassPath) >= count; }, 10);
    }

    // The button counts as shown while it sits in a view. Hiding it without removing it would not
    // be noticed here, so the status tests also look for its title on the screen.
    bool cancelShown() const { return detail->cancelButton()->superview() != nullptr; }

    // This strong reference keeps the screen alive after it leaves the stack; a test that checks
    // its release must reset it first.
    std::shared_ptr<OrderDetailsViewController> detail;
};

TEST_F(OrderDetailsTest, TheRowsShowTheRecordLoadedById) {
    openById(kWaitingOrder);
    // Loading by id has to read the order once, not once more on a later appearance.
    const auto sent = server.requests(kInfoPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query.value("orderid"), kWaitingOrder);
    // The pass state asks by the record's "id", the hotel's.
    EXPECT_EQ(server.requests(kPassStatePath).at(0).form.value("orderid"), "1063");
    ASSERT_TRUE(detail->tableView());
    // There is one string for each row of section 0, in the order id and state, hotel and room,
    // address, amounts, dates. The size is asserted before the rows are indexed, so a short table
    // fails cleanly instead of reading past the end.
    const auto rows = ui::test::rowTexts(*detail->tableView(), 0);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_NE(rows[0].find(std::string("订单ID：") + kWaitingOrder), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("待确认"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find(detail->detailDic()["hotelname"].stringValue()), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(detail->detailDic()["address"].stringValue()), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("订单金额："), std::string::npos) << rows[3];
    EXPECT_NE(rows[4].find("入住日期："), std::string::npos) << rows[4];
    EXPECT_NE(rows[4].find("2013-06-09"), std::string::npos) << rows[4];
}

// A push message or the message centre opens the order by id: the first
// appearance comes before the record, and the record's status decides.
TEST_F(OrderDetailsTest, ARecordLoadedByIdShowsTheCancelButtonByItsStatus) {
    for (const auto& [status, shown] : std::vector<std::pair<std::string, bool>>{{"1", true},
                                                                                 {"2", true},
                                                                                 {"3", true},
                                                                                 {"4", false},
                                                                                 {"5", true},
                                                                                 {"7", false},
                                                                                 {"9", true},
                                                                                 {"10", true}}) {
        SCOPED_TRACE("status " + status);
        // The J delimiter in the second piece is needed because the hotel name ends in a bracket
        // followed by a quote, which would close a plain raw string early. The final 1 makes the
        // reply good for one read, the one openById() makes.
        server.replaceReply(kInfoPath,
                            R"({"isok":1,"msg":"","result":{"id":"1063","orderid":"13050100001",)"
                            R"("orderstatus":"待确认","status":")" +
                                status + R"J(","hotelname":"曦湾度假(北京松涛店)","z_price":"602"}})J",
                            1);
        openById("13050100001");
        ASSERT_TRUE(detail->detailDic().isDictionary());
        EXPECT_EQ(cancelShown(), shown);
        EXPECT_EQ(screenShows(OrderDetailsViewController::kCancelTitle), shown);
        // Being visible is not enough: the button must also cancel the right order, by the
        // "orderid" of the loaded record and not by its "id" 1063.
        if (shown) {
            ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
            ASSERT_TRUE(server.waitForRequests(kCancelPath, 1, 10));
            EXPECT_EQ(server.requests(kCancelPath).back().query.value("orderid"), "13050100001");
            waitForQuiet();
            // The cancel leaves an alert and logged requests behind. Both go before the next
            // status, so that its waits for a first request start from zero.
            ui::Popup::resetForTesting();
            server.clearRequests();
        }
    }
}

TEST_F(OrderDetailsTest, CashBackAndGuaranteeAppearOnlyWhenSet) {
    // The row texts are put together from string fields: rooms "2" gives 2间, z_price "602" gives
    // ￥602, fanxian "15" gives ￥15, and iscard "1" gives the guarantee text.
    openRecord(record("1", "15", "1"));
    auto rows = ui::test::rowTexts(*detail->tableView(), 0);
    EXPECT_NE(rows[1].find("标准间  2间"), std::string::npos) << rows[1];
    EXPECT_NE(rows[3].find("￥602"), std::string::npos) << rows[3];
    EXPECT_NE(rows[3].find("返： ￥15"), std::string::npos) << rows[3];
    EXPECT_NE(rows[4].find("已信用卡担保"), std::string::npos) << rows[4];

    // A cash back of "0" must drop the caption with the amount, not show ￥0, and iscard "0" must
    // drop the guarantee text.
    openRecord(record("1", "0", "0"));
    rows = ui::test::rowTexts(*detail->tableView(), 0);
    EXPECT_EQ(rows[3].find("返："), std::string::npos) << rows[3];
    EXPECT_EQ(rows[4].find("已信用卡担保"), std::string::npos) << rows[4];

    // Counts and amounts that are negative or no number show as none.
    for (const char* bad : {"-5", "5abc"}) {
        SCOPED_TRACE(bad);
        Value given = record("1", bad, "0");
        // This makes the room counts "--5" and "-5abc". A parser that skipped signs or stopped at
        // the first letter would find a 5 in them and show 5间, which is what the check below rules
        // out.
        given.set("rooms", Value(std::string("-") + bad));
        // The digits 808 occur nowhere else in the amount, so finding them in the row would mean
        // the negative price was shown in some form, even without its sign or currency mark.
        given.set("z_price", Value(std::string("-808")));
        openRecord(given);
        rows = ui::test::rowTexts(*detail->tableView(), 0);
        EXPECT_EQ(rows[1].find("5间"), std::string::npos) << rows[1];
        EXPECT_EQ(rows[3].find("￥"), std::string::npos) << rows[3];
        EXPECT_EQ(rows[3].find("返："), std::string::npos) << rows[3];
        EXPECT_EQ(rows[3].find("808"), std::string::npos) << rows[3];
    }
}

// A date the record cannot give (a number, a word, a day no calendar has) is
// left out with its caption: no "入住日期：7".
TEST_F(OrderDetailsTest, DatesThatAreNoDatesAreLeftOutWithTheirCaptions) {
    // Two of the dates are bad in different ways, a number for the arrival and 30 February for the
    // booking, while the departure is good. The row must still show the good one, so each date is
    // judged by itself.
    Value given = record("1", "0", "0");
    given.set("rzTm1", Value(7));
    given.set("rzTm2", Value("2013-06-10"));
    given.set("uptime", Value("2013-02-30 10:00"));
    openRecord(given);
    auto rows = ui::test::rowTexts(*detail->tableView(), 0);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[4].find("入住日期："), std::string::npos) << rows[4];
    EXPECT_EQ(rows[4].find("预订日期："), std::string::npos) << rows[4];
    EXPECT_NE(rows[4].find("离店日期： 2013-06-10"), std::string::npos) << rows[4];

    // The same record with good dates brings the captions back. The booking time keeps its hours,
    // minutes and seconds, while the arrival is a bare date.
    given.set("rzTm1", Value("2013-06-09"));
    given.set("uptime", Value("2013-05-01 10:22:08"));
    openRecord(given);
    rows = ui::test::rowTexts(*detail->tableView(), 0);
    EXPECT_NE(rows[4].find("入住日期： 2013-06-09"), std::string::npos) << rows[4];
    EXPECT_NE(rows[4].find("预订日期： 2013-05-01 10:22:08"), std::string::npos) << rows[4];
}

TEST_F(OrderDetailsTest, TheCancelButtonFollowsTheStatus) {
    // These are the statuses of a record handed over at opening, where the button can be decided
    // at once; the test by id covers the case in which the record comes after the first
    // appearance.
    for (const auto& [status, shown] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"4", false}, {"5", true}, {"7", false}, {"10", true}}) {
        SCOPED_TRACE("status " + status);
        openRecord(record(status));
        EXPECT_EQ(cancelShown(), shown);
        EXPECT_EQ(screenShows(OrderDetailsViewController::kCancelTitle), shown);
    }
}

TEST_F(OrderDetailsTest, TheBarIsChosenWhenThePassStateArrives) {
    struct Case {
        const char* name;
        const char* system;
        const char* status;
        const char* passState;
        bool storedPass; // a stored pass of this order the library does not hold
        int bar;
    };
    // System 5.1 gets the three-button bar. On 7.0, pass state 0 with status 2 gives the
    // four-button bar and state 2 gives none. With state 1 the stored file decides: present, the
    // pass button is not needed and bar 2 shows; absent, bar 1 lets the user fetch the pass.
    // Status 4 gives bar 2 although its pass state is 0, as in the second case.
    const Case cases[] = {
        {"old system, any status", "5.1", "2", "0", false, 2},
        {"running, no pass", "7.0", "2", "0", false, 1},
        {"running, pass state 2", "7.0", "2", "2", false, 0},
        {"running, pass made, stored pass", "7.0", "1", "1", true, 2},
        {"running, pass made, none stored", "7.0", "3", "1", false, 1},
        {"cancelled", "7.0", "4", "0", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version is set before the screen is created, so that everything the screen decides
        // while loading already sees it.
        ui::test::useSystemVersion(c.system);
        // The pass file outlasts a case, so it is removed here; without this, the case "none
        // stored" would find the pass stored just before it.
        core::FileSystem::removeItem(OrderDetailsViewController::passFilePath());
        if (c.storedPass)
            storePass("pk.pkpass", "1063");
        server.replaceReply(kPassStatePath, std::string(R"({"isok":1,"msg":"","result":{"status":")") +
                                                c.passState + R"("}})");
        // The opening is written out because openRecord() returns after the state has arrived, and
        // this test must also look at the bars before that. Requests of the earlier cases are
        // still logged, hence the comparison with a count taken here.
        const std::size_t before = server.requestCount(kPassStatePath);
        buildStack(2);
        detail = OrderDetailsViewController::create();
        detail->setDetailDic(record(c.status));
        // Both bars stay hidden until the state arrives.
        stack->pushViewController(detail);
        EXPECT_EQ(shownBar(), 0);
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kPassStatePath) > before; }, 10));
        waitForQuiet();
        // PK_bool() tells that a stored pass matches the record's "id" and is not in the library
        // yet. Here pass 1063 matches record 1063 and the library was reset.
        EXPECT_EQ(detail->PK_bool(), c.storedPass);
        EXPECT_EQ(shownBar(), c.bar);
        // Removes this case's pass state, so that nothing of it is left for the next opening.
        server.clearScript(kPassStatePath);
    }
}

TEST_F(OrderDetailsTest, CancelSendsTheKeyAndUpdatesTheLocalOrder) {
    // The phone's own copy of the order must exist before the cancel, because the test checks that
    // its state is changed from 已确认 to 已取消.
    HotelOrderModel local;
    local.orderId = kConfirmedOrder;
    local.orderstatus = "已确认";
    ASSERT_TRUE(DataFactory::shardDataFactory()->insertToDB(local, DataFactory::kHotelOrder));
    openStoredOrder(kConfirmedOrder);
    std::vector<std::string> told; // what the screen it came from hears
    // The listener is set after the opening has settled, so `told` holds what the cancel reports
    // and nothing from loading.
    detail->setOrderStateRead([&told](const Value& record) {
        told.push_back(record["orderid"].stringValue() + "|" + record["orderstatus"].stringValue());
    });
    ASSERT_TRUE(cancelShown());
    ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
    ASSERT_TRUE(server.waitForRequests(kCancelPath, 1, 10));
    waitForQuiet();
    const auto sent = server.requests(kCancelPath).at(0);
    EXPECT_EQ(sent.method, "GET");
    // paramNames() keeps the order in which the parameters were sent, so this pins the order as
    // well as the names: orderid first, then key.
    EXPECT_EQ(sent.paramNames(), (std::vector<std::string>{"orderid", "key"}));
    EXPECT_EQ(sent.query.value("orderid"), kConfirmedOrder);
    EXPECT_EQ(sent.query.value("key"), "***"); // the log masks it
    EXPECT_EQ(sent.status, 200);
    // The key the client sends is MD5 of the prefix and the order id, as python computes it.
    EXPECT_EQ(Constants::cancelKey(kConfirmedOrder) + "\n",
              support::runCommand(std::string("python3 -c \"import hashlib;print(hashlib.md5(b'QZ#") +
                                  kConfirmedOrder + "').hexdigest())\""));
    // Exactly one alert may be open: the success message must not be joined by a second one for
    // the read that refreshes the state row.
    auto open = ui::test::alerts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, "提示");
    EXPECT_EQ(open[0].message, "订单已取消");
    EXPECT_FALSE(cancelShown());
    // storedOrders() gives one line per order, its id and state joined by a bar, so this also
    // shows that the cancel updated the row and did not add another.
    EXPECT_EQ(storedOrders(), std::string(kConfirmedOrder) + "|已取消\n");
    // The state row reads what the service now says, not the state before the cancel.
    const std::string stateRow = ui::test::rowTexts(*detail->tableView(), 0)[0];
    EXPECT_NE(stateRow.find("已取消"), std::string::npos) << stateRow;
    EXPECT_EQ(stateRow.find("已确认"), std::string::npos) << stateRow;
    EXPECT_EQ(told, std::vector<std::string>{std::string(kConfirmedOrder) + "|已取消"});
}

// The cancel goes out on the connection the order's detail kept alive; the
// service cancels and the answer is lost on the way back. The cancel is sent
// once (a second one would answer that the order cannot be cancelled), no
// alert says the connection failed, and the same detail reads the order
// again: it shows cancelled, with no cancel button, says so as after a cancel
// answered, and tells the screen it came from.
TEST_F(OrderDetailsTest, ACancelWhoseAnswerIsLostIsSentOnceAndTheDetailReadsTheOrderAgain) {
    openStoredOrder(kConfirmedOrder);
    std::vector<std::string> told;
    detail->setOrderStateRead([&told](const Value& record) {
        told.push_back(record["orderid"].stringValue() + "|" + record["orderstatus"].stringValue());
    });
    ASSERT_TRUE(cancelShown());
    // The opening has already read the order, so the read after the cancel is recognised as one
    // more than this count.
    const std::size_t readsBefore = server.requestCount(kInfoPath);
    server.loseReply(kCancelPath, 1);
    ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
    // The wait is for the new read of the order, not for the cancel, because that read is the last
    // request the lost answer sets off.
    ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kInfoPath) > readsBefore; }, 10));
    waitForQuiet();

    const auto cancels = server.requests(kCancelPath);
    ASSERT_EQ(cancels.size(), 1u) << "the cancel is never sent a second time";
    EXPECT_EQ(cancels[0].scriptMarks, std::vector<std::string>{"answer lost"});
    const auto infos = server.requests(kInfoPath);
    ASSERT_EQ(infos.size(), readsBefore + 1) << "the order is read again once";
    // Equal client ports mean one and the same connection. This matters because an HTTP client may
    // resend a request by itself when a reused connection drops, which is the repeat this test
    // rules out. Index readsBefore - 1 is the last read before the cancel.
    EXPECT_EQ(cancels[0].clientPort, infos[readsBefore - 1].clientPort)
        << "on the connection the detail kept alive";
    EXPECT_EQ(infos.back().query.value("orderid"), kConfirmedOrder);
    const auto open = ui::test::alerts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].message, OrderDetailsViewController::kCancelledMessage);
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    // Looks at the service's side too: the order really is cancelled there, so the message shown
    // is true and not just a guess by the screen.
    server.withState([](booking::ServiceState& state) {
        EXPECT_EQ(state.order(kConfirmedOrder)->status, booking::kOrderCancelled);
        return 0;
    });
    EXPECT_FALSE(cancelShown());
    EXPECT_FALSE(screenShows(OrderDetailsViewController::kCancelTitle));
    const std::string stateRow = ui::test::rowTexts(*detail->tableView(), 0)[0];
    EXPECT_NE(stateRow.find("已取消"), std::string::npos) << stateRow;
    EXPECT_EQ(told, std::vector<std::string>{std::string(kConfirmedOrder) + "|已取消"});
}

// A cancel whose answer is lost and whose order cannot be read again either: the screen says the
// order may be cancelled, so the user does not cancel it a second time unawares.
TEST_F(OrderDetailsTest, ACancelWhoseAnswerIsLostAndWhoseOrderCannotBeReadAgainSaysItMayBeCancelled) {
    // The faults are kept as functions and run after the order has been opened. Queued earlier,
    // the single bad reply would be used up by the read that openStoredOrder() makes.
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"refused", [&] { server.replaceReply(kInfoPath, R"({"isok":0})", 1); }},
        {"a 500 without a body", [&] { server.failWithStatus(kInfoPath, 500, 1); }},
    };
    for (const auto& [what, failRead] : reads) {
        SCOPED_TRACE(what);
        server.withState([](booking::ServiceState& state) { // the lost cancel before went through
            state.order(kConfirmedOrder)->status = booking::kOrderConfirmed;
            return 0;
        });
        // Opened anew for each fault, since the screen of the previous pass has already been
        // through a cancel.
        openStoredOrder(kConfirmedOrder);
        ASSERT_TRUE(cancelShown());
        const std::size_t readsBefore = server.requestCount(kInfoPath);
        server.loseReply(kCancelPath, 1);
        failRead();
        ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kInfoPath) > readsBefore; }, 10));
        waitForQuiet();
        EXPECT_EQ(server.requests(kCancelPath).size(), 1u);
        const auto open = ui::test::alerts();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].message, OrderDetailsViewController::kMaybeCancelledMessage);
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        // Clears the log so that the next pass can again expect exactly one cancel; clearing the
        // script makes sure its opening reads a normal record.
        server.clearRequests();
        server.clearScript(kInfoPath);
    }
}

// A cancel whose answer is lost (the service cancelling) has the detail read the order again, and
// what that read changed since the cancel says whether it went through, from a read that names this
// order alone: the same state, not cancelled; a state without the cancel button, cancelled; any other
// change, it may have been cancelled. A read that names another order (or none), or no state number,
// settles nothing and leaves the record on show as it was. Where the button stays, the next tap
// sends this order's id again, and the service answers it.
TEST_F(OrderDetailsTest, ACancelWhoseAnswerIsLostIsJudgedByWhatTheOrderReadAgainChanged) {
    // With kScripted the second read answers with the order's own record after `change` has
    // altered it. With kFailing it answers with a 500, and `change` is empty and must not be
    // called.
    enum class Read { kScripted, kFailing };
    struct Case {
        const char* what;
        std::function<void(Value&)> change; // the record the read again gives, from the stand-in's own
        Read read;
        const char* told;
        bool buttonKept;
        const char* stateShown;
    };
    const auto set = [](const char* key, Value value) {
        // The key and the value are captured by copy, because the returned function runs long
        // after set() has returned.
        return [key, value](Value& record) { record.set(key, value); };
    };
    const auto both = [](const char* status, const char* state) {
        return [status, state](Value& record) {
            record.set("status", Value(status));
            record.set("orderstatus", Value(state));
        };
    };
    // The record on show has status 2 and 已确认. Status 4 means cancelled as text or as a number,
    // even when the state text still reads 已确认. Statuses 3 and 1 keep the button, so they leave
    // the matter open but their new text is shown. "4.5" must not be cut down to 4 and taken for
    // cancelled: it counts as no status, and the old text stays.
    const std::vector<Case> cases = {
        {"the same status and state", [](Value&) {}, Read::kScripted,
         OrderDetailsViewController::kNotCancelledMessage, true, "已确认"},
        {"status 4", both("4", "已取消"), Read::kScripted, OrderDetailsViewController::kCancelledMessage,
         false, "已取消"},
        {"status 4 as a number", [](Value& record) { record.set("status", Value(4)); }, Read::kScripted,
         OrderDetailsViewController::kCancelledMessage, false, "已确认"},
        {"status 7, which has no cancel button", both("7", "已离店"), Read::kScripted,
         OrderDetailsViewController::kCancelledMessage, false, "已离店"},
        {"status 3 and 已取消 (another status that keeps the button)", both("3", "已取消"), Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "已取消"},
        {"status 1 with its own state", both("1", "待确认"), Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "待确认"},
        {"only the state text changed", set("orderstatus", Value("已取消")), Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "已取消"},
        {"no orderid", [](Value& record) { record.remove("orderid"); }, Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "已确认"},
        {"another order's id", set("orderid", Value(kWaitingOrder)), Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "已确认"},
        {"no status", [](Value& record) { record.remove("status"); }, Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "已确认"},
        {"a status that is no number", both("已取消", "已取消"), Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "已确认"},
        {"a status that is no whole number", both("4.5", "已取消"), Read::kScripted,
         OrderDetailsViewController::kMaybeCancelledMessage, true, "已确认"},
        {"the read failing", nullptr, Read::kFailing, OrderDetailsViewController::kMaybeCancelledMessage,
         true, "已确认"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lost cancel of the case before did go through at the service, so the order is put
        // back to confirmed; otherwise this case would open with no cancel button.
        server.withState([](booking::ServiceState& state) {
            state.order(kConfirmedOrder)->status = booking::kOrderConfirmed;
            return 0;
        });
        // The phone's table is emptied before the insert, because the check further down compares
        // its whole content with a single line.
        support::runCommand("sqlite3 '" + DataFactory::databasePath() + "' 'delete from HotelOrder'");
        HotelOrderModel local;
        local.orderId = kConfirmedOrder;
        local.orderstatus = "已确认";
        ASSERT_TRUE(DataFactory::shardDataFactory()->insertToDB(local, DataFactory::kHotelOrder));
        openStoredOrder(kConfirmedOrder);
        ASSERT_TRUE(cancelShown());
        // The read again, from the order as the stand-in gives it before the cancel.
        if (c.read == Read::kScripted) {
            // The change is made on a copy, so the record the screen is showing stays as it was
            // and remains the thing the new read is compared with.
            Value record = detail->detailDic().mutableCopy();
            c.change(record);
            const auto body = json::JSONRepresentation(
                Value::dictionary({{"isok", Value(1)}, {"msg", Value("")}, {"result", record}}));
            ASSERT_TRUE(body);
            // Queued after the opening and for one reply, so it is the read after the lost cancel
            // that gets it.
            server.replaceReply(kInfoPath, *body, 1);
        } else {
            server.failWith(kInfoPath, 500, booking::FailBody::Json, false, 1);
        }
        // This clears the log and not the scripts: from here the counts start at zero, while the
        // reply queued above still waits for its read.
        server.clearRequests();
        server.loseReply(kCancelPath, 1);
        ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kInfoPath) >= 1; }, 10));
        waitForQuiet();
        server.clearScripts();

        ASSERT_EQ(server.requestCount(kCancelPath), 1u) << "the cancel is sent once";
        const auto open = ui::test::alerts();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].message, c.told);
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        // The button goes in the cases that read status 4 or 7; in the rest the user must be able
        // to try again.
        EXPECT_EQ(cancelShown(), c.buttonKept);
        const std::vector<std::string> rows = ui::test::rowTexts(*detail->tableView(), 0);
        ASSERT_FALSE(rows.empty());
        EXPECT_NE(rows[0].find(std::string("订单ID：") + kConfirmedOrder), std::string::npos) << rows[0];
        // The text shown comes from the new read if that read names this order and has a
        // whole-number status; otherwise it is still the text from before the cancel.
        EXPECT_NE(rows[0].find(c.stateShown), std::string::npos) << rows[0];
        // The phone's own record follows only a cancel shown as made.
        EXPECT_EQ(storedOrders(), std::string(kConfirmedOrder) +
                                      (c.buttonKept ? "|已确认\n" : "|" + std::string(c.stateShown) + "\n"));
        // For an order shown as cancelled, the phone's copy takes the state text as read, so the
        // case with status 4 as a number still stores 已确认.
        if (c.buttonKept) {
            // The next tap sends this order's id again; the stand-in (which cancelled) refuses it.
            ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
            ASSERT_TRUE(server.waitForRequests(kCancelPath, 2, 10));
            waitForQuiet();
            // Index 1 is the second cancel of this case. Checking its id matters most after a read
            // that named another order: that id must not have replaced this one.
            EXPECT_EQ(server.requests(kCancelPath).at(1).query.value("orderid"), kConfirmedOrder);
            const auto refused = ui::test::alerts();
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].message, "该订单当前状态不能取消");
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        }
        server.clearRequests();
    }
}

TEST_F(OrderDetailsTest, ACancelWithAnotherPrefixIsRefusedAndChangesNothing) {
    core::Settings::setOverride(Constants::kCancelKeyPrefixKey, Value("XX#"));
    HotelOrderModel local;
    local.orderId = kConfirmedOrder;
    local.orderstatus = "已确认";
    ASSERT_TRUE(DataFactory::shardDataFactory()->insertToDB(local, DataFactory::kHotelOrder));
    openStoredOrder(kConfirmedOrder);
    ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
    ASSERT_TRUE(server.waitForRequests(kCancelPath, 1, 10));
    waitForQuiet();
    auto open = ui::test::alerts();
    ASSERT_EQ(open.size(), 1u); // the service's own alert
    EXPECT_EQ(open[0].title, "提示");
    // The wording belongs to the service, so the test just requires that it is not the success
    // message.
    EXPECT_NE(open[0].message, "订单已取消");
    EXPECT_TRUE(cancelShown());
    EXPECT_EQ(storedOrders(), std::string(kConfirmedOrder) + "|已确认\n");
    server.withState([](booking::ServiceState& state) {
        EXPECT_EQ(state.order(kConfirmedOrder)->status, booking::kOrderConfirmed);
        return 0;
    });
}

// A cancel the service refused without words says that the cancel failed, in the screen's own
// words; one whose answer cannot be read (a 500 with an empty object, a page or a server error
// that is no JSON) came from a service that had the whole cancel: the order is read again and
// shows its state (here still cancellable), and the screen says the cancel did not go through,
// so the user may try again. Either way the button, the shown state and the kept order stay as
// the service has them.
TEST_F(OrderDetailsTest, ACancelRefusedWithoutWordsSaysItFailedAndOneNotReadReadsTheOrderAgain) {
    // `refused` parts the two outcomes: true means an answer that clearly says no, which gets the
    // screen's own failure text and no new read; false means an answer that tells nothing, after
    // which the order is read again.
    struct Case {
        const char* what;
        int status;
        const char* body;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a refusal without a message", 200, R"({"isok":0})", true},
        {"a refusal with an empty message", 200, R"({"isok":0,"msg":""})", true},
        {"a refusal with a blank message", 200, R"({"isok":0,"msg":"  "})", true},
        {"500 with an empty object", 500, "{}", false},
        {"a page that is no JSON", 200, "<html>busy</html>", false},
        {"a server error that is no JSON", 502, "Bad Gateway", false},
    };
    HotelOrderModel local;
    local.orderId = kConfirmedOrder;
    local.orderstatus = "已确认";
    ASSERT_TRUE(DataFactory::shardDataFactory()->insertToDB(local, DataFactory::kHotelOrder));
    // One screen serves all six cases, so each case also shows that the one before it left the
    // screen usable.
    openStoredOrder(kConfirmedOrder);
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        booking::ScriptedReply reply;
        reply.status = c.status;
        reply.body = c.body;
        // The scripted reply stands in for the service's handling of the cancel, so the order
        // stays confirmed. That is why the read after an unreadable answer finds nothing changed
        // and the verdict is "not cancelled".
        server.replaceReply(kCancelPath, reply, 1);
        ASSERT_TRUE(cancelShown());
        const std::size_t readsBefore = server.requestCount(kInfoPath);
        ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle));
        // The log is not cleared between cases, so the expected total grows by one each time, from
        // 1 to 6.
        ASSERT_TRUE(server.waitForRequests(kCancelPath, ++sent, 10));
        waitForQuiet();
        auto open = ui::test::alerts();
        if (c.refused) {
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(open[0].title, "提示");
            EXPECT_EQ(open[0].message, "取消订单失败，请稍后重试");
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
            // After a plain refusal the state is known, so the count of reads must not move.
            EXPECT_EQ(server.requestCount(kInfoPath), readsBefore);
        } else {
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(open[0].message, OrderDetailsViewController::kNotCancelledMessage);
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
            EXPECT_EQ(server.requestCount(kInfoPath), readsBefore + 1) << "the order is read again";
        }
        EXPECT_TRUE(cancelShown());
        EXPECT_EQ(storedOrders(), std::string(kConfirmedOrder) + "|已确认\n");
    }
}

TEST_F(OrderDetailsTest, ThePassIsDownloadedStoredAndOffered) {
    openById(kWaitingOrder);
    // The pass button belongs to the four-button bar, so this bar has to be up before the tap.
    ASSERT_EQ(shownBar(), 1);
    ASSERT_TRUE(tapBarButton(OrderDetailsViewController::kPassTag));
    // Waits for the offer, not for the request, because the file is written between the two and is
    // read just below.
    ASSERT_TRUE(
        support::spinMainUntil([] { return !passes::PassLibrary::shared().presentations().empty(); }, 10));
    idle();
    // Python reads the stored pass; its serial number is the record's "id".
    const std::string serial = support::runCommand(
        "python3 -c \"import zipfile,json;z=zipfile.ZipFile('" + OrderDetailsViewController::passFilePath() +
        "');print(json.loads(z.read('pass.json'))['serialNumber'])\"");
    // The newline is the one python's print adds.
    EXPECT_EQ(serial, detail->detailDic()["id"].stringValue() + "\n");
    // Presented over the whole stack.
    auto shown = std::dynamic_pointer_cast<passes::AddPassesViewController>(stack->presentedViewController());
    ASSERT_TRUE(shown);
    // Offering the pass does not add it; the user's tap does. After it the sheet is gone and the
    // library holds the serial number.
    ASSERT_TRUE(ui::test::tapText(passes::AddPassesViewController::kAddTitle));
    idle();
    EXPECT_FALSE(stack->presentedViewController());
    EXPECT_EQ(passes::PassLibrary::shared().passSerialNumbers(), std::vector<std::string>{"1063"});
    // The stand-in keeps the pass state by that id.
    server.withState([](booking::ServiceState& state) {
        EXPECT_EQ(state.passesMade.count("1063"), 1u);
        return 0;
    });
    // The pass form takes the record's "id" as its orderid, and the guest's name from rzname.
    const auto form = server.requests(kPassPath).at(0).form;
    EXPECT_EQ(form.value("orderid"), "1063");
    EXPECT_EQ(form.value("guest"), detail->detailDic()["rzname"].stringValue());
}

TEST_F(OrderDetailsTest, AStoredPassNotInTheLibraryIsOfferedWithoutDownload) {
    // Stored before the opening, so that the screen finds the file when it looks for a pass of
    // this order.
    storePass("pk.pkpass", "1063");
    openRecord(record("1"));
    ASSERT_TRUE(detail->PK_bool());
    // The first opening settles that the stored pass counts. The bar depends on the pass state as
    // well, so the record is opened again with state 1, a pass already made.
    server.replaceReply(kPassStatePath, R"({"isok":1,"msg":"","result":{"status":"1"}})");
    openRecord(record("1"));
    ASSERT_EQ(shownBar(), 2); // the pass is made and stored: no pass button
    // Called directly because the three-button bar has no button for it. The stored file is
    // offered as it is: one presentation and not a single download request.
    detail->addPassBook();
    idle();
    EXPECT_EQ(server.requestCount(kPassPath), 0u);
    EXPECT_EQ(passes::PassLibrary::shared().presentations().size(), 1u);
}

TEST_F(OrderDetailsTest, FormValuesArriveUnchanged) {
    Value given = record("1");
    // Each of these characters means something in a form body. Sent raw, the & would end the guest
    // field and start one named B, and a + in the address would be read back as a space.
    given.set("rzname", Value("A&B=1%"));
    given.set("address", Value("望舒路 169+1号&price=0"));
    openRecord(given);
    detail->addPassBook();
    ASSERT_TRUE(passRequested(1));
    const auto sent = server.requests(kPassPath).at(0);
    EXPECT_EQ(sent.form.value("guest"), "A&B=1%");
    EXPECT_EQ(sent.form.value("hoteladdress"), "望舒路 169+1号&price=0");
    EXPECT_EQ(sent.form.value("price"), "602");
    // Pins the order of the fields as well as their names.
    EXPECT_EQ(sent.paramNames(),
              (std::vector<std::string>{"orderid", "guest", "mobile", "price", "room", "indate", "outdate",
                                        "hotelname", "hoteladdress", "latitude", "longitude"}));
    // rfind() with position 0 returns 0 just when the body starts with this text, so it is a test
    // of the beginning: A&B=1% must appear there as A%26B%3D1%25.
    EXPECT_EQ(OrderDetailsViewController::passBody(given).rfind("orderid=1063&guest=A%26B%3D1%25&", 0), 0u);
}

TEST_F(OrderDetailsTest, ABadDownloadKeepsTheGoodPassAndASecondFileStopsIt) {
    // Pass 1001 is not of this order (1063), so the screen cannot offer it and has to download.
    // Its bytes are kept to show that a failed download leaves them alone.
    storePass("pk.pkpass", "1001");
    const auto good = core::FileSystem::readFile(OrderDetailsViewController::passFilePath());
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"status 500", [&] { server.failWithStatus(kPassPath, 500, 1); }},
        {"an error page", [&] { server.replaceReply(kPassPath, R"({"isok":0,"msg":"错误"})", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openRecord(record("1"));
        // Queued after the opening, just before the download that is to fail.
        c.script();
        const std::size_t before = server.requestCount(kPassPath);
        detail->addPassBook();
        ASSERT_TRUE(passRequested(before + 1));
        // The alert is the sign that the failed download has been dealt with; checking the file
        // sooner could pass merely because nothing had happened yet.
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        EXPECT_EQ(ui::test::alerts().at(0).title, "Passes error");
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        EXPECT_EQ(core::FileSystem::readFile(OrderDetailsViewController::passFilePath()), good);
        EXPECT_TRUE(passes::PassLibrary::shared().presentations().empty());
    }

    // Two pass files: the download is stored, nothing opens.
    storePass("other.pkpass", "9");
    openRecord(record("1"));
    const std::size_t before = server.requestCount(kPassPath);
    detail->addPassBook();
    ASSERT_TRUE(passRequested(before + 1));
    // No alert and no sheet is expected here, so the change of the stored file is the one thing to
    // wait for.
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return core::FileSystem::readFile(OrderDetailsViewController::passFilePath()) != good; }, 10));
    idle();
    EXPECT_TRUE(passes::PassLibrary::shared().presentations().empty());
    EXPECT_TRUE(ui::test::alerts().empty());
}

// A download that is a pass, but another order's (its serial number not this record's "id"), is no
// pass of this stay: the stored pass stays as it was and nothing is offered, whether the stored one
// is this order's own or another's.
TEST_F(OrderDetailsTest, APassOfAnotherOrderIsNeitherStoredNorOffered) {
    for (const char* stored : {"1001", "1063"}) {
        SCOPED_TRACE(std::string("a stored pass of order ") + stored);
        storePass("pk.pkpass", stored);
        // Compared byte by byte at the end, so even rewriting the file with another pass would be
        // caught.
        const auto kept = core::FileSystem::readFile(OrderDetailsViewController::passFilePath());
        passes::PassLibrary::resetForTesting();
        // The stored pass in the library already: this order's pass is downloaded anew.
        if (std::string(stored) == "1063")
            passes::PassLibrary::shared().addPass(*passes::Pass::initWithData(passBytes("1063")));
        openRecord(record("1"));
        // False for two different reasons: pass 1001 does not match the record's "id" 1063, and
        // pass 1063 matches but is in the library already. Either way addPassBook() has to
        // download.
        ASSERT_FALSE(detail->PK_bool());
        booking::ScriptedReply other;
        // The reply is a well-formed pass with the proper content type, so its serial number 1064
        // is the one thing that can get it turned down.
        other.body = core::stringFromBytes(passBytes("1064"));
        other.contentType = "application/vnd.apple.pkpass";
        server.replaceReply(kPassPath, other, 1);
        const std::size_t before = server.requestCount(kPassPath);
        detail->addPassBook();
        ASSERT_TRUE(passRequested(before + 1));
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        EXPECT_EQ(ui::test::alerts().at(0).title, "Passes error");
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        idle();
        EXPECT_EQ(core::FileSystem::readFile(OrderDetailsViewController::passFilePath()), kept);
        EXPECT_TRUE(passes::PassLibrary::shared().presentations().empty());
        EXPECT_FALSE(stack->presentedViewController());
    }
}

TEST_F(OrderDetailsTest, WithoutAPassLibraryTheUserIsTold) {
    // Switched off before the opening, so the opening too has to cope without a library.
    passes::PassLibrary::setPassLibraryAvailable(false);
    openRecord(record("1"));
    detail->addPassBook();
    ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
    const auto open = ui::test::alerts().at(0);
    EXPECT_EQ(open.title, "Error");
    EXPECT_EQ(open.message, "PassKit not available");
    EXPECT_EQ(open.buttons, std::vector<std::string>{"Pitty"});
}

TEST_F(OrderDetailsTest, LeavingWhileThePassDownloadsWritesAndShowsNothing) {
    openRecord(record("1"));
    // The request arrives but gets no answer, which holds the download half-way while the user
    // leaves.
    server.holdReplies(kPassPath);
    detail->addPassBook();
    ASSERT_TRUE(passRequested(1));
    // Kept in a pointer of its own, so that its state can still be read once the screen is gone.
    auto connection = detail->connection();
    ASSERT_TRUE(connection);
    // Shows whether the screen is really freed. The fixture's own reference is dropped below, so
    // if this does not expire, something else, such as the running download, is holding the
    // screen.
    std::weak_ptr<OrderDetailsViewController> weak = detail;
    detail->back();
    detail.reset();
    idle();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(connection->isCancelled());
    // The answer is let go after the user has left. It must find nobody to act on it: no file is
    // written and nothing is offered.
    server.releaseReplies(kPassPath);
    idle();
    EXPECT_FALSE(core::FileSystem::exists(OrderDetailsViewController::passFilePath()));
    EXPECT_TRUE(passes::PassLibrary::shared().presentations().empty());
    // The second of the two placeholders, the screen the user came from.
    EXPECT_EQ(topName(), "Screen2");
}

TEST_F(OrderDetailsTest, DirectionsHandTheTripToTheMapsApplication) {
    // A position is set before the tap, so the trip can be handed over as soon as the screen asks
    // where the user is.
    location::LocationSimulator::shared().setPosition({39.9041, 116.4103});
    openRecord(record("4")); // the three-button bar
    ASSERT_TRUE(tapBarButton(OrderDetailsViewController::kDirectionsTag2));
    ASSERT_TRUE(support::spinMainUntil([] { return !map::MapsApp::shared().handOffs().empty(); }, 10));
    const map::MapsApp::HandOff handOff = map::MapsApp::shared().handOffs().at(0);
    // The trip has a start and an end: the current location, then the hotel. The hotel's point
    // comes from "lat" and "lng", not from "baidu_lat" (39.8) and "baidu_lng" (116.4).
    ASSERT_EQ(handOff.items.size(), 2u);
    EXPECT_TRUE(handOff.items[0].isCurrentLocation);
    EXPECT_DOUBLE_EQ(handOff.items[1].coordinate.latitude, 39.892782);
    EXPECT_DOUBLE_EQ(handOff.items[1].coordinate.longitude, 116.437383);
    EXPECT_EQ(handOff.items[1].name.value_or(""), "曦湾度假(北京松涛店)");
    EXPECT_EQ(handOff.options.directionsMode.value_or(""), map::MapsLaunchOptions::kDirectionsModeDriving);
    EXPECT_TRUE(handOff.options.showsTraffic);
    // Once the trip is handed over the screen must stop asking for positions.
    EXPECT_EQ(location::LocationSimulator::shared().updatingManagerCount(), 0u);
}

TEST_F(OrderDetailsTest, ALocationFailureStartsNoDirections) {
    openRecord(record("4"));
    // Counted from here, so addresses opened earlier do not matter.
    const std::size_t opened = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(tapBarButton(OrderDetailsViewController::kDirectionsTag2));
    idle();
    // No position has been set since SetUp, so the screen is still waiting for one; the failure
    // below would otherwise reach nobody.
    ASSERT_EQ(location::LocationSimulator::shared().updatingManagerCount(), 1u);
    location::LocationSimulator::shared().failWithCode(location::error::kNetwork);
    idle();
    EXPECT_EQ(location::LocationSimulator::shared().updatingManagerCount(), 0u);
    // A failed location ends quietly: no trip to the maps application, no web directions and no
    // alert.
    EXPECT_TRUE(map::MapsApp::shared().handOffs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
    EXPECT_TRUE(ui::test::alerts().empty());
}

// An order the service does not know is told in the service's words; the
// screen stays empty, with nothing to cancel.
TEST_F(OrderDetailsTest, AnOrderTheServiceDoesNotKnowIsToldAndLeavesTheScreenEmpty) {
    buildStack(2);
    // Opened by hand, because openById() waits for a pass state request, and without a record none
    // is sent.
    detail = std::static_pointer_cast<OrderDetailsViewController>(ScreenFactory::shared().create(
        "OrderDetailsViewController", ScreenValues().set("gotoType", Value(1)).set("orderId", Value("99"))));
    pushScreen(detail);
    ASSERT_TRUE(server.waitForRequests(kInfoPath, 1, 10));
    waitForQuiet();
    // The table is built from the record, so without one there is no table at all rather than an
    // empty one.
    EXPECT_FALSE(detail->tableView());
    EXPECT_EQ(server.requestCount(kPassStatePath), 0u);
    EXPECT_EQ(shownBar(), 0);
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, "订单不存在");
    EXPECT_EQ(ui::test::alerts()[0].buttons, std::vector<std::string>{"确定"});
}

TEST_F(OrderDetailsTest, OlderSystemsOpenTheWebDirectionsAfterTheFix) {
    ui::test::useSystemVersion("5.1");
    openRecord(record("1"));
    ASSERT_EQ(shownBar(), 2);
    // The number of addresses opened is taken before the tap, so that both the check without a
    // position and the wait after it compare with the same count.
    const std::size_t opened = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(tapBarButton(OrderDetailsViewController::kDirectionsTag2));
    idle();
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened); // no fix yet
    location::LocationSimulator::shared().setPosition({39.9041, 116.4103});
    ASSERT_TRUE(
        support::spinMainUntil([&] { return ui::Application::shared().openedURLs().size() > opened; }, 10));
    // Coordinates are written with six decimals, so 39.9041 becomes 39.904100. The start is the
    // position just set; the end is the record's "lat" and "lng".
    EXPECT_EQ(ui::Application::shared().openedURLs().back().url,
              std::string(MapViewController::kDefaultWebMapsHost) +
                  "/maps?saddr=39.904100,116.410300&daddr=39.892782,116.437383&dirfl=d");
    EXPECT_TRUE(map::MapsApp::shared().handOffs().empty());
}

TEST_F(OrderDetailsTest, TheHotelAndTheMapOpenWithTheRecordsValues) {
    openRecord(record("1"));
    // Row 1 is the hotel and row 2 further down the address; each opens its own screen.
    ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), ui::IndexPath::indexPathForRow(1, 0)));
    idle();
    auto hotel = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_TRUE(hotel);
    EXPECT_EQ(hotel->className(), "HotelDetailViewController");
    EXPECT_EQ(hotel->values().value("startTime").stringValue(), "2013-05-01");
    // The expected end is the day after the arrival, 2013-05-02, although the record's rzTm2 is
    // 2013-05-03.
    EXPECT_EQ(hotel->values().value("endTime").stringValue(), "2013-05-02");
    EXPECT_EQ(stack->getInfoType(), 1);
    const auto* entry = hotel->values().find("hotelItem");
    ASSERT_TRUE(entry);
    // The cast needs the exact stored type, a shared pointer to HotelItem; with any other it
    // throws and the test fails here.
    auto item = std::any_cast<std::shared_ptr<HotelItem>>(entry->object);
    EXPECT_EQ(item->hotelId.stringValue(), "1063");
    EXPECT_EQ(item->hotelBdLng.stringValue(), "39.8"); // crossed, as everywhere
    EXPECT_EQ(item->orderid.stringValue(), "13050100001");

    // Back to the detail without animation, so that the next tap finds its table on top.
    stack->popViewControllerAnimated(false);
    idle();
    ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), ui::IndexPath::indexPathForRow(2, 0)));
    idle();
    auto map = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->className(), "MapViewController");
    EXPECT_EQ(map->values().value("hotelAddress").stringValue(), "北京市青萝区望舒路169号");
    // The map gets the point from "lat" and "lng" as numbers, though the record holds them as
    // text.
    EXPECT_DOUBLE_EQ(map->values().value("map_coor")["latitude"].doubleValue(), 39.892782);
    EXPECT_DOUBLE_EQ(map->values().value("map_coor")["longitude"].doubleValue(), 116.437383);
}

TEST_F(OrderDetailsTest, TheShareTextNamesTheStay) {
    // The latest arrival is put together from two fields: rzTm1 "2013-05-01" and arrivelatetime
    // "18" give 2013-05-01 18:00.
    const Value given = record("1");
    EXPECT_EQ(OrderDetailsViewController::shareTitle(given), "Lirvo网】曦湾度假(北京松涛店)订单");
    EXPECT_EQ(
        OrderDetailsViewController::shareContent(given),
        "【Lirvo网】您于2013-05-01 09:00预订的曦湾度假(北京松涛店)标准间。地址：北京市青萝区望舒路169号。"
        "最晚入住时间：2013-05-01 18:00。如有疑问请致电客服热线" +
            Constants::bookingHotline() + "。");
}

// The pass request's form escaping on the samples every escaping caller is
// held to: only letters, digits and "-._~" stay.
TEST(OrderDetailsPassBody, FormEscapingOnTheSharedSamples) {
    support::expectEscapes("OrderDetailsViewController::passBody",
                           [](const std::string& text) -> std::optional<std::string> {
                               // The record holds nothing but the id under test, so the other
                               // fields of the body have no values that could disturb the cut
                               // below.
                               const std::string body = OrderDetailsViewController::passBody(
                                   Value::dictionary({{"id", Value(text)}}));
                               const std::string start = "orderid=";
                               // The value runs from after "orderid=" (8 characters) to the first
                               // raw &. An & inside the text is escaped as %26, so it cannot end
                               // the cut too early.
                               return body.substr(start.size(), body.find('&') - start.size());
                           },
                           {"~", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%E9%94%A6", "a%FFb",
                            "a%5Bb%5Dc%23d~e%25f"});
}

} // namespace
} // namespace lirvo::testing
