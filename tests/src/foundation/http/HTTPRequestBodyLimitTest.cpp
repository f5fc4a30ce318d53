#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "support/GzipBomb.h"
#include "support/HeapPeak.h"

#include <cstdio>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

constexpr std::uint64_t kMiB = 1024 * 1024;

// Hostile sizes: what a request keeps of a body in memory stays under its
// limit (measured as the bytes the request held, never by time), and past
// the limit the request fails with code 12.
class HTTPRequestBodyLimitTest : public RequestTest {
protected:
    std::shared_ptr<RecordingDelegate> run(const std::shared_ptr<HTTPRequest>& req) {
        auto delegate = std::make_shared<RecordingDelegate>();
        req->setDelegate(delegate);
        // The stand-in builds and compresses tens of mebibytes before it answers: on a busy
        // machine that can outlast the default time-out, and these cases are about bytes.
        req->setTimeOutSeconds(0);
        req->startAsynchronous();
        EXPECT_TRUE(waitForOutcome(*delegate, 120));
        return delegate;
    }

    static void expectRefused(const RecordingDelegate& delegate, std::uint64_t limit) {
        ASSERT_EQ(delegate.outcomes(), 1);
        ASSERT_EQ(delegate.errors.size(), 1u);
        EXPECT_EQ(delegate.errors[0].domain, "HTTPRequestErrorDomain");
        EXPECT_EQ(delegate.errors[0].code, 12);
        EXPECT_EQ(delegate.errors[0].message, "The response body is larger than the " +
                                                  std::to_string(limit) +
                                                  " bytes the request may hold in memory");
    }
};

TEST_F(HTTPRequestBodyLimitTest, HostileBodiesAreRefusedWithinTheLimit) {
    struct Case {
        std::string name;
        bool gzip;
        bool waitToInflate;
        bool announceLength;
        std::uint64_t bodyBytes;
    };
    const std::uint64_t limit = 1 * kMiB;
    for (const Case& c : std::vector<Case>{
             {"gzip bomb inflated when asked for", true, true, true, 64 * kMiB},
             {"gzip bomb inflated as it arrives", true, false, true, 64 * kMiB},
             {"endless plain body", false, true, false, 8 * kMiB},
             {"plain body announced too long", false, true, true, 8 * kMiB},
         }) {
        SCOPED_TRACE(c.name);
        support::TestHttpServer local;
        local.route("/big", [&](const TestHttpRequest&) {
            TestHttpReply reply = TestHttpReply::text(std::string(c.bodyBytes, '0'));
            reply.gzip = c.gzip;
            reply.omitContentLength = !c.announceLength;
            return reply;
        });
        auto req = HTTPRequest::requestWithURL(local.url("/big"));
        req->setMaxResponseBytesInMemory(limit);
        req->setShouldWaitToInflateCompressedResponses(c.waitToInflate);
        auto delegate = run(req);
        expectRefused(*delegate, limit);
        // One byte past the limit shows it was passed; a body inflated when
        // whole sits beside its compressed bytes.
        std::uint64_t compressedKept = c.gzip && c.waitToInflate ? req->totalBytesRead() : 0;
        EXPECT_LE(req->peakResponseBytesInMemory(), limit + 1 + compressedKept);
        EXPECT_LT(compressedKept, limit);
        EXPECT_FALSE(req->responseData());
        if (c.announceLength && !c.gzip) {
            EXPECT_EQ(req->peakResponseBytesInMemory(), 0u); // refused at the head
        }
    }
}

TEST_F(HTTPRequestBodyLimitTest, TheDefaultLimitIsThirtyTwoMebibytes) {
    EXPECT_EQ(HTTPRequest::kDefaultMaxResponseBytesInMemory, 32 * kMiB);
    // A reply of a few kilobytes that inflates to 40 MiB, read the way the
    // services read theirs (inflated once the body is whole).
    server.route("/bomb", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(std::string(40 * kMiB, '{'), "application/json");
        reply.gzip = true;
        return reply;
    });
    auto req = request("/bomb");
    EXPECT_EQ(req->maxResponseBytesInMemory(), 32 * kMiB);
    auto delegate = run(req);
    expectRefused(*delegate, 32 * kMiB);
    EXPECT_LE(req->peakResponseBytesInMemory(), 32 * kMiB + 1 + req->totalBytesRead());
}

