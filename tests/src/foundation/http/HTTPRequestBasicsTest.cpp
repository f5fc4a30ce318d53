/*
 * Runs HTTPRequest against a local test server and checks both what the server received and what
 * the caller got back. A test usually routes a path, builds a request, starts it, and then reads
 * the request's own state, a RecordingDelegate's list of events or the server's record.
 * Synchronous starts can be checked as soon as they return. Asynchronous ones deliver their
 * reports on the main thread, so the test has to spin the main loop before it looks. Where a
 * report must not come, the test spins a little longer and then checks that the counts have not
 * moved.
 */
#include "RequestTestSupport.h"

#include "core/RunLoopSpin.h"
#include "foundation/http/DefaultUserAgent.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/CharsetRegistry.h"

#include <thread>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

// Adds nothing to the base fixture. Deriving from it gives these tests a suite name of their own,
// and GoogleTest builds a fresh fixture object for each test.
class HTTPRequestBasicsTest : public RequestTest {};

TEST_F(HTTPRequestBasicsTest, SynchronousGetReadsStatusHeadersAndBody) {
    server.route("/hello", [](const TestHttpRequest&) {
        return TestHttpReply::text("你好", "text/plain; charset=utf-8").withHeader("X-Answer", "42");
    });
    auto get = request("/hello");
    get->startSynchronous();

    ASSERT_FALSE(get->error());
    EXPECT_EQ(get->responseStatusCode(), 200);
    // The status message is the whole status line, protocol and code included, not just the reason
    // phrase.
    EXPECT_EQ(get->responseStatusMessage(), "HTTP/1.1 200 OK");
    EXPECT_EQ(get->responseHeaders()["X-Answer"].asString(), "42");
    EXPECT_EQ(get->responseEncoding(), net::StringEncoding::kUTF8);
    // The string is optional; value_or turns a missing one into a readable mismatch.
    EXPECT_EQ(get->responseString().value_or("<none>"), "你好");
    EXPECT_TRUE(get->complete());
    EXPECT_TRUE(get->isFinished());
    EXPECT_FALSE(get->inProgress());
    // The length counts bytes, not characters: two characters of three UTF-8 bytes each make 6.
    EXPECT_EQ(get->contentLength(), 6u);
}

TEST_F(HTTPRequestBasicsTest, ASynchronousRequestLeavesTheCallersLoopAsItFoundIt) {
    // The request's own wait looks for its answer before it sleeps; the
    // calling thread's loop keeps its own setting afterwards, whatever it was.
    server.route("/hello", [](const TestHttpRequest&) { return TestHttpReply::text("hi"); });
    // Both values are needed. With 0 alone, a request that reset the setting to zero would go
    // unnoticed; with 900 the same mistake shows.
    for (std::chrono::microseconds callers : {std::chrono::microseconds{0}, std::chrono::microseconds{900}}) {
        core::setRunLoopSpinBeforeSleep(callers);
        auto get = request("/hello");
        get->startSynchronous();
        EXPECT_EQ(get->responseString(), "hi");
        EXPECT_EQ(core::runLoopSpinBeforeSleep(), callers);
    }
    // The setting outlives the requests, so it is put back to zero for whatever uses this loop
    // next.
    core::setRunLoopSpinBeforeSleep(std::chrono::microseconds{0});
}

TEST_F(HTTPRequestBasicsTest, AsynchronousCallbacksArriveOnTheMainThreadInOrder) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("body"); });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto get = request("/a");
    get->setDelegate(delegate);
    // The blocks hold this vector by reference, so it has to outlive their calls. It is kept apart
    // from the delegate's events so that the two ways of reporting are each checked for order.
    std::vector<std::string> blocks;
    get->setStartedBlock([&] { blocks.push_back("started"); });
    get->setHeadersReceivedBlock([&](const core::Value&) { blocks.push_back("headers"); });
    // A call on the wrong thread records a different word, so the comparison of the list below
    // checks the thread as well as the order.
    get->setCompletionBlock(
        [&] { blocks.push_back(core::RunLoop::isMainThread() ? "finished" : "off main"); });
    get->setFailedBlock([&] { blocks.push_back("failed"); });
    get->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(blocks, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_TRUE(delegate->allOnMainThread);
    EXPECT_EQ(delegate->lastHeaders["Content-Length"].asString(), "4");
    EXPECT_EQ(text(get->responseData()), "body");
    EXPECT_TRUE(get->isFinished());
}

