#include "ServiceTestSupport.h"

#include "core/NotificationCenter.h"
#include "core/Timer.h"
#include "foundation/encoding/UrlEncoding.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/NetworkActivity.h"
#include "net/CharsetRegistry.h"
#include "service/FeedBackService.h"
#include "service/LogonService.h"
#include "service/MyCommentService.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "service/OtherService.h"
#include "support/EscapeSamples.h"
#include "support/ManualClock.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kRequestPicturesPath = "/v20/getHotelPic.php";
const std::string kRequestCityListPath = "/v20/getCitylists.php";
const std::string kRequestPassPath = "/v20/is_addToPassbook.php";
const std::string kLoginPath = "/v20/userLogin.php";

using ServiceRequestTest = ServiceTest;

// Every call that changes the service's state goes out as a request that may
// not be sent twice, whatever its method; the calls that only read keep the
// engine's default (a GET may be sent again after a dead kept-alive connection).
TEST_F(ServiceRequestTest, CallsThatChangeTheServiceAreNeverSentTwice) {
    // One dictionary serves all the calls made through the two helpers below. The factories
    // capture it by reference, which works because they run inside this test, while it is still
    // alive.
    const Value member = Value::dictionary({{"userid", "5001"}, {"key", "k"}, {"orderid", "13030100013"}});
    struct Case {
        const char* call;
        std::function<std::shared_ptr<ServiceBase>()> make; // the service, its call made
        bool allowsResend;
    };
    // Turns a member function into a factory for one table row. The pointer is captured by copy
    // because the parameter is gone once this helper returns, while the inner lambda runs later,
    // in the loop.
    auto lirvo = [&](void (MyLirvoService::*call)(const Value&)) {
        return [&member, call] {
            auto service = std::make_shared<MyLirvoService>();
            ((*service).*call)(member);
            return std::static_pointer_cast<ServiceBase>(service);
        };
    };
    // A change made with nobody to hear its outcome: only its request is looked at.
    auto lirvoChange = [&](void (MyLirvoService::*call)(const Value&, std::weak_ptr<ChangeOutcomeDelegate>)) {
        return [&member, call] {
            // The factory hands the service back as a shared pointer, so the service and its
            // request are still there when the loop inspects them.
            auto service = std::make_shared<MyLirvoService>();
            ((*service).*call)(member, {});
            return std::static_pointer_cast<ServiceBase>(service);
        };
    };
    // The expected flag follows what a call does and not its HTTP method: sendFeedBack is a GET
    // and must still refuse a resend, while reads such as userOrderList allow one. A new call that
    // changes something belongs here with false.
    const std::vector<Case> cases = {
        {"CancelOrder", lirvoChange(&MyLirvoService::CancelOrder), false},
        {"userAddCommonGuest", lirvoChange(&MyLirvoService::userAddCommonGuest), false},
        {"userDelCommonGuest", lirvoChange(&MyLirvoService::userDelCommonGuest), false},
        {"userModifyCommonGuest", lirvoChange(&MyLirvoService::userModifyCommonGuest), false},
        {"sendResetPasswordCode", lirvoChange(&MyLirvoService::sendResetPasswordCode), false},
        {"userRegister", lirvoChange(&MyLirvoService::userRegister), false},
        {"userResetPassword", lirvoChange(&MyLirvoService::userResetPassword), false},
        {"userOrderList", lirvo(&MyLirvoService::userOrderList), true},
        {"getOrderinfoById", lirvo(&MyLirvoService::getOrderinfoById), true},
        {"userGetCommonGuest", lirvo(&MyLirvoService::userGetCommonGuest), true},
        {"booking",
         [&] {
             auto service = std::make_shared<OrderDetailService>();
             service->getOrderDetailList(Value::dictionary({{"hid", "1001"}}), heardBy(*service));
             return std::static_pointer_cast<ServiceBase>(service);
         },
         false},
        {"getHotelOrderById",
         [&] {
             auto service = std::make_shared<OrderDetailService>();
             service->getHotelOrderById(Value("13030100013"), Value("k"));
             return std::static_pointer_cast<ServiceBase>(service);
         },
         true},
        {"older addCommonGuestBydic",
         [&] {
             auto service = std::make_shared<LogonService>();
             service->addCommonGuestBydic(Value::dictionary({{"uid", "5001"}, {"name", "张伟"}}),
                                          heardBy(*service));
             return std::static_pointer_cast<ServiceBase>(service);
         },
         false},
        {"older getMyHotelByUserId",
         [&] {
             auto service = std::make_shared<LogonService>();
             service->getMyHotelByUserId(Value::dictionary({{"uid", "5001"}}));
             return std::static_pointer_cast<ServiceBase>(service);
         },
         true},
        {"sendFeedBack (a GET)",
         [&] {
             auto service = std::make_shared<FeedBackService>();
             service->sendFeedBack(Value("好"), Value("10020138000"), Value("a@b.c"), heardBy(*service));
             return std::static_pointer_cast<ServiceBase>(service);
         },
         false},
        {"feedBack",
         [&] {
             auto service = std::make_shared<OtherService>();
             service->feedBack(Value::dictionary({{"content", "好"}}), heardBy(*service));
             return std::static_pointer_cast<ServiceBase>(service);
         },
         false},
        {"submitMyComment",
         [&] {
             auto service = std::make_shared<MyCommentService>();
             service->submitMyComment(member, heardBy(*service));
             return std::static_pointer_cast<ServiceBase>(service);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::shared_ptr<ServiceBase> service = c.make();
        // The request must exist as soon as the call has been made, so no waiting is needed. This
        // is an ASSERT because the next line dereferences the pointer.
        ASSERT_NE(service->request(), nullptr);
        EXPECT_EQ(service->request()->allowsResend(), c.allowsResend);
        // Drops the row's request before the next service is made, so calls from earlier rows do
        // not pile up; no reply is looked at in this test.
        service->clearRequest();
    }
}

// The separator is written before the value is examined. A nil value therefore adds its separator
// and nothing else, neither name nor equals sign, and the parameter after it still gets an
// ampersand.
TEST_F(ServiceRequestTest, GetAddressTakesQuestionMarkThenAmpersandsAndNilValuesLeaveTheSeparator) {
    struct Param {
        std::string name;
        Value value;
        bool alwaysWritten{false}; // the addFirst form
    };
    struct Case {
        std::vector<Param> params;
        std::string query;
    };
    // In the third row a gives "?a=1", b and c add a bare "&" each, and d adds "&d=4.5", which
    // makes "?a=1&&&d=4.5". The three-argument form in the fourth row writes a nil value as the
    // text "(null)" instead. With no parameters at all there is no question mark either.
    const std::vector<Case> cases = {
        {{{"page", 2}, {"tm1", "2013-05-01"}}, "?page=2&tm1=2013-05-01"},
        {{{"page", Value()}, {"tm1", "2013-05-01"}}, "?&tm1=2013-05-01"},
        {{{"a", 1}, {"b", Value()}, {"c", Value()}, {"d", 4.5}}, "?a=1&&&d=4.5"},
        {{{"key", Value(), true}, {"os", "ios", true}}, "?key=(null)&os=ios"},
        {{}, ""},
    };
    auto service = makeService();
    for (const Case& c : cases) {
        // One service is reused for all rows, so this call has to discard the previous URL and
        // also go back to the question mark; otherwise the second row would begin with an
        // ampersand.
        service->InitCommonParamsWithURL("/v20/search.php");
        for (const Param& p : c.params) {
            if (p.alwaysWritten)
                service->addParam(p.name, p.value, true);
            else
                service->addParam(p.name, p.value);
        }
        ASSERT_TRUE(service->urlString_get());
        EXPECT_EQ(*service->urlString_get(), server.baseAddress() + "/v20/search.php" + c.query);
    }
    // The www host for the room prices, a complete address for the other endpoints.
    service->InitCommonParamsWithURL3W("/e/json_app.php");
    // The override is set after the same service has already built one www address. The repeated
    // call must pick up the new host, so the host may not be remembered from the earlier call.
    core::Settings::setOverride(Constants::kWWWAPIHostKey, Value("http://127.0.0.1:1"));
    service->InitCommonParamsWithURL3W("/e/json_app.php");
    EXPECT_EQ(*service->urlString_get(), "http://127.0.0.1:1/e/json_app.php");
    // Here the argument already holds host and path, so nothing is put in front of it, and the
    // first parameter still starts with a question mark.
    service->InitCommonParamsWithAddress(Constants().apiTrainHost());
    service->addParam("m", "train.GetStopTimes");
    EXPECT_EQ(*service->urlString_get(), server.baseAddress() + "/index.php?m=train.GetStopTimes");
}

// A percent sign followed by two hex digits counts as an existing escape and is kept; any other
// percent sign becomes %25. So "50%" turns into "50%25" and "%zz%4" into "%25zz%254", while text
// the caller has already encoded is not encoded twice.
TEST_F(ServiceRequestTest, GetValuesArePercentEncodedAndWhatTheCallerEncodedGoesOutAsItIs) {
    const std::string preEncoded = encoding::URLEncodedString("栖云 快捷");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"上海", "%E4%B8%8A%E6%B5%B7"},
        {preEncoded, preEncoded},
        {"a&b=c", "a%26b%3Dc"},
        {"1+1 x", "1%2B1%20x"},
        {"50%", "50%25"},
        {"%zz%4", "%25zz%254"},
        {"#top;x", "%23top%3Bx"},
        {"31.230416,121.473701", "31.230416,121.473701"},
        {"(null)", "(null)"},
    };
    auto service = makeService();
    service->InitCommonParamsWithURL(kRequestPicturesPath);
    std::string expectedQuery;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        service->addParam("v" + std::to_string(i), cases[i].first);
        // Builds the query as the server records it, without the question mark: the first pair has
        // no separator and later ones start with an ampersand, as in "v0=...&v1=...".
        expectedQuery += (i ? "&v" : "v") + std::to_string(i) + "=" + cases[i].second;
    }
    service->addParam("hid", "1001");
    service->addParam("code", Constants::requestCode({"1001"}));
    service->sendGet();
    ASSERT_TRUE(waitForEvents(2));

    auto sent = server.requests(kRequestPicturesPath);
    ASSERT_EQ(sent.size(), 1u);
    // Compares only the leading part, because hid and code were added after the sample values and
    // follow them in the raw query.
    EXPECT_EQ(sent[0].rawQuery.substr(0, expectedQuery.size()), expectedQuery);
    // The service reads each value back as it was given (pre-encoded ones decoded once).
    EXPECT_EQ(sent[0].query.value("v0"), "上海");
    EXPECT_EQ(sent[0].query.value("v1"), "栖云 快捷");
    EXPECT_EQ(sent[0].query.value("v2"), "a&b=c");
    EXPECT_EQ(sent[0].query.value("v3"), "1+1 x");
    EXPECT_EQ(sent[0].query.value("v5"), "%zz%4");
    EXPECT_EQ(sent[0].query.value("v6"), "#top;x");
    // The number after the event name depends on the handle given to makeService: 13 by default, 4
    // for kOrderDetailServiceHandle. The state is 0 because this test never sets a call state.
    EXPECT_EQ(*log, (EventLog{"started 13", "finished 13 state 0"}));
}

