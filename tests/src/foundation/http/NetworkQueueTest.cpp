/*
 * Runs a NetworkQueue against the test server and checks its callbacks, counters, cancelling,
 * copying and resetting. The queue calls its selectors with its delegate, and the delegate writes
 * each call down as a short string such as "finish body7". A test adds requests to the suspended
 * queue, calls go(), then spins the main loop until "queue finished" has been recorded; the
 * callbacks arrive on the main thread, so without that spinning none would be heard. The strings
 * are built from the last part of the URL, which ties the expected texts to the route names.
 */
#include "RequestTestSupport.h"

#include "core/BlockOperation.h"
#include "foundation/http/AttemptToAddInvalidRequest.h"
#include "foundation/http/NetworkQueue.h"
#include "foundation/http/ProgressDelegate.h"

#include <memory>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

// The queue's delegate: records what the queue tells it, under the messages
// the test chose, with the last path component of each request.
class QueueDelegate : public HTTPRequestDelegate {
public:
    // The cast to a reference throws std::bad_cast when the queue hands over some other kind of
    // delegate, so a mix-up cannot pass unnoticed.
    static QueueDelegate& of(HTTPRequestDelegate& delegate) { return dynamic_cast<QueueDelegate&>(delegate); }
    // Two requests to the same route get the same name, so tests tell them apart only by counting.
    // A request without a URL gives an empty name.
    static std::string name(HTTPRequest& request) {
        return request.url() ? request.url()->lastPathComponent() : "";
    }

    // Sets every selector of the queue to record here.
    static void listenTo(NetworkQueue& queue) {
        // These lambdas capture nothing and write to the delegate they are given. The same
        // selectors therefore work for whichever QueueDelegate the queue holds, and still work
        // when a copy of the queue takes them over.
        queue.setRequestDidStartSelector(
            [](HTTPRequestDelegate& d, HTTPRequest& r) { of(d).add("start " + name(r)); });
        queue.setRequestDidReceiveResponseHeadersSelector(
            [](HTTPRequestDelegate& d, HTTPRequest& r, const core::Value&) {
                of(d).add("headers " + name(r));
            });
        queue.setRequestDidFinishSelector(
            [](HTTPRequestDelegate& d, HTTPRequest& r) { of(d).add("finish " + name(r)); });
        // The error code ends the string, as in "fail refused 1"; a failure without an error
        // object would read 0.
        queue.setRequestDidFailSelector([](HTTPRequestDelegate& d, HTTPRequest& r) {
            of(d).add("fail " + name(r) + " " + std::to_string(r.error() ? r.error()->code : 0));
        });
        queue.setQueueDidFinishSelector([](HTTPRequestDelegate& d, NetworkQueue& q) {
            of(d).add("queue finished");
            // Read inside the callback, so a test can check that the count has already dropped to
            // 0 when the end is announced.
            of(d).countAtQueueEnd = q.requestsCount();
        });
    }

    // Matches only at the start of an event: "finish" counts every finished request but not "queue
    // finished", while "finish body7" counts one route. A short prefix such as "finish body1"
    // would also match "finish body1000".
    int count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }
    void add(std::string event) {
        // A call on another thread is still recorded and only clears the flag, which then stays
        // false for the rest of the test.
        if (!core::RunLoop::isMainThread())
            allOnMainThread = false;
        events.push_back(std::move(event));
    }

    std::vector<std::string> events;
    // -1 means the end was never announced, as distinct from an end with 0 requests left.
    int countAtQueueEnd{-1};
    bool allOnMainThread{true};
};

// Keeps every value in order, so a test can check the starting value, the upper bound of all
// values and the last one.
class Indicator final : public ProgressDelegate {
public:
    void setProgress(float progress) override { values.push_back(progress); }
    std::vector<float> values;
};

// The second base class is what makes a queue say it answers authentication questions; a plain
// QueueDelegate leaves both answers false.
class AnsweringDelegate final : public QueueDelegate, public HTTPRequestAuthenticationDelegate {
public:
    void authenticationNeededForRequest(HTTPRequest&) override { add("server credentials"); }
    void proxyAuthenticationNeededForRequest(HTTPRequest&) override { add("proxy credentials"); }
};

class NetworkQueueTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        // A request to this route never ends by itself, so the test decides how it ends: cancelled
        // by the queue or by hand.
        server.route("/silent", [](const TestHttpRequest&) {
            TestHttpReply reply;
            reply.neverAnswer = true;
            return reply;
        });
        // The route name gives the body size: /body7 answers with seven 'b' characters. The three
        // sizes add up to 3507, the total the accurate progress test expects.
        for (std::size_t size : {1000u, 2500u, 7u}) {
            server.route("/body" + std::to_string(size), [size](const TestHttpRequest&) {
                return TestHttpReply::text(std::string(size, 'b'));
            });
        }
        queue = NetworkQueue::queue();
        // The queue keeps only a weak link to its delegate, so the fixture's own pointer is what
        // keeps the delegate alive.
        queue->setDelegate(delegate);
        QueueDelegate::listenTo(*queue);
    }
    // Covers only what is in requests. A request that a test hands straight to a queue must come
    // to its end within that test.
    void TearDown() override {
        // Requests left waiting on a silent server end here.
        for (auto& request : requests)
            request->clearDelegatesAndCancel();
        RequestTest::TearDown();
    }

    // The request is also stored in the fixture, so it outlives the queue and TearDown can cancel
    // it.
    std::shared_ptr<HTTPRequest> add(const std::string& address) {
        auto request = HTTPRequest::requestWithURL(address);
        requests.push_back(request);
        queue->addOperation(request);
        return request;
    }
    // Waits for the first end only. A test that runs the same queue again must wait for a count of
    // 2 itself, because this condition would already be true. Returns false when the time runs
    // out.
    bool waitForQueueEnd(double seconds = 5) {
        bool ended = support::spinMainUntil([&] { return delegate->count("queue finished") > 0; }, seconds);
        support::spinMainFor(0.05); // a second end or late callback would show
        return ended;
    }
    // Counts what reached the server, so it also sees requests that the queue does not report to
    // its delegate.
    int hits(const std::string& method) const {
        int count = 0;
        for (const TestHttpRequest& request : server.requests())
            count += request.method == method ? 1 : 0;
        return count;
    }

    support::ManualClock clock;
    std::shared_ptr<QueueDelegate> delegate = std::make_shared<QueueDelegate>();
    std::shared_ptr<NetworkQueue> queue;
    std::vector<std::shared_ptr<HTTPRequest>> requests;
};

// Requests added before go() are counted but not sent.
TEST_F(NetworkQueueTest, NewQueueWaitsForGo) {
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 4);
    EXPECT_TRUE(queue->shouldCancelAllRequestsOnFailure());
    EXPECT_FALSE(queue->showAccurateProgress());

    auto request = add(server.url("/body7"));
    EXPECT_EQ(queue->requestsCount(), 1);
    EXPECT_FALSE(request->queue().expired());
    // Gives a request that started too early time to reach the server, so the empty list below
    // means something.
    support::spinMainFor(0.1);
    EXPECT_TRUE(server.requests().empty());

    queue->go();
    ASSERT_TRUE(waitForQueueEnd());
    // Comparing the whole list fixes the order and also rules out any extra or repeated callback.
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"start body7", "headers body7", "finish body7", "queue finished"}));
    EXPECT_EQ(delegate->countAtQueueEnd, 0);
    EXPECT_TRUE(delegate->allOnMainThread);
    EXPECT_EQ(request->responseString(), std::string(7, 'b'));
}

// The refused address fails at once, which sets off the cancelling. The silent requests could
// never finish on their own, so the first queue reaches its end only if the failure cancels them.
TEST_F(NetworkQueueTest, FirstFailureCancelsTheRestOrLeavesThemRunning) {
    // On: the two that are still waiting are cancelled and fail in turn.
    add("http://127.0.0.1:1/refused");
    add(server.url("/silent"));
    add(server.url("/silent"));
    queue->go();
    ASSERT_TRUE(waitForQueueEnd());
    // Code 1 belongs to the refused connection and code 4 to the two cancelled requests. A
    // cancelled request still reports its failure, so there are three failures in all before the
    // end.
    EXPECT_EQ(delegate->count("fail refused 1"), 1);
    EXPECT_EQ(delegate->count("fail silent 4"), 2);
    EXPECT_EQ(delegate->count("queue finished"), 1);
    EXPECT_EQ(delegate->count("finish"), 0);
    EXPECT_EQ(delegate->events.back(), "queue finished");
    EXPECT_EQ(queue->requestsCount(), 0);

    // Off: the others finish.
    auto other = NetworkQueue::queue();
    // A delegate of its own keeps this queue's events apart from those recorded above. The local
    // pointer must live until the queue has ended, since the queue does not own it.
    auto watching = std::make_shared<QueueDelegate>();
    other->setDelegate(watching);
    QueueDelegate::listenTo(*other);
    other->setShouldCancelAllRequestsOnFailure(false);
    for (std::string address :
         {std::string("http://127.0.0.1:1/refused"), server.url("/body1000"), server.url("/body7")})
        other->addOperation(HTTPRequest::requestWithURL(address));
    other->go();
    ASSERT_TRUE(support::spinMainUntil([&] { return watching->count("queue finished") > 0; }, 5));
    support::spinMainFor(0.05);
    // The events are counted rather than compared as a list, since requests that run side by side
    // may finish in any order. Only the place of the last event is fixed.
    EXPECT_EQ(watching->count("fail refused 1"), 1);
    EXPECT_EQ(watching->count("finish body1000"), 1);
    EXPECT_EQ(watching->count("finish body7"), 1);
    EXPECT_EQ(watching->count("queue finished"), 1);
    EXPECT_EQ(watching->events.back(), "queue finished");
}

