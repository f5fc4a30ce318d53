#include "StreamTestSupport.h"

#include "core/Clock.h"
#include "net/ConnectionPool.h"
#include "net/StreamError.h"
#include "support/TestHttpServer.h"
#include "support/TestSockets.h"
#include "support/TestSocksProxy.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

using support::TestHttpReply;
using support::TestHttpRequest;
using support::TestHttpServer;

namespace {

std::string bigText(std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i) + " of a long body\n";
    text.resize(size);
    return text;
}

class HttpReadStreamTest : public ::testing::Test {
protected:
    void TearDown() override { net::ConnectionPool::shared().removeAll(); }
    TestHttpServer server;
};

} // namespace

TEST_F(HttpReadStreamTest, SendsHostAndTheCallersFieldsAndReadsTheResponse) {
    server.route("/hello", [](const TestHttpRequest&) {
        return TestHttpReply::text("hello there")
            .withHeader("X-Answer", "42")
            .withCookie("a=1; Path=/")
            .withCookie("b=2; Path=/");
    });
    StreamRun run(makeStream("GET", server.url("/hello?x=1#frag"),
                             {{"User-Agent", "Lirvo test"}, {"Accept-Encoding", "gzip"}}));
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.ended) << run.error.message;
    EXPECT_EQ(run.body, "hello there");

    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/hello?x=1");
    EXPECT_EQ(request->version, "HTTP/1.1");
    EXPECT_EQ(request->header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(request->header("User-Agent"), "Lirvo test");
    EXPECT_FALSE(request->header("Expect"));
    EXPECT_FALSE(request->header("Content-Length"));

    auto head = run.stream->responseHeader();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->statusCode(), 200);
    EXPECT_EQ(head->statusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(head->version(), "HTTP/1.1");
    EXPECT_EQ(head->headerField("x-answer"), "42");
    EXPECT_EQ(head->allHeaderFields()["X-Answer"].asString(), "42");
    EXPECT_EQ(head->headerFieldValues("Set-Cookie"),
              (std::vector<std::string>{"a=1; Path=/", "b=2; Path=/"}));
    EXPECT_EQ(run.stream->streamStatus(), net::StreamStatus::AtEnd);
}

TEST_F(HttpReadStreamTest, BodiesOfEveryFramingArriveWhole) {
    std::string text = bigText(200 * 1000);
    struct Case {
        const char* name;
        TestHttpReply reply;
    };
    TestHttpReply chunked = TestHttpReply::text(text);
    chunked.chunked = true;
    chunked.chunkSize = 777;
    TestHttpReply untilClose = TestHttpReply::text(text);
    untilClose.omitContentLength = true;
    TestHttpReply oneByteChunks = TestHttpReply::text("tiny");
    oneByteChunks.chunked = true;
    oneByteChunks.chunkSize = 1;
    std::vector<Case> cases{{"length", TestHttpReply::text(text)},
                            {"chunked", chunked},
                            {"until close", untilClose},
                            {"one-byte chunks", oneByteChunks}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/body", [&](const TestHttpRequest&) { return c.reply; });
        StreamRun run(makeStream("GET", server.url("/body")));
        ASSERT_TRUE(run.run());
        ASSERT_TRUE(run.ended) << run.error.message;
        EXPECT_EQ(run.body, c.reply.body);
    }
}