TEST_F(ServiceRequestTest, GetReachesTheServiceWithItsParametersInOrderAndItsReplyIsParsed) {
    auto service = makeService();
    service->get(7, kRequestPicturesPath,
                 {{"hid", "1001"}, {"os", "ios"}, {"code", Constants::requestCode({"1001"})}});
    std::shared_ptr<FormDataRequest> request = service->request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->timeOutSeconds(), 10.0);
    EXPECT_EQ(request->defaultResponseEncoding(), net::StringEncoding::kUTF8);
    // The request key is the last segment of the path, without the directory in front of it.
    EXPECT_EQ(request->userInfo()["requestKey"].description(), "getHotelPic.php");
    EXPECT_TRUE(service->FristaddParam());
    ASSERT_TRUE(waitForEvents(2));

    EXPECT_EQ(*log, (EventLog{"started 13", "finished 13 state 7"}));
    auto sent = server.requests(kRequestPicturesPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].paramNames(), (std::vector<std::string>{"hid", "os", "code"}));
    EXPECT_EQ(sent[0].rawQuery, "hid=1001&os=ios&code=" + Constants::requestCode({"1001"}));
    ASSERT_EQ(service->parsed.size(), 1u);
    EXPECT_EQ(service->parsed[0].state, 7);
    EXPECT_NE(service->parsed[0].text.find("\"isok\":1"), std::string::npos) << service->parsed[0].text;
    // The request stays until the next call.
    EXPECT_EQ(service->request(), request);
}

