#include "src/shell/ReadFaults.h"
#include "src/user/UserCentreTestSupport.h"

#include "service/MyLirvoService.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "uitest/TextInput.h"
#include "user/HotelOrderCell.h"

#include <any>
#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

class HotelOrderHistoryViewControllerTest : public UserCentreTest {
protected:
    // Signed in, the user centre's orders row: the history with the first running page.
    void openHistory(const std::string& mobile = kMember) {
        signIn(mobile);
        showCentre();
        tapRow(*centre->table_view(), 0);
        history = topAs<HotelOrderHistoryViewController>();
        ASSERT_NE(history, nullptr);
    }
    ui::TableView& table() { return *history->table_view(); }

    // Holds the next page, scrolls for it and waits until it is asked.
    void askHeldPage() {
        server.holdReplies(kOrderListPath);
        const std::size_t before = server.requestCount(kOrderListPath);
        scrollToEnd(table());
        ASSERT_TRUE(server.waitForRequests(kOrderListPath, before + 1, 5));
        ASSERT_TRUE(support::spinMainUntil([&] { return history->footerShown(); }, 5));
    }

    // An order kept on the phone, as a signed-out booking keeps it.
    static void storeOrder(const std::string& id, const std::string& status, const std::string& hotel,
                           const std::string& amount, const std::string& bonus) {
        HotelOrderModel model;
        model.orderId = id;
        model.orderstatus = status;
        model.hotelName = hotel;
        model.z_price = amount;
        model.jiangJin = bonus;
        model.startTime = "2013-04-10";
        model.endTime = "2013-04-11";
        DataFactory::shardDataFactory()->insertToDB(model, DataFactory::kHotelOrder);
    }

    // The history opened anew from a fresh user centre, the last one and its alerts gone.
    void reopenHistory() {
        if (stack)
            stack->view()->removeFromSuperview();
        history.reset();
        stack.reset();
        centre.reset();
        ui::Popup::resetForTesting();
        settleApp();
        openHistory();
    }

    enum class Newer { FinishedTabFirstVisit, OrderTapped };
    void newerCallWhileAPageIsHeld(Newer newer);

    std::shared_ptr<HotelOrderHistoryViewController> history;
};

TEST_F(HotelOrderHistoryViewControllerTest,
       SignedOutTheStoredOrdersShowNewestFirstAndATapUpdatesTheirStatus) {
    struct Stored {
        const char* id;
        const char* status;
        const char* amount;
        const char* bonus;
    };
    // The second is a real order of the service, cancelled since it was kept.
    for (const Stored& s :
         {Stored{"13030100001", "已确认", "808", "0"}, Stored{"13030100004", "待确认", "178", "15"}})
        storeOrder(s.id, s.status, std::string("酒店") + s.id, s.amount, s.bonus);
    showCentre();
    tapRow(*centre->table_view(), 0);
    history = topAs<HotelOrderHistoryViewController>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(server.requestCount(kOrderListPath), 0u);
    EXPECT_TRUE(history->banner()->isEffectivelyVisible());
    EXPECT_FALSE(history->segmentBut1()->isEffectivelyVisible());
    EXPECT_EQ(history->navigationBar()->rightBtn()->currentTitle(), "登录");
    EXPECT_EQ(table().frame().y(), 98) << "below the banner";
    EXPECT_EQ(rowsOf(table()),
              (std::vector<std::string>{
                  "待确认 酒店13030100004 入住： 2013-04-10 离店： 2013-04-11 金额： ￥178 返现： 15",
                  "已确认 酒店13030100001 入住： 2013-04-10 离店： 2013-04-11 金额： ￥808"}));

    tapRow(table(), 0);
    ASSERT_EQ(server.requestCount(kOrderInfoPath), 1u);
    EXPECT_EQ(queryOf(server.requests(kOrderInfoPath)[0])["orderid"], "13030100004");
    auto detail = topAs<PlaceholderScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->className(), "OrderDetailsViewController");
    EXPECT_EQ(detail->values().value("detailDic")["orderId"], Value("13030100004"));
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());

    int status = -1;
    const std::string stored = support::runCommand("sqlite3 '" + DataFactory::databasePath() +
                                                       "' \"select orderId, orderstatus, hotelName, z_price, "
                                                       "jiangJin from HotelOrder order by orderId\"",
                                                   &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(stored,
              "13030100001|已确认|酒店13030100001|808|0\n13030100004|已取消|酒店13030100004|178|15\n");
}