TEST_F(HttpReadStreamTest, GzipBodiesArriveAsSent) {
    // Inflating is the engine's work; the stream hands over the coded bytes.
    server.route("/gz", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(std::string(5000, 'z'));
        reply.gzip = true;
        return reply;
    });
    StreamRun run(makeStream("GET", server.url("/gz")));
    ASSERT_TRUE(run.run());
    EXPECT_EQ(run.stream->responseHeader()->headerField("Content-Encoding"), "gzip");
    ASSERT_GE(run.body.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(run.body[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(run.body[1]), 0x8b);
    EXPECT_LT(run.body.size(), 5000u);
}

TEST_F(HttpReadStreamTest, ResponsesWithoutBodiesEndAtTheirHead) {
    server.route("/empty", [](const TestHttpRequest& request) {
        if (request.query == "204")
            return TestHttpReply::withStatus(204);
        if (request.query == "304")
            return TestHttpReply::withStatus(304);
        return TestHttpReply::text("a body HEAD must not read");
    });
    struct Case {
        std::string method;
        std::string query;
        int status;
    };
    for (const Case& c : {Case{"HEAD", "", 200}, Case{"GET", "204", 204}, Case{"GET", "304", 304}}) {
        SCOPED_TRACE(c.method + " " + c.query);
        StreamRun run(makeStream(c.method, server.url("/empty?" + c.query)));
        ASSERT_TRUE(run.run());
        EXPECT_TRUE(run.ended) << run.error.message;
        EXPECT_EQ(run.status(), c.status);
        EXPECT_EQ(run.body, "");
        EXPECT_EQ(run.events, (std::vector<unsigned>{net::StreamEvent::kEndEncountered}));
    }
}

TEST_F(HttpReadStreamTest, InterimResponsesAreSkipped) {
    server.route("/interim", [](const TestHttpRequest&) {
        return TestHttpReply::rawBytes(
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
            "HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\ndone");
    });
    StreamRun run(makeStream("POST", server.url("/interim"), {},
                             net::InputStream::createWithData(core::bytesFromString("x"))));
    ASSERT_TRUE(run.run());
    EXPECT_EQ(run.status(), 201);
    EXPECT_FALSE(run.stream->responseHeader()->headerField("Link"));
    EXPECT_EQ(run.body, "done");
}

TEST_F(HttpReadStreamTest, MalformedAndCutResponsesFailByKind) {
    struct Case {
        const char* name;
        std::string raw;
        std::optional<std::size_t> cut;
        net::StreamErrorKind kind;
    };
    std::vector<Case> cases{
        {"garbage status line", "HTTP/1.1 OK\r\n\r\n", {}, net::StreamErrorKind::ConnectionFailure},
        {"not http", "SSH-2.0-OpenSSH\r\n\r\n", {}, net::StreamErrorKind::ConnectionFailure},
        {"bad chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
         {},
         net::StreamErrorKind::ConnectionFailure},
        {"hex content length",
         "HTTP/1.1 200 OK\r\nContent-Length: 0x10\r\n\r\n0123456789abcdef",
         {},
         net::StreamErrorKind::ConnectionFailure},
        {"body cut short",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part",
         {},
         net::StreamErrorKind::ConnectionLost},
        {"chunks cut short",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc",
         {},
         net::StreamErrorKind::ConnectionLost},
        {"nothing at all", "", {}, net::StreamErrorKind::ConnectionLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/bad", [&](const TestHttpRequest&) { return TestHttpReply::rawBytes(c.raw); });
        StreamRun run(makeStream("GET", server.url("/bad")));
        ASSERT_TRUE(run.run());
        ASSERT_TRUE(run.failed);
        EXPECT_EQ(net::StreamError::kindOf(run.error), c.kind) << run.error.description();
        EXPECT_EQ(run.stream->streamStatus(), net::StreamStatus::Error);
    }
}

TEST_F(HttpReadStreamTest, BodyIsSentFromTheBodyStreamAndCounted) {
    std::string payload = bigText(300 * 1000);
    server.route("/upload", [](const TestHttpRequest& request) {
        return TestHttpReply::text(std::to_string(request.body.size()));
    });
    for (bool declareLength : {true, false}) {
        SCOPED_TRACE(declareLength);
        std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "text/plain"}};
        if (declareLength)
            headers.emplace_back("Content-Length", std::to_string(payload.size()));
        StreamRun run(makeStream("POST", server.url("/upload"), headers,
                                 net::InputStream::createWithData(core::bytesFromString(payload))));
        ASSERT_TRUE(run.run());
        ASSERT_TRUE(run.ended) << run.error.message;
        EXPECT_EQ(run.body, std::to_string(payload.size()));
        EXPECT_EQ(server.lastRequest()->body, payload);
        EXPECT_EQ(server.lastRequest()->header("Content-Length"), std::to_string(payload.size()));
        EXPECT_EQ(run.stream->requestBytesWrittenCount(), payload.size());
    }
}

