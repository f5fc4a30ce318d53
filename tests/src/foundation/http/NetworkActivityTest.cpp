#include "RequestTestSupport.h"

#include "foundation/http/NetworkActivity.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

// The indicator's half-second delay is the engine's own time: the manual
// clock drives it. "/slow" replies are held until the test releases them.
class NetworkActivityTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        server.route("/slow", [](const TestHttpRequest&) { return TestHttpReply::text("x"); });
        server.holdReplies("/slow");
        server.route("/fast", [](const TestHttpRequest&) { return TestHttpReply::text("x"); });
        // An earlier test's last stream may have left the indicator waiting out its delay.
        NetworkActivity::shared().setShouldUpdateNetworkActivityIndicator(true); // the default
        NetworkActivity::shared().hideNetworkActivityIndicator();
        NetworkActivity::shared().setIndicatorHandler([this](bool visible) { shown.push_back(visible); });
    }
    void TearDown() override {
        NetworkActivity::shared().setIndicatorHandler({});
        RequestTest::TearDown();
    }

    std::shared_ptr<RecordingDelegate> start(std::string_view path) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = request(path);
        req->setDelegate(delegate);
        req->startAsynchronous();
        requests.push_back(req);
        return delegate;
    }

    support::ManualClock clock;
    std::vector<bool> shown; // what the status bar was told, in order
    std::vector<std::shared_ptr<HTTPRequest>> requests;
};

TEST_F(NetworkActivityTest, IndicatorGoesOffHalfASecondAfterTheLastStream) {
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    auto delegate = start("/slow");
    ASSERT_TRUE(support::spinMainUntil([] { return HTTPRequest::isNetworkInUse(); }, 5));
    EXPECT_TRUE(NetworkActivity::shared().isIndicatorVisible());
    server.releaseReplies("/slow");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    EXPECT_TRUE(NetworkActivity::shared().isIndicatorVisible());

    clock.advance(0.4);
    support::spinMainFor(0.05);
    EXPECT_TRUE(NetworkActivity::shared().isIndicatorVisible());
    clock.advance(0.2);
    ASSERT_TRUE(support::spinMainUntil([] { return !NetworkActivity::shared().isIndicatorVisible(); }, 5));
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(NetworkActivityTest, BackToBackRequestsKeepTheIndicatorOn) {
    auto first = start("/fast");
    ASSERT_TRUE(waitForOutcome(*first));
    clock.advance(0.3);
    auto second = start("/slow");
    ASSERT_TRUE(support::spinMainUntil([] { return HTTPRequest::isNetworkInUse(); }, 5));
    // The first request's hide comes due while the second stream runs.
    clock.advance(0.3);
    support::spinMainFor(0.05);
    EXPECT_TRUE(NetworkActivity::shared().isIndicatorVisible());
    server.releaseReplies("/slow");
    ASSERT_TRUE(waitForOutcome(*second));
    clock.advance(0.6);
    ASSERT_TRUE(support::spinMainUntil([] { return !NetworkActivity::shared().isIndicatorVisible(); }, 5));
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(NetworkActivityTest, WithTheFlagOffTheCountStillAnswers) {
    HTTPRequest::setShouldUpdateNetworkActivityIndicator(false);
    auto delegate = start("/slow");
    ASSERT_TRUE(support::spinMainUntil([] { return HTTPRequest::isNetworkInUse(); }, 5));
    EXPECT_FALSE(NetworkActivity::shared().isIndicatorVisible());
    server.releaseReplies("/slow");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    clock.advance(1);
    support::spinMainFor(0.05);
    EXPECT_TRUE(shown.empty());
}

// A screen that replaces its running call with a newer one asks at once whether the network is
// in use: the call it has just cancelled no longer counts, though its thread ends it later.
TEST_F(NetworkActivityTest, ACancelledRequestStopsCountingAtOnce) {
    auto delegate = start("/slow");
    ASSERT_TRUE(support::spinMainUntil([] { return HTTPRequest::isNetworkInUse(); }, 5));
    requests.back()->cancel();
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(NetworkActivity::shared().runningStreams(), 0u); // counted off once, not twice
    server.releaseReplies("/slow");

    auto next = start("/fast");
    ASSERT_TRUE(waitForOutcome(*next));
    EXPECT_EQ(next->events.back(), "finished");
    EXPECT_EQ(NetworkActivity::shared().runningStreams(), 0u);
}

TEST_F(NetworkActivityTest, RequestTheQueueStartsAtOnceIsInUseBeforeItsThreadOpensAStream) {
    // A call made right after another on the same thread sees the network in
    // use, however late the request thread gets to the first one.
    auto delegate = start("/fast");
    EXPECT_TRUE(HTTPRequest::isNetworkInUse());
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
}

TEST_F(NetworkActivityTest, RequestWaitingInTheQueueIsNotNetworkInUse) {
    HTTPRequest::sharedQueue().setSuspended(true);
    auto delegate = start("/fast");
    support::spinMainFor(0.05);
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    HTTPRequest::sharedQueue().setSuspended(false);
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
}

} // namespace
} // namespace lirvo::testing