// An order kept on the phone from a result whose total was no amount (a word, or below
// nothing) shows no amount in the signed-out list, never a yen sign before it.
TEST_F(HotelOrderHistoryViewControllerTest, SignedOutAStoredOrderWhoseTotalIsNoAmountShowsNone) {
    storeOrder("13030100008", "待确认", "酒店", "-5", "0");
    storeOrder("13030100009", "待确认", "酒店", "面议", "0");
    showCentre();
    tapRow(*centre->table_view(), 0);
    history = topAs<HotelOrderHistoryViewController>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(rowsOf(table()),
              (std::vector<std::string>{"待确认 酒店 入住： 2013-04-10 离店： 2013-04-11 金额：",
                                        "待确认 酒店 入住： 2013-04-10 离店： 2013-04-11 金额："}));
}

// The detail opened from a row tells the states it reads (a cancel answered,
// the order read again after a cancel whose answer was lost): back on the
// list, the row shows the last of them, not the state the page came with.
TEST_F(HotelOrderHistoryViewControllerTest, ARowShowsTheStateItsDetailLastRead) {
    openHistory();
    const std::vector<std::string> before = rowsOf(table());
    ASSERT_FALSE(before.empty());
    const std::string orderId = core::textOrEmpty(history->interArrayOn().at(0)["orderid"]);
    const std::string shownState = core::textOrEmpty(history->interArrayOn().at(0)["orderstatus"]);
    ASSERT_FALSE(shownState.empty());
    ASSERT_NE(shownState, "已取消");
    tapRow(table(), 0);
    auto detail = topAs<PlaceholderScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->className(), "OrderDetailsViewController");
    const ScreenValues::Entry* entry = detail->values().find("orderStateRead");
    ASSERT_NE(entry, nullptr);
    const auto* told = std::any_cast<std::function<void(const Value&)>>(&entry->object);
    ASSERT_NE(told, nullptr);
    (*told)(
        Value::dictionary({{"orderid", Value(orderId)}, {"orderstatus", "已取消"}, {"status", Value(4)}}));
    (*told)(Value::dictionary({{"orderid", "another"}, {"orderstatus", "已确认"}}));
    stack->popViewControllerAnimated(false);
    settleApp();
    const std::vector<std::string> after = rowsOf(table());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].rfind("已取消 ", 0), 0u) << after[0];
    EXPECT_EQ(after[0].substr(after[0].find(' ')), before[0].substr(before[0].find(' ')));
    for (std::size_t row = 1; row < after.size(); ++row)
        EXPECT_EQ(after[row], before[row]);
    EXPECT_EQ(history->interArrayOn().at(0)["status"], Value(4));
}

TEST_F(HotelOrderHistoryViewControllerTest, ScrollingAsksTheNextPageOfTheCurrentTabUntilItIsPastTheLast) {
    openHistory();
    EXPECT_EQ(history->interArrayOn().size(), 10u);
    EXPECT_FALSE(history->background_null()->isEffectivelyVisible());
    scrollToEnd(table());
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2"}));
    EXPECT_EQ(history->interArrayOn().size(), 13u);
    EXPECT_FALSE(history->footerShown());
    // Page 3 lies past the last: no further page for this tab.
    scrollToEnd(table());
    settleApp();
    scrollToEnd(table());
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2", "on 3"}));
    EXPECT_TRUE(history->getMoreBool(0));
    EXPECT_EQ(history->interArrayOn().size(), 13u);

    // The finished orders start at their own first page; coming back asks nothing.
    ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
    settleApp();
    ASSERT_TRUE(ui::test::tap(*history->segmentBut1()));
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2", "on 3", "off 1"}));
    EXPECT_EQ(history->interArrayOff().size(), 10u);
    EXPECT_EQ(history->operationLevel(), 0);
    EXPECT_TRUE(history->segmentBut1()->isSelected());
    EXPECT_FALSE(history->segmentBut2()->isSelected());
    EXPECT_EQ(table().numberOfRowsInSection(0), 13);
}