// "Started" waits a moment for the next report to share its trip to the main
// thread; when the answer is slow it still comes by itself, alone and first.
TEST_F(HTTPRequestBasicsTest, StartedArrivesByItselfWhileTheAnswerIsHeld) {
    server.route("/held", [](const TestHttpRequest&) { return TestHttpReply::text("late"); });
    server.holdReplies("/held");
    auto delegate = std::make_shared<RecordingDelegate>();
    auto get = request("/held");
    get->setDelegate(delegate);
    get->startAsynchronous();
    // Once the server has the request, only the held reply can keep the headers back, so the list
    // checked next must hold "started" and nothing else.
    ASSERT_TRUE(server.waitForRequests(1, 5));

    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->has("started"); }, 5));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"started"}));

    // The release has to come before the wait for an outcome; while the reply is held there is
    // none to wait for.
    server.releaseReplies("/held");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_TRUE(delegate->allOnMainThread);
}

TEST_F(HTTPRequestBasicsTest, SynchronousRequestFromAnotherThreadReportsOnTheMainThread) {
    server.route("/v", [](const TestHttpRequest&) { return TestHttpReply::text("version"); });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto get = request("/v");
    get->setDelegate(delegate);
    std::string seenByCaller;
    // The main loop is not spun until after the join. The synchronous call must therefore return
    // without waiting for its reports to be delivered, or the join would never end.
    std::thread background([&] {
        get->startSynchronous();
        seenByCaller = get->responseString().value_or("<none>");
    });
    background.join();
    // The join also makes the string safe to read here, since the other thread wrote it. The
    // delegate's events are collected only afterwards, by spinning.
    EXPECT_EQ(seenByCaller, "version");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_TRUE(delegate->allOnMainThread);
}

TEST_F(HTTPRequestBasicsTest, RequestWithoutHostFailsWithCodeFiveOnTheMainThread) {
    // The cases are a scheme with nothing after it, text that is no address, a bare path, and an
    // address that has a host but a scheme other than HTTP. All four must fail in the same way.
    for (std::string address : {"http://", "no scheme here", "/relative/path", "ftp://example.com/file"}) {
        SCOPED_TRACE(address);
        auto delegate = std::make_shared<RecordingDelegate>();
        auto bad = HTTPRequest::requestWithURL(address);
        bad->setDelegate(delegate);
        bad->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        // No "started" comes before the failure: the request is turned down before it counts as
        // begun.
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"failed"}));
        EXPECT_TRUE(delegate->allOnMainThread);
        // The count is asserted, not just expected, because the lines below index the first
        // element.
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].domain, "HTTPRequestErrorDomain");
        EXPECT_EQ(delegate->errors[0].code, 5);
        EXPECT_EQ(delegate->errors[0].message, "Unable to create request (bad url?)");
        EXPECT_TRUE(bad->isFinished());
    }
}

TEST_F(HTTPRequestBasicsTest, BodyDecidesTheMethodAndLength) {
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::text("ok"); });
    // One row: the method and body given to the request, then the method and Content-Length the
    // server should see. An empty contentLength means that the header must be absent, not that it
    // is "0".
    struct Case {
        std::string method;
        std::string body;
        std::string sentMethod;
        std::optional<std::string> contentLength;
    };
    // A body turns GET and DELETE into POST, while PUT keeps its name: DELETE with "ab" arrives as
    // POST with length 2. Without a body the method stays as given and no length is sent, even for
    // POST.
    for (const Case& c : std::vector<Case>{{"GET", "x", "POST", "1"},
                                           {"GET", "", "GET", std::nullopt},
                                           {"PUT", "abc", "PUT", "3"},
                                           {"DELETE", "ab", "POST", "2"},
                                           {"POST", "", "POST", std::nullopt}}) {
        SCOPED_TRACE(c.method + " with " + std::to_string(c.body.size()) + " bytes");
        auto req = request("/m");
        req->setRequestMethod(c.method);
        // For the empty rows nothing is appended at all, so they test a request that was never
        // given a body.
        if (!c.body.empty())
            req->appendPostData(core::bytesFromString(c.body));
        req->startSynchronous();
        ASSERT_FALSE(req->error());
        auto seen = server.lastRequest();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->method, c.sentMethod);
        EXPECT_EQ(seen->body, c.body);
        EXPECT_EQ(seen->header("Content-Length"), c.contentLength);
    }
}