TEST_F(HTTPRequestBodyLimitTest, AGzipBodyKeptInMemoryHoldsNoMoreThanItsLimitAndOnePiece) {
    // 40 MiB of zeros in about 40 KB of gzip, kept in memory with the default
    // limit. Inflated when asked for (as the services read their replies),
    // the heap, not only the request's own count, stays within the limit and
    // one piece: the body is measured before its buffer is made. Inflated as
    // it arrives, the one buffer is made at the limit once the body is past a
    // piece, so it is never moved with half the limit held beside it.
    std::shared_ptr<const std::string> bomb = support::gzipOfZeros(40 * kMiB);
    ASSERT_TRUE(bomb);
    server.route("/bomb", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::prepared(bomb, "application/json");
        reply.withHeader("Content-Encoding", "gzip");
        return reply;
    });
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "inflated when asked for" : "inflated as it arrives");
        auto req = request("/bomb");
        req->setShouldWaitToInflateCompressedResponses(wait);
        support::HeapPeak::reset();
        auto delegate = run(req);
        const std::int64_t growth = support::HeapPeak::growth();
        expectRefused(*delegate, 32 * kMiB);
        // The limit, one piece (64 KiB), and what the request holds anyway:
        // its read, the inflater's state and window, the response's head
        // (measured 0.15-0.24 MiB in all).
        const std::uint64_t bound = 32 * kMiB + 256 * 1024;
        if (support::HeapPeak::available()) {
            EXPECT_LE(growth, static_cast<std::int64_t>(bound));
        }
        std::printf("[ figures ] 40 MiB gzip body against the 32 MiB limit (%s): heap growth %.2f MiB\n",
                    wait ? "waiting" : "as it arrives", static_cast<double>(growth) / kMiB);
    }
}

TEST_F(HTTPRequestBodyLimitTest, BodiesUpToTheLimitArriveWhole) {
    const std::string body(256 * 1024, 'h');
    server.route("/exact", [&](const TestHttpRequest&) { return TestHttpReply::text(body); });
    server.route("/zipped", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body);
        reply.gzip = true;
        return reply;
    });
    for (std::string path : {"/exact", "/zipped"}) {
        for (bool wait : {true, false}) {
            SCOPED_TRACE(path + (wait ? " waiting" : " on the fly"));
            auto req = request(path);
            req->setMaxResponseBytesInMemory(body.size());
            req->setShouldWaitToInflateCompressedResponses(wait);
            auto delegate = run(req);
            ASSERT_EQ(delegate->events.back(), "finished");
            EXPECT_TRUE(sameText(text(req->responseData()), body));
            // Asked again, the same body, inflated once and kept.
            EXPECT_EQ(req->responseData(), req->responseData());
            EXPECT_TRUE(sameText(req->responseString().value_or(""), body));
        }
    }
}

TEST_F(HTTPRequestBodyLimitTest, FilesAndDataDelegatesAreNotHeldSoNotLimited) {
    const std::string body(3 * kMiB, 'f');
    server.route("/file", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body);
        reply.gzip = true;
        return reply;
    });
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waiting" : "on the fly");
        std::string destination = core::FileSystem::documentsDirectory() + "/big.bin";
        auto req = request("/file");
        req->setMaxResponseBytesInMemory(kMiB);
        req->setDownloadDestinationPath(destination);
        req->setShouldWaitToInflateCompressedResponses(wait);
        auto delegate = run(req);
        ASSERT_EQ(delegate->events.back(), "finished");
        EXPECT_TRUE(sameText(text(core::FileSystem::readFile(destination)), body));
    }

    auto taker = std::make_shared<DataDelegate>();
    auto req = request("/file");
    req->setMaxResponseBytesInMemory(kMiB);
    req->setShouldWaitToInflateCompressedResponses(false);
    req->setDelegate(taker);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*taker, 20));
    ASSERT_EQ(taker->events.back(), "finished");
    EXPECT_TRUE(sameText(core::stringFromBytes(taker->received), body));
    // Inflated a small piece at a time: no chunk the delegate got was large.
    EXPECT_LE(req->peakResponseBytesInMemory(), 17 * kMiB);
}