TEST_F(NetworkQueueTest, AccurateProgressAsksForSizesFirstAndSumsToTheBodies) {
    auto downloads = std::make_shared<Indicator>();
    // Must come before the requests are added: the HEAD requests are created as each GET joins the
    // waiting queue, not when it starts.
    queue->setShowAccurateProgress(true);
    queue->setDownloadProgressDelegate(downloads);
    ASSERT_EQ(downloads->values, std::vector<float>{0.0f}); // a new indicator starts at 0

    add(server.url("/body1000"));
    add(server.url("/body2500"));
    add(server.url("/body7"));
    // One HEAD request per GET, asked first.
    ASSERT_EQ(queue->operationCount(), 6u);
    // operations() holds both kinds while requestsCount() leaves out the HEAD requests, hence 6
    // operations but 3 requests.
    int heads = 0;
    for (auto& operation : queue->operations()) {
        auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
        if (request->requestMethod() == "HEAD") {
            ++heads;
            // The priority puts the size questions ahead of the downloads, and mainRequest() is
            // what links a HEAD request to another request.
            EXPECT_EQ(request->queuePriority(), 10);
            EXPECT_TRUE(request->mainRequest());
        }
    }
    EXPECT_EQ(heads, 3);
    EXPECT_EQ(queue->requestsCount(), 3);

    queue->go();
    ASSERT_TRUE(waitForQueueEnd());
    // The server did see the HEAD requests, although the delegate hears of only three starts and
    // three finishes.
    EXPECT_EQ(hits("HEAD"), 3);
    EXPECT_EQ(hits("GET"), 3);
    // HEAD requests report nothing of their own.
    EXPECT_EQ(delegate->count("start"), 3);
    EXPECT_EQ(delegate->count("finish"), 3);
    // 1000 + 2500 + 7 bytes: the bodies of the GET requests, with nothing added for the HEAD
    // requests.
    EXPECT_EQ(queue->totalBytesToDownload(), 3507u);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 3507u);
    ASSERT_FALSE(downloads->values.empty());
    EXPECT_FLOAT_EQ(downloads->values.back(), 1.0f);
    for (float value : downloads->values)
        EXPECT_LE(value, 1.0f);

    // A GET added once the queue runs gets no HEAD request.
    // (It may already have run by the time we look: the queue is going.)
    add(server.url("/body7"));
    // 1 if the GET is still there, 0 if it has already finished; 2 would mean that a HEAD request
    // had joined it.
    EXPECT_LE(queue->operationCount(), 1u);
    // The queue announces its end once for each time it runs empty, so this second run brings the
    // count to 2.
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->count("queue finished") == 2; }, 5));
    EXPECT_EQ(hits("GET"), 4);
    EXPECT_EQ(hits("HEAD"), 3);
}

// Without the sizes, a request counts as 1 in both totals whatever its body: five bodies of 2500
// bytes give 5, not 12500.
TEST_F(NetworkQueueTest, WithoutAccurateProgressEachRequestIsOneUnit) {
    auto downloads = std::make_shared<Indicator>();
    queue->setDownloadProgressDelegate(downloads);
    for (int i = 0; i < 5; ++i)
        add(server.url("/body2500"));
    EXPECT_EQ(queue->totalBytesToUpload(), 5u);
    EXPECT_EQ(queue->totalBytesToDownload(), 5u);
    EXPECT_EQ(queue->operationCount(), 5u);
    queue->go();
    ASSERT_TRUE(waitForQueueEnd());
    EXPECT_EQ(hits("HEAD"), 0);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 5u);
    EXPECT_FLOAT_EQ(downloads->values.back(), 1.0f);

    // The queue has already run empty, so this checks that cancelling also sets the totals and the
    // progress back to 0.
    queue->cancelAllOperations();
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 0u);
    EXPECT_EQ(queue->totalBytesToUpload(), 0u);
}