// A tab switch shows the other tab from its top, whether its orders are
// asked for then or were there already: the offset scrolled in the longer
// tab would otherwise lie past the shorter one's rows and show none.
TEST_F(HotelOrderHistoryViewControllerTest, ATabSwitchShowsTheOtherTabFromItsTop) {
    openHistory();
    scrollToEnd(table());
    settleApp();
    scrollToEnd(table());
    settleApp();
    ASSERT_EQ(history->interArrayOn().size(), 13u);
    ASSERT_GT(table().contentOffset().y, 0);
    auto firstShown = [&] {
        const auto rows = ui::test::visibleRows(table());
        return rows.empty() ? std::string("(none)") : rows.front().text;
    };
    struct Step {
        const char* what;
        bool finished; // the tab tapped
    };
    for (const Step& step : {Step{"the finished tab, first visit", true},
                             Step{"back to the running tab", false}, Step{"the finished tab again", true}}) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(ui::test::tap(step.finished ? *history->segmentBut2() : *history->segmentBut1()));
        settleApp();
        EXPECT_EQ(table().contentOffset().y, table().minimumContentOffset().y);
        const core::Value& orders = step.finished ? history->interArrayOff() : history->interArrayOn();
        ASSERT_FALSE(orders.empty());
        EXPECT_NE(firstShown(), "(none)");
        EXPECT_NE(firstShown().find(core::textOrEmpty(orders.at(0)["hotelname"])), std::string::npos)
            << firstShown();
        // Down the tab before the next switch.
        scrollToEnd(table());
        settleApp();
    }
}

// Orders of a page that name no order id stand for nothing a row could
// open or cancel: they are left out as entries that are no objects are.
TEST_F(HotelOrderHistoryViewControllerTest, OrdersWithoutTheirIdAreNotListed) {
    server.replaceReply(
        kOrderListPath,
        R"({"isok":1,"result":{"curpage":1,"pages":1,"total":4,"orders":[{"orderid":"","hotelname":"空号",)"
        R"("orderstatus":"已确认"},{"hotelname":"无号","orderstatus":"已确认"},{"orderid":" ","hotelname":"空白"},)"
        R"(5,{"orderid":"90","hotelname":"酒店90","orderstatus":"已确认","z_price":"500"}]}})",
        1);
    openHistory();
    ASSERT_EQ(history->interArrayOn().size(), 1u);
    EXPECT_EQ(core::textOrEmpty(history->interArrayOn().at(0)["orderid"]), "90");
    const auto rows = ui::test::visibleRows(table());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].text.find("酒店90"), std::string::npos) << rows[0].text;
}

// A first page whose orders are mostly without an id keeps too few rows to
// scroll: the next page is asked for at once, and the orders after the junk
// are reached. A page past the last (nothing) ends the paging as a scroll's does.
TEST_F(HotelOrderHistoryViewControllerTest, AJunkFirstPageStillReachesTheNextPage) {
    auto order = [](int id) {
        return R"({"orderid":")" + std::to_string(id) + R"(","hotelname":"酒店)" + std::to_string(id) +
               R"(","orderstatus":"已确认","z_price":"500"})";
    };
    std::string first = order(1) + R"(,{"hotelname":"无号"},7,{"orderid":""},null,{"orderid":" "},"x",)" +
                        order(2) + R"(,[],{"orderid":null})";
    std::string second;
    for (int id = 11; id <= 15; ++id)
        second += (second.empty() ? "" : ",") + order(id);
    server.replaceReply(kOrderListPath,
                        R"({"isok":1,"result":{"curpage":1,"pages":2,"total":15,"orders":[)" + first + "]}}",
                        1);
    server.replaceReply(kOrderListPath,
                        R"({"isok":1,"result":{"curpage":2,"pages":2,"total":15,"orders":[)" + second + "]}}",
                        1);
    openHistory();
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2"})) << "page 2 without a scroll";
    EXPECT_EQ(history->interArrayOn().size(), 7u);
    scrollToEnd(table());
    settleApp();
    scrollToEnd(table());
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2", "on 3"}));
    EXPECT_EQ(history->interArrayOn().size(), 7u);
    EXPECT_TRUE(history->getMoreBool(0)) << "the page past the last ends the paging";
}

