/*
 * Sends POST requests from a URLConnection to a local test server and checks which delegate calls
 * come back and in what order. Each test sets up its routes, hands a Recorder to the new
 * connection and then spins the main loop, since the calls arrive only while that loop runs. The
 * recorder's call list is the main evidence: it tells a normal end from a failure, and a cancelled
 * connection from one that went on.
 */
#include "net/URLConnection.h"
#include "net/HttpMessage.h"
#include "support/MainLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using net::URLConnection;

// Every call the connection makes, in order.
struct Recorder final : net::URLConnectionDelegate {
    std::vector<std::string> calls;
    int status{0};
    std::string body;
    core::Error error;
    bool cancelOnResponse{false};
    std::shared_ptr<URLConnection> connection;

    // The call is logged before the cancel, so a connection cancelled here still leaves "response"
    // in the list.
    void connectionDidReceiveResponse(URLConnection& c, const net::HttpMessage& response) override {
        calls.push_back("response");
        status = response.statusCode();
        if (cancelOnResponse)
            c.cancel();
    }
    // Consecutive pieces of data share one "data" entry, so the list does not depend on how the
    // network split the body: three pieces after the response still give "response", "data". The
    // body itself collects every byte.
    void connectionDidReceiveData(URLConnection&, const core::Bytes& data) override {
        if (calls.empty() || calls.back() != "data")
            calls.push_back("data");
        body.append(data.begin(), data.end());
    }
    void connectionDidFinishLoading(URLConnection&) override { calls.push_back("finish"); }
    void connectionDidFailWithError(URLConnection&, const core::Error& e) override {
        calls.push_back("fail");
        error = e;
    }
    // Only the last entry counts, so a call arriving after the end would make this false again.
    // The empty check must come first because back() needs an element.
    bool ended() const { return !calls.empty() && (calls.back() == "finish" || calls.back() == "fail"); }
};

net::URLRequest post(const std::string& url, const std::string& body) {
    net::URLRequest request;
    request.url = url;
    request.method = "POST";
    request.headerFields = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = core::bytesFromString(body);
    return request;
}

TEST(URLConnectionTest, PostsTheBodyAndReportsResponseDataAndEndInOrder) {
    support::TestHttpServer server;
    // The reply repeats the request body after the filler, so comparing one string checks both
    // directions. The 200009 bytes do not fit one chunk of 7000; they need 29.
    server.route("/pass", [](const support::TestHttpRequest& request) {
        auto reply = support::TestHttpReply::text(std::string(200000, 'p') + request.body);
        reply.chunked = true;
        reply.chunkSize = 7000;
        return reply;
    });
    auto recorder = std::make_shared<Recorder>();
    auto connection = URLConnection::create(post(server.url("/pass"), "a=1&b=%26"), recorder);
    ASSERT_TRUE(support::spinMainUntil([&] { return recorder->ended(); }, 10));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(recorder->status, 200);
    // "%26" must return as the same three characters; decoding it on the way would break the
    // match.
    EXPECT_EQ(recorder->body, std::string(200000, 'p') + "a=1&b=%26");
    ASSERT_TRUE(server.lastRequest());
    EXPECT_EQ(server.lastRequest()->method, "POST");
    EXPECT_EQ(server.lastRequest()->header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    EXPECT_TRUE(connection->isFinished());
}

TEST(URLConnectionTest, AnErrorStatusIsAResponseNotAFailure) {
    support::TestHttpServer server;
    server.route("/pass", [](const support::TestHttpRequest&) {
        return support::TestHttpReply::withStatus(500, "broken");
    });
    auto recorder = std::make_shared<Recorder>();
    auto connection = URLConnection::create(post(server.url("/pass"), "x"), recorder);
    ASSERT_TRUE(support::spinMainUntil([&] { return recorder->ended(); }, 10));
    EXPECT_EQ(recorder->status, 500);
    // The server answered in full, so the connection ends normally and the 500 is left for the
    // delegate to judge.
    EXPECT_EQ(recorder->calls.back(), "finish");
}

TEST(URLConnectionTest, FailuresReachTheDelegate) {
    struct Case {
        const char* name;
        std::string url;
    };
    support::TestHttpServer server;
    server.route("/cut", [](const support::TestHttpRequest&) {
        auto reply = support::TestHttpReply::text(std::string(5000, 'x'));
        // 100 of 5000 bytes go out, so this failure strikes in the middle of a reply, while
        // "notaurl" names no server at all.
        reply.cutAfterBytes = 100;
        return reply;
    });
    for (const Case& c : {Case{"cut off", server.url("/cut")}, Case{"bad address", "notaurl"}}) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_shared<Recorder>();
        auto connection = URLConnection::create(post(c.url, "x"), recorder);
        ASSERT_TRUE(support::spinMainUntil([&] { return recorder->ended(); }, 10));
        // Only the last call is compared, because the cut reply may have delivered a response
        // before failing.
        EXPECT_EQ(recorder->calls.back(), "fail");
        EXPECT_FALSE(recorder->error.domain.empty());
    }
}

TEST(URLConnectionTest, CancelledConnectionsTellNothingMore) {
    support::TestHttpServer server;
    // Holding starts before the request is sent, so the reply cannot overtake the cancel.
    server.holdReplies("/held");
    server.route("/held",
                 [](const support::TestHttpRequest&) { return support::TestHttpReply::text("late"); });
    server.route("/now",
                 [](const support::TestHttpRequest&) { return support::TestHttpReply::text("body"); });

    // Cancelled while the reply is held.
    auto held = std::make_shared<Recorder>();
    auto first = URLConnection::create(post(server.url("/held"), "x"), held);
    // The stream runs on the main loop: spin it until the server holds the request.
    ASSERT_TRUE(support::spinMainUntil([&] { return server.heldRequests() == 1; }, 10));
    EXPECT_EQ(URLConnection::runningURLs(), std::vector<std::string>{server.url("/held")});
    first->cancel();
    // The URL leaves the running list within cancel() itself; the loop has not turned in between.
    EXPECT_TRUE(URLConnection::runningURLs().empty());
    // The late reply is let go only after the cancel, which gives it the chance to show up in
    // held->calls if it were still passed on.
    server.releaseReplies("/held");

    // Cancelled by its delegate on the response: no data, no end.
    auto early = std::make_shared<Recorder>();
    early->cancelOnResponse = true;
    auto second = URLConnection::create(post(server.url("/now"), "x"), early);
    // A third one shows the loop went on long enough for both to have answered.
    auto witness = std::make_shared<Recorder>();
    auto third = URLConnection::create(post(server.url("/now"), "x"), witness);
    // The early recorder stops at "response", so ended() would stay false for it; a non-empty list
    // is the sign that it was answered.
    ASSERT_TRUE(support::spinMainUntil([&] { return witness->ended() && !early->calls.empty(); }, 10));
    EXPECT_TRUE(held->calls.empty());
    EXPECT_EQ(early->calls, std::vector<std::string>{"response"});
    EXPECT_TRUE(first->isCancelled());
}

} // namespace