TEST_F(NetworkQueueTest, UploadProgressSumsTheBodiesSent) {
    // Answers with the number of bytes it received, so the response text shows whether the whole
    // body arrived.
    server.route("/upload", [](const TestHttpRequest& request) {
        return TestHttpReply::text(std::to_string(request.body.size()));
    });
    auto uploads = std::make_shared<Indicator>();
    queue->setShowAccurateProgress(true);
    queue->setUploadProgressDelegate(uploads);
    // The body is attached before the request joins the queue, so add() cannot be used here. The
    // queue knows the sum, 300000 + 5000, before go().
    for (std::size_t size : {300000u, 5000u}) {
        auto request = HTTPRequest::requestWithURL(server.url("/upload"));
        request->appendPostData(core::bytesFromString(std::string(size, 'u')));
        requests.push_back(request);
        queue->addOperation(request);
    }
    EXPECT_EQ(queue->totalBytesToUpload(), 305000u);
    EXPECT_EQ(hits("HEAD"), 0);
    queue->go();
    ASSERT_TRUE(waitForQueueEnd());
    EXPECT_EQ(requests[0]->responseString(), "300000");
    EXPECT_EQ(queue->bytesUploadedSoFar(), queue->totalBytesToUpload());
    EXPECT_FLOAT_EQ(uploads->values.back(), 1.0f);
}

// The first request gets its own delegate, so its failure can still be seen once the queue is
// gone.
TEST_F(NetworkQueueTest, DestroyedQueueHearsNothingMore) {
    auto first = add(server.url("/silent"));
    auto second = add(server.url("/silent"));
    auto own = std::make_shared<RecordingDelegate>();
    first->setDelegate(own);
    queue->go();
    // Both requests must be running when the queue goes away, or the test would only cover waiting
    // ones.
    ASSERT_TRUE(server.waitForRequests(2, 5));
    // Lets callbacks that are already on their way arrive, so that they are included in the number
    // taken next.
    support::spinMainFor(0.05);
    const std::size_t heard = delegate->events.size();
    std::weak_ptr<NetworkQueue> gone = queue;
    queue.reset();
    // Shows that the fixture held the last owning pointer: running requests do not keep their
    // queue alive.
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(first->queue().lock());
    EXPECT_FALSE(second->queue().lock());

    first->cancel();
    second->cancel();
    ASSERT_TRUE(waitForOutcome(*own));
    EXPECT_EQ(own->events.back(), "failed");
    // Neither of the two cancellations reached the old queue's delegate.
    EXPECT_EQ(delegate->events.size(), heard);
}

TEST_F(NetworkQueueTest, RedirectIsConfirmedOnlyWithASelector) {
    server.route("/from",
                 [&](const TestHttpRequest&) { return TestHttpReply::redirect(302, server.url("/body7")); });

    // No redirect selector: the queue claims nothing and the redirect is followed.
    auto followed = add(server.url("/from"));
    queue->go();
    ASSERT_TRUE(waitForQueueEnd());
    EXPECT_EQ(delegate->count("finish"), 1);
    EXPECT_EQ(followed->responseString(), std::string(7, 'b'));
    // After a followed redirect, url() gives the target and no longer the address the request was
    // made with.
    EXPECT_EQ(followed->url()->path(), "/body7");

    // With one, the delegate is asked and continues the redirect itself.
    std::vector<std::string> asked;
    // The lambda holds a reference to the local list, so the redirected request has to end before
    // this test returns.
    queue->setRequestWillRedirectSelector(
        [&](HTTPRequestDelegate&, HTTPRequest& request, const core::Url& url) {
            asked.push_back(url.path());
            request.redirectToURL(url);
        });
    EXPECT_TRUE(queue->wantsToConfirmRedirects());
    auto confirmed = add(server.url("/from"));
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->count("queue finished") == 2; }, 5));
    // Asked once, with the target of the redirect and not the address it came from.
    EXPECT_EQ(asked, std::vector<std::string>{"/body7"});
    EXPECT_EQ(confirmed->responseString(), std::string(7, 'b'));

    // A selector without a delegate claims nothing either.
    queue->setDelegate({});
    // The selector is still set here, so the answer depends on both the selector and the delegate.
    EXPECT_FALSE(queue->wantsToConfirmRedirects());
}

