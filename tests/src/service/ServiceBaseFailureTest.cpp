#include "ServiceTestSupport.h"

#include "core/NotificationCenter.h"
#include "foundation/http/HTTPRequestError.h"
#include "support/ManualClock.h"
#include "support/TestSockets.h"
#include "ui/Popup.h"

#include <algorithm>
#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kPicturesPath = "/v20/getHotelPic.php";
const std::string kFailurePassPath = "/v20/is_addToPassbook.php";
const std::string kHotline = "网络连接失败，您可以通过拨打400-000-0000进行预订，同样有奖金哦";

class ServiceFailureTest : public ServiceTest {
protected:
    enum class Listener { Full, ErrorFormOnly, FinishOnly, Gone };

    std::shared_ptr<ProbeService> serviceWith(int handle, Listener listener) {
        auto service = std::make_shared<ProbeService>(handle);
        std::shared_ptr<ServiceDelegate> delegate;
        switch (listener) {
        case Listener::Full:
            delegate = std::make_shared<FullDelegate>(log, service);
            break;
        case Listener::ErrorFormOnly:
            delegate = std::make_shared<ErrorFormDelegate>(log);
            break;
        case Listener::FinishOnly:
        case Listener::Gone:
            delegate = std::make_shared<FinishOnlyDelegate>(log);
            break;
        }
        service->setDelegate(delegate);
        if (listener != Listener::Gone)
            delegates.push_back(delegate);
        return service;
    }

    // Runs until the service has dropped its failed request.
    bool waitUntilCleared(const ProbeService& service) {
        bool cleared = waitFor([&] { return !service.request(); });
        support::spinMainFor(0.05);
        return cleared;
    }
};

