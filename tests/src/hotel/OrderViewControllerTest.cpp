/*
 * Drives the order result screen as a user would and checks what it shows, what lands in the local
 * order table, where its buttons lead and what happens to the booking counter. Orders reach the
 * screen in two ways: submit() runs a scripted reply through the order service, while refusal()
 * builds a failed item by hand so that a test can choose its error type. The list then goes to
 * show(), which pushes the screen onto the current stack, so buildStack() has to come first. The
 * navigation controller carries the counter and the marker that steer the way back, and
 * buildStack() makes a new controller, so neither carries over from the stack before.
 */
#include "src/hotel/OrderTestSupport.h"

#include "booking/LoggedRequest.h"
#include "foundation/json/Json.h"
#include "service/MyLirvoService.h"
#include "shell/LoadingAnimation.h"
#include "shell/ReadFailure.h"
#include "ui/Application.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

constexpr const char* kBookPath = "/v20/postBook.php";

// Waits for the booking's outcome.
struct OrderWaiter : ChangeOutcomeDelegate {
    // Set for a refusal as well as a success, since the outcome itself is ignored. The tests judge
    // a submission by the list it leaves in the service.
    bool done{false};
    void serviceChangeEnded(int, const ChangeOutcome&) override { done = true; }
};

// The service sits in a member so that it outlives submit(); a later submit() replaces it.
class OrderViewTest : public OrderScreenTest {
protected:
    // The order list a submission answered with `reply` leaves in the order service.
    SharedItemList<OrderItem> submit(const std::string& reply) {
        // The last argument limits the scripted reply to one request, so it has to be set again
        // for every submission.
        server.replaceReply(kBookPath, reply, 1);
        // The service gets the waiter as a weak pointer through setDelegate, so this local pointer
        // keeps it alive until the wait below is over.
        auto waiter = std::make_shared<OrderWaiter>();
        service = std::make_shared<OrderDetailService>();
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        service->getOrderDetailList(Value::dictionary({{"hid", "1001"},
                                                       {"rid", "100102"},
                                                       {"pid", "1001021"},
                                                       {"tm1", "2013-05-01"},
                                                       {"tm2", "2013-05-03"},
                                                       {"rm", "1"},
                                                       {"guest", "张三"},
                                                       {"mobile", "000012345678"},
                                                       {"end", "18"}}),
                                    waiter);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a timeout the test is marked failed and the list is still returned as it
        // stands.
        EXPECT_TRUE(support::spinMainUntil([&] { return waiter->done; }, 10));
        return service->orderArray();
    }

    // Both arguments are spliced into the JSON text without escaping, so they must not hold quotes
    // or backslashes. The bonus ends up in "Jiangjin": "15" is shown as ¥15, while "0" gives no
    // cash-back figure.
    static std::string success(const std::string& orderId, const std::string& bonus) {
        return R"J({"isok":1,"msg":"预订成功","result":{"order_id":")J" + orderId +
               R"J(","hotelname":"曦湾度假(北京松涛店)","xinghao":"标准间","rooms":"1","formtime":"2013-05-01 09:00",)J"
               R"J("orderstatus":"待确认","z_price":"602","Jiangjin":")J" +
               bonus + R"J(","key":"k","tm1":"2013-05-01","tm2":"2013-05-03"}})J";
    }

    // Makes a one-item refused list without asking the server. The type is a Value rather than a
    // string so that a test can also pass an empty Value(), a refusal that names no type.
    static SharedItemList<OrderItem> refusal(const Value& type, const std::string& reason = "房量不足") {
        auto item = std::make_shared<OrderItem>();
        item->orderError = Value(reason);
        item->orderErrorType = type;
        auto list = makeItemList<OrderItem>();
        list->push_back(item);
        return list;
    }

    // Hands the list over under the "orderArray" key and returns once the push has settled. The
    // static cast relies on SetUp having registered this screen class with the factory.
    std::shared_ptr<OrderViewController> show(SharedItemList<OrderItem> orders) {
        auto screen = std::static_pointer_cast<OrderViewController>(ScreenFactory::shared().create(
            "OrderViewController", ScreenValues().setObject("orderArray", orders, "<orders>")));
        pushScreen(screen);
        return screen;
    }

    std::shared_ptr<OrderDetailService> service;
};

