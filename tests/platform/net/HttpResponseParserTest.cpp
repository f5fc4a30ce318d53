/*
 * Drives the HTTP response parser with literal byte strings and checks what it makes of them: the
 * body, the status, completion or failure, connection reuse and the number of bytes taken. Most
 * tests go through the parse helper, which runs a new parser over one string and returns a
 * snapshot of its final state. The last two call the parser directly, because they look at values
 * the snapshot does not carry. In both paths the request method is set, if at all, before the
 * first bytes are fed, and the end of the stream is a separate call after the last ones.
 */
#include "net/HttpResponseParser.h"

#include <gtest/gtest.h>

using net::HttpResponseParser;

namespace {

// Filled by position in the return statement of parse, so the order of the members matters:
// swapping the two flags would still compile and turn the results round. The strings are copies
// and outlive the parser.
struct Outcome {
    bool complete{false};
    bool failed{false};
    int status{0};
    std::string body;
    std::string reason;
};

// Feeds the bytes in pieces of `piece` (0: all at once), then the end of the stream when `eof`.
Outcome parse(const std::string& bytes, std::size_t piece = 0, bool eof = true,
              const std::string& method = "GET") {
    HttpResponseParser parser;
    parser.setRequestMethod(method);
    core::Bytes body;
    std::size_t size = piece == 0 ? bytes.size() : piece;
    // The offset moves on by the piece size and the count returned by feed is not used, so the
    // parser itself must keep a half-read line or number between calls. Empty input skips the
    // loop, which also keeps a size of 0 from looping for ever.
    for (std::size_t offset = 0; offset < bytes.size() && !parser.hasFailed() && !parser.isComplete();
         offset += size) {
        // The last piece may be shorter: 40 bytes in pieces of 3 end with a single byte at offset
        // 39.
        std::size_t n = std::min(size, bytes.size() - offset);
        parser.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset, n, body);
    }
    // Reported only while the outcome is open. This call completes a body that runs until close,
    // and leaves a cut-off one incomplete.
    if (eof && !parser.isComplete() && !parser.hasFailed())
        parser.finishAtEndOfStream();
    return {parser.isComplete(), parser.hasFailed(), parser.statusCode(), core::stringFromBytes(body),
            parser.failureReason()};
}

} // namespace

TEST(HttpResponseParser, ReadsEveryFramingWhateverThePieces) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string body;
    };
    // In the second case the extension after the semicolon and the trailer field are dropped, and
    // the chunks of 5 and 1 bytes join to "hello" plus a space. In the third, the size A is
    // hexadecimal for the ten digits that follow.
    std::vector<Case> cases{
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=v\r\nhello\r\n1\r\n \r\n0\r\nX-T: "
         "1\r\n\r\n",
         "hello "},
        {"chunked upper-case hex",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
        {"until close", "HTTP/1.0 200 OK\r\n\r\nall of it", "all of it"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", "ok"},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\n\r\nabc", "abc"},
        {"interim then final", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx",
         "x"},
    };
    for (const Case& c : cases) {
        // Pieces of one byte split every line ending and every multi-digit number across calls, so
        // the result must not depend on where the input breaks.
        for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            Outcome outcome = parse(c.bytes, piece);
            EXPECT_TRUE(outcome.complete) << outcome.reason;
            EXPECT_EQ(outcome.status, 200);
            EXPECT_EQ(outcome.body, c.body);
        }
    }
}

