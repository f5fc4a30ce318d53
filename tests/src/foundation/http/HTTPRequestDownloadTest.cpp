/*
 * Runs downloads against a local test server and checks resuming from a partly written file,
 * failing when a file can't be written or moved, and reporting progress. Each test sets up its
 * routes first, then configures a request with its delegate, starts it asynchronously and waits
 * for the outcome before it looks at the request, the listeners or the disk. The progress listener
 * adds up the byte amounts it hears, so the tests compare totals and not single calls.
 */
#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "foundation/http/ProgressDelegate.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class HTTPRequestDownloadTest : public RequestTest {
protected:
    std::string documents(const std::string& name) const {
        return core::FileSystem::documentsDirectory() + "/" + name;
    }
    // 300000 bytes in three runs of different letters, so a part that is lost, repeated or joined
    // at the wrong place changes the text.
    const std::string body = std::string(100000, 'a') + std::string(100000, 'b') + std::string(100000, 'c');
};

// Sums what a progress delegate hears, as a request queue does.
class SummingProgress : public ProgressDelegate {
public:
    // Kept in order of arrival, because the tests look at the first value, the last one and
    // whether a step goes backwards.
    void setProgress(float progress) override { progresses.push_back(progress); }
    void requestDidReceiveBytes(HTTPRequest&, std::int64_t bytes) override { received += bytes; }
    void requestIncrementDownloadSizeBy(HTTPRequest&, std::int64_t bytes) override { size += bytes; }

    std::vector<float> progresses;
    std::int64_t received{0};
    std::int64_t size{0};
};

// Both routes begin with 120000 bytes in the temporary file; one sends the missing 180000, the
// other all 300000, and the finished file must come out the same.
TEST_F(HTTPRequestDownloadTest, APartialDownloadResumesWhereItsFileEnds) {
    // The server honours "Range" on "/ranged" and ignores it on "/whole".
    server.route("/ranged", [&](const TestHttpRequest& request) {
        std::string range = request.header("Range").value_or("");
        if (range.rfind("bytes=", 0) != 0)
            return TestHttpReply::text(body, "application/octet-stream");
        // For "bytes=120000-" the text after the sixth character is "120000-"; stoul stops at the
        // dash and gives 120000. The reply then carries positions 120000 to 299999 of 300000, the
        // last one being the size less one.
        std::size_t from = std::stoul(range.substr(6));
        TestHttpReply reply = TestHttpReply::text(body.substr(from), "application/octet-stream");
        reply.status = 206;
        return reply.withHeader("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                     std::to_string(body.size() - 1) + "/" +
                                                     std::to_string(body.size()));
    });
    server.route("/whole", [&](const TestHttpRequest&) { return TestHttpReply::text(body); });
    const std::size_t partial = 120000;
    for (std::string path : {"/ranged", "/whole"}) {
        SCOPED_TRACE(path);
        std::string destination = documents("hotel.zip");
        std::string temporary = documents("hotel.zip.part");
        // The part file has to exist before the start, since its length becomes the offset the
        // request asks for.
        ASSERT_TRUE(
            core::FileSystem::writeAtomically(temporary, core::bytesFromString(body.substr(0, partial))));
        auto progress = std::make_shared<SummingProgress>();
        auto req = request(path);
        req->setAllowResumeForFileDownloads(true);
        req->setDownloadDestinationPath(destination);
        req->setTemporaryFileDownloadPath(temporary);
        req->setDownloadProgressDelegate(progress);
        auto delegate = std::make_shared<RecordingDelegate>();
        req->setDelegate(delegate);
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        ASSERT_EQ(delegate->events.back(), "finished");

        // Expected on both routes: the client can't know beforehand whether the server honours
        // ranges.
        EXPECT_EQ(server.lastRequest()->header("Range"), "bytes=" + std::to_string(partial) + "-");
        EXPECT_TRUE(sameText(text(core::FileSystem::readFile(destination)), body));
        EXPECT_FALSE(core::FileSystem::exists(temporary));
        // Ranged: 180000 read plus 120000 kept gives 300000. Whole: 300000 read plus 0 kept gives
        // the same, so a partial size left in the sum would show as 420000.
        if (path == "/ranged") {
            // Only the rest came over the wire; the sizes count the whole file.
            EXPECT_EQ(req->totalBytesRead(), body.size() - partial);
            EXPECT_EQ(req->partialDownloadSize(), partial);
            EXPECT_EQ(progress->size, static_cast<std::int64_t>(body.size()));
        } else {
            // Sent whole again: the file starts over, and the partial size
            // leaves the sums.
            EXPECT_EQ(req->totalBytesRead(), body.size());
            EXPECT_EQ(req->partialDownloadSize(), 0u);
            EXPECT_EQ(progress->size, static_cast<std::int64_t>(body.size()));
        }
        ASSERT_FALSE(progress->progresses.empty());
        EXPECT_FLOAT_EQ(progress->progresses.back(), 1.0f);
        ASSERT_TRUE(core::FileSystem::removeItem(destination, nullptr));
    }
}