// One display must add exactly one row, and a later order must be appended without touching the
// earlier one. The stored text is compared whole, so a duplicate row would fail the test too.
TEST_F(OrderViewTest, EachSuccessDisplayShowsTheOrderAndStoresOneRecord) {
    buildStack(3);
    auto orders = submit(success("13050100001", "15"));
    auto screen = show(orders);
    for (const char* part :
         {OrderViewController::kSuccessTitle, "订单ID:", "13050100001", "待确认", "曦湾度假(北京松涛店)",
          "标准间", "订单金额:", "602", "¥15", "订单详情", "继续预订"})
        EXPECT_TRUE(screenShows(part)) << part;
    EXPECT_FALSE(screenShows(OrderViewController::kRetryTitle));
    EXPECT_EQ(storedOrders(), "13050100001|待确认\n");

    // A second order, without a bonus: one more row, no cash-back figure.
    stack->popViewControllerAnimated(false);
    // Lets the first result leave completely before the next one is shown, so that the texts read
    // afterwards belong to the second order.
    idle();
    show(submit(success("13050100002", "0")));
    EXPECT_FALSE(screenShows("¥0"));
    EXPECT_EQ(storedOrders(), "13050100001|待确认\n13050100002|待确认\n");
}

// An amount or cash back that is negative or no number shows as none.
TEST_F(OrderViewTest, AnAmountThatIsNoAmountShowsAsNone) {
    // The label stays while its figure is dropped. The search is for "808" and not "-808", so it
    // also catches an amount shown with its sign stripped.
    buildStack(3);
    show(submit(R"({"isok":1,"msg":"预订成功","result":{"order_id":"13050100003","hotelname":"曦湾度假",)"
                R"("orderstatus":"待确认","z_price":"-808","Jiangjin":"-5"}})"));
    EXPECT_TRUE(screenShows("订单金额:"));
    for (const std::string& text : ui::test::visibleTexts()) {
        EXPECT_EQ(text.find("808"), std::string::npos) << text;
        EXPECT_EQ(text.find("-5"), std::string::npos) << text;
    }
    stack->popViewControllerAnimated(false);
    idle();
    // The counterpart: a proper amount such as "868.00" appears exactly as the server wrote it,
    // while "12abc" is not cut down to its leading digits and accepted.
    show(submit(R"({"isok":1,"msg":"预订成功","result":{"order_id":"13050100004","hotelname":"曦湾度假",)"
                R"("orderstatus":"待确认","z_price":"868.00","Jiangjin":"12abc"}})"));
    EXPECT_TRUE(screenShows("868.00"));
    EXPECT_FALSE(screenShows("12abc"));
}

// A field the reply left out shows as nothing, never as "(null)".
TEST_F(OrderViewTest, AFieldTheReplyLeftOutShowsAsNothing) {
    struct Case {
        const char* name;
        const char* reply;
        const char* stillShown;
    };
    // Two kinds of absence are covered: keys that are not in the reply at all, and keys that are
    // there with a JSON null. The label checked in each case shows that the screen was still laid
    // out.
    const Case cases[] = {
        {"only the order id", R"({"isok":1,"msg":"预订成功","result":{"order_id":"13050100001"}})",
         "订单金额:"},
        {"null fields",
         R"({"isok":1,"result":{"order_id":"13050100002","hotelname":null,"xinghao":null,"z_price":null}})",
         "订单ID:"},
    };
    buildStack(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(submit(c.reply));
        EXPECT_TRUE(screenShows(OrderViewController::kSuccessTitle));
        EXPECT_TRUE(screenShows(c.stillShown));
        for (const std::string& text : ui::test::visibleTexts())
            EXPECT_EQ(text.find("(null)"), std::string::npos) << text;
        // The stack is built once, before the loop, so each case has to take its own result off
        // again.
        stack->popViewControllerAnimated(false);
        idle();
    }
}