TEST_F(HTTPRequestBasicsTest, PostAndPutSwitchPersistentConnectionsOffForGood) {
    auto req = request("/p");
    EXPECT_TRUE(req->shouldAttemptPersistentConnection());
    req->setRequestMethod("POST");
    EXPECT_FALSE(req->shouldAttemptPersistentConnection());
    // Going back to GET does not bring persistence back; the switch works in one direction only.
    // No request is sent here, as setting the method is enough.
    req->setRequestMethod("GET");
    EXPECT_FALSE(req->shouldAttemptPersistentConnection());
}

TEST_F(HTTPRequestBasicsTest, DefaultHeadersGoOutWithTheCallersOwn) {
    server.route("/h", [](const TestHttpRequest&) { return TestHttpReply::text("ok"); });
    HTTPRequest::setDefaultUserAgentString(std::nullopt);
    // With no string set there is still a default agent. It is read before the request starts and
    // then compared with what was sent.
    std::string expectedAgent = HTTPRequest::defaultUserAgentString().value_or("<none>");

    auto plain = request("/h");
    plain->startSynchronous();
    auto seen = server.lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->header("User-Agent"), expectedAgent);
    EXPECT_EQ(seen->header("Accept-Encoding"), "gzip");
    EXPECT_TRUE(seen->header("Host"));

    // A caller's agent is kept; "Accept-Encoding" is the engine's while it
    // allows compressed replies.
    auto custom = request("/h");
    custom->addRequestHeader("User-Agent", "Custom/1.0");
    custom->addRequestHeader("Accept-Encoding", "identity");
    custom->addRequestHeader("X-Token", "t");
    custom->startSynchronous();
    seen = server.lastRequest();
    EXPECT_EQ(seen->header("User-Agent"), "Custom/1.0");
    EXPECT_EQ(seen->header("Accept-Encoding"), "gzip");
    EXPECT_EQ(seen->header("X-Token"), "t");
}

TEST_F(HTTPRequestBasicsTest, DefaultUserAgentNamesTheAppVersionDeviceAndLocale) {
    DefaultUserAgent::Facts facts;
    facts.bundleName = "Lirvo";
    facts.shortVersion = "2.1";
    facts.bundleVersion = "7";
    facts.deviceModel = "iPhone";
    facts.systemName = "iPhone OS";
    facts.systemVersion = "7.0";
    facts.localeIdentifier = "zh_CN";
    // The build version differs from the short version, so it is added as "rv:7".
    EXPECT_EQ(DefaultUserAgent::compose(facts), "Lirvo 2.1 rv:7 (iPhone; iPhone OS 7.0; zh_CN)");

    // Equal versions are written once, without "rv:". With the short version gone, the bundle
    // version takes its place, so both checks expect the same text.
    facts.bundleVersion = "2.1";
    EXPECT_EQ(DefaultUserAgent::compose(facts), "Lirvo 2.1 (iPhone; iPhone OS 7.0; zh_CN)");
    facts.shortVersion.reset();
    EXPECT_EQ(DefaultUserAgent::compose(facts), "Lirvo 2.1 (iPhone; iPhone OS 7.0; zh_CN)");

    // A display name wins, and its UTF-8 bytes are read as Latin-1 characters.
    facts.displayName = "艺";
    // The character's UTF-8 bytes are E8 89 BA. Each is taken as one Latin-1 character and encoded
    // again as two bytes: C3 A8, C2 89, C2 BA. Three bytes become six.
    EXPECT_EQ(DefaultUserAgent::compose(facts),
              "\xC3\xA8\xC2\x89\xC2\xBA 2.1 (iPhone; iPhone OS 7.0; zh_CN)");

    facts.displayName.reset();
    facts.bundleName.reset();
    // With neither a display name nor a bundle name there is no agent at all, whatever the other
    // facts say.
    EXPECT_FALSE(DefaultUserAgent::compose(facts));

    EXPECT_EQ(DefaultUserAgent::modelForMachine("iPhone6,1"), "iPhone");
    EXPECT_EQ(DefaultUserAgent::modelForMachine("iPad4,1"), "iPad");
    EXPECT_EQ(DefaultUserAgent::modelForMachine("iPod5,1"), "iPod touch");

    // This bundle: "Lirvo" with the device facts' defaults.
    HTTPRequest::setDefaultUserAgentString(std::nullopt);
    std::string agent = HTTPRequest::defaultUserAgentString().value_or("<none>");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The version that follows the name is left unchecked.
    EXPECT_EQ(agent.rfind("Lirvo ", 0), 0u) << agent;
    EXPECT_NE(agent.find("(iPhone; iPhone OS 7.0; zh_CN)"), std::string::npos) << agent;
}