TEST_F(HotelOrderHistoryViewControllerTest, AmountsFollowTheCityAndAReusedRowKeepsNothingOfItsOrder) {
    // A page whose first rows have amounts and cash back, then rows without them.
    server.replaceReply(
        kOrderListPath,
        R"({"isok":1,"result":{"curpage":1,"pages":1,"total":7,"orders":[{"orderid":"90","hotelname":"酒店90","orderstatus":"已确认","z_price":"500","fanxian":"20","rzTm1":"2013-07-01","rzTm2":"2013-07-02","pic153":"","ecityid":"0101"},{"orderid":"91","hotelname":"酒店91","orderstatus":"已确认","z_price":"500","fanxian":"20","rzTm1":"2013-07-01","rzTm2":"2013-07-02","pic153":"","ecityid":"3201"},{"orderid":"92","hotelname":"酒店92","orderstatus":"已确认","z_price":"500","fanxian":"20","rzTm1":"2013-07-01","rzTm2":"2013-07-02","pic153":"","ecityid":"0101"},{"orderid":"93","hotelname":"酒店93","orderstatus":"已确认","z_price":"500","fanxian":"20","rzTm1":"2013-07-01","rzTm2":"2013-07-02","pic153":"","ecityid":"0101"},{"orderid":"95","hotelname":"酒店95","orderstatus":"已确认","z_price":"0","fanxian":"0","rzTm1":"2013-07-01","rzTm2":"2013-07-02","pic153":"","ecityid":"0101"},{"orderid":"96","hotelname":"酒店96","orderstatus":"已确认","z_price":"300","fanxian":"0","rzTm1":"2013-07-01","rzTm2":"2013-07-02","pic153":"","ecityid":"33010"},{"orderid":"97","hotelname":"酒店97","orderstatus":"已确认","z_price":"0.5","fanxian":"0","rzTm1":"2013-07-01","rzTm2":"2013-07-02","pic153":"","ecityid":"0101"},)"
        R"({"orderid":"98","hotelname":"酒店98","orderstatus":"已确认","z_price":"12abc","fanxian":"8abc","ecityid":"0101"},)"
        R"({"orderid":"99","hotelname":"酒店99","orderstatus":"已确认","z_price":"868.00","fanxian":-5,"ecityid":"0101"}]}})",
        1);
    openHistory();
    std::map<std::string, std::string> amounts; // order id -> "amount|cash-back title|cash back"
    for (int row = 0; row < 9; ++row) {
        table().scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Bottom, false);
        ui::test::settle();
        auto cell = std::dynamic_pointer_cast<HotelOrderCell>(table().cellForRowAtIndexPath({0, row}));
        ASSERT_NE(cell, nullptr);
        amounts[cell->nameLabel().text()] = cell->amountLabel().text() + "|" +
                                            cell->cashBackTitleLabel().text() + "|" +
                                            cell->cashBackLabel().text();
    }
    EXPECT_EQ(amounts["酒店90"], "￥500|返现：|￥20");
    EXPECT_EQ(amounts["酒店91"], "500|返现：|￥20") << "bare in a 3201 city";
    EXPECT_EQ(amounts["酒店95"], "||") << "a reused row shows no amount of its earlier order";
    EXPECT_EQ(amounts["酒店96"], "300||") << "bare in a 3301 city";
    EXPECT_EQ(amounts["酒店97"], "||") << "below 1";
    EXPECT_EQ(amounts["酒店98"], "||") << "no number shows as none";
    EXPECT_EQ(amounts["酒店99"], "￥868.00||") << "a negative cash back shows as none";
}

TEST_F(HotelOrderHistoryViewControllerTest, TheStandInsOrderInThe3201CityShowsItsAmountBare) {
    openHistory();
    const Value& orders = history->interArrayOn();
    bool found = false;
    for (const Value& o : orders.items()) {
        if (o["ecityid"].stringValue() != "3201")
            continue;
        found = true;
        EXPECT_EQ(HotelOrderCell::amountText(o), o["z_price"].stringValue());
    }
    EXPECT_TRUE(found) << "one running order of the member lies in the city 3201";
}

TEST_F(HotelOrderHistoryViewControllerTest, AnEmptyFirstPageShowsThePictureAndOneFurtherPageIsAskedOnce) {
    openHistory("10012345602"); // a member without orders
    EXPECT_TRUE(history->background_null()->isEffectivelyVisible());
    EXPECT_FALSE(history->getMoreBool(0)) << "the first page sets no flag";
    history->scrollViewDidScroll(table());
    settleApp();
    history->scrollViewDidScroll(table());
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2"}));
    EXPECT_TRUE(history->background_null()->isEffectivelyVisible());
}