TEST_F(ServiceRequestTest, RequestCodesTakeTheTextOfEachValueAndNothingForAMissingOne) {
    EXPECT_EQ(ProbeService::requestCode({1001}), Constants::requestCode({"1001"}));
    EXPECT_EQ(ProbeService::requestCode({"31.230416", 121.5}),
              Constants::requestCode({"31.230416", "121.5"}));
    EXPECT_EQ(ProbeService::requestCode({Value(), "1001"}), Constants::requestCode({"", "1001"}));
    EXPECT_EQ(ProbeService::requestCode({}), Constants::requestCode({}));
}

TEST_F(ServiceRequestTest, ASecondGetCancelsTheFirstWithoutCallbacksAndStartsWithQuestionMarkAgain) {
    // The hold has to be in place before the first GET, so that this call is certainly still
    // unanswered when the second one begins.
    server.holdReplies(kRequestCityListPath);
    auto service = makeService();
    service->get(1, kRequestCityListPath, {{"os", "ios"}, {"code", Constants::requestCode({})}});
    ASSERT_TRUE(server.waitForRequests(kRequestCityListPath, 1, 5));
    // Waits for the first call's start event before cancelling it, since the log expected at the
    // end contains two starts.
    ASSERT_TRUE(waitForEvents(1));

    service->setCallState(2);
    // The cancelling happens here, when the new URL is begun, and not in sendGet. Between the two
    // the service has no request at all.
    service->InitCommonParamsWithURL(kRequestPicturesPath);
    EXPECT_FALSE(service->request()) << "starting a GET cancels the call in flight";
    // The cancelled stream leaves the network thread a moment later; sent
    // before that, the new GET would wait out the busy hold.
    ASSERT_TRUE(waitFor([] { return !HTTPRequest::isNetworkInUse(); }));
    service->addParam("hid", "1001");
    EXPECT_EQ(*service->urlString_get(), server.baseAddress() + kRequestPicturesPath + "?hid=1001");
    service->addParam("code", Constants::requestCode({"1001"}));
    service->sendGet();
    server.releaseReplies(kRequestCityListPath);
    ASSERT_TRUE(waitForEvents(3));
    // Gives a stray callback of the cancelled call time to show up after its reply has been
    // released. The log must hold no finish or failure for state 1.
    support::spinMainFor(0.2);

    EXPECT_EQ(*log, (EventLog{"started 13", "started 13", "finished 13 state 2"}));
    ASSERT_EQ(service->parsed.size(), 1u);
    EXPECT_EQ(service->parsed[0].state, 2);
}

