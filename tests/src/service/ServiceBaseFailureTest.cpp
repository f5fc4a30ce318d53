/*
 * Puts a ProbeService through calls that go wrong and checks three things: what its delegate
 * hears, which alerts appear, and whether the request is dropped. The faults come from a closed
 * port, from a local server told to hold, lose or replace its replies, from a hand-driven clock,
 * and from the cancel notification. Delegates write into an event log shared with the fixture, so
 * tests that reuse it clear it between cases or filter out the "started" entries. A service does
 * not keep its delegate alive, so a test has to hold it for as long as it should hear anything.
 * Held replies are released once the outcome has been checked, to show that a late answer changes
 * nothing or to let the server go on.
 */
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
// Compared whole with the alert on screen, so a change to the service's wording has to be made
// here too.
const std::string kHotline = "网络连接失败，您可以通过拨打400-000-0000进行预订，同样有奖金哦";

// Adds to the service fixture a way to build a service with a chosen kind of listener, and a wait
// for the moment a failed request is gone.
class ServiceFailureTest : public ServiceTest {
protected:
    // How much the delegate can hear. Gone stands for a screen that was closed: a delegate is set,
    // but nothing keeps it alive.
    enum class Listener { Full, ErrorFormOnly, FinishOnly, Gone };

    // Builds the service and its delegate together. The fixture's list owns the delegate, because
    // the service itself does not.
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
        // Gone gets the same delegate as FinishOnly; the two differ only in whether it is kept
        // below.
        case Listener::Gone:
            delegate = std::make_shared<FinishOnlyDelegate>(log);
            break;
        }
        service->setDelegate(delegate);
        // Without this entry the delegate dies when the function returns, and the service is left
        // with one that has expired.
        if (listener != Listener::Gone)
            delegates.push_back(delegate);
        return service;
    }

    // Runs until the service has dropped its failed request.
    bool waitUntilCleared(const ProbeService& service) {
        bool cleared = waitFor([&] { return !service.request(); });
        // Runs the main loop a little longer, so that an event or alert arriving just after the
        // request was dropped is still seen by the checks that follow.
        support::spinMainFor(0.05);
        return cleared;
    }
};

// Crosses the service handle, its handle state and the kind of listener with a refused connection,
// and checks both the event and the hotline alert.
TEST_F(ServiceFailureTest, AConnectionFailureIsReportedAndAlertedByHandle) {
    struct Case {
        int handle;
        int handleState;
        Listener listener;
        EventLog events;
        bool alert;
    };
    // Handle 0 shows no alert in its rows. Handle 2 shows one only while its state is 0 and a full
    // listener is there: state 1, a finish-only listener or a closed screen each keep it quiet.
    // Handle 13 alerts in all its rows, even with nobody listening. A full listener hears handle
    // 13 fail without an error, but handles 0 and 2 with error 1.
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
    // Nothing listens on this port, so the connection is refused and the request never leaves.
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
        // The rows list only how a call ends, so the start events are taken out before comparing.
        std::erase_if(*log, [](const std::string& event) { return event.starts_with("started"); });
        EXPECT_EQ(*log, c.events);
        // Comparing the whole list also catches an alert that is shown twice.
        EXPECT_EQ(alertMessages(), c.alert ? std::vector<std::string>{kHotline} : std::vector<std::string>{});
    }
}

// A screen that hears the outcomes of changes.
class OutcomeListener final : public ServiceFailedDelegate, public ChangeOutcomeDelegate {
public:
    void serviceFailed(int) override { heard.push_back("failed"); }
    void serviceFinished(int) override { heard.push_back("finished"); }
    // The suffix records whether the user has already been shown a message, so one expected string
    // such as "not sent, told" checks the kind and the flag together.
    void serviceChangeEnded(int, const ChangeOutcome& outcome) override {
        heard.push_back(std::string(ChangeOutcome::word(outcome.kind)) +
                        (outcome.messageShown ? ", told" : ""));
    }
    std::vector<std::string> heard;
};