TEST_F(HotelOrderHistoryViewControllerTest, ComingBackSignedInFromItsLoginAsksTheFirstRunningPage) {
    showCentre();
    tapRow(*centre->table_view(), 0);
    history = topAs<HotelOrderHistoryViewController>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(ui::test::tap(*history->navigationBar()->rightBtn()));
    finishSlides();
    auto login = topAs<LoginViewController>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(ui::test::tapInto(login->textField0()));
    ui::test::typeText(login->textField0(), kMember);
    ASSERT_TRUE(ui::test::tapInto(login->textField1()));
    ui::test::typeText(login->textField1(), kMemberPassword);
    login->login();
    settleApp();
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    finishSlides();
    ASSERT_EQ(top(), history);
    EXPECT_EQ(pagesAsked(), std::vector<std::string>{"on 1"});
    EXPECT_EQ(history->interArrayOn().size(), 10u);
    EXPECT_FALSE(history->banner()->isEffectivelyVisible());
    EXPECT_TRUE(history->segmentBut1()->isEffectivelyVisible());
    EXPECT_EQ(table().frame().y(), 64);
    scrollToEnd(table());
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2"})) << "paging goes on from there";
}

TEST_F(HotelOrderHistoryViewControllerTest, APageLandsInTheTabThatAskedForIt) {
    openHistory();
    ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
    settleApp();
    ASSERT_TRUE(ui::test::tap(*history->segmentBut1()));
    settleApp();
    askHeldPage();
    // The finished orders are shown while the running orders' page 2 is on its way.
    ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
    server.releaseReplies(kOrderListPath);
    settleApp();
    EXPECT_EQ(history->interArrayOn().size(), 13u);
    EXPECT_EQ(history->interArrayOff().size(), 10u);
    EXPECT_FALSE(history->footerShown());
}

// A tab's first page that fails is told, never shown as "no orders": the
// service's reason with 确定 alone, else the reload alert whose 重新加载 asks
// that tab's page 1 again; no empty picture, the other tab's rows untouched.
TEST_F(HotelOrderHistoryViewControllerTest, AFailedFirstPageOfATabIsToldAndItsReloadAsksItAgain) {
    for (const ReadFault& fault : readFaults()) {
        SCOPED_TRACE(fault.what);
        reopenHistory();
        ASSERT_EQ(history->interArrayOn().size(), 10u);
        scriptFault(server, kOrderListPath, fault);
        const std::size_t before = server.requestCount(kOrderListPath);
        ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
        settleApp();
        server.clearScript(kOrderListPath);
        EXPECT_GT(server.requestCount(kOrderListPath), before);
        EXPECT_EQ(queryOf(server.requests(kOrderListPath).back())["status"], "off");
        EXPECT_FALSE(history->background_null()->isEffectivelyVisible()) << "a failure is not \"no orders\"";
        EXPECT_EQ(history->interArrayOn().size(), 10u);
        EXPECT_TRUE(history->interArrayOff().empty());
        const std::vector<std::string> alerts = alertTexts();
        ASSERT_EQ(alerts.size(), 1u);
        if (fault.toldByReason) {
            EXPECT_EQ(alerts[0], std::string(" / ") + kRefusalReason + " [确定]");
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        } else if (fault.reply.status == 0) {
            EXPECT_NE(alerts[0].find("网络连接失败"), std::string::npos) << alerts[0];
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        } else {
            EXPECT_EQ(alerts[0], " / 数据加载失败，是否重新加载 [取消][重新加载]");
            ASSERT_TRUE(ui::test::pressAlertButton("重新加载"));
            settleApp();
            EXPECT_EQ(pagesAsked().back(), "off 1");
            EXPECT_EQ(history->interArrayOff().size(), 10u) << "the reload brings the finished orders";
            EXPECT_EQ(table().numberOfRowsInSection(0), 10);
        }
        settleApp();
        ASSERT_TRUE(ui::test::tap(*history->segmentBut1()));
        settleApp();
        EXPECT_EQ(table().numberOfRowsInSection(0), 10) << "the running orders as they were";
    }
    // A readable page without orders is the one that says so.
    reopenHistory();
    server.replaceReply(kOrderListPath,
                        R"({"isok":1,"msg":"","result":{"curpage":1,"pages":0,"total":0,"orders":[]}})", 1);
    ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_TRUE(history->background_null()->isEffectivelyVisible());
}

