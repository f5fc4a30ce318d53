/*
 * Checks a loopback HTTP collector for usage reports from both ends: what a client gets back and
 * what the collector notes down. Replies come first from what was scripted for a path and then
 * from a standing success answer; a script entry can also drop the connection or hold the reply
 * until release(). Forms are decoded alike whether they come plain or deflated. Each test starts
 * its own collector before asking for its port.
 */
#include "usagestats/Collector.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <thread>

namespace {

using usagestats::Collector;

// compress() writes the zlib format, which HTTP calls deflate. size goes in as the room available,
// the worst case from compressBound, and comes out as the length written; the last resize cuts the
// unused tail.
std::string deflated(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
             text.size());
    out.resize(size);
    return out;
}

TEST(CollectorTest, AnswersAsScriptedAndDecodesWhatArrived) {
    Collector collector;
    ASSERT_TRUE(collector.start());
    httplib::Client client("127.0.0.1", collector.port());
    collector.script(Collector::kAppLogsPath, Collector::Scripted::text("nope", 503));
    // Decodes to content={"body":{"launch":[]}} and x=a b, the plus standing for a space.
    const std::string form = "content=%7B%22body%22%3A%7B%22launch%22%3A%5B%5D%7D%7D&x=a+b";

    auto first = client.Post(Collector::kAppLogsPath, form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 503);
    EXPECT_EQ(first->body, "nope");
    // The script is used up: the standing success text answers.
    httplib::Headers deflate = {{"Content-encoding", "deflate"}};
    auto second =
        client.Post(Collector::kAppLogsPath, deflate, deflated(form), "application/x-www-form-urlencoded");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "{\"success\": \"ok\"}");
    auto config = client.Post(Collector::kConfigPath, "content=%7B%7D", "application/x-www-form-urlencoded");
    ASSERT_TRUE(config);
    EXPECT_EQ(nlohmann::json::parse(config->body)["config_update"], "No");

    // Reading by path takes nothing away: these 2 are still among the 3 that takeNewRequests()
    // returns below, together with the config request.
    auto log = collector.requests(Collector::kAppLogsPath);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0].inflated);
    EXPECT_TRUE(log[1].inflated);
    for (const auto& request : log) {
        EXPECT_EQ(request.fields.at("x"), "a b");
        EXPECT_TRUE(request.content["body"]["launch"].is_array());
    }
    EXPECT_EQ(collector.takeNewRequests().size(), 3u);
    EXPECT_TRUE(collector.takeNewRequests().empty());
}

TEST(CollectorTest, APortInUseIsRefusedAndTheFirstAnswersOn) {
    Collector first;
    ASSERT_TRUE(first.start());
    Collector second;
    std::string error;
    EXPECT_FALSE(second.start(&error, first.port()));
    EXPECT_EQ(error, "the collector cannot listen on 127.0.0.1:" + std::to_string(first.port()) +
                         ": the port is in use (another stand-in or program listens on it)");
    httplib::Client client("127.0.0.1", first.port());
    // If both listened on one port, connections could be split between them; a count of 4 on the
    // first shows that none went elsewhere.
    for (int i = 0; i < 4; ++i) {
        auto config =
            client.Post(Collector::kConfigPath, "content=%7B%7D", "application/x-www-form-urlencoded");
        ASSERT_TRUE(config);
        EXPECT_EQ(config->status, 200);
    }
    EXPECT_EQ(first.requests(Collector::kConfigPath).size(), 4u);
}

TEST(CollectorTest, DropEndsTheConnectionAndHoldWaitsForRelease) {
    Collector collector;
    ASSERT_TRUE(collector.start());
    collector.script(Collector::kAppLogsPath, Collector::Scripted::drop());
    httplib::Client client("127.0.0.1", collector.port());
    auto dropped = client.Post(Collector::kAppLogsPath, "content=x", "application/x-www-form-urlencoded");
    // Passes with no reply at all as well as with a body other than the success text.
    EXPECT_FALSE(dropped && dropped->body == "{\"success\": \"ok\"}");

    collector.script(Collector::kAppLogsPath, Collector::Scripted::hold());
    std::string body;
    // The held request blocks its caller, so it gets a thread and a client of its own, leaving the
    // test thread free to call release().
    std::thread waiting([&] {
        httplib::Client other("127.0.0.1", collector.port());
        if (auto reply =
                other.Post(Collector::kAppLogsPath, "content=y", "application/x-www-form-urlencoded"))
            body = reply->body;
    });
    // Gives the request up to 5000 sleeps of 1 ms to arrive, so that release() has something to
    // let go.
    for (int i = 0; i < 5000 && collector.heldCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(collector.heldCount(), 1);
    EXPECT_TRUE(body.empty());
    collector.release();
    // The thread writes body after the release, so it must have ended before body is read.
    waiting.join();
    EXPECT_EQ(body, "{\"success\": \"ok\"}");
}

} // namespace