// Whether the service may have acted on a failed call: a connection refused
// before the request left cannot have reached it (not sent); a request the
// service had whole, whose answer never came back or came too late, may have
// (unknown). A screen that hears outcomes is told which, once; the service's
// own alert (the hotline, which says the connection failed and invites a
// booking by telephone, or the time-out) stays only for a change that was not
// sent, and for a call that only reads. A screen that hears outcomes hears a
// read's failure as before.
TEST_F(ServiceFailureTest, AFailedChangeEndsNotSentOrUnknownAndOnlyNotSentKeepsTheServiceAlert) {
    // Lets the time-out row pass its limit without really waiting.
    support::ManualClock clock;
    // kRefused points the service at a closed port, kLost makes the server lose its answer, and
    // kTimedOut holds the answer while the clock moves on.
    enum class Fault { kRefused, kLost, kTimedOut };
    struct Case {
        std::string name;
        Fault fault;
        bool changesState;
        bool hearsOutcomes;
        std::vector<std::string> heard;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases = {
        {"a change refused before sending", Fault::kRefused, true, true, {"not sent, told"}, {kHotline}},
        {"a change whose answer is lost", Fault::kLost, true, true, {"unknown"}, {}},
        {"a change that timed out after sending", Fault::kTimedOut, true, true, {"unknown"}, {}},
        {"a background post whose answer is lost", Fault::kLost, true, false, {"failed"}, {}},
        {"a read whose answer is lost", Fault::kLost, false, true, {"failed"}, {kHotline}},
        {"a read that timed out", Fault::kTimedOut, false, true, {"failed"}, {"网络连接超时"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        ui::Popup::resetForTesting();
        // Set again for each case, because the refused row leaves the address on a closed port and
        // the next rows need the server back.
        core::Settings::setOverride(
            Constants::kAPIHostKey,
            Value(c.fault == Fault::kRefused
                      ? "http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort())
                      : server.baseAddress()));
        if (c.fault == Fault::kLost)
            server.loseReply(kPicturesPath, 1);
        if (c.fault == Fault::kTimedOut)
            server.holdReplies(kPicturesPath);
        auto service = std::make_shared<ProbeService>(ServiceBase::kMyLirvoServiceHandle);
        auto listener = std::make_shared<OutcomeListener>();
        service->setDelegate(std::shared_ptr<ServiceDelegate>(listener));
        // The rows share one path and requests may already have been counted on it, so the wait
        // below asks for one more than this instead of a fixed number.
        const std::size_t before = server.requestCount(kPicturesPath);
        // The steps that get() would run in one go are taken singly here, so that the call can be
        // marked as a change or a background post before it is sent.
        service->setCallState(2);
        service->InitCommonParamsWithURL(kPicturesPath);
        // A change a screen waits on hears its outcome; a post in the background, its plain end.
        if (c.changesState && c.hearsOutcomes)
            service->markChangesServiceState(listener);
        else if (c.changesState)
            service->markBackgroundPost();
        service->addParam("hid", Value("1001"));
        service->sendGet();
        // The clock may move only when the server has the whole request and the client is already
        // waiting for the answer. Moved earlier, the time-out could strike before sending, and the
        // outcome would not have to be unknown.
        if (c.fault == Fault::kTimedOut) {
            ASSERT_TRUE(server.waitForRequests(kPicturesPath, before + 1, 5));
            ASSERT_TRUE(waitFor([&] { return service->request()->readStreamIsScheduled(); }));
            support::spinMainFor(0.05);
            // Just past the limit for a GET: the time-out test below sees no alert at 9.5 seconds
            // and one at 10.5.
            clock.advance(10.5);
        }
        ASSERT_TRUE(waitUntilCleared(*service));
        EXPECT_EQ(listener->heard, c.heard);
        EXPECT_EQ(alertMessages(), c.alerts);
        // Released only after the checks, so that the held answer cannot arrive in time and turn
        // the failure into a finish.
        server.releaseReplies(kPicturesPath);
    }
}

// A change the user stops by dragging the loading overlay away ends as its
// outcome: unknown once the request went out (the service may have it), not
// sent while it waited for the busy network; a read stopped so hears its plain failure.
TEST_F(ServiceFailureTest, AChangeStoppedByTheOverlaysDragEndsUnknownOnceItWentOut) {
    struct Case {
        std::string name;
        bool changesState;
        // Chooses the moment of the drag: true waits until the server holds the request, false
        // stops it while it is still queued behind another call.
        bool wentOut;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"a change the service holds", true, true, {"unknown"}},
        {"a change held back by the busy network", true, false, {"not sent"}},
        {"a read the service holds", false, true, {"failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        server.holdReplies(kPicturesPath);
        std::shared_ptr<ProbeService> busy;
        if (!c.wentOut) {
            // Another call on the network: the GET waits its 3 seconds first.
            busy = std::make_shared<ProbeService>(ServiceBase::kHotelServiceHandle);
            busy->get(0, kPicturesPath, {{"hid", "1002"}});
            // The other call has to occupy the network first. If the change were sent before that,
            // it would leave at once and could no longer end as not sent.
            ASSERT_TRUE(waitFor([] { return HTTPRequest::isNetworkInUse(); }));
        }
        auto service = std::make_shared<ProbeService>(ServiceBase::kMyLirvoServiceHandle);
        auto listener = std::make_shared<OutcomeListener>();
        service->setDelegate(std::shared_ptr<ServiceDelegate>(listener));
        const std::size_t before = server.requestCount(kPicturesPath);
        service->setCallState(3);
        service->InitCommonParamsWithURL(kPicturesPath);
        if (c.changesState)
            service->markChangesServiceState(listener);
        service->addParam("hid", Value("1001"));
        service->sendGet();
        if (c.wentOut) {
            ASSERT_TRUE(server.waitForRequests(kPicturesPath, before + 1, 5));
            // The server having the request is not enough: the outcome rests on what the client
            // knows, so wait until the request itself says it went out.
            ASSERT_TRUE(waitFor([&] { return service->request()->hasGoneOut(); }));
        }
        std::vector<std::string> heard;
        if (busy) {
            // The busy call ends quietly; only the change hears the drag.
            busy->setDelegate({});
        }
        // The listener is checked straight after this line without running the main loop, so the
        // outcome has to be told before post returns.
        core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
        EXPECT_EQ(listener->heard, c.heard);
        server.releaseReplies(kPicturesPath);
        support::spinMainFor(0.05);
    }
}

// Two calls time out on one clock: a GET from handle 13, which shows its alert, and a POST from
// the search service, handle 0, which tells its delegate error 2 but shows nothing.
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
    // Both calls must be waiting for their answers before the clock jumps, so that the silence is
    // measured from a known point.
    ASSERT_TRUE(waitFor([&] {
        return detail->request()->readStreamIsScheduled() && search->request()->readStreamIsScheduled();
    }));
    // Stops short of the limit, to show that the alert does not come early. The next step brings
    // the total to 10.5 seconds and ends the GET only.
    clock.advance(9.5);
    support::spinMainFor(0.1);
    EXPECT_TRUE(alertMessages().empty());
    clock.advance(1);
    ASSERT_TRUE(waitUntilCleared(*detail));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"网络连接超时"});
    // The engine gives a POST whose body went out in one piece longer
    // before it calls the silence a time-out.
    clock.advance(20);
    // By now 30.5 seconds have passed on the clock, enough for the POST as well.
    ASSERT_TRUE(waitUntilCleared(*search));

    EventLog heard(log->begin(), log->end());
    heard.erase(std::remove_if(heard.begin(), heard.end(),
                               [](const std::string& e) { return e.starts_with("started"); }),
                heard.end());
    // Sorted so that the comparison does not depend on which failure was logged first.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (EventLog{"failed 0 error 2", "failed 13"}));
    // Still the single alert from the GET: the search service's time-out has added none.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"网络连接超时"});
}

TEST_F(ServiceFailureTest, OtherFailureCodesShowNoAlert) {
    // An address that is no URL: the engine fails the request with code 5.
    auto service = serviceWith(ServiceBase::kOtherServiceHandle, Listener::ErrorFormOnly);
    // Takes a full address instead of a path, which is the way to get the space into the host
    // name.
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
        // Empty when the body should reach the parser; otherwise the code of the error that the
        // reply is turned into.
        std::optional<std::int64_t> errorCode;
    };
    // The two codes show in the event texts: 1001 for a reply without a body and 1002 for one that
    // is not text. The bytes ff and fe never occur in UTF-8, so that body cannot be decoded.
    // Handle 13 hears its failure without a code, so its row has a plain "failed 13".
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
        // Two entries make a complete call: its start and its end.
        ASSERT_TRUE(waitFor([&] { return log->size() >= 2; }));
        support::spinMainFor(0.05);
        // Skips the start entry. In "finished 13 state 4" the 4 is the call state handed to get()
        // above.
        EXPECT_EQ(EventLog(log->begin() + 1, log->end()), c.events);
        if (c.errorCode) {
            // A full delegate of handle 13 is told through the form that carries no error, so
            // there may be nothing to inspect and the checks on the code are skipped.
            ASSERT_TRUE(delegate->lastError || c.handle == 13);
            if (delegate->lastError) {
                EXPECT_EQ(delegate->lastError->domain, ServiceBase::kReplyErrorDomain);
                EXPECT_EQ(delegate->lastError->code, *c.errorCode);
                EXPECT_GT(delegate->lastError->code, HTTPRequestError::kCompression)
                    << "outside the engine's codes";
                // What it tells of the delivery is the service layer's alone: nothing of it in the
                // error the screen hears.
                EXPECT_TRUE(delegate->lastError->userInfo["HTTPRequestSentWhole"].isNull());
                EXPECT_TRUE(delegate->lastError->userInfo["HTTPRequestReplyStarted"].isNull());
            }
            // A failed reply leaves neither a request nor a parsed text behind.
            EXPECT_FALSE(service->request());
            EXPECT_TRUE(service->parsed.empty());
        } else {
            // The 404 page reaches the parser once and unchanged, although it is neither JSON nor
            // a success.
            ASSERT_EQ(service->parsed.size(), 1u);
            EXPECT_EQ(service->parsed[0].text, "<html>nope</html>");
        }
        EXPECT_TRUE(alertMessages().empty());
    }
}