TEST_F(ServiceFailureTest, AConnectionFailureIsReportedAndAlertedByHandle) {
    struct Case {
        int handle;
        int handleState;
        Listener listener;
        EventLog events;
        bool alert;
    };
    const std::vector<Case> cases = {
        {0, 0, Listener::Full, {"failed 0 error 1"}, false},
        {0, 0, Listener::Gone, {}, false},
        {2, 0, Listener::Full, {"failed 2 error 1"}, true},
        {2, 1, Listener::Full, {"failed 2 error 1"}, false},
        {2, 0, Listener::FinishOnly, {}, false},
        {2, 0, Listener::Gone, {}, false},
        {13, 0, Listener::Full, {"failed 13"}, true},
        {13, 1, Listener::Full, {"failed 13"}, true},
        {13, 0, Listener::ErrorFormOnly, {"failed 13 error 1"}, true},
        {13, 0, Listener::FinishOnly, {}, true},
        {13, 0, Listener::Gone, {}, true},
    };
    core::Settings::setOverride(
        Constants::kAPIHostKey,
        Value("http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort())));
    for (const Case& c : cases) {
        SCOPED_TRACE("handle " + std::to_string(c.handle) + " state " + std::to_string(c.handleState) +
                     " listener " + std::to_string(static_cast<int>(c.listener)));
        log->clear();
        ui::Popup::resetForTesting();
        auto service = serviceWith(c.handle, c.listener);
        service->setHandleState(c.handleState);
        service->get(0, kPicturesPath, {{"hid", "1001"}});
        ASSERT_TRUE(waitUntilCleared(*service));
        std::erase_if(*log, [](const std::string& event) { return event.starts_with("started"); });
        EXPECT_EQ(*log, c.events);
        EXPECT_EQ(alertMessages(), c.alert ? std::vector<std::string>{kHotline} : std::vector<std::string>{});
    }
}

// Whether the service may have acted on a failed call: a connection refused
// before the request left cannot have reached it; a request the service had
// whole, whose answer never came back, may have. The screen hears which. The
// service's hotline alert (which says the connection failed and invites a
// booking by telephone) is not shown for a change the service may have made;
// a call that only reads keeps it.
TEST_F(ServiceFailureTest, ACallTheServiceHadWholeFailsAsAnUnknownOutcome) {
    class OutcomeDelegate final : public ServiceFailedDelegate {
    public:
        explicit OutcomeDelegate(std::weak_ptr<ServiceBase> service)
            : m_service(std::move(service)) {}
        void serviceFailed(int) override {
            if (auto service = m_service.lock())
                unknown.push_back(service->failureOutcomeUnknown());
        }
        std::vector<bool> unknown;

    private:
        std::weak_ptr<ServiceBase> m_service;
    };
    struct Case {
        std::string name;
        bool refused;
        bool changesState;
        bool screenTells;
        bool unknown;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases = {
        {"a change refused before sending", true, true, false, false, {kHotline}},
        {"a change refused, the screen tells unknown outcomes", true, true, true, false, {kHotline}},
        {"a change whose answer is lost", false, true, false, true, {}},
        {"a change whose answer is lost, the screen tells", false, true, true, true, {}},
        {"a read whose answer is lost", false, false, false, true, {kHotline}},
        {"a read whose answer is lost, the screen tells", false, false, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        ui::Popup::resetForTesting();
        core::Settings::setOverride(
            Constants::kAPIHostKey,
            Value(c.refused ? "http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort())
                            : server.baseAddress()));
        server.loseReply(kFailurePassPath, 1);
        auto service = std::make_shared<ProbeService>(ServiceBase::kMyLirvoServiceHandle);
        auto delegate = std::make_shared<OutcomeDelegate>(service);
        service->setDelegate(delegate);
        service->setScreenTellsUnknownOutcomes(c.screenTells);
        service->setCallState(2);
        service->PostInitCommonParamsWithURL(kFailurePassPath);
        if (c.changesState)
            service->markChangesServiceState();
        service->postaddParam("orderid", "1");
        service->sendPost();
        ASSERT_TRUE(waitUntilCleared(*service));
        EXPECT_EQ(delegate->unknown, std::vector<bool>{c.unknown});
        EXPECT_FALSE(service->failureOutcomeUnknown()) << "known only while the failure is told";
        EXPECT_EQ(alertMessages(), c.alerts);
    }
}

// A time-out after the request went out whole keeps its alert, unless the
// screen says itself what is known.
TEST_F(ServiceFailureTest, ATimeOutAfterSendingAlertsUnlessTheScreenTellsUnknownOutcomes) {
    support::ManualClock clock;
    for (bool screenTells : {false, true}) {
        SCOPED_TRACE(screenTells ? "the screen tells" : "the service tells");
        ui::Popup::resetForTesting();
        server.holdReplies(kPicturesPath);
        auto service = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
        service->setScreenTellsUnknownOutcomes(screenTells);
        const std::size_t before = server.requestCount(kPicturesPath);
        service->get(1, kPicturesPath, {{"hid", "1001"}});
        ASSERT_TRUE(server.waitForRequests(kPicturesPath, before + 1, 5));
        ASSERT_TRUE(waitFor([&] { return service->request()->readStreamIsScheduled(); }));
        support::spinMainFor(0.05);
        clock.advance(10.5);
        ASSERT_TRUE(waitUntilCleared(*service));
        EXPECT_EQ(alertMessages(),
                  screenTells ? std::vector<std::string>{} : std::vector<std::string>{"网络连接超时"});
        server.releaseReplies(kPicturesPath);
    }
}

TEST_F(ServiceFailureTest, ATimeOutShowsItsAlertExceptForTheSearchService) {
    support::ManualClock clock;
    server.holdReplies(kPicturesPath);
    server.holdReplies(kFailurePassPath);
    auto detail = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
    detail->get(1, kPicturesPath, {{"hid", "1001"}});
    auto search = serviceWith(ServiceBase::kHomeServiceHandle, Listener::Full);
    search->post(1, kFailurePassPath, {{"orderid", "1"}});
    ASSERT_TRUE(server.waitForRequests(kPicturesPath, 1, 5));
    ASSERT_TRUE(server.waitForRequests(kFailurePassPath, 1, 5));
    ASSERT_TRUE(waitFor([&] {
        return detail->request()->readStreamIsScheduled() && search->request()->readStreamIsScheduled();
    }));
    clock.advance(9.5);
    support::spinMainFor(0.1);
    EXPECT_TRUE(alertMessages().empty());
    clock.advance(1);
    ASSERT_TRUE(waitUntilCleared(*detail));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"网络连接超时"});
    // The engine gives a POST whose body went out in one piece longer
    // before it calls the silence a time-out.
    clock.advance(20);
    ASSERT_TRUE(waitUntilCleared(*search));

    EventLog heard(log->begin(), log->end());
    heard.erase(std::remove_if(heard.begin(), heard.end(),
                               [](const std::string& e) { return e.starts_with("started"); }),
                heard.end());
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (EventLog{"failed 0 error 2", "failed 13"}));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"网络连接超时"});
}

