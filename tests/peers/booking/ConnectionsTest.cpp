// Many clients at once: connections kept alive, calls that never look at the
// service's state, and a long run's log.

#include "ServiceClient.h"
#include "booking/LoggedRequest.h"
#include "support/TestSockets.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace booking::test {
namespace {

const char* const kVersionCheck = "/v20/AppCheckUpdate.php?version=1.0";

class ConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    BookingServer server;
};

TEST_F(ConnectionsTest, KeptConnectionsAnswerInTurnAndLeaveRoomForNewClients) {
    // More open connections than a fixed set of workers would serve, each
    // asking several times over the same connection.
    std::vector<std::unique_ptr<httplib::Client>> kept;
    for (int i = 0; i < 40; ++i) {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_keep_alive(true);
        client->set_read_timeout(2, 0);
        for (int round = 0; round < 8; ++round) {
            auto result = client->Get(kVersionCheck);
            ASSERT_TRUE(result) << "client " << i << " round " << round;
            EXPECT_EQ(result->status, 200);
        }
        kept.push_back(std::move(client));
    }
    // Every connection is still open and idle: a new client is answered at once.
    ServiceClient fresh(server, 1);
    EXPECT_EQ(fresh.getRaw(kVersionCheck).status, 200);
    EXPECT_EQ(server.requestCount("/v20/AppCheckUpdate.php"), 40u * 8 + 1);
}

TEST_F(ConnectionsTest, CallsAnsweredFromTheDataDoNotWaitForTheState) {
    ServiceClient client(server, 2);
    // A test holding the state keeps out the calls that use it, not the others.
    const Answer answer = server.withState([&](ServiceState&) { return client.getRaw(kVersionCheck); });
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.ok());
    EXPECT_TRUE(answer.json["result"].contains("ver"));
}

// A held request whose client gave up on it (its time-out came, and it closed
// the connection) no longer counts as waiting: a test that waits for the next
// request on the path would otherwise take the abandoned one for it. It still
// waits for the release, and a new request on the path counts.
TEST_F(ConnectionsTest, AHeldRequestItsClientLeftNoLongerCountsAsWaiting) {
    const std::string held = "/v20/AppList.php";
    const std::string sent = "GET " + held + "?os=ios HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const auto port = static_cast<std::uint16_t>(server.port());
    server.holdReplies(held);
    const auto waitFor = [&](std::size_t count) {
        for (int tries = 0; server.heldRequestsWaiting(held) != count && tries < 5000; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server.heldRequestsWaiting(held);
    };
    const int abandoned = support::sockets::connectToLoopback(port);
    ASSERT_GE(abandoned, 0);
    ASSERT_TRUE(support::sockets::sendAll(abandoned, sent.data(), sent.size()));
    ASSERT_EQ(waitFor(1), 1u);
    ::close(abandoned);
    EXPECT_EQ(server.heldRequestsWaiting(held), 0u) << "counted the moment its client left";

    const int waiting = support::sockets::connectToLoopback(port);
    ASSERT_GE(waiting, 0);
    ASSERT_TRUE(support::sockets::sendAll(waiting, sent.data(), sent.size()));
    EXPECT_EQ(waitFor(1), 1u) << "the new request counts, the abandoned one not";
    EXPECT_EQ(server.requests(held).size(), 2u);
    server.releaseReplies(held);
    EXPECT_EQ(support::sockets::readResponseStatus(waiting, 3), 200);
    ::close(waiting);
    EXPECT_EQ(waitFor(0), 0u);
}

// A service that keeps no connection ends each after its answer, and one
// given a hook runs it before every answer goes out, a scripted one too: the
// client hears nothing while the hook waits, and the call is already logged.
TEST(ConnectionsOneAtATime, EachAnswerEndsItsConnectionAndWaitsForTheHook) {
    std::mutex lock;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
    BookingServer::Options options;
    options.keepsConnections = false;
    options.beforeAnswer = [&](const std::string&) {
        std::unique_lock guard(lock);
        ++entered;
        changed.notify_all();
        changed.wait(guard, [&] { return open; });
    };
    BookingServer server(std::move(options));
    ASSERT_TRUE(server.start());
    const auto port = static_cast<std::uint16_t>(server.port());
    server.failWithStatus("/v20/AppList.php", 500, 1);

    struct Call {
        const char* target;
        int status;
    };
    for (const Call& call : {Call{kVersionCheck, 200}, Call{"/v20/AppList.php?os=ios", 500}}) {
        SCOPED_TRACE(call.target);
        {
            std::lock_guard guard(lock);
            entered = 0;
            open = false;
        }
        const std::string sent = std::string("GET ") + call.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const int fd = support::sockets::connectToLoopback(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(support::sockets::sendAll(fd, sent.data(), sent.size()));
        {
            std::unique_lock guard(lock);
            ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(5), [&] { return entered == 1; }));
        }
        EXPECT_EQ(support::sockets::readResponseStatus(fd, 0.2), 0) << "answered before the hook returned";
        {
            std::lock_guard guard(lock);
            open = true;
        }
        changed.notify_all();
        EXPECT_EQ(support::sockets::readResponseStatus(fd, 5), call.status);
        EXPECT_TRUE(support::sockets::waitForPeerClose(fd, 3)) << "the connection outlived its answer";
        ::close(fd);
    }
    server.stop();
}