// A yes that names no order: the order probably exists, but the client can
// neither show it nor keep it. The service hands no order on and says the
// outcome is unknown (the booking forms then say the order may exist).
TEST_F(OrderViewTest, AYesWithoutAnOrderNumberIsNoOrder) {
    // The number can be lacking because its key, the fields or the whole result is absent, or
    // because it is null, empty or blank. In the last reply the JSON parser turns \t into a real
    // tab, so the id is whitespace only.
    const char* const replies[] = {
        R"({"isok":1,"msg":"预订成功","result":{"hotelname":"曦湾度假","orderstatus":"待确认","z_price":"602"}})",
        R"({"isok":1,"msg":"预订成功","result":{}})",
        R"({"isok":1,"msg":"预订成功"})",
        R"({"isok":1,"result":{"order_id":null,"hotelname":"曦湾度假"}})",
        R"({"isok":1,"result":{"order_id":"","hotelname":"曦湾度假"}})",
        R"({"isok":1,"result":{"order_id":" \t ","hotelname":"曦湾度假"}})",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        EXPECT_TRUE(submit(reply)->empty());
        // Puts the same reply to the static check directly, so that the check and the service's
        // own handling cannot drift apart.
        EXPECT_FALSE(OrderDetailService::namesAnOrder(json::JSONValue(reply)));
    }
    // The control case: with a number in place the list is filled, which shows that the empty
    // lists above come from the missing number and not from the rest of the setup.
    EXPECT_FALSE(submit(success("13050100003", "0"))->empty());
    EXPECT_TRUE(OrderDetailService::namesAnOrder(json::JSONValue(success("13050100003", "0"))));
    // Holds even after the accepted order just above, because nothing here was shown. Submitting
    // does not write the row; displaying the result does.
    EXPECT_EQ(storedOrders(), "");
}

// The reason comes from "c" inside the result when there is one, and from "msg" when the reply has
// no result. A refused order offers a retry in place of the detail button, and it leaves no row.
TEST_F(OrderViewTest, ARefusalShowsTheReasonAndStoresNothing) {
    struct Case {
        const char* name;
        const char* reply;
        const char* reason;
    };
    const Case cases[] = {
        {"the result's c", R"({"isok":0,"msg":"失败","result":{"a":"a text","b":"2","c":"该房型已满房"}})",
         "该房型已满房"},
        {"no result: the msg", R"({"isok":0,"msg":"系统繁忙，请稍后再试"})", "系统繁忙，请稍后再试"},
    };
    buildStack(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(submit(c.reply));
        EXPECT_TRUE(screenShows(OrderViewController::kFailureTitle));
        EXPECT_TRUE(screenShows(c.reason));
        EXPECT_TRUE(screenShows(OrderViewController::kRetryTitle));
        EXPECT_FALSE(screenShows("订单详情"));
        stack->popViewControllerAnimated(false);
        idle();
    }
    EXPECT_EQ(storedOrders(), "");
}

