/*
 * Posts event batches to a statistics collector attached to a running KiteWebServer and checks how
 * it reads, refuses and answers them. A body is JSON enciphered with RC4, or a length and a gzip
 * stream enciphered together, and the Content-Encoding header says which. The tests build these
 * bodies themselves, send them over the plain listener, and then compare the HTTP reply with the
 * batch the collector recorded.
 */
#include "kiteweb/KiteStatsCollector.h"
#include "kiteweb/KiteWebServer.h"

#include <httplib.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace {

using kiteweb::KiteStatsCollector;

// Packs the text in one call. Window bits of 15 + 16 make zlib write a gzip wrapper instead of its
// own, and the 64 spare bytes leave room for that larger header, so that a single deflate with
// Z_FINISH can complete. The buffer is then cut to the bytes written.
std::string gzip(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(static_cast<uLong>(text.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Four bytes, highest first: 45 becomes 00 00 00 2D. The braces build the string from single
// characters, so zero bytes are kept and counted.
std::string lengthPrefix(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
            static_cast<char>(length)};
}

class KiteStatsCollectorTest : public ::testing::Test {
protected:
    // A failed start ends the set-up here, and GoogleTest then skips the test body.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        collector.attach(server);
    }

    // The default type is the bare word "json", which the collector expects; "application/json"
    // gets a 400.
    httplib::Result post(const std::string& body, const std::string& encoding,
                         const std::string& type = "json") {
        httplib::Client client("127.0.0.1", server.plainPort());
        client.set_read_timeout(5);
        httplib::Headers headers{{"Connection", "keep-alive"}, {"Content-Encoding", encoding}};
        return client.Post(KiteStatsCollector::kPath, headers, body, type);
    }

    // Declared before the collector, so the server is destroyed after it.
    kiteweb::KiteWebServer server;
    KiteStatsCollector collector;
};

TEST_F(KiteStatsCollectorTest, ReadsBothBodyFormsAndRefusesTheRest) {
    const std::string key = KiteStatsCollector::kDefaultRC4Key;
    const std::string j = R"([{"ts":1,"et":2},{"ts":2,"et":1000,"ei":"a"}])";
    // The prefix holds the size before compression, 45 bytes for this JSON, so a prefix of 7 is
    // refused although the gzip stream itself is intact.
    struct Case {
        const char* name;
        std::string body;
        std::string encoding;
        std::string type;
        int status;
        std::size_t events;
    } cases[] = {
        {"small", KiteStatsCollector::rc4(j, key), "rc4", "json", 200, 2},
        {"compressed",
         KiteStatsCollector::rc4(lengthPrefix(static_cast<std::uint32_t>(j.size())) + gzip(j), key),
         "rc4,gzip", "json", 200, 2},
        {"wrong length", KiteStatsCollector::rc4(lengthPrefix(7) + gzip(j), key), "rc4,gzip", "json", 400, 0},
        {"not enciphered", j, "rc4", "json", 400, 0},
        {"other type", KiteStatsCollector::rc4(j, key), "rc4", "application/json", 400, 0},
        {"other encoding", KiteStatsCollector::rc4(j, key), "rc4,deflate", "json", 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves just this case's post to be counted below.
        collector.clear();
        auto reply = post(c.body, c.encoding, c.type);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        // A refused post is recorded too, with no events and an error text.
        ASSERT_EQ(collector.batchCount(), 1u);
        const auto batch = collector.batches()[0];
        EXPECT_EQ(batch.events.size(), c.events);
        if (c.status == 200) {
            EXPECT_EQ(batch.json, j);
        } else {
            EXPECT_FALSE(batch.error.empty());
        }
    }
}

TEST_F(KiteStatsCollectorTest, AnswersAScriptedConfigurationEnciphered) {
    // The last argument limits the script to one reply, so the second post gets a 200 with an
    // empty body.
    collector.replyWithConfig(R"({"cfg":{}})", "RC4", 1);
    const std::string body = KiteStatsCollector::rc4("[]", KiteStatsCollector::kDefaultRC4Key);
    auto first = post(body, "rc4");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_header_value("Content-Encoding"), "RC4");
    // RC4 is symmetric: the function that enciphers the posts also deciphers the reply.
    EXPECT_EQ(KiteStatsCollector::rc4(first->body, KiteStatsCollector::kDefaultRC4Key), R"({"cfg":{}})");
    auto second = post(body, "rc4");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(second->body, "");
}

} // namespace