// Remembers the call state the service had while it told of a failure.
class StateAtFailureDelegate final : public ServiceFailedDelegate {
public:
    // Holds the service weakly, so that listening does not prolong its life.
    explicit StateAtFailureDelegate(std::weak_ptr<ServiceBase> service)
        : m_service(std::move(service)) {}
    void serviceFinished(int /*handle*/) override {}
    void serviceFailed(int /*handle*/) override {
        // Read during the callback on purpose: the failing call's state stands only while the
        // failure is being told, so reading it later would give the newer call's state.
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
        // Prepares the server so that the first call fails. It runs after the scripts are cleared,
        // or its effect would be wiped out.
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
        // Keeps the second call running, so that the first is sure to fail while the newer one is
        // in flight.
        server.holdReplies(kFailurePassPath);
        auto service = std::make_shared<ProbeService>(ServiceBase::kMyLirvoServiceHandle);
        auto delegate = std::make_shared<StateAtFailureDelegate>(service);
        service->setDelegate(delegate);
        // Sent with state 3, then followed by a call with state 7. The delegate must see 3 at the
        // failure, and afterwards the service must be back at 7 with its request still alive.
        service->post(3, kPicturesPath, {{"hid", "1001"}});
        service->post(7, kFailurePassPath, {{"orderid", "1"}});
        ASSERT_TRUE(waitFor([&] { return !delegate->statesAtFailure.empty(); }));
        EXPECT_EQ(delegate->statesAtFailure, std::vector<int>{3});
        EXPECT_EQ(service->callState(), 7);
        EXPECT_TRUE(service->request()) << "the newer call keeps running";
        // Lets the second call finish, which shows that it survived the failure and is parsed
        // under its own state, 7.
        server.releaseReplies(kFailurePassPath);
        ASSERT_TRUE(waitFor([&] { return service->parsed.size() == 1; }));
        EXPECT_EQ(service->parsed[0].state, 7);
    }
}

