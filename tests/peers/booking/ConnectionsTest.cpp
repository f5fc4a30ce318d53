// Many clients at once: connections kept alive, calls that never look at the
// service's state, and a long run's log.

#include "ServiceClient.h"
#include "booking/RequestLog.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>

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