TEST_F(ServiceFailureTest, OtherFailureCodesShowNoAlert) {
    // An address that is no URL: the engine fails the request with code 5.
    auto service = serviceWith(ServiceBase::kOtherServiceHandle, Listener::ErrorFormOnly);
    service->InitCommonParamsWithAddress("http://bad host" + kPicturesPath);
    service->addParam("hid", "1001");
    service->sendGet();
    ASSERT_TRUE(waitUntilCleared(*service));
    EXPECT_EQ(*log, EventLog{"failed 14 error 5"});
    EXPECT_TRUE(alertMessages().empty());
}

// A reply the client cannot parse at all reaches the screen as a failure
// (so no loading overlay waits for ever), without an alert, and with a code
// no screen reads as "connection failed" (1) or "time-out" (2). A reply with
// a body is parsed whatever its status.
TEST_F(ServiceFailureTest, RepliesWithoutTextFailQuietlyAndAnyBodyIsParsed) {
    struct Case {
        std::string name;
        booking::ScriptedReply reply;
        int handle;
        EventLog events;
        std::optional<std::int64_t> errorCode;
    };
    const std::vector<Case> cases = {
        {"empty 500", {500, "", "text/plain", {}}, 13, {"failed 13"}, ServiceBase::kReplyWithoutBody},
        {"empty 200",
         {200, "", "application/json", {}},
         0,
         {"failed 0 error 1001"},
         ServiceBase::kReplyWithoutBody},
        {"not UTF-8",
         {200, "{\"a\":\"\xff\xfe\"}", "application/json;charset=utf-8", {}},
         2,
         {"failed 2 error 1002"},
         ServiceBase::kReplyNotText},
        {"html 404", {404, "<html>nope</html>", "text/html", {}}, 13, {"finished 13 state 4"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        server.clearScripts();
        server.replaceReply(kPicturesPath, c.reply);
        auto service = std::make_shared<ProbeService>(c.handle);
        auto delegate = std::make_shared<FullDelegate>(log, service);
        service->setDelegate(delegate);
        service->get(4, kPicturesPath, {{"hid", "1001"}});
        ASSERT_TRUE(waitFor([&] { return log->size() >= 2; }));
        support::spinMainFor(0.05);
        EXPECT_EQ(EventLog(log->begin() + 1, log->end()), c.events);
        if (c.errorCode) {
            ASSERT_TRUE(delegate->lastError || c.handle == 13);
            if (delegate->lastError) {
                EXPECT_EQ(delegate->lastError->domain, ServiceBase::kReplyErrorDomain);
                EXPECT_EQ(delegate->lastError->code, *c.errorCode);
                EXPECT_GT(delegate->lastError->code, HTTPRequestError::kCompression)
                    << "outside the engine's codes";
            }
            EXPECT_FALSE(service->request());
            EXPECT_TRUE(service->parsed.empty());
        } else {
            ASSERT_EQ(service->parsed.size(), 1u);
            EXPECT_EQ(service->parsed[0].text, "<html>nope</html>");
        }
        EXPECT_TRUE(alertMessages().empty());
    }
}

// Remembers the call state the service had while it told of a failure.
class StateAtFailureDelegate final : public ServiceFailedDelegate {
public:
    explicit StateAtFailureDelegate(std::weak_ptr<ServiceBase> service)
        : m_service(std::move(service)) {}
    void serviceFinished(int /*handle*/) override {}
    void serviceFailed(int /*handle*/) override {
        if (auto service = m_service.lock())
            statesAtFailure.push_back(service->callState());
    }
    std::vector<int> statesAtFailure;

private:
    std::weak_ptr<ServiceBase> m_service;
};

// A POST does not cancel the call before it; when that earlier call fails
// while the newer one runs, the screen reads the failing call's own state,
// and the newer call's state is back once the failure has been told.
TEST_F(ServiceFailureTest, AnEarlierCallFailsUnderItsOwnState) {
    struct Case {
        std::string name;
        std::function<void()> breakFirstCall;
    };
    const std::vector<Case> cases = {
        {"connection dropped", [&] { server.dropConnection(kPicturesPath); }},
        {"empty reply",
         [&] {
             server.replaceReply(kPicturesPath, booking::ScriptedReply{200, "", "text/plain", {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        ui::Popup::resetForTesting();
        c.breakFirstCall();
        server.holdReplies(kFailurePassPath);
        auto service = std::make_shared<ProbeService>(ServiceBase::kMyLirvoServiceHandle);
        auto delegate = std::make_shared<StateAtFailureDelegate>(service);
        service->setDelegate(delegate);
        service->post(3, kPicturesPath, {{"hid", "1001"}});
        service->post(7, kFailurePassPath, {{"orderid", "1"}});
        ASSERT_TRUE(waitFor([&] { return !delegate->statesAtFailure.empty(); }));
        EXPECT_EQ(delegate->statesAtFailure, std::vector<int>{3});
        EXPECT_EQ(service->callState(), 7);
        EXPECT_TRUE(service->request()) << "the newer call keeps running";
        server.releaseReplies(kFailurePassPath);
        ASSERT_TRUE(waitFor([&] { return service->parsed.size() == 1; }));
        EXPECT_EQ(service->parsed[0].state, 7);
    }
}

TEST_F(ServiceFailureTest, CancelRequestAllTellsOnlyServicesWithACallInFlightAndOnlyOnce) {
    server.holdReplies(kPicturesPath);
    server.holdReplies(kFailurePassPath);
    auto inFlight = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
    auto finished = serviceWith(ServiceBase::kOtherServiceHandle, Listener::Full);
    auto idle = serviceWith(ServiceBase::kMyCommentServiceHandle, Listener::Full);
    auto search = serviceWith(ServiceBase::kHomeServiceHandle, Listener::ErrorFormOnly);
    finished->get(1, "/v20/getCitylists.php", {{"os", "ios"}, {"code", Constants::requestCode({})}});
    ASSERT_TRUE(waitFor([&] { return finished->parsed.size() == 1; }));
    ASSERT_TRUE(waitFor([] { return !HTTPRequest::isNetworkInUse(); }));
    inFlight->get(1, kPicturesPath, {{"hid", "1001"}});
    search->post(1, kFailurePassPath, {{"orderid", "1"}});
    ASSERT_TRUE(server.waitForRequests(kPicturesPath, 1, 5));
    ASSERT_TRUE(server.waitForRequests(kFailurePassPath, 1, 5));
    support::spinMainFor(0.05);
    log->clear();

    core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
    core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
    EXPECT_EQ(*log, (EventLog{"failed 13", "failed 0 no error"}));
    EXPECT_FALSE(inFlight->request());
    EXPECT_FALSE(search->request());
    EXPECT_TRUE(finished->request()) << "a finished call keeps its request until the next call";

    server.releaseReplies(kPicturesPath);
    server.releaseReplies(kFailurePassPath);
    support::spinMainFor(0.3);
    EXPECT_EQ(log->size(), 2u) << "cancelled calls report nothing more";
    EXPECT_TRUE(inFlight->parsed.empty());
    EXPECT_TRUE(alertMessages().empty());
}

TEST_F(ServiceFailureTest, AServiceThatGoesAwayMidCallIsNeverHeardFromAgain) {
    server.holdReplies(kFailurePassPath);
    auto service = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
    service->post(1, kFailurePassPath, {{"orderid", "1"}});
    ASSERT_TRUE(server.waitForRequests(kFailurePassPath, 1, 5));
    std::weak_ptr<FormDataRequest> request = service->request();
    service.reset();
    core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
    server.releaseReplies(kFailurePassPath);
    support::spinMainFor(0.3);
    std::erase_if(*log, [](const std::string& event) { return event.starts_with("started"); });
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_TRUE(request.expired() || request.lock()->isCancelled());
}

TEST_F(ServiceFailureTest, ADelegateReplacedOrGoneIsNotCalled) {
    auto service = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
    auto other = std::make_shared<EventLog>();
    {
        auto replacement = std::make_shared<FullDelegate>(other, service);
        service->setDelegate(replacement);
        service->get(5, kPicturesPath, {{"hid", "1001"}, {"code", Constants::requestCode({"1001"})}});
        ASSERT_TRUE(waitFor([&] { return other->size() == 2; }));
    }
    EXPECT_TRUE(log->empty()) << "the first delegate was replaced";
    EXPECT_EQ(*other, (EventLog{"started 13", "finished 13 state 5"}));
    EXPECT_FALSE(service->delegate()) << "the replacement is gone";
    service->get(6, kPicturesPath, {{"hid", "1001"}, {"code", Constants::requestCode({"1001"})}});
    ASSERT_TRUE(waitFor([&] { return service->parsed.size() == 2; }));
    support::spinMainFor(0.05);
    EXPECT_EQ(other->size(), 2u);
}

} // namespace
} // namespace lirvo::testing
