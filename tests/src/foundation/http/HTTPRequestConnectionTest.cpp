#include "RequestTestSupport.h"

#include "foundation/http/NetworkThread.h"

#include <atomic>
#include <thread>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class HTTPRequestConnectionTest : public RequestTest {
protected:
    std::shared_ptr<HTTPRequest> get(std::string_view path) {
        auto req = request(path);
        req->startSynchronous();
        EXPECT_FALSE(req->error()) << (req->error() ? req->error()->message : "");
        return req;
    }
};

TEST_F(HTTPRequestConnectionTest, KeepAliveDecidesWhetherTheConnectionIsReused) {
    struct Case {
        std::string name;
        TestHttpReply reply;
        int connections;
    };
    std::vector<Case> cases = {
        {"plain HTTP/1.1", TestHttpReply::text("x"), 1},
        {"timeout=15, max=100", TestHttpReply::text("x").withHeader("Keep-Alive", "timeout=15, max=100"), 1},
        {"max=5", TestHttpReply::text("x").withHeader("Keep-Alive", "timeout=15, max=5"), 2},
        {"Connection: close", TestHttpReply::text("x").withHeader("Connection", "close"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TestHttpServer local;
        local.setFallback([&](const TestHttpRequest&) { return c.reply; });
        auto first = HTTPRequest::requestWithURL(local.url("/1"));
        first->startSynchronous();
        auto second = HTTPRequest::requestWithURL(local.url("/2"));
        second->startSynchronous();
        ASSERT_FALSE(second->error());
        EXPECT_EQ(local.acceptedConnections(), c.connections);
        EXPECT_EQ(first->connectionID(), second->connectionID());
    }
}

TEST_F(HTTPRequestConnectionTest, KeepAliveTimeoutBoundsHowLongAnIdleConnectionServes) {
    server.setFallback([](const TestHttpRequest&) {
        return TestHttpReply::text("x").withHeader("Keep-Alive", "timeout=15, max=100");
    });
    support::ManualClock clock;
    auto first = get("/1");
    EXPECT_EQ(first->persistentConnectionTimeoutSeconds(), 15);
    EXPECT_TRUE(first->connectionCanBeReused());
    clock.advance(16);
    get("/2");
    EXPECT_EQ(server.acceptedConnections(), 2);
}

TEST_F(HTTPRequestConnectionTest, ConnectionTheServerDroppedCostsOneSilentRetry) {
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::text("fine"); });
    get("/1");
    server.closeIdleConnections();

    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/2");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_EQ(req->responseString(), "fine");
    EXPECT_EQ(req->retryCount(), 1);
    EXPECT_EQ(server.acceptedConnections(), 2);
}

// The server dropped every idle connection (as a server does after its keep-alive time): the
// silent retry opens a new connection rather than taking another dropped one from the pool.
TEST_F(HTTPRequestConnectionTest, TheRetryAfterADroppedConnectionOpensANewOne) {
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::text("fine"); });
    // Two requests at once leave two idle connections in the pool.
    for (const char* path : {"/a", "/b"})
        server.holdReplies(path);
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    std::vector<std::shared_ptr<HTTPRequest>> requests;
    for (const char* path : {"/a", "/b"}) {
        delegates.push_back(std::make_shared<RecordingDelegate>());
        requests.push_back(request(path));
        requests.back()->setDelegate(delegates.back());
        requests.back()->startAsynchronous();
    }
    ASSERT_TRUE(server.waitForRequests(2, 5));
    for (const char* path : {"/a", "/b"})
        server.releaseReplies(path);
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return delegates[0]->outcomes() == 1 && delegates[1]->outcomes() == 1; }, 5));
    ASSERT_EQ(server.acceptedConnections(), 2);
    server.closeIdleConnections();

    auto later = request("/later");
    later->startSynchronous();
    ASSERT_FALSE(later->error()) << later->error()->message;
    EXPECT_EQ(later->responseString(), "fine");
    EXPECT_EQ(later->retryCount(), 1);
    EXPECT_EQ(server.acceptedConnections(), 3);
}

TEST_F(HTTPRequestConnectionTest, SecondDeadConnectionFailsWithCodeOne) {
    server.route("/1", [](const TestHttpRequest&) { return TestHttpReply::text("fine"); });
    // Every later connection is dropped without a word.
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::rawBytes(""); });
    get("/1");
    server.closeIdleConnections();

    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/2");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 1);
    EXPECT_EQ(delegate->errors[0].message, "A connection failure occurred");
    EXPECT_TRUE(delegate->errors[0].userInfo.contains("NSUnderlyingError"));
    EXPECT_EQ(req->retryCount(), 1);
}