TEST_F(NetworkQueueTest, OnlyRequestsMayJoin) {
    auto block = core::BlockOperation::create([] {});
    try {
        queue->addOperation(block);
        // Reached only if addOperation returned normally.
        FAIL() << "no exception";
    } catch (const AttemptToAddInvalidRequest& e) {
        EXPECT_STREQ(e.name(), "AttemptToAddInvalidRequest");
        EXPECT_STREQ(e.reason(), "Attempted to add an object that was not an HTTPRequest to an NetworkQueue");
    }
    // The refused operation leaves no trace in either count.
    EXPECT_EQ(queue->requestsCount(), 0);
    EXPECT_EQ(queue->operationCount(), 0u);
    queue->addHEADOperation(block); // ignored
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(NetworkQueueTest, CopyAndReset) {
    auto uploads = std::make_shared<Indicator>();
    queue->setUploadProgressDelegate(uploads);
    queue->setShowAccurateProgress(true);
    queue->setShouldCancelAllRequestsOnFailure(false);
    queue->setUserInfo(core::Value::dictionary({{"screen", "list"}}));
    // It does nothing because /body7 never redirects; it is there so that the copy and the reset
    // queue can be asked about it.
    queue->setRequestWillRedirectSelector([](HTTPRequestDelegate&, HTTPRequest&, const core::Url&) {});
    add(server.url("/body7"));
    queue->go();

    // Taken while the original is running, to show that a copy takes over the settings but neither
    // the requests nor the running state.
    auto copy = queue->copy();
    EXPECT_TRUE(copy->isSuspended());
    EXPECT_EQ(copy->operationCount(), 0u);
    EXPECT_EQ(copy->requestsCount(), 0);
    EXPECT_EQ(copy->delegate().lock(), delegate);
    EXPECT_EQ(copy->uploadProgressDelegate().lock(), uploads);
    EXPECT_TRUE(copy->showAccurateProgress());
    EXPECT_FALSE(copy->shouldCancelAllRequestsOnFailure());
    EXPECT_EQ(copy->userInfo()["screen"].asString(), "list");
    // Equal content in a separate object, so the two queues do not share one dictionary.
    EXPECT_FALSE(copy->userInfo().isSameObject(queue->userInfo()));
    EXPECT_TRUE(copy->wantsToConfirmRedirects());
    // The original has to end first; the copy's end then makes the second "queue finished" at the
    // shared delegate.
    ASSERT_TRUE(waitForQueueEnd());

    // The copy tells the same delegate through the same selectors.
    copy->addOperation(HTTPRequest::requestWithURL(server.url("/body1000")));
    copy->go();
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->count("queue finished") == 2; }, 5));
    EXPECT_EQ(delegate->count("finish body1000"), 1);

    // Reset forgets the listeners (the redirect selector stays) and stops the queue.
    queue->reset();
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_FALSE(queue->delegate().lock());
    EXPECT_FALSE(queue->uploadProgressDelegate().lock());
    // reset() dropped the delegate, and a redirect selector counts only together with one. It is
    // set again so that the next line can show that the selector survived.
    queue->setDelegate(delegate);
    EXPECT_TRUE(queue->wantsToConfirmRedirects());
    std::size_t before = delegate->events.size();
    add(server.url("/body7"));
    queue->go();
    // No "queue finished" can arrive without its selector, so the test watches the request count
    // instead.
    ASSERT_TRUE(support::spinMainUntil([&] { return queue->requestsCount() == 0; }, 5));
    support::spinMainFor(0.05);
    EXPECT_EQ(delegate->events.size(), before); // no selector left to send
}

// The request is never sent; the questions are put to the queue directly. With a plain delegate
// the question is dropped without an event.
TEST_F(NetworkQueueTest, AuthenticationQuestionsGoOnlyToADelegateThatAnswersThem) {
    auto request = HTTPRequest::requestWithURL(server.url("/body7"));
    EXPECT_FALSE(queue->answersAuthentication());
    EXPECT_FALSE(queue->answersProxyAuthentication());
    queue->authenticationNeededForRequest(*request);
    EXPECT_TRUE(delegate->events.empty());

    auto answering = std::make_shared<AnsweringDelegate>();
    // The answers follow the current delegate, so replacing it is enough to change them.
    queue->setDelegate(answering);
    EXPECT_TRUE(queue->answersAuthentication());
    EXPECT_TRUE(queue->answersProxyAuthentication());
    queue->authenticationNeededForRequest(*request);
    queue->proxyAuthenticationNeededForRequest(*request);
    EXPECT_EQ(answering->events, (std::vector<std::string>{"server credentials", "proxy credentials"}));
}

} // namespace
} // namespace lirvo::testing
