/*
 * Runs requests against a local test server and checks what the caller can read afterwards: body
 * bytes, text, lengths, errors and files. The usual path is to register a route that shapes the
 * reply, start a request synchronously or with a recording delegate, and compare its accessors
 * with what the server sent. Header parsing is also tested directly, without a connection. Whether
 * compressed data is inflated on arrival or when asked for decides what the raw data holds and
 * where a codec error shows up.
 */
#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "foundation/http/ResponseHeaderRules.h"
#include "net/CharsetRegistry.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class HTTPRequestResponseTest : public RequestTest {};

// A JSON-like text of at least `size` bytes, in whole entries.
std::string repeated(std::size_t size) {
    // Stops at the first entry that reaches the size, so the text is not cut inside an entry or a
    // character. The price runs from 300 to 396, so an entry is 37 bytes in UTF-8, 12 of them in
    // the four Chinese characters: a size of 200000 gives 5406 entries, 200022 bytes.
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "{\"hotel\":\"听澜饭店\",\"price\":" + std::to_string(300 + i % 97) + "},";
    return text;
}

TEST_F(HTTPRequestResponseTest, GzipReplyIsInflatedWhenAskedOrAsItArrives) {
    const std::string body = repeated(200000);
    server.route("/z", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body, "application/json; charset=utf-8");
        reply.gzip = true;
        reply.chunked = true;
        reply.chunkSize = 7000;
        return reply;
    });

    // Waiting: the buffer holds the compressed bytes until asked.
    auto waiting = request("/z");
    waiting->startSynchronous();
    ASSERT_FALSE(waiting->error());
    EXPECT_TRUE(waiting->isResponseCompressed());
    // Smaller than the body and not empty: the raw data is still the gzip stream, with the chunk
    // framing removed.
    EXPECT_LT(waiting->rawResponseData()->size(), body.size());
    EXPECT_GT(waiting->rawResponseData()->size(), 0u);
    EXPECT_TRUE(sameText(text(waiting->responseData()), body));

    // On the fly: compressed bytes counted, inflated bytes kept.
    auto onTheFly = request("/z");
    onTheFly->setShouldWaitToInflateCompressedResponses(false);
    onTheFly->startSynchronous();
    ASSERT_FALSE(onTheFly->error());
    EXPECT_TRUE(sameText(text(onTheFly->rawResponseData()), body));
    // Both requests fetched the same reply, so the count of bytes read, taken before inflation,
    // must equal the size of the compressed buffer the first request kept.
    EXPECT_EQ(onTheFly->totalBytesRead(), waiting->rawResponseData()->size());
    EXPECT_TRUE(sameText(onTheFly->responseString().value_or(""), body));
}

TEST_F(HTTPRequestResponseTest, CorruptGzipFailsWithTheCodecsError) {
    server.route("/bad", [](const TestHttpRequest&) {
        return TestHttpReply::text("this is not gzip at all").withHeader("Content-Encoding", "gzip");
    });
    auto waiting = request("/bad");
    waiting->startSynchronous();
    // The transfer itself succeeded, so there is no error; the bad stream is found when the data
    // is asked for, and the caller gets an empty optional.
    EXPECT_FALSE(waiting->error());
    EXPECT_FALSE(waiting->responseData());
    EXPECT_FALSE(waiting->responseString());

    auto delegate = std::make_shared<RecordingDelegate>();
    auto onTheFly = request("/bad");
    // Inflating on arrival makes the codec part of the load, so the same reply now fails the
    // request and the delegate hears of it.
    onTheFly->setShouldWaitToInflateCompressedResponses(false);
    onTheFly->setDelegate(delegate);
    onTheFly->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 11);
    EXPECT_EQ(delegate->errors[0].message, "Decompression of data failed with code -3");
}