TEST_F(HttpReadStreamTest, StreamsWithOneIdShareOneConnection) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("first"); });
    server.route("/b", [](const TestHttpRequest&) { return TestHttpReply::text("second"); });
    auto open = [&](const char* path) {
        auto stream = makeStream("GET", server.url(path));
        stream->setAttemptPersistentConnection(true);
        stream->setRequestStreamID(7);
        return stream;
    };
    StreamRun first(open("/a"));
    ASSERT_TRUE(first.run());
    ASSERT_TRUE(first.ended);
    EXPECT_FALSE(first.stream->reusedConnection());

    // The next stream takes the connection over before the old one is
    // closed, as the engine does; closing the old one must leave it open.
    StreamRun second(open("/b"));
    second.attach();
    ASSERT_TRUE(second.stream->open());
    first.stream->close();
    ASSERT_TRUE(second.finish());
    ASSERT_TRUE(second.ended) << second.error.message;
    EXPECT_EQ(second.body, "second");
    EXPECT_TRUE(second.stream->reusedConnection());

    StreamRun third(open("/a"));
    ASSERT_TRUE(third.run());
    EXPECT_EQ(third.body, "first");
    EXPECT_EQ(server.acceptedConnections(), 1);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].connection, 1);
}

TEST_F(HttpReadStreamTest, ConnectionsAreNotSharedWithoutIdOrWhenTheServerClosesThem) {
    server.route("/x", [](const TestHttpRequest& request) {
        TestHttpReply reply = TestHttpReply::text("x");
        reply.closeConnection = request.query == "close";
        return reply;
    });
    struct Case {
        const char* name;
        std::optional<int> id;
        bool persistent;
        const char* query;
    };
    for (const Case& c : {Case{"no id", std::nullopt, true, ""}, Case{"not persistent", 3, false, ""},
                          Case{"server said close", 4, true, "close"}}) {
        SCOPED_TRACE(c.name);
        int before = server.acceptedConnections();
        for (int i = 0; i < 2; ++i) {
            auto stream = makeStream("GET", server.url(std::string("/x?") + c.query));
            stream->setAttemptPersistentConnection(c.persistent);
            stream->setRequestStreamID(c.id);
            StreamRun run(stream);
            ASSERT_TRUE(run.run());
            EXPECT_TRUE(run.ended) << run.error.message;
            EXPECT_FALSE(stream->reusedConnection());
        }
        EXPECT_EQ(server.acceptedConnections() - before, 2);
    }
}