// "重新预订" over a stack of six screens: where it lands and the counter after.
TEST_F(OrderViewTest, RetryUnwindsByKindMarkerAndCounter) {
    // The digit in the landing name doubles as the expected depth: "Screen5" loses its first six
    // characters and leaves 5, so the check catches screens left above the target as well as a
    // wrong target.
    struct Case {
        Value type;
        int infoType;
        int count;
        const char* landing; // the screen on top afterwards
        int countAfter;
    };
    // Type 2 follows the marker: 1 leads to Screen1 and 0 to Screen2, whereas type 32 reaches
    // Screen2 even with marker 1. In the rows for 12, 15, 25, 35 and 37 the odd counters 1, 3 and
    // 7 end at 1 on Screen5, and the even ones 2 and 6 end at 0 on Screen4. Type 7 and a missing
    // type go back one screen.
    const Case cases[] = {
        {Value("2"), 1, 0, "Screen1", 0},  {Value("2"), 0, 0, "Screen2", 0},
        {Value("12"), 0, 1, "Screen5", 1}, {Value("15"), 0, 2, "Screen4", 0},
        {Value("25"), 0, 3, "Screen5", 1}, {Value("35"), 0, 6, "Screen4", 0},
        {Value("37"), 0, 7, "Screen5", 1}, {Value("13"), 0, 4, "Screen6", 4}, // drifted: one back
        {Value("29"), 0, 0, "Screen2", 0}, {Value("32"), 1, 0, "Screen2", 0},
        {Value("38"), 0, 0, "Screen3", 0}, {Value("7"), 0, 0, "Screen6", 0},
        {Value(), 0, 0, "Screen6", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + c.type.description() + ", marker " + std::to_string(c.infoType) +
                     ", counter " + std::to_string(c.count));
        buildStack(6);
        // Marker and counter are set before the result is pushed, as they would be by the time a
        // booking gets there.
        stack->addInfoType(c.infoType);
        stack->addNavCount(c.count);
        show(refusal(c.type));
        ASSERT_TRUE(ui::test::tapText(OrderViewController::kRetryTitle));
        idle();
        EXPECT_EQ(topName(), c.landing);
        EXPECT_EQ(stack->getIndexCount(), c.countAfter);
        // Everything above the landing screen left.
        EXPECT_EQ(depth(), std::stoi(std::string(c.landing).substr(6)));
        stack->view()->removeFromSuperview();
    }
}