// Counts what it is handed and keeps none of it.
class CountingDataDelegate : public RecordingDelegate, public HTTPRequestDataDelegate {
public:
    void requestDidReceiveData(HTTPRequest&, const core::Bytes& data) override { received += data.size(); }
    std::uint64_t received{0};
};

TEST_F(HTTPRequestBodyLimitTest, AGzipBombInflatesNoFurtherThanTheCeilingWhereverItGoes) {
    // 256 MiB of zeros in about 256 KB: to a file (inflated once whole, or as
    // it arrives) or to a data delegate, the body stops at the ceiling with
    // code 12, leaves no file, and never holds much more than it in memory.
    EXPECT_EQ(HTTPRequest::kDefaultMaxInflatedBytes, 1024 * kMiB);
    const std::uint64_t ceiling = 64 * kMiB;
    std::shared_ptr<const std::string> bomb = support::gzipOfZeros(256 * kMiB);
    ASSERT_TRUE(bomb);
    server.route("/bomb", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::prepared(bomb, "application/octet-stream");
        reply.withHeader("Content-Encoding", "gzip");
        return reply;
    });
    struct Case {
        const char* name;
        bool toFile;
        bool waitToInflate;
    };
    for (const Case& c :
         {Case{"file, inflated once whole", true, true}, Case{"file, inflated as it arrives", true, false},
          Case{"data delegate", false, false}}) {
        SCOPED_TRACE(c.name);
        const std::string destination = core::FileSystem::documentsDirectory() + "/bomb.bin";
        auto req = request("/bomb");
        EXPECT_EQ(req->maxInflatedBytes(), HTTPRequest::kDefaultMaxInflatedBytes);
        req->setMaxInflatedBytes(ceiling);
        req->setShouldWaitToInflateCompressedResponses(c.waitToInflate);
        // Only a request without a data delegate writes its file.
        auto taker = std::make_shared<CountingDataDelegate>();
        auto recorder = std::make_shared<RecordingDelegate>();
        RecordingDelegate& told = c.toFile ? *recorder : *taker;
        if (c.toFile) {
            req->setDownloadDestinationPath(destination);
            req->setDelegate(recorder);
        } else {
            req->setDelegate(taker);
        }
        support::HeapPeak::reset();
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(told, 30));
        const std::int64_t growth = support::HeapPeak::growth();
        ASSERT_EQ(told.errors.size(), 1u) << told.events.back();
        EXPECT_EQ(told.errors[0].code, 12);
        EXPECT_EQ(told.errors[0].message, "The response body inflates to more than the 67108864 bytes the "
                                          "request may inflate");
        EXPECT_FALSE(core::FileSystem::exists(destination));
        for (const std::string& name : core::FileSystem::contentsOfDirectory(core::FileSystem::tmpDirectory())
                                           .value_or(std::vector<std::string>{}))
            EXPECT_NE(name.rfind("HTTPRequestDownload-", 0), 0u) << name; // no partial file either
        EXPECT_LE(taker->received, ceiling);
        if (support::HeapPeak::available()) {
            EXPECT_LT(growth, static_cast<std::int64_t>(80 * kMiB));
        }
        std::printf("[ figures ] %s: heap growth %.1f MiB, %s file, %llu bytes handed on\n", c.name,
                    static_cast<double>(growth) / kMiB, core::FileSystem::exists(destination) ? "a" : "no",
                    static_cast<unsigned long long>(taker->received));
    }
}

} // namespace
} // namespace lirvo::testing