TEST_F(HTTPRequestResponseTest, CharsetOfTheContentTypeChoosesTheEncoding) {
    struct Case {
        std::string contentType;
        std::string mimeType;
        std::optional<std::uint32_t> encoding;
    };
    // The charset parameter is matched without regard to case or surrounding spaces, and a
    // parameter after it does not disturb it. An unknown charset leaves the encoding empty but
    // keeps the MIME type. With nothing before the first semicolon the text is kept whole as the
    // type, and its charset is not read. The name gb2312 maps to the EUC-CN encoding and not to
    // GBK.
    for (const Case& c : std::vector<Case>{
             {"text/html; charset=utf-8", "text/html", net::StringEncoding::kUTF8},
             {"text/html ;  Charset=UTF-8", "text/html", net::StringEncoding::kUTF8},
             {"application/json; charset=GBK", "application/json", net::StringEncoding::kGBK},
             {"text/plain; charset=gb2312; format=flowed", "text/plain", net::StringEncoding::kEUCCN},
             {"text/html", "text/html", std::nullopt},
             {"text/html; charset=no-such-set", "text/html", std::nullopt},
             {"; charset=utf-8", "; charset=utf-8", std::nullopt},
             {" text/xml ; level=1", "text/xml", std::nullopt},
         }) {
        SCOPED_TRACE(c.contentType);
        ResponseHeaderRules::ContentType parsed = ResponseHeaderRules::parseContentType(c.contentType);
        EXPECT_EQ(parsed.mimeType, c.mimeType);
        EXPECT_EQ(parsed.encoding, c.encoding);
    }

    // End to end: a GBK reply reads as the same text, and a reply without a
    // charset takes the caller's default.
    std::optional<core::Bytes> gbk = net::CharsetRegistry::encode("杭州西湖", net::StringEncoding::kGBK);
    ASSERT_TRUE(gbk);
    server.route("/gbk", [&](const TestHttpRequest&) {
        return TestHttpReply::text(core::stringFromBytes(*gbk), "text/plain; charset=GBK");
    });
    server.route("/plain", [](const TestHttpRequest&) { return TestHttpReply::text("西湖", "text/plain"); });
    auto chinese = request("/gbk");
    chinese->startSynchronous();
    // The bytes on the wire are GBK, while the expected literal is UTF-8, so equality shows that
    // the header's charset was used to convert.
    EXPECT_EQ(chinese->responseString(), "杭州西湖");
    auto utf8ByDefault = request("/plain");
    utf8ByDefault->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    utf8ByDefault->startSynchronous();
    EXPECT_EQ(utf8ByDefault->responseString(), "西湖");
}

TEST_F(HTTPRequestResponseTest, AUtf8ReplyReadsAsItsTextWhateverThePiecesItCameIn) {
    const std::string text = repeated(300000);
    struct Case {
        std::string name;
        std::string body;
        std::size_t chunkSize; // 0: one piece with a length
        bool gzip;
        bool readable;
    };
    // The chunk size of 7001 is 8 more than a multiple of the 37-byte entry, so the split point
    // moves by 8 bytes per chunk. The sixth split, at byte 42006, falls 11 bytes into an entry,
    // after the first byte of its first Chinese character. One unreadable body has a byte near its
    // end that UTF-8 never uses; the other ends with two bytes of a three-byte character.
    for (const Case& c :
         std::vector<Case>{{"with a length", text, 0, false, true},
                           {"in chunks that split characters", text, 7001, false, true},
                           {"inflated as it arrives", text, 0, true, true},
                           {"not UTF-8 near its end", text + "\xFF!", 7001, false, false},
                           {"ending inside a character", text + "\xE6\xB9", 0, false, false}}) {
        SCOPED_TRACE(c.name);
        server.route("/t", [&](const TestHttpRequest&) {
            TestHttpReply reply = TestHttpReply::text(c.body, "application/json; charset=utf-8");
            reply.chunked = c.chunkSize > 0;
            reply.chunkSize = c.chunkSize;
            reply.gzip = c.gzip;
            return reply;
        });
        auto req = request("/t");
        req->startSynchronous();
        ASSERT_FALSE(req->error());
        std::optional<std::string> read = req->responseString();
        // Decoding is all or nothing: one bad sequence at the end gives an empty optional and not
        // the readable part.
        EXPECT_EQ(read.has_value(), c.readable);
        if (read) {
            EXPECT_TRUE(sameText(*read, c.body));
        }
        // The same bytes read as another encoding are decoded as that one.
        req->setResponseEncoding(net::StringEncoding::kISOLatin1);
        std::optional<std::string> latin = req->responseString();
        ASSERT_TRUE(latin);
        // Latin-1 gives a character to each byte, so the bodies that are not UTF-8 decode too.
        // Bytes from 0x80 up take two bytes in the returned UTF-8: a 37-byte entry with 12 such
        // bytes becomes 49, hence the longer result.
        EXPECT_GT(latin->size(), c.body.size());
    }
}

