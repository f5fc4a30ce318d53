/*
 * Sends request bodies to a local test server and checks what arrives, what progress messages add
 * up to and how a request ends. The "/upload" route answers with the body it received, unzipped
 * when the header says gzip, so a test compares the reply with the text it sent and so covers the
 * whole trip. The last test leaves uploads aside and cancels overlapping requests at many moments
 * to check that each delegate hears one outcome.
 */
#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "foundation/http/ProgressDelegate.h"

#include <zlib.h>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

// zlib's own inflate, not the engine's codec: the server's view of a gzip body.
std::string gunzip(const std::string& compressed) {
    z_stream stream{};
    // 15 asks for the largest window and the added 16 for a gzip wrapper only, so a body in zlib
    // or raw deflate form ends as "<corrupt>". The zeroed stream above makes zlib use its own
    // allocator.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return "<no zlib>";
    std::string out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    // Each round gives inflate a fresh buffer and keeps only the part it filled. A body cut short
    // cannot loop forever: with no input left and nothing more to write, inflate returns
    // Z_BUF_ERROR, which ends the loop.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END means that the gzip trailer was reached and its checksum matched, so a
    // partial text is never returned as if it were whole.
    return status == Z_STREAM_END ? out : "<corrupt>";
}

// Sums what the upload progress messages say.
class UploadProgress final : public ProgressDelegate {
public:
    void setProgress(float progress) override { last = progress; }
    void requestDidSendBytes(HTTPRequest&, std::int64_t bytes) override { sent += bytes; }
    void requestIncrementUploadSizeBy(HTTPRequest&, std::int64_t bytes) override { size += bytes; }
    // Starts outside the 0 to 1 range, so a delegate that was never called can't pass for one told
    // 0.
    float last{-1};
    std::int64_t sent{0};
    std::int64_t size{0};
};

class HTTPRequestBodyTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        server.route("/upload", [](const TestHttpRequest& request) {
            std::string body =
                request.header("Content-Encoding") == "gzip" ? gunzip(request.body) : request.body;
            return TestHttpReply::text(body);
        });
    }
    // Adds whole pairs until the size is reached, so the text may run a little over: payload(30)
    // takes a first pair of 20 bytes in UTF-8, then a second, and returns 40. The running number
    // makes each pair differ, so a lost or swapped piece shows in a comparison.
    static std::string payload(std::size_t size) {
        std::string text;
        for (std::size_t i = 0; text.size() < size; ++i)
            text += "room=" + std::to_string(i) + "&guest=张三&";
        return text;
    }
};

TEST_F(HTTPRequestBodyTest, BodyGoesOutFromMemoryOrDiskCompressedOrNot) {
    const std::string body = payload(600000);
    for (bool fromDisk : {false, true}) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(fromDisk ? "from disk" : "from memory") + (compressed ? ", gzip" : ""));
            auto post = request("/upload");
            post->setShouldStreamPostDataFromDisk(fromDisk);
            post->setShouldCompressRequestBody(compressed);
            // Two appends of unequal size check that pieces are joined in order, in memory as well
            // as in the file.
            post->appendPostData(core::bytesFromString(body.substr(0, 1000)));
            post->appendPostData(core::bytesFromString(body.substr(1000)));
            std::string temporary = post->postBodyFilePath();
            // Read before the start, because the body file must already have its path while the
            // body is being appended.
            EXPECT_EQ(fromDisk, !temporary.empty());
            post->startSynchronous();
            ASSERT_FALSE(post->error()) << post->error()->message;
            // No method was set on the request: having a body is what makes it a POST.
            EXPECT_EQ(server.lastRequest()->method, "POST");
            EXPECT_EQ(server.lastRequest()->header("Content-Encoding"),
                      compressed ? std::optional<std::string>("gzip") : std::nullopt);
            EXPECT_TRUE(sameText(post->responseString().value_or(""), body));
            // Asked after the run, postLength counts the bytes as sent, so with gzip it is the
            // compressed size.
            EXPECT_EQ(server.lastRequest()->header("Content-Length"), std::to_string(post->postLength()));
            if (compressed) {
                EXPECT_LT(post->postLength(), body.size());
            }
            // The engine's temporary body files are gone once the request is.
            EXPECT_TRUE(core::FileSystem::contentsOfDirectory(core::FileSystem::tmpDirectory())->empty());
        }
    }
}