TEST(HttpResponseParser, RefusesMalformedResponses) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Several inputs would pass a lenient number conversion: strtoul, for example, accepts a minus
    // sign. The conflicting lengths come with four body bytes, enough for either 3 or 4, so a
    // parser that simply picked one would complete and be noticed. The NUL case passes its length
    // of 27 because a string built from the bare literal would stop at the NUL.
    std::vector<Case> cases{
        {"no status code", "HTTP/1.1 OK\r\n\r\n"},
        {"short status code", "HTTP/1.1 20 OK\r\n\r\n"},
        {"status code 099", "HTTP/1.1 099 Odd\r\n\r\n"},
        {"version 2", "HTTP/2.0 200 OK\r\n\r\n"},
        {"version 0.9", "HTTP/0.9 200 OK\r\n\r\n"},
        {"lower-case protocol", "http/1.1 200 OK\r\n\r\n"},
        {"no space after code", "HTTP/1.1 200OK\r\n\r\n"},
        {"control character in reason", std::string("HTTP/1.1 200 O\x01K\r\n\r\n")},
        {"folded header", "HTTP/1.1 200 OK\r\nA: b\r\n  c\r\n\r\n"},
        {"space before colon", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nx"},
        {"no colon", "HTTP/1.1 200 OK\r\nnot a header\r\n\r\n"},
        {"NUL in value", std::string("HTTP/1.1 200 OK\r\nA: b\0c\r\n\r\n", 27)},
        {"stray carriage return", "HTTP/1.1 200 OK\r\nA: b\rc\r\n\r\n"},
        {"hex content length", "HTTP/1.1 200 OK\r\nContent-Length: 0x5\r\n\r\nhello"},
        {"negative content length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"},
        {"huge content length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n"},
        {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n"},
        {"negative chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n0\r\n\r\n"},
        {"huge chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffff\r\n"},
        {"chunk longer than its size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n"},
        {"protocol switch", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = parse(c.bytes);
        EXPECT_TRUE(outcome.failed);
        EXPECT_FALSE(outcome.complete);
        EXPECT_FALSE(outcome.reason.empty());
    }
}

TEST(HttpResponseParser, FloodsAreCutOffAtTheLimits) {
    std::string manyFields = "HTTP/1.1 200 OK\r\n";
    // Counting up to and including the limit gives one field too many; the interim responses below
    // do the same.
    for (std::size_t i = 0; i <= HttpResponseParser::kMaxHeaderFields; ++i)
        manyFields += "X-" + std::to_string(i) + ": v\r\n";
    std::string hugeField =
        "HTTP/1.1 200 OK\r\nX-Big: " + std::string(HttpResponseParser::kMaxHeadBytes, 'a');
    std::string endlessInterim;
    for (int i = 0; i <= HttpResponseParser::kMaxInterimResponses; ++i)
        endlessInterim += "HTTP/1.1 100 Continue\r\n\r\n";
    std::string longChunkLine = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" +
                                std::string(HttpResponseParser::kMaxChunkLineBytes, 'e');
    for (const std::string& bytes : {manyFields, hugeField, endlessInterim, longChunkLine}) {
        // The end of the stream is not reported here, so the failure has to come from feeding
        // alone and cannot be mistaken for a truncated message.
        Outcome outcome = parse(bytes, 4096, false);
        EXPECT_TRUE(outcome.failed) << bytes.substr(0, 40);
    }
}

TEST(HttpResponseParser, TruncationAndTheEndOfTheStream) {
    struct Case {
        const char* name;
        std::string bytes;
        bool complete;
    };
    // Without a length or chunked coding, the end of the stream is the only end the body has, so
    // the last two cases complete. Where a length or chunk framing promised more, the same event
    // leaves the message incomplete.
    for (const Case& c :
         {Case{"nothing", "", false}, Case{"half a head", "HTTP/1.1 200 OK\r\nConte", false},
          Case{"short body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", false},
          Case{"open chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", false},
          Case{"no last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n", false},
          Case{"close-delimited", "HTTP/1.1 200 OK\r\n\r\nabc", true},
          Case{"other coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nzz", true}}) {
        SCOPED_TRACE(c.name);
        Outcome outcome = parse(c.bytes);
        EXPECT_EQ(outcome.complete, c.complete) << outcome.reason;
    }
}

TEST(HttpResponseParser, BodilessResponsesAndConnectionReuse) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string method;
        bool reusable;
    };
    // The last case carries both framings. Chunked wins, since the zero chunk ends the message
    // although three bytes were announced, but the connection is given up even though version 1.1
    // would keep it by default.
    std::vector<Case> cases{
        {"HEAD ignores its length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n", "HEAD", true},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n", "GET", true},
        {"304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 7\r\n\r\n", "GET", true},
        {"1.1 keeps by default", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "GET", true},
        {"close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", "GET", false},
        {"close among tokens", "HTTP/1.1 200 OK\r\nConnection: Upgrade, Close\r\nContent-Length: 0\r\n\r\n",
         "GET", false},
        {"1.0 without keep-alive", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", "GET", false},
        {"1.0 with keep-alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n",
         "GET", true},
        {"length and chunked",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "GET", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponseParser parser;
        parser.setRequestMethod(c.method);
        core::Bytes body;
        // All bytes go in at once and no end of stream follows, so each message must complete from
        // its head and framing alone. For HEAD that means not waiting for the 50 bytes announced.
        parser.feed(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), body);
        EXPECT_TRUE(parser.isComplete()) << parser.failureReason();
        EXPECT_TRUE(body.empty());
        EXPECT_EQ(parser.allowsConnectionReuse(), c.reusable);
    }
}

TEST(HttpResponseParser, StopsAtTheEndOfTheMessage) {
    std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA";
    HttpResponseParser parser;
    core::Bytes body;
    std::size_t used = parser.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), body);
    // The five bytes of EXTRA lie past the declared length of 2 and stay with the caller: 40 of
    // the 45 bytes are taken.
    EXPECT_EQ(used, bytes.size() - 5);
    EXPECT_EQ(core::stringFromBytes(body), "ok");
    // The lower-case name finds a field sent as Content-Length, so the lookup must ignore case.
    EXPECT_EQ(parser.headers().value("content-length"), "2");
    EXPECT_EQ(parser.statusLine(), "HTTP/1.1 200 OK");
}