// A further page that fails is told as the first one is; the tab keeps its
// rows and the page: its 重新加载, or the next scroll after 取消, asks for it
// again, and the pages after it stay in reach.
TEST_F(HotelOrderHistoryViewControllerTest, AFailedFurtherPageIsToldAndAskedAgain) {
    openHistory();
    server.failWithStatus(kOrderListPath, 503, 1);
    scrollToEnd(table());
    settleApp();
    EXPECT_FALSE(history->footerShown());
    EXPECT_EQ(history->interArrayOn().size(), 10u);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{" / 数据加载失败，是否重新加载 [取消][重新加载]"});
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settleApp();
    ASSERT_TRUE(ui::test::dragTo(table(), table().minimumContentOffset()));
    scrollToEnd(table());
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2", "on 2"}));
    EXPECT_EQ(history->interArrayOn().size(), 13u);

    server.replaceReply(kOrderListPath, R"({"isok":0,"msg":"登录已过期"})", 1);
    ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
    settleApp();
    EXPECT_EQ(alertTexts(), std::vector<std::string>{" / 登录已过期 [确定]"});
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settleApp();
    ASSERT_TRUE(ui::test::tap(*history->segmentBut1()));
    settleApp();
    ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"on 1", "on 2", "on 2", "off 1", "off 1"}))
        << "a tab whose first page failed asks it again when it is shown again";
    EXPECT_EQ(history->interArrayOff().size(), 10u);
}

// A newer call of the screen while the running orders' page 2 is held
// cancels that page on the same service: the tab goes back as if the page
// had failed quietly, and the next scroll asks for it again.
void HotelOrderHistoryViewControllerTest::newerCallWhileAPageIsHeld(Newer newer) {
    openHistory();
    askHeldPage();
    if (newer == Newer::FinishedTabFirstVisit) {
        ASSERT_TRUE(ui::test::tap(*history->segmentBut2()));
        // The cancelled page leaves the network; the newer call waits out the service's hold.
        support::spinMainUntil([] { return HTTPRequest::sharedQueue().operationCount() == 0; }, 5);
        ui::test::advance(4);
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kOrderListPath) >= 3; }, 5));
        server.releaseReplies(kOrderListPath);
        server.clearScript(kOrderListPath);
        settleApp();
        ASSERT_TRUE(ui::test::tap(*history->segmentBut1()));
        settleApp();
    } else {
        ASSERT_TRUE(ui::test::tapRow(table(), {0, 0}));
        // The cancelled page leaves the network; the newer call waits out the service's hold.
        support::spinMainUntil([] { return HTTPRequest::sharedQueue().operationCount() == 0; }, 5);
        ui::test::advance(4);
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kOrderInfoPath) >= 1; }, 5));
        server.releaseReplies(kOrderListPath);
        server.clearScript(kOrderListPath);
        settleApp();
        finishSlides();
        stack->popViewController();
        finishSlides();
        ASSERT_EQ(top(), history);
    }
    EXPECT_FALSE(history->footerShown());
    EXPECT_FALSE(history->getMoreBool(0));
    EXPECT_EQ(history->responseIndex(0), 1);
    EXPECT_EQ(history->interArrayOn().size(), 10u);
    table().setContentOffset({0, 0}, false);
    scrollToEnd(table());
    settleApp();
    const std::vector<std::string> asked = pagesAsked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "on 2") << "the page is asked again";
    EXPECT_EQ(history->interArrayOn().size(), 13u);
}

TEST_F(HotelOrderHistoryViewControllerTest, TheFinishedTabsFirstVisitWhileAPageIsHeldGivesThePageBack) {
    newerCallWhileAPageIsHeld(Newer::FinishedTabFirstVisit);
}

TEST_F(HotelOrderHistoryViewControllerTest, AnOrderTappedWhileAPageIsHeldGivesThePageBack) {
    newerCallWhileAPageIsHeld(Newer::OrderTapped);
}

TEST_F(HotelOrderHistoryViewControllerTest, PoppedWhileAPageIsHeldItIsReleasedAndHearsNothing) {
    openHistory();
    askHeldPage();
    std::weak_ptr<HotelOrderHistoryViewController> gone = history;
    history.reset();
    stack->popViewController();
    finishSlides();
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kOrderListPath);
    settleApp();
    EXPECT_EQ(top(), centre);
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
