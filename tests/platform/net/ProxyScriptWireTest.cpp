// The wire between the client and its proxy-script child, alone: what each side writes the other
// reads back whole, and each reader holds the other to the wire's limits, so a helper of another
// build, a broken one or one that says too much is refused rather than misread or waited for.
#include "net/ProxyScriptWire.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using net::ProxyScriptWire;
using Read = net::ProxyScriptWire::Read;

namespace {

net::ProxyEntry entry(net::ProxyEntry::Type type, std::string host = {}, int port = 0) {
    net::ProxyEntry made;
    made.type = type;
    made.host = std::move(host);
    made.port = port;
    return made;
}

ProxyScriptWire::Request sampleRequest() {
    ProxyScriptWire::Request request;
    request.seconds = 0.49;
    request.bytes = 32u << 20;
    request.now = 1367370000.25;
    request.zone = "Asia/Shanghai";
    request.url = "http://www.lirvo.example/hotel?id=1";
    request.script = "function FindProxyForURL(url, host) {\n  return \"PROXY 127.0.0.1:8080; DIRECT\";\n}\n";
    return request;
}

} // namespace

TEST(ProxyScriptWire, ARequestReadsBackWholeWhateverPiecesItArrivesIn) {
    const ProxyScriptWire::Request sent = sampleRequest();
    const std::string text = ProxyScriptWire::requestText(sent);
    EXPECT_EQ(text.rfind("lirvo-proxy-script 1\n0.49\n33554432\n1367370000.25\nAsia/Shanghai\n", 0), 0u);

    // Byte by byte, then two requests in one buffer: each is taken off whole, in order.
    std::string buffer;
    ProxyScriptWire::Request read;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        buffer.push_back(text[i]);
        ASSERT_EQ(ProxyScriptWire::takeRequest(buffer, &read), Read::Short) << i;
    }
    buffer.push_back(text.back());
    ASSERT_EQ(ProxyScriptWire::takeRequest(buffer, &read), Read::Whole);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(read.seconds, sent.seconds);
    EXPECT_EQ(read.bytes, sent.bytes);
    EXPECT_EQ(read.now, sent.now);
    EXPECT_EQ(read.zone, sent.zone);
    EXPECT_EQ(read.url, sent.url);
    EXPECT_EQ(read.script, sent.script);

    buffer = text + text.substr(0, 30);
    ASSERT_EQ(ProxyScriptWire::takeRequest(buffer, &read), Read::Whole);
    EXPECT_EQ(buffer, text.substr(0, 30)) << "the next request's start stays";
}

// A request the child cannot take: another header, a number or a length out of its form, a length
// past the wire's limit, or so much text without its seven lines that it can be no request.
TEST(ProxyScriptWire, TheChildRefusesWhatIsNoRequest) {
    const std::string urlAndScript = "\n5\n5\nhttp:abcde";
    struct Case {
        const char* name;
        std::string text;
        Read read;
    };
    const Case cases[] = {
        {"well formed", "lirvo-proxy-script 1\n0.5\n1024\n0\nUTC" + urlAndScript, Read::Whole},
        {"another build", "lirvo-proxy-script 2\n0.5\n1024\n0\nUTC" + urlAndScript, Read::Malformed},
        {"a negative budget", "lirvo-proxy-script 1\n-0.5\n1024\n0\nUTC" + urlAndScript, Read::Malformed},
        {"a number of 40 characters",
         "lirvo-proxy-script 1\n0.50000000000000000000000000000000000000\n1024\n0\nUTC" + urlAndScript,
         Read::Whole},
        {"a number of 41 characters",
         "lirvo-proxy-script 1\n0.500000000000000000000000000000000000000\n1024\n0\nUTC" + urlAndScript,
         Read::Malformed},
        {"no number", "lirvo-proxy-script 1\nsoon\n1024\n0\nUTC" + urlAndScript, Read::Malformed},
        {"a length of 12 digits", "lirvo-proxy-script 1\n0.5\n000000001024\n0\nUTC" + urlAndScript,
         Read::Whole},
        {"a length of 13 digits", "lirvo-proxy-script 1\n0.5\n0000000001024\n0\nUTC" + urlAndScript,
         Read::Malformed},
        {"a signed length", "lirvo-proxy-script 1\n0.5\n+1024\n0\nUTC" + urlAndScript, Read::Malformed},
        {"past the wire's limit",
         "lirvo-proxy-script 1\n0.5\n1024\n0\nUTC\n5\n67108860\nhttp:", Read::Malformed},
        {"lines still to come", "lirvo-proxy-script 1\n0.5\n1024\n", Read::Short},
        {"512 bytes without the lines", "lirvo-proxy-script 1\n" + std::string(491, 'x'), Read::Short},
        {"513 bytes without the lines", "lirvo-proxy-script 1\n" + std::string(492, 'x'), Read::Malformed},
    };
    for (const Case& c : cases) {
        std::string buffer = c.text;
        ProxyScriptWire::Request request;
        EXPECT_EQ(ProxyScriptWire::takeRequest(buffer, &request), c.read) << c.name;
    }
}