// A server that answers one request twice (its library took the rest of a
// request it could not read for a request of its own) leaves the second
// answer waiting on the idle connection: the next stream with the id must
// not read it as its own answer, so it goes out on a new connection.
TEST_F(HttpReadStreamTest, AnIdleConnectionHoldingStrayBytesIsNotTakenOver) {
    std::uint16_t port = 0;
    const int listener = support::sockets::listenOnLoopback(port);
    ASSERT_GE(listener, 0);
    std::atomic<bool> firstEnded{false};
    std::atomic<bool> nextOnANewConnection{false};
    std::thread service([&] {
        const auto readHead = [](int fd) {
            std::string head;
            char byte = 0;
            while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &byte, 1, 0) == 1)
                head += byte;
        };
        const auto answer = [](int fd, const std::string& bytes) {
            support::sockets::sendAll(fd, bytes.data(), bytes.size());
        };
        const int first = ::accept(listener, nullptr, nullptr);
        readHead(first);
        answer(first, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst");
        while (!firstEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answer(first, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        // The next request, on a new connection or (the fault) on this one; this
        // one's close alone is not a request.
        pollfd waiting[2] = {{listener, POLLIN, 0}, {first, POLLIN, 0}};
        int next = -1;
        while (next < 0 && ::poll(waiting, 2, 5000) > 0) {
            char byte = 0;
            if ((waiting[0].revents & POLLIN) != 0) {
                next = ::accept(listener, nullptr, nullptr);
                nextOnANewConnection = true;
            } else if (::recv(first, &byte, 1, MSG_PEEK) > 0) {
                next = first;
            } else {
                waiting[1].fd = -1;
            }
        }
        if (next >= 0) {
            readHead(next);
            answer(next, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
            if (next != first)
                ::close(next);
        }
        ::close(first);
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    auto open = [&](const std::string& path) {
        auto stream = makeStream("GET", base + path);
        stream->setAttemptPersistentConnection(true);
        stream->setRequestStreamID(13);
        return stream;
    };
    StreamRun first(open("/twice"));
    ASSERT_TRUE(first.run());
    EXPECT_TRUE(first.ended) << first.error.message;
    EXPECT_EQ(first.body, "first");
    firstEnded = true;
    support::spinMainFor(0.05); // the stray answer reaches this side

    StreamRun second(open("/next"));
    EXPECT_TRUE(second.run());
    EXPECT_TRUE(second.ended) << second.error.message;
    EXPECT_EQ(second.body, "next");
    EXPECT_FALSE(second.stream->reusedConnection());
    first.stream->close();
    second.stream->close();
    service.join();
    ::close(listener);
    EXPECT_TRUE(nextOnANewConnection);
}

TEST_F(HttpReadStreamTest, IdleConnectionTheServerClosedGivesARetryableError) {
    server.route("/r", [](const TestHttpRequest&) { return TestHttpReply::text("ok"); });
    auto open = [&] {
        auto stream = makeStream("GET", server.url("/r"));
        stream->setAttemptPersistentConnection(true);
        stream->setRequestStreamID(11);
        return stream;
    };
    StreamRun first(open());
    ASSERT_TRUE(first.run());
    ASSERT_TRUE(first.ended);
    server.closeIdleConnections();
    support::spinMainFor(0.05); // let the close reach this side

    StreamRun second(open());
    ASSERT_TRUE(second.run());
    ASSERT_TRUE(second.failed);
    EXPECT_TRUE(second.stream->reusedConnection());
    EXPECT_TRUE(net::StreamError::isRetryable(second.error)) << second.error.description();
    EXPECT_FALSE(second.stream->responseHeader());

    // A fresh stream with the same id then opens a new connection.
    StreamRun third(open());
    ASSERT_TRUE(third.run());
    EXPECT_TRUE(third.ended) << third.error.message;
    EXPECT_EQ(server.acceptedConnections(), 2);
}

TEST_F(HttpReadStreamTest, EventsWaitForTheStreamToBeScheduledAndNothingIsLost) {
    std::string text = bigText(3 * 1024 * 1024);
    server.route("/big", [&](const TestHttpRequest&) { return TestHttpReply::text(text); });
    StreamRun run(makeStream("GET", server.url("/big")));
    run.readChunk = 65536;
    run.attach();
    // Open while unscheduled: the loop runs, but the stream says nothing.
    run.stream->unscheduleFromRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    ASSERT_TRUE(run.stream->open());
    support::spinMainFor(0.1);
    EXPECT_TRUE(run.events.empty());

    run.stream->scheduleInRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    ASSERT_TRUE(support::spinMainUntil([&] { return run.body.size() > 500 * 1024; }, 5));
    run.stream->unscheduleFromRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    std::size_t paused = run.body.size();
    support::spinMainFor(0.1);
    EXPECT_EQ(run.body.size(), paused);

    run.stream->scheduleInRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    ASSERT_TRUE(run.finish());
    ASSERT_TRUE(run.ended) << run.error.message;
    EXPECT_EQ(run.body.size(), text.size());
    EXPECT_TRUE(run.body == text);
}

TEST_F(HttpReadStreamTest, OtherModesDoNotRunTheStream) {
    server.route("/m", [](const TestHttpRequest&) { return TestHttpReply::text("mode"); });
    auto stream = makeStream("GET", server.url("/m"));
    StreamRun run(stream);
    stream->setClient(net::StreamEvent::kEndEncountered | net::StreamEvent::kHasBytesAvailable,
                      [&](net::HttpReadStream& s, unsigned event) {
                          run.events.push_back(event);
                          std::uint8_t buffer[64];
                          if (event == net::StreamEvent::kHasBytesAvailable)
                              run.body.append(reinterpret_cast<char*>(buffer),
                                              static_cast<std::size_t>(s.read(buffer, sizeof buffer)));
                          run.ended = event == net::StreamEvent::kEndEncountered;
                      });
    const std::string privateMode = "HTTPRequestRunLoopMode";
    stream->scheduleInRunLoop(core::RunLoop::main(), privateMode);
    ASSERT_TRUE(stream->open());
    support::spinMainFor(0.1); // the default mode
    EXPECT_TRUE(run.events.empty());
    for (int i = 0; i < 200 && !run.ended; ++i)
        core::RunLoop::main().runMode(privateMode, core::Clock::now().addingTimeInterval(0.05));
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.body, "mode");
}

TEST_F(HttpReadStreamTest, ReadWithoutARunLoopBlocksUntilBytesArrive) {
    server.route("/slow", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text("late body");
        reply.delaySeconds = 0.1;
        return reply;
    });
    auto stream = makeStream("GET", server.url("/slow"));
    ASSERT_TRUE(stream->open());
    std::string body;
    std::uint8_t buffer[4];
    ssize_t n = 0;
    while ((n = stream->read(buffer, sizeof buffer)) > 0)
        body.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(body, "late body");
    EXPECT_EQ(stream->responseHeader()->statusCode(), 200);
}

TEST_F(HttpReadStreamTest, UnreachableServersFailAsConnectionFailures) {
    std::uint16_t closedPort = 0;
    {
        TestHttpServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::string url;
        std::int64_t code;
    };
    for (const Case& c :
         {Case{"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/",
               net::StreamError::kCannotConnectToHostCode},
          Case{"unknown host", "http://no-such-host.invalid/", net::StreamError::kCannotFindHostCode}}) {
        SCOPED_TRACE(c.name);
        StreamRun run(makeStream("GET", c.url));
        ASSERT_TRUE(run.run());
        ASSERT_TRUE(run.failed);
        EXPECT_EQ(net::StreamError::kindOf(run.error), net::StreamErrorKind::ConnectionFailure);
        EXPECT_FALSE(net::StreamError::isRetryable(run.error));
        EXPECT_EQ(run.error.code, c.code) << run.error.message;
    }
}

TEST_F(HttpReadStreamTest, ThroughAnHttpProxyTheRequestUsesTheAbsoluteForm) {
    TestHttpServer proxy;
    proxy.route("/via", [](const TestHttpRequest&) { return TestHttpReply::text("from proxy"); });
    auto message = net::HttpMessage::createRequest("GET", "http://origin.invalid:8080/via?q=1", "1.1");
    message->setHeaderField("Proxy-Authorization", "Basic cHJveHk6c2VjcmV0");
    auto stream = net::HttpReadStream::create(message);
    stream->setHttpProxy(net::ProxyServer{"127.0.0.1", proxy.port()}, std::nullopt);
    StreamRun run(stream);
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.ended) << run.error.message;
    EXPECT_EQ(run.body, "from proxy");
    auto request = proxy.lastRequest();
    EXPECT_EQ(request->target, "http://origin.invalid:8080/via?q=1");
    EXPECT_EQ(request->header("Host"), "origin.invalid:8080");
    EXPECT_EQ(request->header("Proxy-Authorization"), "Basic cHJveHk6c2VjcmV0");
}

TEST_F(HttpReadStreamTest, ThroughASocksProxyTheProxyConnects) {
    support::TestSocksProxy socks;
    server.route("/socks", [](const TestHttpRequest&) { return TestHttpReply::text("tunnelled"); });
    auto stream = makeStream("GET", "http://localhost:" + std::to_string(server.port()) + "/socks");
    stream->setSocksProxy(net::ProxyServer{"127.0.0.1", socks.port()});
    StreamRun run(stream);
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.ended) << run.error.message;
    EXPECT_EQ(run.body, "tunnelled");
    EXPECT_EQ(socks.requestedTargets(),
              (std::vector<std::string>{"localhost:" + std::to_string(server.port())}));
    EXPECT_EQ(server.lastRequest()->target, "/socks");
}