// Sets up four services, two with a call in flight, one whose call has finished and one that never
// made a call, and expects only the first two to hear the cancellation.
TEST_F(ServiceFailureTest, CancelRequestAllTellsOnlyServicesWithACallInFlightAndOnlyOnce) {
    server.holdReplies(kPicturesPath);
    server.holdReplies(kFailurePassPath);
    auto inFlight = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
    auto finished = serviceWith(ServiceBase::kOtherServiceHandle, Listener::Full);
    auto idle = serviceWith(ServiceBase::kMyCommentServiceHandle, Listener::Full);
    auto search = serviceWith(ServiceBase::kHomeServiceHandle, Listener::ErrorFormOnly);
    finished->get(1, "/v20/getCitylists.php", {{"os", "ios"}, {"code", Constants::requestCode({})}});
    ASSERT_TRUE(waitFor([&] { return finished->parsed.size() == 1; }));
    // A GET waits while the network is busy, so the finished call must be off it before the next
    // one is sent.
    ASSERT_TRUE(waitFor([] { return !HTTPRequest::isNetworkInUse(); }));
    // The GET goes first for the same reason: behind the POST it would find the network in use and
    // be put off.
    inFlight->get(1, kPicturesPath, {{"hid", "1001"}});
    search->post(1, kFailurePassPath, {{"orderid", "1"}});
    ASSERT_TRUE(server.waitForRequests(kPicturesPath, 1, 5));
    ASSERT_TRUE(server.waitForRequests(kFailurePassPath, 1, 5));
    support::spinMainFor(0.05);
    // Forgets the starts and the finished call, so that what remains was caused by the
    // cancellation.
    log->clear();

    // Posted twice: the first post drops the requests, so the second finds no call in flight and
    // must add nothing to the log.
    core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
    core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
    // A cancelled call has no error to report, so the listener that takes one is called without
    // it.
    EXPECT_EQ(*log, (EventLog{"failed 13", "failed 0 no error"}));
    EXPECT_FALSE(inFlight->request());
    EXPECT_FALSE(search->request());
    EXPECT_TRUE(finished->request()) << "a finished call keeps its request until the next call";

    // Gives the server's late answers a chance to arrive; the log must stay at its two entries and
    // nothing may be parsed.
    server.releaseReplies(kPicturesPath);
    server.releaseReplies(kFailurePassPath);
    support::spinMainFor(0.3);
    EXPECT_EQ(log->size(), 2u) << "cancelled calls report nothing more";
    EXPECT_TRUE(inFlight->parsed.empty());
    EXPECT_TRUE(alertMessages().empty());
}