// A stop ends what its clients keep open, whoever the client is: a connection
// idle between requests ends at once, one that sent half a request ends
// unanswered, and a held request is answered (the stop releases it) before its
// connection ends. The stop does not wait for the clients to hang up.
TEST(ConnectionsAtStop, EveryOpenConnectionEndsAndTheStopReturnsAtOnce) {
    BookingServer server;
    ASSERT_TRUE(server.start());
    const auto port = static_cast<std::uint16_t>(server.port());
    const std::string held = "/v20/AppList.php";
    auto request = [](const std::string& target) {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    };

    struct Open {
        const char* state;
        std::string sent;
        int fd{-1};
    };
    std::vector<Open> open = {
        {"idle after an answer", request(kVersionCheck)},
        {"never sent anything", ""},
        {"half a request sent", "GET /v20/AppCheckUpdate.php?version=1.0 HTTP/1.1\r\nHo"},
        {"held", request(held + "?os=ios")},
    };
    for (Open& connection : open) {
        connection.fd = support::sockets::connectToLoopback(port);
        ASSERT_GE(connection.fd, 0) << connection.state;
    }
    ASSERT_TRUE(support::sockets::sendAll(open[0].fd, open[0].sent.data(), open[0].sent.size()));
    ASSERT_EQ(support::sockets::readResponseStatus(open[0].fd, 5), 200)
        << "the connection stays open after it";
    server.holdReplies(held);
    for (std::size_t i = 1; i < open.size(); ++i)
        ASSERT_TRUE(support::sockets::sendAll(open[i].fd, open[i].sent.data(), open[i].sent.size()));
    for (int tries = 0; server.heldRequestsWaiting(held) == 0 && tries < 5000; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.heldRequestsWaiting(held), 1u);

    // The guard only keeps a stop that waits for its clients from hanging the test.
    auto stopping = std::async(std::launch::async, [&] { server.stop(); });
    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "the stop waited for connections its clients keep open";

    EXPECT_EQ(support::sockets::readResponseStatus(open[3].fd, 3), 200) << "the held request is answered";
    ASSERT_EQ(server.requests(held).size(), 1u);
    EXPECT_EQ(server.requests(held)[0].status, 200) << "its worker was done before the stop returned";
    for (const Open& connection : open) {
        EXPECT_TRUE(support::sockets::waitForPeerClose(connection.fd, 3)) << connection.state;
        ::close(connection.fd);
    }
    EXPECT_EQ(server.requestCount("/v20/AppCheckUpdate.php"), 1u) << "half a request is never served";

    // Started again, it serves a kept-alive client as before.
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    for (int round = 0; round < 2; ++round) {
        auto answer = client.Get(kVersionCheck);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

// A client that connects and asks just as the stop comes does not hold it
// either: whether the loop took its connection or not, answered or not, the
// connection ends.
TEST(ConnectionsAtStop, AClientArrivingAsTheStopComesDoesNotHoldIt) {
    BookingServer server;
    const std::string request = std::string("GET ") + kVersionCheck + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(server.start());
        const int fd = support::sockets::connectToLoopback(static_cast<std::uint16_t>(server.port()));
        ASSERT_GE(fd, 0);
        std::thread asking([&] { support::sockets::sendAll(fd, request.data(), request.size()); });
        auto stopping = std::async(std::launch::async, [&] { server.stop(); });
        const bool stopped = stopping.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        asking.join();
        EXPECT_TRUE(stopped) << "round " << round;
        EXPECT_TRUE(support::sockets::waitForPeerClose(fd, 3)) << "round " << round;
        ::close(fd);
        if (!stopped)
            break;
    }
}

TEST(RequestLogWindow, KeepsTheLatestEntriesAndCountsEveryRequest) {
    RequestLog log(3);
    for (const char* path : {"/a", "/b", "/a", "/a", "/b"}) {
        LoggedRequest request;
        request.path = path;
        const std::size_t sequence = log.append(std::move(request));
        log.setStatus(sequence, 200);
        log.keepFileBytes(sequence, {std::string(path)});
    }
    const auto kept = log.entries();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].sequence, 3u);
    EXPECT_EQ(kept[2].sequence, 5u);
    EXPECT_EQ(kept[2].status, 200);
    EXPECT_EQ(log.entries("/a").size(), 2u);
    EXPECT_EQ(log.count(""), 5u);
    EXPECT_EQ(log.count("/a"), 3u);
    EXPECT_EQ(log.count("/b"), 2u);
    EXPECT_TRUE(log.waitFor("/a", 3, 0));
    EXPECT_TRUE(log.fileBytes(1).empty()) << "the bytes go with their entry";
    EXPECT_EQ(log.fileBytes(5), std::vector<std::string>{"/b"});
    // Marks and statuses for an entry already gone change nothing.
    log.addScriptMark(1, "late");
    log.setStatus(2, 500);
    for (const auto& entry : log.entries())
        EXPECT_TRUE(entry.scriptMarks.empty());

    log.clear();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(log.count(""), 0u);
    LoggedRequest after;
    after.path = "/a";
    EXPECT_EQ(log.append(std::move(after)), 6u) << "sequences go on after a clear";
    EXPECT_EQ(log.count("/a"), 1u);
}

} // namespace
} // namespace booking::test