// The two cases fail at different moments. With a good temporary path the final move fails; with a
// bad one the write itself does. Both give code 8, so the message tells them apart.
TEST_F(HTTPRequestDownloadTest, AFileThatCannotBeWrittenOrMovedFailsWithCodeEight) {
    server.route("/file", [&](const TestHttpRequest&) { return TestHttpReply::text(body); });
    std::string missingFolder = documents("no/such/folder");
    struct Case {
        std::string name;
        std::string destination;
        std::string temporary; // empty: the engine picks one
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"destination folder missing", missingFolder + "/hotel.zip", documents("hotel.part"),
              "Failed to move file from '" + documents("hotel.part") + "' to '" + missingFolder +
                  "/hotel.zip'"},
             {"temporary folder missing", documents("hotel.zip"), missingFolder + "/hotel.part",
              "Failed to write to file at path '" + missingFolder + "/hotel.part'"},
         }) {
        SCOPED_TRACE(c.name);
        auto req = request("/file");
        req->setDownloadDestinationPath(c.destination);
        req->setTemporaryFileDownloadPath(c.temporary);
        auto delegate = std::make_shared<RecordingDelegate>();
        req->setDelegate(delegate);
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(delegate->outcomes(), 1);
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].code, 8);
        EXPECT_EQ(delegate->errors[0].message, c.message);
        EXPECT_TRUE(delegate->errors[0].userInfo.contains("NSUnderlyingError"));
        // This also needs hotel.zip to be absent from the documents folder beforehand, as the
        // second case uses that destination.
        EXPECT_FALSE(core::FileSystem::exists(c.destination));
    }
}

TEST_F(HTTPRequestDownloadTest, DownloadProgressSumsToTheBody) {
    server.route("/sized", [&](const TestHttpRequest&) { return TestHttpReply::text(body); });
    server.route("/unsized", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body);
        // A chunked reply announces no total length: 300000 bytes at 30000 a chunk make ten
        // pieces, yet the expected sums stay at 1.
        reply.chunked = true;
        reply.chunkSize = 30000;
        return reply;
    });
    struct Case {
        std::string path;
        std::int64_t size;     // what the size grows by
        std::int64_t received; // what the received amounts add up to
    };
    // Without a length the request shows one step: size 1, one byte's worth.
    for (const Case& c : std::vector<Case>{
             {"/sized", static_cast<std::int64_t>(body.size()), static_cast<std::int64_t>(body.size())},
             {"/unsized", 1, 1}}) {
        SCOPED_TRACE(c.path);
        auto indicator = std::make_shared<SummingProgress>();
        auto req = request(c.path);
        req->setDownloadProgressDelegate(indicator);
        auto delegate = std::make_shared<RecordingDelegate>();
        req->setDelegate(delegate);
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        ASSERT_EQ(delegate->events.back(), "finished");
        EXPECT_EQ(indicator->size, c.size);
        EXPECT_EQ(indicator->received, c.received);
        ASSERT_FALSE(indicator->progresses.empty());
        EXPECT_FLOAT_EQ(indicator->progresses.front(), 0.0f);
        EXPECT_FLOAT_EQ(indicator->progresses.back(), 1.0f);
        EXPECT_TRUE(std::is_sorted(indicator->progresses.begin(), indicator->progresses.end()));
    }
}

} // namespace
} // namespace lirvo::testing