TEST(HttpMessage, RefusesWhatCannotBeSentSafely) {
    EXPECT_FALSE(net::HttpMessage::createRequest("GET", "ftp://example.com/", "1.1"));
    EXPECT_FALSE(net::HttpMessage::createRequest("GET", "/relative/path", "1.1"));
    EXPECT_FALSE(net::HttpMessage::createRequest("GET", "http:///nohost", "1.1"));
    EXPECT_FALSE(net::HttpMessage::createRequest("GET", "http://example.com/a b", "1.1"));
    EXPECT_FALSE(net::HttpMessage::createRequest("GET", "http://example.com/\r\nX: y", "1.1"));
    EXPECT_FALSE(net::HttpMessage::createRequest("G T", "http://example.com/", "1.1"));
    EXPECT_FALSE(net::HttpMessage::createRequest("GET", "http://example.com/", "2.0"));
    auto message = net::HttpMessage::createRequest("GET", "HTTP://Example.COM:80/p?q#f", "1.0");
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->setHeaderField("Cookie", "a=1\r\nX-Injected: yes"));
    EXPECT_FALSE(message->setHeaderField("Bad Name", "v"));
    EXPECT_TRUE(message->setHeaderField("Cookie", "a=1; b=2"));
    EXPECT_EQ(message->serializedRequestHead(false, std::nullopt),
              "GET /p?q HTTP/1.0\r\nHost: example.com\r\nCookie: a=1; b=2\r\n\r\n");
}