TEST_F(ServiceRequestTest, PostSendsTheFormWithoutNilFieldsAndReadsAReplyWithoutCharsetAsUTF8) {
    server.replaceReply(
        kRequestPassPath,
        booking::ScriptedReply{
            200, R"({"isok":1,"msg":"已加入","result":{"status":"1"}})", "application/json", {}});
    auto service = makeService(ServiceBase::kOrderDetailServiceHandle);
    service->setCallState(3);
    service->PostInitCommonParamsWithURL(kRequestPassPath);
    EXPECT_FALSE(service->urlString_get());
    // While a POST is being built, addParam does nothing: it neither starts a GET URL nor adds a
    // field to the form.
    service->addParam("ignored", "x");
    EXPECT_FALSE(service->urlString_get()) << "no GET is being built";
    service->postaddParam("orderid", "13030100012");
    service->postaddParam("note", "x y");
    service->postaddParam("missing", Value());
    service->postaddParam("orderid", "13030100013");
    // The text form and the body actually sent differ. The text keeps both orderid entries, leaves
    // the space unescaped and writes nil as "(null)". In the body the nil field is absent and the
    // later orderid replaces the earlier one, leaving "note=x%20y&orderid=13030100013".
    EXPECT_EQ(*service->urlString_post(), "&orderid=13030100012&note=x y&missing=(null)&orderid=13030100013");
    EXPECT_EQ(service->request()->requestHeaders()["Content-Type"].description(),
              "application/json;charset=utf-8");
    service->sendPost();
    ASSERT_TRUE(waitForEvents(2));

    EXPECT_EQ(*log, (EventLog{"started 4", "finished 4 state 3"}));
    auto sent = server.requests(kRequestPassPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The request carried a JSON content type before it was sent, yet the server receives the form
    // type, which is the one that describes the body.
    EXPECT_EQ(sent[0].contentType, "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(sent[0].rawBody, "note=x%20y&orderid=13030100013");
    EXPECT_EQ(sent[0].paramNames(), (std::vector<std::string>{"note", "orderid"}));
    ASSERT_EQ(service->parsed.size(), 1u);
    // The scripted reply names no charset in its content type, so this Chinese text survives only
    // if the bytes are decoded as UTF-8.
    EXPECT_NE(service->parsed[0].text.find("已加入"), std::string::npos);
}

TEST_F(ServiceRequestTest, NewServicesTurnTheActivityIndicatorFlagOnAndPostsTurnItOff) {
    // The flag belongs to one shared object and not to a service, so the last writer wins: making
    // the second service turns it on again after the first one's POST turned it off. Preparing a
    // POST is enough to change it; nothing is sent here.
    auto& activity = NetworkActivity::shared();
    auto first = makeService();
    EXPECT_TRUE(activity.shouldUpdateNetworkActivityIndicator());
    first->PostInitCommonParamsWithURL(kRequestPassPath);
    EXPECT_FALSE(activity.shouldUpdateNetworkActivityIndicator());
    auto second = makeService();
    EXPECT_TRUE(activity.shouldUpdateNetworkActivityIndicator());
    second->PostUploadImageWithURL("/v20/uploadImage.php");
    EXPECT_FALSE(activity.shouldUpdateNetworkActivityIndicator());
    EXPECT_TRUE(second->request()->showAccurateProgress());
    EXPECT_TRUE(second->request()->shouldContinueWhenAppEntersBackground());
}

// A reply to an earlier call (a POST does not cancel the one before it) is
// parsed under that call's state, so it lands in its own result.
TEST_F(ServiceRequestTest, ALateReplyToAnEarlierCallIsParsedUnderItsOwnState) {
    server.replaceReply(kRequestPassPath, R"({"isok":1,"result":"first"})");
    server.replaceReply(kLoginPath, R"({"isok":1,"result":"second"})");
    // Only the first path is held, so the second call's reply overtakes the first one. The first
    // entry in parsed must then belong to state 2.
    server.holdReplies(kRequestPassPath);
    auto service = makeService();
    service->post(1, kRequestPassPath, {{"orderid", "1"}});
    ASSERT_TRUE(server.waitForRequests(kRequestPassPath, 1, 5));
    service->post(2, kLoginPath, {{"mobile", "10012345601"}});
    ASSERT_TRUE(waitFor([&] { return service->parsed.size() == 1; }));
    server.releaseReplies(kRequestPassPath);
    ASSERT_TRUE(waitFor([&] { return service->parsed.size() == 2; }));
    // A reply can be in the parsed list before its finish event is in the log, so the main loop
    // gets a little more time before the log is compared.
    support::spinMainFor(0.05);

    EXPECT_EQ(service->parsed[0].state, 2);
    EXPECT_NE(service->parsed[0].text.find("second"), std::string::npos);
    EXPECT_EQ(service->parsed[1].state, 1);
    EXPECT_NE(service->parsed[1].text.find("first"), std::string::npos);
    // The screen reads the state of the call that answered in serviceFinished.
    EXPECT_EQ(*log, (EventLog{"started 13", "started 13", "finished 13 state 2", "finished 13 state 1"}));
    EXPECT_EQ(service->callState(), 2) << "back to the last call made";
}

TEST_F(ServiceRequestTest, TheFailureOfAnEarlierCallLeavesTheNewerOneRunning) {
    server.failWithStatus(kRequestPassPath, 500);
    // Both paths are held so that the failure can be let through first, while the newer call is
    // certainly still waiting for its answer.
    server.holdReplies(kRequestPassPath);
    server.holdReplies(kLoginPath);
    auto service = makeService();
    service->post(1, kRequestPassPath, {{"orderid", "1"}});
    ASSERT_TRUE(server.waitForRequests(kRequestPassPath, 1, 5));
    service->post(2, kLoginPath, {{"mobile", "10012345601"}});
    ASSERT_TRUE(server.waitForRequests(kLoginPath, 1, 5));
    std::shared_ptr<FormDataRequest> newer = service->request();

    server.releaseReplies(kRequestPassPath);
    ASSERT_TRUE(waitFor([&] { return std::count(log->begin(), log->end(), "failed 13") == 1; }));
    // Cleaning up after a failed call must compare requests and leave a different current one
    // alone. If it cleared whatever request is current, the newer call would be lost here.
    EXPECT_EQ(service->request(), newer);
    server.releaseReplies(kLoginPath);
    ASSERT_TRUE(waitFor([&] { return service->parsed.size() == 1; }));
    support::spinMainFor(0.05);
    EXPECT_EQ(service->parsed[0].state, 2);
    EXPECT_EQ(log->back(), "finished 13 state 2");
}

// While another request of the process is on the network a GET waits 3
// seconds once; the manual clock moves those seconds.
class ServiceBusyHoldTest : public ServiceTest {
protected:
    // A request of another service, held by the stand-in, keeps the network busy.
    std::shared_ptr<ProbeService> occupyNetwork() {
        // Holding the reply before the call is made keeps the request open until a test releases
        // it; an answered request would free the network and the next GET would not be held.
        server.holdReplies(kRequestCityListPath);
        auto busy = makeService(ServiceBase::kSiftServiceHandle);
        busy->get(1, kRequestCityListPath, {{"os", "ios"}, {"code", Constants::requestCode({})}});
        // The network is not marked as in use at the moment get returns, so this waits for it. A
        // GET made too early would go straight out instead of being held.
        EXPECT_TRUE(waitFor([] { return HTTPRequest::isNetworkInUse(); }));
        return busy;
    }
    // Counts on occupyNetwork having run first. The GET then stays unsent with a timer in place of
    // network traffic. Its handle differs from that of the busy service, so their log entries can
    // be told apart: 11 here, 12 there.
    std::shared_ptr<ProbeService> heldGet() {
        auto held = makeService(ServiceBase::kLactionServiceHandle);
        held->get(2, kRequestPicturesPath, {{"hid", "1001"}, {"code", Constants::requestCode({"1001"})}});
        return held;
    }
    // Moving the clock makes a timer due, and the short spin in real time gives the main loop the
    // turns it needs to fire it and run what follows.
    void passTime(double seconds) {
        clock.advance(seconds);
        support::spinMainFor(0.1);
    }

    // As a fixture member the clock exists before the test body makes its first timer, and it
    // outlives the services that are local to the body.
    support::ManualClock clock;
};

TEST_F(ServiceBusyHoldTest, StillBusyAfterThreeSecondsDropsTheCallWithAnAlertAndNoCallback) {
    auto busy = occupyNetwork();
    auto held = heldGet();
    ASSERT_TRUE(held->requestTimer());
    EXPECT_EQ(ServiceBase::callsWaitingOutTheBusyHold(), 1u);
    EXPECT_EQ(ServiceBase::pathsWaitingOutTheBusyHold(), std::vector<std::string>{kRequestPicturesPath});
    // The two steps bracket the limit: at 2.9 seconds nothing may have happened, and the further
    // 0.1 reaches 3.0, where the call is dropped.
    passTime(2.9);
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(server.requestCount(kRequestPicturesPath), 0u);
    passTime(0.1);

    EXPECT_EQ(alertMessages(), std::vector<std::string>{"网络不可用"});
    // Dropping the call clears the request, the timer and the entry in the list of waiting calls
    // together, so the service is ready for another call.
    EXPECT_FALSE(held->request());
    EXPECT_FALSE(held->requestTimer());
    EXPECT_EQ(ServiceBase::callsWaitingOutTheBusyHold(), 0u);
    EXPECT_TRUE(ServiceBase::pathsWaitingOutTheBusyHold().empty());
    support::spinMainFor(0.1);
    EXPECT_EQ(server.requestCount(kRequestPicturesPath), 0u);
    EXPECT_EQ(*log, EventLog{"started 12"}) << "the held call told nobody anything";
    // Exactly one wait: nothing happens later (the busy request's own
    // 10-second time-out is still 5 seconds away).
    passTime(2);
    EXPECT_EQ(alertMessages().size(), 1u);
}

TEST_F(ServiceBusyHoldTest, FreeAfterThreeSecondsSendsTheCall) {
    auto busy = occupyNetwork();
    auto held = heldGet();
    server.releaseReplies(kRequestCityListPath);
    ASSERT_TRUE(waitFor([] { return !HTTPRequest::isNetworkInUse(); }));
    // The network is already free here, but the call keeps waiting: the hold is not cut short, and
    // the network is looked at again only when the 3 seconds have passed.
    EXPECT_EQ(ServiceBase::callsWaitingOutTheBusyHold(), 1u);
    passTime(3);
    EXPECT_EQ(ServiceBase::callsWaitingOutTheBusyHold(), 0u) << "sent";
    ASSERT_TRUE(waitFor([&] { return held->parsed.size() == 1; }));
    support::spinMainFor(0.05);
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(server.requestCount(kRequestPicturesPath), 1u);
    EXPECT_EQ(held->parsed[0].state, 2);
    // Counts one entry instead of comparing the whole log, which also contains the events of the
    // busy service.
    EXPECT_EQ(std::count(log->begin(), log->end(), "finished 11 state 2"), 1);
}

TEST_F(ServiceBusyHoldTest, APostIsNeverHeldBack) {
    auto busy = occupyNetwork();
    auto poster = makeService();
    poster->post(1, kRequestPassPath, {{"orderid", "1"}});
    EXPECT_FALSE(poster->requestTimer());
    // The reply comes in although the other request is still held and the manual clock has not
    // moved, so the POST cannot have been waiting for either.
    ASSERT_TRUE(waitFor([&] { return poster->parsed.size() == 1; }));
}

TEST_F(ServiceBusyHoldTest, CancellingAHeldCallOrStartingAnotherStopsTheTimer) {
    auto busy = occupyNetwork();
    auto held = heldGet();
    // A weak pointer observes the timer without keeping it alive. The check below accepts both
    // outcomes of a stop: the timer is gone, or it still exists but is no longer valid.
    std::weak_ptr<core::Timer> timer = held->requestTimer();
    held->clearRequest();
    EXPECT_FALSE(held->requestTimer());
    EXPECT_FALSE(timer.lock() && timer.lock()->isValid());
    EXPECT_EQ(ServiceBase::callsWaitingOutTheBusyHold(), 0u);
    // A service let go while its call waits takes the wait with it.
    heldGet().reset();
    EXPECT_EQ(ServiceBase::callsWaitingOutTheBusyHold(), 0u);

    auto again = heldGet();
    // Nothing is called on the service itself; the notification alone has to reach it and end the
    // wait.
    core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
    EXPECT_FALSE(again->requestTimer());
    EXPECT_EQ(ServiceBase::callsWaitingOutTheBusyHold(), 0u);
    // Goes well past the 3 seconds, so that a timer left running by one of the cancellations above
    // would fire and show its alert.
    passTime(5);
    EXPECT_TRUE(alertMessages().empty()) << "a cancelled call shows nothing when its hold would have ended";
    EXPECT_EQ(server.requestCount(kRequestPicturesPath), 0u);
}

// The query escaping on the samples every escaping caller is held to: a valid
// escape goes out as it is, "'" and "@" stay, "#" and brackets are escaped.
TEST_F(ServiceRequestTest, GetValueEscapingOnTheSharedSamples) {
    auto service = makeService();
    support::expectEscapes(
        "ServiceBase::addParam",
        [&](const std::string& text) -> std::optional<std::string> {
            // Starts a new URL for each sample. Without this the second value would be appended
            // with an ampersand and the prefix check below would fail.
            service->InitCommonParamsWithURL("/v20/search.php");
            service->addParam("v", text);
            const std::string prefix = server.baseAddress() + "/v20/search.php?v=";
            // The search from position 0 is a starts-with test. A missing URL or one with a
            // different beginning yields no result, so substr is not used to cut an unrelated
            // string.
            if (!service->urlString_get() || service->urlString_get()->rfind(prefix, 0) != 0)
                return std::nullopt;
            return service->urlString_get()->substr(prefix.size());
        },
        {"~", "%5B", "%5D", "%23", "'", "@", "%41", "%25zz", "%E9%94%A6", "a%FFb", "a%5Bb%5Dc%23d~e%25f"});
}

} // namespace
} // namespace lirvo::testing