// The answer the client takes: code and payload whole and nothing more; short of them it waits
// for more; past the wire's limits (32 bytes without the two lines, a length over 12 digits or
// past the largest answer, more than the length says) it is no answer of the helper's.
TEST(ProxyScriptWire, TheClientTakesOnlyAWholeAnswer) {
    const std::string entries = ProxyScriptWire::listText(
        {entry(net::ProxyEntry::Type::Http, "127.0.0.1", 8080), entry(net::ProxyEntry::Type::None)});
    EXPECT_EQ(entries, "PROXY 127.0.0.1:8080; DIRECT");
    const std::string answer = ProxyScriptWire::replyText(0, entries);
    EXPECT_EQ(answer, "0\n28\nPROXY 127.0.0.1:8080; DIRECT");
    struct Case {
        const char* name;
        std::string text;
        Read read;
    };
    const Case cases[] = {
        {"the answer", answer, Read::Whole},
        {"an error", ProxyScriptWire::replyText(2, "SyntaxError"), Read::Whole},
        {"an empty payload", "0\n0\n", Read::Whole},
        {"short of its payload", answer.substr(0, answer.size() - 1), Read::Short},
        {"only the code", "0\n", Read::Short},
        {"more than it says", answer + "X", Read::Malformed},
        {"a length past the largest answer", "0\n262145\n", Read::Malformed},
        {"the largest answer's length", "0\n262144\n", Read::Short},
        {"a code of 13 digits", "0000000000000\n0\n", Read::Malformed},
        {"32 bytes without the lines", "0\n" + std::string(30, '1'), Read::Short},
        {"33 bytes without the lines", "0\n" + std::string(31, '1'), Read::Malformed},
    };
    for (const Case& c : cases) {
        std::size_t code = 99;
        std::string_view payload;
        EXPECT_EQ(ProxyScriptWire::readReply(c.text, &code, &payload), c.read) << c.name;
    }
    std::size_t code = 99;
    std::string_view payload;
    ASSERT_EQ(ProxyScriptWire::readReply(answer, &code, &payload), Read::Whole);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(payload, entries);
}

// A long list keeps its first entries within the wire's list limit; a long error text is cut at
// a whole character and marked.
TEST(ProxyScriptWire, LongAnswersAreCutToTheWire) {
    std::vector<net::ProxyEntry> many(10'000,
                                      entry(net::ProxyEntry::Type::Http, "proxy.lirvo.example", 8080));
    const std::string list = ProxyScriptWire::listText(many);
    EXPECT_LE(list.size(), ProxyScriptWire::kMaxListBytes);
    EXPECT_EQ(list.rfind("PROXY proxy.lirvo.example:8080", 0), 0u);

    std::string message(ProxyScriptWire::kMaxMessageBytes - 1, 'x');
    message += "é"; // two bytes across the limit
    const std::string cut = ProxyScriptWire::shortened(message);
    EXPECT_EQ(cut, std::string(ProxyScriptWire::kMaxMessageBytes - 1, 'x') + "…");
    EXPECT_EQ(ProxyScriptWire::shortened("short"), "short");
}