TEST_F(HTTPRequestBodyTest, FileBodyIsAppendedWhole) {
    std::string path = core::FileSystem::documentsDirectory() + "/photo.png";
    const std::string bytes = payload(700000);
    ASSERT_TRUE(core::FileSystem::writeAtomically(path, core::bytesFromString(bytes)));
    auto post = request("/upload");
    post->appendPostData(core::bytesFromString("head:"));
    post->appendPostDataFromFile(path);
    post->startSynchronous();
    ASSERT_FALSE(post->error());
    EXPECT_TRUE(sameText(post->responseString().value_or(""), "head:" + bytes));
    // The caller's file must outlive the request, unlike the temporary files the engine makes for
    // itself.
    EXPECT_TRUE(core::FileSystem::exists(path));
}

TEST_F(HTTPRequestBodyTest, UploadProgressAddsUpToTheBody) {
    const std::string body = payload(300000);
    auto progress = std::make_shared<UploadProgress>();
    auto delegate = std::make_shared<RecordingDelegate>();
    auto post = request("/upload");
    post->setUploadProgressDelegate(progress);
    post->setDelegate(delegate);
    post->appendPostData(core::bytesFromString(body));
    post->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_FLOAT_EQ(progress->last, 1.0f);
    // What was counted as sent matches what the totals grew by.
    EXPECT_EQ(progress->sent, progress->size);
    // Without this, the equality above would also hold at 0 == 0, with no progress message
    // received.
    EXPECT_GT(progress->size, 0);
}

TEST_F(HTTPRequestBodyTest, MissingBodyFileFailsBeforeAnythingIsSent) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto post = request("/upload");
    post->setPostBodyFilePath(core::FileSystem::documentsDirectory() + "/gone.bin");
    post->setDelegate(delegate);
    post->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 8);
    EXPECT_EQ(delegate->errors[0].message, "Failed to get attributes for file at path '" +
                                               core::FileSystem::documentsDirectory() + "/gone.bin'");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HTTPRequestBodyTest, EveryRequestEndsOnceWhateverCancelMeets) {
    server.route("/slow", [](const TestHttpRequest& request) {
        TestHttpReply reply = TestHttpReply::text(std::string(50000, 'x'));
        // Queries grow by one character per request, so the delays cycle through 0, 0.01, 0.02 and
        // 0.03 seconds and the requests are at different stages when a cancel comes.
        reply.delaySeconds = (request.query.size() % 4) * 0.01;
        reply.pauseAfterHeadSeconds = 0.01;
        return reply;
    });
    constexpr int kRequests = 24;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    std::vector<std::shared_ptr<HTTPRequest>> requests;
    for (int i = 0; i < kRequests; ++i) {
        delegates.push_back(std::make_shared<RecordingDelegate>());
        requests.push_back(request("/slow?" + std::string(static_cast<std::size_t>(i), 'q')));
        requests.back()->setDelegate(delegates.back());
        requests.back()->startAsynchronous();
    }
    // Cancels land before the start, while waiting, mid-body and after the end.
    for (int i = 0; i < kRequests; ++i) {
        // Cancels requests 0, 3, 6 and so on, with a short spin after each index, so request 21 is
        // cancelled roughly 0.1 seconds later than request 0.
        if (i % 3 == 0)
            requests[i]->cancel();
        support::spinMainFor(0.005);
    }
    support::spinMainFor(0.1);
    // Requests 0, 6, 12 and 18 are cancelled a second time here, which must not produce a second
    // outcome. Odd indexes that are not multiples of 3, such as 1 and 5, are never cancelled.
    for (int i = 0; i < kRequests; i += 2)
        requests[i]->cancel();
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->isFinished(); });
        },
        10));
    // Leaves time for a late or repeated delegate message to arrive before the outcomes are
    // counted.
    support::spinMainFor(0.1);
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(delegates[i]->outcomes(), 1);
        // The delegate's story and the request's state must agree: a failure was reported exactly
        // when an error is kept, so a cancel after a normal finish may not leave an error behind.
        EXPECT_EQ(delegates[i]->has("failed"), requests[i]->error().has_value());
    }
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
}

} // namespace
} // namespace lirvo::testing