TEST_F(HTTPRequestBasicsTest, CookiesGoOutInOrderInOneHeader) {
    server.route("/set", [](const TestHttpRequest&) {
        return TestHttpReply::text("set").withCookie("session=s1; Path=/").withCookie("theme=dark; Path=/");
    });
    server.route("/c", [](const TestHttpRequest&) { return TestHttpReply::text("ok"); });

    auto own = request("/c");
    // Persistence off keeps stored cookies out of the header; cookies set on the request itself
    // are still sent, in the order of the list.
    own->setUseCookiePersistence(false);
    net::Cookie a;
    a.name = "a";
    a.value = "1";
    net::Cookie b;
    b.name = "b";
    b.value = "2";
    own->setRequestCookies({a, b});
    own->startSynchronous();
    EXPECT_EQ(server.lastRequest()->header("Cookie"), "a=1; b=2");

    // Cookies a server set come back with the next request to it.
    auto setter = request("/set");
    // This request has to finish before the next one starts, because its reply is what fills the
    // cookie store.
    setter->startSynchronous();
    ASSERT_EQ(setter->responseCookies().size(), 2u);
    auto next = request("/c");
    next->startSynchronous();
    // The exact match also shows that a and b, set by hand on the first request, were not carried
    // over.
    EXPECT_EQ(server.lastRequest()->header("Cookie"), "session=s1; theme=dark");

    // The store still holds both cookies, but with persistence off the header is missing
    // altogether, not empty.
    auto without = request("/c");
    without->setUseCookiePersistence(false);
    without->startSynchronous();
    EXPECT_FALSE(server.lastRequest()->header("Cookie"));
}

TEST_F(HTTPRequestBasicsTest, HeaderThatCouldForgeALineIsRefused) {
    server.route("/x", [](const TestHttpRequest&) { return TestHttpReply::text("ok"); });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/x");
    req->setDelegate(delegate);
    // Sent as it stands, the CR LF would end this header line and start a second one. The request
    // fails with code 5, the same as for a bad address, and nothing reaches the server.
    req->addRequestHeader("X-Evil", "1\r\nX-Injected: yes");
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 5);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(HTTPRequestBasicsTest, DelegateThatIsGoneIsNeverCalled) {
    server.route("/d", [](const TestHttpRequest&) { return TestHttpReply::text("ok"); });
    auto delegate = std::make_shared<RecordingDelegate>();
    std::weak_ptr<RecordingDelegate> watch = delegate;
    auto req = request("/d");
    req->setDelegate(delegate);
    bool completed = false;
    req->setCompletionBlock([&] { completed = true; });
    delegate.reset();
    // The test held the only strong reference. Had the request kept one of its own, the delegate
    // would still be alive here.
    ASSERT_TRUE(watch.expired());
    req->startAsynchronous();
    // The delegate can no longer report an outcome, so the completion block serves as the signal
    // that the request is done.
    ASSERT_TRUE(support::spinMainUntil([&] { return completed; }, 5));
    EXPECT_TRUE(req->isFinished());
}

TEST_F(HTTPRequestBasicsTest, ClearDelegatesAndCancelSilencesEverything) {
    server.route("/slow", [](const TestHttpRequest&) { return TestHttpReply::text("late"); });
    server.holdReplies("/slow");
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/slow");
    req->setDelegate(delegate);
    int blockCalls = 0;
    req->setCompletionBlock([&] { ++blockCalls; });
    req->setFailedBlock([&] { ++blockCalls; });
    req->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, 5));
    support::spinMainUntil([&] { return delegate->has("started"); }, 5);
    req->clearDelegatesAndCancel();
    // Neither the delegate nor the blocks will speak after the clear, so the request's own state
    // is polled instead.
    ASSERT_TRUE(support::spinMainUntil([&] { return req->isFinished(); }, 5));
    // The reply leaves only now, after the cancel: nothing of it is heard.
    server.releaseReplies("/slow");
    // Spinning gives a stray callback time to arrive; without it the zero counts below would prove
    // little.
    support::spinMainFor(0.1);
    EXPECT_EQ(delegate->outcomes(), 0);
    EXPECT_EQ(blockCalls, 0);
    // Only the callbacks are silenced. The request itself still records the cancellation, as error
    // code 4.
    ASSERT_TRUE(req->error());
    EXPECT_EQ(req->error()->code, 4);
    EXPECT_TRUE(req->isCancelled());
}