// A stream error sends the request again only when it cannot have reached
// the server's work: a request that may go twice, on a connection reused
// from the pool, with not a byte of a reply back. The server fails the first
// request on "/2" as the case says and answers any later one.
TEST_F(HTTPRequestConnectionTest, OnlyARequestThatMayGoTwiceIsSentAgainAndOnlyAfterADeadReusedConnection) {
    const std::string halfReply = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhal";
    struct Case {
        std::string name;
        bool reused; // a first request leaves its connection in the pool
        std::string method;
        std::optional<bool> allowsResend; // none: the default
        std::string failure;              // what the server sends before it closes
        std::size_t sent;                 // how many times "/2" reached the server
    };
    const std::vector<Case> cases = {
        {"GET on a reused connection, closed with no byte", true, "GET", std::nullopt, "", 2},
        {"GET on a new connection, closed with no byte", false, "GET", std::nullopt, "", 1},
        {"GET on a reused connection, half a reply", true, "GET", std::nullopt, halfReply, 1},
        {"GET that may not go twice, reused, closed with no byte", true, "GET", false, "", 1},
        {"POST (a new connection), closed with no byte", true, "POST", std::nullopt, "", 1},
        {"POST that may go twice still needs a reused connection", true, "POST", true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TestHttpServer local;
        std::atomic<int> calls{0};
        local.route("/1", [](const TestHttpRequest&) { return TestHttpReply::text("first"); });
        local.route("/2", [&](const TestHttpRequest&) {
            return calls++ == 0 ? TestHttpReply::rawBytes(c.failure) : TestHttpReply::text("fine");
        });
        if (c.reused) {
            auto first = HTTPRequest::requestWithURL(local.url("/1"));
            first->startSynchronous();
            ASSERT_FALSE(first->error());
        }
        auto req = HTTPRequest::requestWithURL(local.url("/2"));
        req->setRequestMethod(c.method);
        if (c.allowsResend)
            req->setAllowsResend(*c.allowsResend);
        auto delegate = std::make_shared<RecordingDelegate>();
        req->setDelegate(delegate);
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(static_cast<std::size_t>(calls.load()), c.sent);
        EXPECT_EQ(delegate->outcomes(), 1);
        if (c.sent == 2) {
            EXPECT_EQ(delegate->events.back(), "finished");
            EXPECT_EQ(req->responseString(), "fine");
            EXPECT_EQ(req->retryCount(), 1);
        } else {
            ASSERT_EQ(delegate->errors.size(), 1u);
            EXPECT_EQ(delegate->errors[0].code, 1);
            EXPECT_EQ(delegate->errors[0].message, "A connection failure occurred");
            EXPECT_EQ(req->retryCount(), 0);
        }
    }
}

TEST_F(HTTPRequestConnectionTest, WhetherARequestMayGoTwiceFollowsItsMethodAndBodyUnlessSet) {
    struct Case {
        std::string name;
        std::string method;
        bool body;
        std::optional<bool> set;
        bool allows;
    };
    const std::vector<Case> cases = {
        {"GET", "GET", false, std::nullopt, true},
        {"HEAD", "HEAD", false, std::nullopt, true},
        {"POST", "POST", false, std::nullopt, false},
        {"PUT", "PUT", false, std::nullopt, false},
        {"GET with a body", "GET", true, std::nullopt, false},
        {"GET set off", "GET", false, false, false},
        {"POST set on", "POST", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto req = request("/x");
        if (c.body)
            req->appendPostData(core::bytesFromString("a=1"));
        req->setRequestMethod(c.method);
        if (c.set)
            req->setAllowsResend(*c.set);
        EXPECT_EQ(req->allowsResend(), c.allows);
        EXPECT_EQ(req->copy()->allowsResend(), c.allows) << "a copy keeps it";
    }
}

// A request that may not go twice takes an idle kept-alive connection only
// when nothing waits on it: one the server closed is left for a new one, so
// the request goes out once and is answered; a quiet one is taken as usual.
TEST_F(HTTPRequestConnectionTest, ARequestThatMayNotGoTwiceTakesOnlyAQuietIdleConnection) {
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::text("fine"); });
    get("/1");
    auto quiet = request("/2");
    quiet->setAllowsResend(false);
    quiet->startSynchronous();
    ASSERT_FALSE(quiet->error());
    EXPECT_EQ(server.acceptedConnections(), 1) << "a quiet connection is reused";

    server.closeIdleConnections();
    auto req = request("/3");
    req->setAllowsResend(false);
    req->startSynchronous();
    ASSERT_FALSE(req->error()) << req->error()->message;
    EXPECT_EQ(req->responseString(), "fine");
    EXPECT_EQ(req->retryCount(), 0);
    EXPECT_EQ(server.acceptedConnections(), 2);
    std::size_t sent = 0;
    for (const TestHttpRequest& seen : server.requests())
        sent += seen.path == "/3" ? 1 : 0;
    EXPECT_EQ(sent, 1u);
}

