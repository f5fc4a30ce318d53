#include "RequestTestSupport.h"

#include "support/ManualClock.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

// Time-outs are the engine's own time: the manual clock drives them.
class HTTPRequestTimeOutTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        server.route("/silent", [](const TestHttpRequest&) {
            TestHttpReply reply;
            reply.neverAnswer = true;
            return reply;
        });
    }

    // Moves the clock past the time-out and gives the network thread's
    // status timer a turn.
    void passTime(double seconds) {
        clock.advance(seconds);
        support::spinMainFor(0.05);
    }

    support::ManualClock clock;
};

TEST_F(HTTPRequestTimeOutTest, SilentServerTimesOutAfterTheRetriesWithCodeTwo) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/silent");
    req->setTimeOutSeconds(10);
    req->setNumberOfTimesToRetryOnTimeout(2);
    req->setDelegate(delegate);
    req->startAsynchronous();

    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(server.waitForRequests(attempt, 5)) << "attempt " << attempt;
        ASSERT_TRUE(support::spinMainUntil([&] { return req->readStreamIsScheduled(); }, 5));
        passTime(9.5);
        EXPECT_EQ(delegate->outcomes(), 0);
        passTime(1.0);
        if (attempt < 3) {
            ASSERT_TRUE(
                support::spinMainUntil([&] { return req->retryCount() == static_cast<int>(attempt); }, 5));
        }
    }
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(server.requests().size(), 3u);
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 2);
    EXPECT_EQ(delegate->errors[0].message, "The request timed out");
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "started"), 3);
    EXPECT_TRUE(req->isFinished());
}

// The platform's send buffer swallows a small body at once, so nothing shows
// it left: such a request gets half as long again before it times out.
TEST_F(HTTPRequestTimeOutTest, AnUploadWhoseBufferHasNotVisiblyLeftGetsHalfAsLongAgain) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/silent");
    req->setTimeOutSeconds(10);
    req->appendPostData(core::bytesFromString("photo=1"));
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, 5));
    ASSERT_TRUE(support::spinMainUntil([&] { return req->readStreamIsScheduled(); }, 5));
    passTime(0.3); // the status check sees the body written: the silence starts now
    ASSERT_TRUE(support::spinMainUntil([&] { return req->totalBytesSent() == req->postLength(); }, 5));
    passTime(10.5);
    passTime(4.0);
    EXPECT_EQ(delegate->outcomes(), 0); // 14.5 s: a GET would have timed out
    passTime(1.0);
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 2);
}

TEST_F(HTTPRequestTimeOutTest, ZeroTimeOutNeverTimesOut) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/silent");
    req->setTimeOutSeconds(0);
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, 5));
    passTime(1000);
    passTime(1000);
    EXPECT_EQ(delegate->outcomes(), 0);
    req->cancel();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->errors.at(0).code, 4);
}

TEST_F(HTTPRequestTimeOutTest, SynchronousRequestTimesOutOnTheCallersThread) {
    auto req = request("/silent");
    req->setTimeOutSeconds(5);
    // Time moves on in steps longer than the time-out until the request is
    // over, however long the caller's loop takes to open and schedule the
    // stream: no step can come too early.
    std::thread mover([&] {
        server.waitForRequests(1, 5);
        while (!req->complete()) {
            clock.advance(6);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    req->startSynchronous();
    mover.join();
    ASSERT_TRUE(req->error());
    EXPECT_EQ(req->error()->code, 2);
}

} // namespace
} // namespace lirvo::testing