// The roads of a booking over home, list and hotel (Screen1 to Screen3), each
// screen raising the counter as it does when it comes, then every way out of
// the result: the counter ends as it was when the landing screen was on top,
// which below the booking is as it was before the booking began.
TEST_F(OrderViewTest, EveryWayOutOfTheResultPutsTheBookingCounterBack) {
    // The raises add up along a road. For "signed out, new card" they are 1, 0 and 2, so the
    // counter is 1 on the form and 3 on the card screen; going back to the form must bring it down
    // to 1 again.
    struct Road {
        const char* name;
        std::vector<std::pair<const char*, int>> screens; // class, counter raised before its push
        int atForm;                                       // the counter while the form is on top
    };
    const std::vector<Road> roads = {
        {"signed out", {{"LoginViewController", 1}, {"OrderFormViewController", 0}}, 1},
        {"signed out, new card",
         {{"LoginViewController", 1}, {"OrderFormViewController", 0}, {"AssureForm1ViewController", 2}},
         1},
        {"signed in", {{"OrderFormViewController", 0}}, 0},
        {"signed in, new card", {{"OrderFormViewController", 0}, {"AssureForm1ViewController", 2}}, 0},
        {"signed in, saved then new card",
         {{"OrderFormViewController", 0}, {"AssureForm2ViewController", 2}, {"AssureForm1ViewController", 4}},
         0},
    };
    enum class Way { Back, Continue, DetailThenBack, Retry };
    struct Out {
        const char* name;
        Way way;
        bool failed;
        Value type;
        int infoType;
        const char* landing; // "form": the road's booking form; "top": the screen under the result
    };
    // Every way out is tried on every road, 5 roads by 11 ways, because the unwinding depends on
    // the counter the road has built up as well as on the error type.
    const std::vector<Out> outs = {
        {"the back after a success", Way::Back, false, Value(), 0, "Screen1"},
        {"the back after a refusal", Way::Back, true, Value("2"), 0, "Screen3"},
        {"继续预订", Way::Continue, false, Value(), 0, "Screen3"},
        {"订单详情 then back", Way::DetailThenBack, false, Value(), 0, "Screen1"},
        {"重新预订, type 2, marker 1", Way::Retry, true, Value("2"), 1, "Screen1"},
        {"重新预订, type 2", Way::Retry, true, Value("2"), 0, "Screen2"},
        {"重新预订, type 13", Way::Retry, true, Value("13"), 0, "form"},
        {"重新预订, type 29", Way::Retry, true, Value("29"), 0, "Screen2"},
        {"重新预订, type 32, marker 1", Way::Retry, true, Value("32"), 1, "Screen2"},
        {"重新预订, type 38", Way::Retry, true, Value("38"), 0, "Screen3"},
        {"重新预订, type 7", Way::Retry, true, Value("7"), 0, "top"},
    };
    for (const Road& road : roads) {
        for (const Out& out : outs) {
            SCOPED_TRACE(std::string(road.name) + ": " + out.name);
            // A new stack for each combination starts the counter from zero, which the expected
            // value of 0 for Screen1 to Screen3 relies on.
            buildStack(3);
            stack->addInfoType(out.infoType);
            std::vector<int> counterAt; // the counter while each booking screen is on top
            for (const auto& [name, raise] : road.screens) {
                stack->addNavCount(raise);
                pushScreen(ScreenFactory::shared().create(name));
                counterAt.push_back(stack->getIndexCount());
            }
            // Taken before the result is pushed, so it is the value that a visit to the detail
            // screen has to leave unchanged.
            const int atResult = stack->getIndexCount();
            // The success uses an order number the server can also look up, since the detail way
            // below fetches it.
            auto screen = show(out.failed ? refusal(out.type) : submit(success("13030100012", "0")));
            switch (out.way) {
            case Way::Back:
                screen->navLeftItemClicked();
                break;
            case Way::Continue:
                ASSERT_TRUE(ui::test::tapText(OrderViewController::kContinueTitle));
                break;
            case Way::DetailThenBack: {
                ASSERT_TRUE(ui::test::tapText(OrderViewController::kDetailTitle));
                ASSERT_TRUE(
                    support::spinMainUntil([&] { return topName() == "OrderDetailsViewController"; }, 10));
                idle();
                std::static_pointer_cast<OrderDetailsViewController>(stack->topViewController())->back();
                idle();
                // Compares the objects and not just the class names: the same result screen must
                // be on top again, not a new one.
                ASSERT_EQ(stack->topViewController(), screen);
                EXPECT_EQ(stack->getIndexCount(), atResult) << "back on the result, the booking goes on";
                screen->navLeftItemClicked();
                break;
            }
            case Way::Retry:
                ASSERT_TRUE(ui::test::tapText(OrderViewController::kRetryTitle));
                break;
            }
            idle();
            std::string landing = out.landing;
            // Stays 0 when the landing is one of the three screens below the booking. The two
            // symbolic landings replace it: "form" takes the road's atForm, and "top" takes the
            // last value recorded, 3 for "signed out, new card".
            int expected = 0;
            if (landing == "form") {
                landing = "OrderFormViewController";
                expected = road.atForm;
            } else if (landing == "top") {
                landing = road.screens.back().first;
                expected = counterAt.back();
            }
            EXPECT_EQ(topName(), landing);
            EXPECT_EQ(stack->getIndexCount(), expected);
            stack->view()->removeFromSuperview();
        }
    }
}

// Over six screens type 38 goes back to Screen3. Here Screen3 lies directly under the result, so
// the same unwinding is a single step, and the depth going from 4 to 3 shows that no screen was
// kept twice.
TEST_F(OrderViewTest, AShortRoadGoesOneScreenBackInsteadOfKeepingItselfTwice) {
    // A booking begun from the favourites: three screens below the result.
    buildStack(3);
    show(refusal(Value("38")));
    ASSERT_EQ(depth(), 4);
    ASSERT_TRUE(ui::test::tapText(OrderViewController::kRetryTitle));
    idle();
    EXPECT_EQ(topName(), "Screen3");
    EXPECT_EQ(depth(), 3);
}