TEST_F(HTTPRequestResponseTest, ContentLengthIsReadAsDecimal) {
    for (std::string text : {"10", "010", "0000000010"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ResponseHeaderRules::parseContentLength(text), 10u);
    }
    // The whole text must be digits that fit 64 bits. Parsing does not stop at the first bad
    // character, which would turn "1e3" into 1 and "10 " into 10.
    for (std::string text : {"", "0x0A", "1e3", "-5", "ten", "10 ", "99999999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ResponseHeaderRules::parseContentLength(text));
    }
    EXPECT_EQ(ResponseHeaderRules::parseContentLength("18446744073709551615"), 18446744073709551615ull);

    // "010" on the wire is ten bytes, not eight.
    server.route("/ten", [](const TestHttpRequest&) {
        // Raw bytes carry the leading zero to the client unchanged; an octal reading would cut the
        // body after the digit 7.
        return TestHttpReply::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 010\r\n\r\n0123456789");
    });
    auto req = request("/ten");
    req->startSynchronous();
    ASSERT_FALSE(req->error()) << req->error()->message;
    EXPECT_EQ(req->contentLength(), 10u);
    EXPECT_EQ(text(req->responseData()), "0123456789");
}

TEST_F(HTTPRequestResponseTest, KeepAliveRules) {
    struct Case {
        std::string version;
        std::optional<std::string> connection;
        std::optional<std::string> keepAlive;
        bool reusable;
        // Set only when the connection is reusable and the server named a time-out.
        std::optional<double> timeout;
    };
    // HTTP/1.1 stays open by default, but a Keep-Alive header, if sent, must give a timeout, and
    // its max must be above 5: 6 passes and 5 does not. A close, in either letter case, overrides
    // a good Keep-Alive header. HTTP/1.0 is reusable in the one row where the connection header
    // asks for it.
    for (const Case& c : std::vector<Case>{
             {"HTTP/1.1", std::nullopt, std::nullopt, true, std::nullopt},
             {"HTTP/1.1", std::nullopt, "timeout=15, max=100", true, 15},
             {"HTTP/1.1", std::nullopt, "timeout=15, max=6", true, 15},
             {"HTTP/1.1", std::nullopt, "timeout=15, max=5", false, std::nullopt},
             {"HTTP/1.1", std::nullopt, "max=100", false, std::nullopt},
             {"HTTP/1.1", "close", std::nullopt, false, std::nullopt},
             {"HTTP/1.1", "Close", "timeout=15, max=100", false, std::nullopt},
             {"HTTP/1.0", std::nullopt, std::nullopt, false, std::nullopt},
             {"HTTP/1.0", "Keep-Alive", "timeout=5, max=50", true, 5},
         }) {
        SCOPED_TRACE(c.version + " " + c.connection.value_or("-") + " " + c.keepAlive.value_or("-"));
        ResponseHeaderRules::KeepAlive rules = ResponseHeaderRules::keepAlive(
            c.version, c.connection ? std::optional<std::string_view>(*c.connection) : std::nullopt,
            c.keepAlive ? std::optional<std::string_view>(*c.keepAlive) : std::nullopt);
        EXPECT_EQ(rules.reusable, c.reusable);
        EXPECT_EQ(rules.timeoutSeconds, c.timeout);
    }
}

TEST_F(HTTPRequestResponseTest, BadRepliesEndInAConnectionFailure) {
    std::string endlessHead = "HTTP/1.1 200 OK\r\n";
    while (endlessHead.size() < 300 * 1024)
        endlessHead += "X-Filler: " + std::string(100, 'f') + "\r\n";
    struct Case {
        std::string name;
        TestHttpReply reply;
    };
    // The junk length case sends 16 body bytes, just what 0x10 means in hexadecimal, so it fails
    // because the length is refused and not because the body is short. The truncated body promises
    // 100 bytes and delivers 5, and the truncated head stops inside a header name.
    std::vector<Case> cases = {
        {"malformed status line", TestHttpReply::rawBytes("HTP/1.1 two hundred\r\n\r\n")},
        {"not HTTP at all", TestHttpReply::rawBytes("SSH-2.0-OpenSSH_9.0\r\n")},
        {"truncated body", TestHttpReply::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort")},
        {"truncated head", TestHttpReply::rawBytes("HTTP/1.1 200 OK\r\nContent-Len")},
        {"junk length",
         TestHttpReply::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 0x10\r\n\r\n0123456789abcdef")},
        {"bad chunk size",
         TestHttpReply::rawBytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")},
        {"endless head", TestHttpReply::rawBytes(endlessHead)},
        {"nothing at all", TestHttpReply::rawBytes("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TestHttpServer local;
        local.setFallback([&](const TestHttpRequest&) { return c.reply; });
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = HTTPRequest::requestWithURL(local.url("/bad"));
        req->setDelegate(delegate);
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(delegate->outcomes(), 1);
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].code, 1);
        EXPECT_EQ(delegate->errors[0].message, "A connection failure occurred");
        EXPECT_TRUE(req->isFinished());
        EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    }
}

TEST_F(HTTPRequestResponseTest, ReplyWithoutLengthEndsWithTheBytesRead) {
    server.route("/close", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text("until the end");
        reply.omitContentLength = true;
        return reply;
    });
    auto req = request("/close");
    req->startSynchronous();
    ASSERT_FALSE(req->error());
    // The header is missing, so the length is filled in from the body once it has ended: 13 bytes
    // here.
    EXPECT_EQ(req->contentLength(), 13u);
    EXPECT_EQ(req->responseString(), "until the end");
}

TEST_F(HTTPRequestResponseTest, DataDelegateTakesTheBodyAndTheRequestKeepsNone) {
    const std::string body = repeated(100000);
    server.route("/big", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body);
        reply.gzip = true;
        return reply;
    });
    auto delegate = std::make_shared<DataDelegate>();
    auto req = request("/big");
    req->setShouldWaitToInflateCompressedResponses(false);
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_TRUE(sameText(core::stringFromBytes(delegate->received), body));
    EXPECT_TRUE(delegate->allOnMainThread);
    // The buffer is present but empty, since the pieces went to the delegate. A download to a file
    // leaves no buffer at all.
    EXPECT_TRUE(req->rawResponseData()->empty());
}

TEST_F(HTTPRequestResponseTest, BodiesOfEveryFramingArriveWholeAndAreShared) {
    struct Case {
        std::string name;
        std::size_t size;
        bool chunked;
        bool untilClose;
    };
    for (const Case& c : std::vector<Case>{{"small, with a length", 2048, false, false},
                                           {"large, with a length", 1 << 20, false, false},
                                           {"large, chunked", 700000, true, false},
                                           {"large, until the server closes", 600000, false, true}}) {
        SCOPED_TRACE(c.name);
        const std::string body = repeated(c.size);
        server.route("/b", [&](const TestHttpRequest&) {
            TestHttpReply reply = TestHttpReply::text(body);
            reply.chunked = c.chunked;
            reply.chunkSize = 9000;
            if (c.untilClose) {
                // With neither a length nor chunks, closing the connection is the mark that ends
                // the body.
                reply.closeConnection = true;
                reply.omitContentLength = true;
            }
            return reply;
        });
        auto req = request("/b");
        req->startSynchronous();
        ASSERT_FALSE(req->error());
        std::optional<SharedBytes> data = req->responseData();
        ASSERT_TRUE(data);
        EXPECT_TRUE(sameText(core::stringFromBytes(*data), body));
        EXPECT_EQ(req->totalBytesRead(), body.size());
        // Every reader holds the one kept body.
        EXPECT_TRUE(data->sharesBufferWith(*req->responseData()));
        // The reply is not compressed, so the raw and decoded data are the same bytes and can
        // share one buffer; a copy here would double the memory for a large body.
        EXPECT_TRUE(data->sharesBufferWith(*req->rawResponseData()));

        // Handed on, the body arrives whole too, and nothing is kept.
        auto delegate = std::make_shared<DataDelegate>();
        auto taken = request("/b");
        taken->setDelegate(delegate);
        taken->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(delegate->events.back(), "finished");
        EXPECT_TRUE(sameText(core::stringFromBytes(delegate->received), body));
        EXPECT_TRUE(taken->rawResponseData()->empty());
    }
}

TEST_F(HTTPRequestResponseTest, DownloadGoesIntoPlaceAsAFile) {
    const std::string body = repeated(300000);
    server.route("/file", [&](const TestHttpRequest&) { return TestHttpReply::text(body); });
    server.route("/zipped", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body);
        reply.gzip = true;
        return reply;
    });
    for (std::string path : {"/file", "/zipped"}) {
        for (bool wait : {true, false}) {
            SCOPED_TRACE(path + (wait ? " waiting" : " on the fly"));
            std::string destination = core::FileSystem::documentsDirectory() + "/download.json";
            // An older file at the destination is replaced.
            ASSERT_TRUE(core::FileSystem::writeAtomically(destination, core::bytesFromString("old")));
            auto req = request(path);
            req->setDownloadDestinationPath(destination);
            req->setShouldWaitToInflateCompressedResponses(wait);
            req->startSynchronous();
            ASSERT_FALSE(req->error()) << req->error()->message;
            EXPECT_FALSE(req->rawResponseData());
            EXPECT_FALSE(req->responseString());
            EXPECT_TRUE(sameText(text(core::FileSystem::readFile(destination)), body));
            // The temporary directory must be empty after each download, so a partial or
            // compressed file left behind fails the test.
            EXPECT_EQ(*core::FileSystem::contentsOfDirectory(core::FileSystem::tmpDirectory()),
                      std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace lirvo::testing