TEST_F(HTTPRequestBasicsTest, CancelReportsOnceHoweverOftenItIsCalled) {
    server.route("/never", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.neverAnswer = true;
        return reply;
    });
    server.route("/done", [](const TestHttpRequest&) { return TestHttpReply::text("ok"); });

    auto delegate = std::make_shared<RecordingDelegate>();
    auto hanging = request("/never");
    hanging->setDelegate(delegate);
    hanging->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, 5));
    // Two calls come before the failure is delivered and a third after it, which covers a repeat
    // while the report is pending and one once it is out.
    hanging->cancel();
    hanging->cancel();
    ASSERT_TRUE(waitForOutcome(*delegate));
    hanging->cancel();
    support::spinMainFor(0.1);
    // Only the last event and the number of outcomes are checked, so it does not matter which
    // reports came before the cancel.
    EXPECT_EQ(delegate->events.back(), "failed");
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_EQ(delegate->errors[0].code, 4);
    EXPECT_EQ(delegate->errors[0].message, "The request was cancelled");

    // Cancelling a request that finished changes nothing.
    auto finished = std::make_shared<RecordingDelegate>();
    auto done = request("/done");
    done->setDelegate(finished);
    done->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*finished));
    done->cancel();
    support::spinMainFor(0.1);
    EXPECT_EQ(finished->events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_FALSE(done->error());
}

TEST_F(HTTPRequestBasicsTest, CancelOfAQueuedRequestReportsAtOnceAndNothingLater) {
    server.route("/q", [](const TestHttpRequest&) { return TestHttpReply::text("ok"); });
    // A suspended queue keeps the request from starting, so the cancel meets it while it is still
    // waiting.
    HTTPRequest::sharedQueue().setSuspended(true);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto queued = request("/q");
    queued->setDelegate(delegate);
    queued->startAsynchronous();
    queued->cancel();
    ASSERT_TRUE(waitForOutcome(*delegate));
    // The failure arrives while the queue is still suspended, and without a "started", since the
    // request never ran.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"failed"}));
    EXPECT_EQ(delegate->errors[0].code, 4);

    // The queue is shared, so it must be resumed for later requests. Here it also lets the
    // cancelled request pass through and finish, with no second report and nothing sent.
    HTTPRequest::sharedQueue().setSuspended(false);
    ASSERT_TRUE(support::spinMainUntil([&] { return queued->isFinished(); }, 5));
    support::spinMainFor(0.1);
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HTTPRequestBasicsTest, ResponseStringIsEmptyForAnEmptyBodyAndNoneWithoutOne) {
    server.route("/empty", [](const TestHttpRequest&) { return TestHttpReply::text(""); });
    server.route("/latin", [](const TestHttpRequest&) {
        return TestHttpReply::text(std::string("caf\xE9", 4), "text/plain");
    });
    server.route("/badutf8", [](const TestHttpRequest&) {
        return TestHttpReply::text(std::string("\xFF\xFE", 2), "text/plain; charset=utf-8");
    });

    // This request is never started, so it has no string, unlike the next one, whose empty reply
    // gives an empty string.
    auto never = request("/empty");
    EXPECT_FALSE(never->responseString());

    auto empty = request("/empty");
    empty->startSynchronous();
    EXPECT_EQ(empty->responseString(), "");

    // Without a charset the default encoding holds: Latin-1 unless set.
    auto latin = request("/latin");
    latin->startSynchronous();
    EXPECT_EQ(latin->responseEncoding(), net::StringEncoding::kISOLatin1);
    // The single byte E9 is read as Latin-1 and comes back as UTF-8, where the last letter takes
    // two bytes.
    EXPECT_EQ(latin->responseString(), "café");

    auto bad = request("/badutf8");
    bad->startSynchronous();
    // The bytes FF and FE never occur in valid UTF-8, so decoding yields no string rather than a
    // partial one. The raw data still holds both bytes.
    EXPECT_FALSE(bad->responseString());
    EXPECT_EQ(bad->rawResponseData()->size(), 2u);
}

} // namespace
} // namespace lirvo::testing