// A success goes back to the first screen, past the whole booking. A refusal goes by the marker: 1
// lands on Screen2 and 0 on Screen3. Five screens below the result keep these targets apart from a
// plain step back.
TEST_F(OrderViewTest, TheBackButtonLandsExactlyOnItsTarget) {
    struct Case {
        const char* name;
        bool failed;
        int infoType;
        const char* landing;
    };
    const Case cases[] = {
        {"success", false, 0, "Screen1"},
        {"failure, marker 1", true, 1, "Screen2"},
        {"failure, marker 0", true, 0, "Screen3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildStack(5);
        stack->addInfoType(c.infoType);
        auto orders = c.failed ? refusal(Value("2")) : submit(success("13050100009", "0"));
        auto screen = show(orders);
        screen->navLeftItemClicked();
        idle();
        EXPECT_EQ(topName(), c.landing);
        EXPECT_EQ(depth(), std::stoi(std::string(c.landing).substr(6)));
        stack->view()->removeFromSuperview();
    }
}

TEST_F(OrderViewTest, ContinueKeepsThreeScreensAndAnEmptyListOnlyGoesBack) {
    buildStack(5);
    show(submit(success("13050100003", "0")));
    ASSERT_TRUE(ui::test::tapText(OrderViewController::kContinueTitle));
    idle();
    EXPECT_EQ(topName(), "Screen3");
    EXPECT_EQ(depth(), 3);

    // An empty list is neither a success nor a failure, so just the general title appears. The
    // back button then goes to Screen3 and not to Screen1, where a success would lead.
    auto screen = show(makeItemList<OrderItem>());
    EXPECT_FALSE(screenShows(OrderViewController::kSuccessTitle));
    EXPECT_FALSE(screenShows(OrderViewController::kFailureTitle));
    EXPECT_TRUE(screenShows(OrderViewController::kTitle));
    screen->navLeftItemClicked();
    idle();
    EXPECT_EQ(topName(), "Screen3");
}

// Exactly one read is expected, so displaying the result must not fetch the detail in advance; the
// tap does. The id is checked twice, in the query sent and in the dictionary the detail screen
// received.
TEST_F(OrderViewTest, TheDetailButtonFetchesTheOrderAndOpensItsDetail) {
    buildStack(3);
    show(submit(success("13030100012", "0")));
    ASSERT_TRUE(ui::test::tapText(OrderViewController::kDetailTitle));
    ASSERT_TRUE(support::spinMainUntil([&] { return topName() == "OrderDetailsViewController"; }, 10));
    const auto sent = server.requests("/v20/getOrderinfoById.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query.value("orderid"), "13030100012");
    auto detail = std::dynamic_pointer_cast<OrderDetailsViewController>(stack->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->detailDic()["orderid"].stringValue(), "13030100012");
}

TEST_F(OrderViewTest, AnUnknownOrderStaysOnTheResult) {
    buildStack(3);
    show(submit(success("99999999999", "0")));
    ASSERT_TRUE(ui::test::tapText(OrderViewController::kDetailTitle));
    ASSERT_TRUE(server.waitForRequests("/v20/getOrderinfoById.php", 1, 10));
    idle();
    // The request's arrival at the server does not mean that its answer has been handled. Waiting
    // for the loading animation to go gives a wrongly opened detail screen time to appear before
    // the check.
    support::spinMainUntil([&] { return !loadingAnimation::isLoadingAnimationShown(); }, 5);
    EXPECT_EQ(topName(), "OrderViewController");
}

// The order read for its detail, failing: told (in the service's words where it gave some, else
// the screen's), the result stays, and the next tap asks again and opens the detail.
TEST_F(OrderViewTest, AnOrderReadThatFailsIsToldAndTheNextTapAsksAgain) {
    // Being constexpr, the path can be used inside the lambdas below without a capture.
    constexpr const char* kPath = "/v20/getOrderinfoById.php";
    // Each fault applies to one request, so the second tap gets the server's normal answer. A msg
    // of a single space counts as no message, and the screen's own text is used instead.
    const struct {
        const char* what;
        std::function<void(booking::BookingServer&)> fault;
        std::string told;
    } cases[] = {
        {"refused with a msg",
         [](booking::BookingServer& s) { s.replaceReply(kPath, R"({"isok":0,"msg":"请重新登录"})", 1); },
         "请重新登录"},
        {"refused blank",
         [](booking::BookingServer& s) { s.replaceReply(kPath, R"({"isok":0,"msg":" "})", 1); },
         ReadFailure::kLoadFailedMessage},
        {"unreadable", [](booking::BookingServer& s) { s.replaceReply(kPath, "<html>", 1); },
         ReadFailure::kLoadFailedMessage},
        {"500 {}",
         [](booking::BookingServer& s) { s.failWith(kPath, 500, booking::FailBody::Json, false, 1); },
         ReadFailure::kLoadFailedMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        buildStack(3);
        show(submit(success("13030100012", "0")));
        // Drops the requests of earlier cases, so that the count of 2 at the end means the failed
        // read and the repeated one.
        server.clearRequests();
        c.fault(server);
        ASSERT_TRUE(ui::test::tapText(OrderViewController::kDetailTitle));
        ASSERT_TRUE(server.waitForRequests(kPath, 1, 10));
        idle();
        support::spinMainUntil([&] { return !ui::test::alerts().empty(); }, 5);
        const auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, c.told);
        // The alert has to be dismissed before the detail button is tapped again.
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        EXPECT_EQ(topName(), "OrderViewController");
        ASSERT_TRUE(ui::test::tapText(OrderViewController::kDetailTitle));
        ASSERT_TRUE(support::spinMainUntil([&] { return topName() == "OrderDetailsViewController"; }, 10));
        EXPECT_EQ(server.requests(kPath).size(), 2u);
        // Clears what is left of the popups, because the next case expects to find exactly one
        // alert.
        ui::Popup::resetForTesting();
    }
}

TEST_F(OrderViewTest, LeavingWhileTheDetailIsFetchedOpensNothing) {
    buildStack(3);
    // Holds the screen weakly, so that the stack is its owner once show() has returned. The
    // pointer expiring after the pop then proves that the pending read does not keep the screen
    // alive.
    std::weak_ptr<OrderViewController> weak = show(submit(success("13030100012", "0")));
    // Has to come before the tap, or the answer could arrive before the screen is popped.
    server.holdReplies("/v20/getOrderinfoById.php");
    ASSERT_TRUE(ui::test::tapText(OrderViewController::kDetailTitle));
    ASSERT_TRUE(server.waitForRequests("/v20/getOrderinfoById.php", 1, 10));
    stack->popViewControllerAnimated(false);
    idle();
    EXPECT_TRUE(weak.expired());
    server.releaseReplies("/v20/getOrderinfoById.php");
    // The condition is never true, so this always runs for its full 0.3 limit. That gives the
    // released answer time to come in and do harm if it still could.
    support::spinMainUntil([] { return false; }, 0.3);
    idle();
    EXPECT_EQ(topName(), "Screen3");
    EXPECT_EQ(depth(), 3);
}

// The sheet's button is labelled with the hotline number itself, and pressing it must open that
// same number as a tel: URL.
TEST_F(OrderViewTest, TheTelephoneSheetCallsTheHotline) {
    buildStack(2);
    show(refusal(Value("2")));
    auto screen = std::dynamic_pointer_cast<OrderViewController>(stack->topViewController());
    screen->navRightItemClicked();
    settleApp();
    auto open = ui::test::alerts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, "电话预订");
    ASSERT_TRUE(ui::test::pressAlertButton(Constants::bookingHotline()));
    // Stops the test here if nothing was opened, since back() on an empty list is undefined.
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back().url, "tel:" + Constants::bookingHotline());
}

} // namespace
} // namespace lirvo::testing