TEST_F(ServiceFailureTest, AServiceThatGoesAwayMidCallIsNeverHeardFromAgain) {
    server.holdReplies(kFailurePassPath);
    // The fixture keeps this delegate alive after the service is gone, so an empty log means that
    // nothing was told, not that nobody was listening.
    auto service = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
    service->post(1, kFailurePassPath, {{"orderid", "1"}});
    ASSERT_TRUE(server.waitForRequests(kFailurePassPath, 1, 5));
    // Held weakly so that the test does not itself keep the request alive.
    std::weak_ptr<FormDataRequest> request = service->request();
    service.reset();
    core::NotificationCenter::defaultCenter().post(ServiceBase::kCancelRequestAllNotification);
    server.releaseReplies(kFailurePassPath);
    support::spinMainFor(0.3);
    std::erase_if(*log, [](const std::string& event) { return event.starts_with("started"); });
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(alertMessages().empty());
    // Either ending will do: the request may be gone already, or something may still hold it, but
    // then it must be cancelled.
    EXPECT_TRUE(request.expired() || request.lock()->isCancelled());
}

TEST_F(ServiceFailureTest, ADelegateReplacedOrGoneIsNotCalled) {
    auto service = serviceWith(ServiceBase::kMyLirvoServiceHandle, Listener::Full);
    // A log of its own for the replacement, so that events reaching the wrong delegate can be told
    // apart.
    auto other = std::make_shared<EventLog>();
    {
        // Owned by this block alone, so it disappears at the closing brace while the service lives
        // on.
        auto replacement = std::make_shared<FullDelegate>(other, service);
        service->setDelegate(replacement);
        service->get(5, kPicturesPath, {{"hid", "1001"}, {"code", Constants::requestCode({"1001"})}});
        // Waits for both of its events before the block ends, since a delegate that is gone could
        // not record the second.
        ASSERT_TRUE(waitFor([&] { return other->size() == 2; }));
    }
    EXPECT_TRUE(log->empty()) << "the first delegate was replaced";
    EXPECT_EQ(*other, (EventLog{"started 13", "finished 13 state 5"}));
    EXPECT_FALSE(service->delegate()) << "the replacement is gone";
    // With nobody listening the call still runs to its end, so progress is followed through the
    // parsed replies instead of a log.
    service->get(6, kPicturesPath, {{"hid", "1001"}, {"code", Constants::requestCode({"1001"})}});
    ASSERT_TRUE(waitFor([&] { return service->parsed.size() == 2; }));
    support::spinMainFor(0.05);
    EXPECT_EQ(other->size(), 2u);
}

} // namespace
} // namespace lirvo::testing