// A redirect starts no new life: the request's one retry is still there for
// the redirected request, which goes out on the connection the redirect came on.
TEST_F(HTTPRequestConnectionTest, ARedirectedRequestKeepsItsOneRetry) {
    std::atomic<int> calls{0};
    server.route("/from", [](const TestHttpRequest&) { return TestHttpReply::redirect(302, "/to"); });
    server.route("/to", [&](const TestHttpRequest&) {
        return calls++ == 0 ? TestHttpReply::rawBytes("") : TestHttpReply::text("fine");
    });
    auto req = request("/from");
    req->startSynchronous();
    ASSERT_FALSE(req->error()) << req->error()->message;
    EXPECT_EQ(req->responseString(), "fine");
    EXPECT_EQ(req->redirectCount(), 1);
    EXPECT_EQ(req->retryCount(), 1);
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(HTTPRequestConnectionTest, RequestsRunningTogetherGetConnectionsOfTheirOwn) {
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::text("x"); });
    // The replies wait until all three requests are in: they run together.
    for (int i = 0; i < 3; ++i)
        server.holdReplies("/r" + std::to_string(i));
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    std::vector<std::shared_ptr<HTTPRequest>> requests;
    for (int i = 0; i < 3; ++i) {
        delegates.push_back(std::make_shared<RecordingDelegate>());
        requests.push_back(request("/r" + std::to_string(i)));
        requests.back()->setDelegate(delegates.back());
        requests.back()->startAsynchronous();
    }
    ASSERT_TRUE(server.waitForRequests(3, 5));
    for (int i = 0; i < 3; ++i)
        server.releaseReplies("/r" + std::to_string(i));
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            return std::all_of(delegates.begin(), delegates.end(),
                               [](auto& d) { return d->outcomes() == 1; });
        },
        5));
    std::set<int> ids;
    for (auto& req : requests)
        ids.insert(req->connectionID().value_or(-1));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(server.acceptedConnections(), 3);

    // Afterwards a request takes one of the idle connections over.
    auto later = get("/later");
    EXPECT_TRUE(ids.contains(later->connectionID().value_or(-1)));
    EXPECT_EQ(server.acceptedConnections(), 3);
}

TEST_F(HTTPRequestConnectionTest, ManyThreadsStartingRequestsMakeOneNetworkThread) {
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::text("x"); });
    // Started at most once per process: none yet, or one left by an earlier test.
    EXPECT_LE(NetworkThread::threadsStarted(), 1);
    constexpr int kThreads = 16;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates(kThreads);
    std::vector<std::shared_ptr<HTTPRequest>> requests(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        delegates[i] = std::make_shared<RecordingDelegate>();
        requests[i] = request("/t");
        requests[i]->setDelegate(delegates[i]);
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < kThreads)
                std::this_thread::yield();
            // Cancelling hands work to the network thread as well.
            if (i % 2 == 0)
                requests[i]->startAsynchronous();
            else
                NetworkThread::runLoop();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(NetworkThread::threadsStarted(), 1);
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            for (int i = 0; i < kThreads; i += 2) {
                if (delegates[i]->outcomes() != 1)
                    return false;
            }
            return true;
        },
        5));
    EXPECT_EQ(NetworkThread::threadsStarted(), 1);
}

// Threads sending to one server take each other's kept-alive connections over. A finished request
// lets go of its stream before it hands the connection back: the request taking it over closes
// the older stream, and a stream still scheduled on its thread would be closed under that
// thread's feet (the thread checks of debug and sanitizer builds stop the process).
TEST_F(HTTPRequestConnectionTest, ThreadsTakingOverEachOthersConnectionsCloseOnlyIdleStreams) {
    server.setFallback([](const TestHttpRequest&) { return TestHttpReply::text("x"); });
    constexpr int kThreads = 8;
    constexpr int kRequests = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                auto req = HTTPRequest::requestWithURL(server.url("/k" + std::to_string(t)));
                req->startSynchronous();
                if (req->error() || req->responseString() != "x")
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_LT(server.acceptedConnections(), kThreads * kRequests); // connections were taken over
}

} // namespace
} // namespace lirvo::testing