TEST_F(HttpReadStreamTest, ReadingOntoABodyAppendsOrHandsTheBufferOver) {
    const std::string text = bigText(300000);
    server.route("/big", [&](const TestHttpRequest&) { return TestHttpReply::text(text); });
    server.route("/small", [](const TestHttpRequest&) { return TestHttpReply::text("a small body"); });

    // A small body read onto an empty one arrives in one go.
    auto small = makeStream("GET", server.url("/small"));
    ASSERT_TRUE(small->open());
    core::Bytes body;
    ASSERT_EQ(small->readAppending(body, 1 << 20), 12);
    EXPECT_EQ(core::stringFromBytes(body), "a small body");
    EXPECT_FALSE(small->hasBytesAvailable());
    EXPECT_EQ(small->bytesAvailable(), 0u);
    EXPECT_EQ(small->readAppending(body, 1 << 20), 0);
    EXPECT_EQ(core::stringFromBytes(body), "a small body");

    // A large one in pieces of every size, after bytes already there, and
    // mixed with plain reads: nothing lost, nothing twice.
    auto big = makeStream("GET", server.url("/big"));
    ASSERT_TRUE(big->open());
    core::Bytes kept = core::bytesFromString("before:");
    std::size_t sizes[] = {1, 7, 4096, 65536, 300000};
    std::uint8_t buffer[333];
    ssize_t n = 0;
    for (std::size_t i = 0;; ++i) {
        if (i % 3 == 2) {
            n = big->read(buffer, sizeof buffer);
            if (n > 0)
                kept.insert(kept.end(), buffer, buffer + n);
        } else {
            const std::size_t before = kept.size();
            n = big->readAppending(kept, sizes[i % 5]);
            if (n >= 0) {
                EXPECT_EQ(kept.size(), before + static_cast<std::size_t>(n));
                EXPECT_LE(static_cast<std::size_t>(n), sizes[i % 5]);
            }
        }
        if (n <= 0)
            break;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(core::stringFromBytes(kept), "before:" + text);
}

// ---- bodies read on demand, straight from the socket into the reader's buffer ----

TEST_F(HttpReadStreamTest, BodiesReadOnDemandArriveWholeInReadsOfAnySize) {
    const std::string text = bigText(150 * 1000);
    struct Reply {
        const char* name;
        TestHttpReply reply;
    };
    TestHttpReply untilClose = TestHttpReply::text(text);
    untilClose.omitContentLength = true;
    TestHttpReply chunked = TestHttpReply::text(text);
    chunked.chunked = true;
    chunked.chunkSize = 40000;
    TestHttpReply headFirst = TestHttpReply::text(text); // the body comes after the head was read
    headFirst.pauseAfterHeadSeconds = 0.02;
    TestHttpReply gzip = TestHttpReply::text(text);
    gzip.gzip = true;
    const std::vector<Reply> replies{{"length", TestHttpReply::text(text)},
                                     {"until close", untilClose},
                                     {"chunked", chunked},
                                     {"head first", headFirst},
                                     {"gzip", gzip}};
    for (const Reply& r : replies) {
        server.route("/body", [&](const TestHttpRequest&) { return r.reply; });
        StreamRun plain(makeStream("GET", server.url("/body")));
        ASSERT_TRUE(plain.run());
        const std::string sent = plain.body; // as the stream delivers it without reading on demand

        for (std::size_t size :
             {std::size_t{7}, std::size_t{4093}, std::size_t{65537}, std::size_t{1} << 20}) {
            for (bool appending : {false, true}) {
                SCOPED_TRACE(std::string(r.name) + ", reads of " + std::to_string(size) +
                             (appending ? ", appending" : ""));
                StreamRun run(makeStream("GET", server.url("/body")));
                run.onDemand = true;
                run.appending = appending;
                run.readChunk = size;
                ASSERT_TRUE(run.run(20));
                ASSERT_TRUE(run.ended) << run.error.message;
                EXPECT_TRUE(run.body == sent) << run.body.size() << " bytes of " << sent.size();
                EXPECT_EQ(run.stream->streamStatus(), net::StreamStatus::AtEnd);
                EXPECT_EQ(run.events.back(), net::StreamEvent::kEndEncountered);
            }
            // Without a run loop a read blocks for bytes and 0 is the end.
            SCOPED_TRACE(std::string(r.name) + ", blocking reads of " + std::to_string(size));
            auto stream = makeStream("GET", server.url("/body"));
            stream->setReadsBodyOnDemand(true);
            ASSERT_TRUE(stream->open());
            std::vector<std::uint8_t> buffer(size);
            std::string body;
            ssize_t n = 0;
            while ((n = stream->read(buffer.data(), buffer.size())) > 0)
                body.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
            EXPECT_EQ(n, 0) << stream->streamError().message;
            EXPECT_TRUE(body == sent) << body.size() << " bytes of " << sent.size();
        }
    }
}

TEST_F(HttpReadStreamTest, ABodyReadOnDemandLeavesTheConnectionAtTheNextResponse) {
    // Reading no further than the announced length (or the last chunk) is
    // what keeps the next response on the connection intact.
    const std::string text = bigText(300 * 1000 + 3);
    server.route("/big", [&](const TestHttpRequest&) { return TestHttpReply::text(text); });
    server.route("/chunked", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(text);
        reply.chunked = true;
        reply.chunkSize = 30000;
        return reply;
    });
    server.route("/next", [](const TestHttpRequest&) { return TestHttpReply::text("the next response"); });
    std::vector<std::unique_ptr<StreamRun>> runs;
    for (const char* path : {"/big", "/next", "/chunked", "/next", "/big", "/next"}) {
        SCOPED_TRACE(path);
        auto stream = makeStream("GET", server.url(path));
        stream->setAttemptPersistentConnection(true);
        stream->setRequestStreamID(21);
        runs.push_back(std::make_unique<StreamRun>(stream));
        StreamRun& run = *runs.back();
        run.onDemand = true;
        run.appending = true;
        run.readChunk = 100000;
        run.attach();
        ASSERT_TRUE(stream->open());
        if (runs.size() > 1)
            runs[runs.size() - 2]->stream->close(); // as the engine does once the new one took over
        ASSERT_TRUE(run.finish());
        ASSERT_TRUE(run.ended) << run.error.message;
        EXPECT_EQ(run.body, std::string(path) == "/next" ? "the next response" : text);
        EXPECT_EQ(stream->reusedConnection(), runs.size() > 1);
    }
    EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST_F(HttpReadStreamTest, ABodyCutShortOnDemandFailsAfterTheBytesThatCame) {
    const std::string text = bigText(100 * 1000);
    for (bool chunked : {false, true}) {
        server.route("/cut", [&](const TestHttpRequest&) {
            TestHttpReply reply = TestHttpReply::text(text);
            reply.pauseAfterHeadSeconds = 0.02; // so the body is read on demand, not with the head
            reply.cutAfterBytes = 60000;        // the head and the first part of the body
            reply.chunked = chunked;
            reply.chunkSize = 9000;
            return reply;
        });
        SCOPED_TRACE(chunked ? "chunked" : "of a length");
        for (bool appending : {false, true}) {
            SCOPED_TRACE(appending ? "appending" : "into a buffer");
            StreamRun run(makeStream("GET", server.url("/cut")));
            run.onDemand = true;
            run.appending = appending;
            run.readChunk = 7000;
            ASSERT_TRUE(run.run());
            ASSERT_TRUE(run.failed);
            EXPECT_FALSE(run.ended);
            EXPECT_EQ(net::StreamError::kindOf(run.error), net::StreamErrorKind::ConnectionLost)
                << run.error.description();
            EXPECT_EQ(run.stream->streamStatus(), net::StreamStatus::Error);
            EXPECT_LT(run.body.size(), 60000u);
            EXPECT_TRUE(run.body == text.substr(0, run.body.size()));
        }

        auto stream = makeStream("GET", server.url("/cut"));
        stream->setReadsBodyOnDemand(true);
        ASSERT_TRUE(stream->open());
        std::uint8_t buffer[7000];
        std::string body;
        ssize_t n = 0;
        while ((n = stream->read(buffer, sizeof buffer)) > 0)
            body.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        EXPECT_LT(n, 0);
        EXPECT_EQ(net::StreamError::kindOf(stream->streamError()), net::StreamErrorKind::ConnectionLost);
        EXPECT_LT(body.size(), 60000u);
        EXPECT_TRUE(body == text.substr(0, body.size()));
    }
}

TEST_F(HttpReadStreamTest, BytesAfterABodyReadOnDemandKeepTheConnectionFromTheNextStream) {
    // The first reply has more bytes than its length, and the server closes
    // after them: the next stream must not inherit what is left.
    const std::string text = bigText(200 * 1000);
    server.route("/overlong", [&](const TestHttpRequest&) {
        return TestHttpReply::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(text.size()) +
                                       "\r\n\r\n" + text +
                                       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale");
    });
    server.route("/fresh", [](const TestHttpRequest&) { return TestHttpReply::text("fresh"); });
    auto open = [&](const char* path) {
        auto stream = makeStream("GET", server.url(path));
        stream->setAttemptPersistentConnection(true);
        stream->setRequestStreamID(31);
        auto run = std::make_unique<StreamRun>(stream);
        run->onDemand = true;
        run->appending = true;
        run->readChunk = 1 << 20;
        return run;
    };
    auto first = open("/overlong");
    ASSERT_TRUE(first->run());
    ASSERT_TRUE(first->ended) << first->error.message;
    EXPECT_TRUE(first->body == text);

    auto second = open("/fresh");
    second->attach();
    ASSERT_TRUE(second->stream->open());
    first->stream->close();
    ASSERT_TRUE(second->finish());
    ASSERT_TRUE(second->ended) << second->error.message;
    EXPECT_EQ(second->body, "fresh");
    EXPECT_FALSE(second->stream->reusedConnection());
}
