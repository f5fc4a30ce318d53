#include "ImageTestSupport.h"

#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/image/WebImageDownloader.h"
#include "foundation/image/WebImageDownloaderDelegate.h"
#include "net/TlsTrust.h"
#include "support/GzipBomb.h"
#include "support/HeapPeak.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class RecordingOwner : public WebImageDownloaderDelegate {
public:
    explicit RecordingOwner(std::shared_ptr<EventLog> log)
        : m_log(std::move(log)) {}

    void imageDownloaderReceiveResponse(WebImageDownloader& d) override {
        m_log->add("response size " + std::to_string(d.mFileSize()));
    }
    void imageDownloaderDidProgressWithImage(WebImageDownloader&, const std::string& progress) override {
        m_log->add("progress " + progress);
    }
    void imageDownloaderDidFinish(WebImageDownloader& d) override {
        m_log->add(std::string("finish") + (d.connection() ? " with connection" : ""));
    }
    void imageDownloaderDidFinishWithImage(WebImageDownloader&, const ui::ImagePtr& image) override {
        ++outcomes;
        m_log->add("image " + sizeText(image));
    }
    void imageDownloaderDidFailWithError(WebImageDownloader&,
                                         const std::optional<core::Error>& error) override {
        ++outcomes;
        lastError = error;
        m_log->add("failed " + (error ? error->domain + " " + std::to_string(error->code) : "nil"));
    }

    int outcomes{0};
    std::optional<core::Error> lastError;

private:
    std::shared_ptr<EventLog> m_log;
};

class WebImageDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& center = core::NotificationCenter::defaultCenter();
        m_start = center.addObserver(WebImageDownloader::kStartNotification, nullptr,
                                     [this](const core::Notification&) { log->add("notification start"); });
        m_stop = center.addObserver(WebImageDownloader::kStopNotification, nullptr,
                                    [this](const core::Notification&) { log->add("notification stop"); });
    }

    std::shared_ptr<WebImageDownloader> download(const std::string& url) {
        auto parsed = core::Url::parse(url);
        EXPECT_TRUE(parsed) << url;
        return WebImageDownloader::downloaderWithURL(*parsed, owner);
    }
    bool waitForOutcome() {
        return support::spinMainUntil([&] { return owner->outcomes > 0; }, 10);
    }
    std::vector<std::string> lines() const { return log->lines; }

    support::TempHome home;
    support::TestHttpServer server;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>(log);
    core::Bytes png = pictureBytes("lobby", 200); // 200x150

private:
    std::shared_ptr<core::NotificationObserver> m_start;
    std::shared_ptr<core::NotificationObserver> m_stop;
};

TEST_F(WebImageDownloaderTest, MessagesComeInOrderWithProgressAsText) {
    std::string body(png.begin(), png.end());
    server.route("/pic.png", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body, "image/png");
        reply.pauseAfterHeadSeconds = 0.05; // the head and the body arrive apart
        return reply;
    });
    auto downloader = download(server.url("/pic.png"));
    // Started before downloaderWithURL returned.
    EXPECT_TRUE(downloader->connection());
    EXPECT_EQ(downloader->imageData(), core::Bytes{});
    ASSERT_TRUE(waitForOutcome());

    std::vector<std::string> expected = {"notification start", "response size " + std::to_string(png.size())};
    std::vector<std::string> seen = lines();
    // The body may come in one piece or several; each piece reports the
    // fraction so far, the last one all of it.
    std::size_t at = expected.size();
    ASSERT_GE(seen.size(), at + 4);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(at)),
              expected);
    while (at < seen.size() && seen[at].rfind("progress ", 0) == 0)
        ++at;
    EXPECT_EQ(seen[at - 1], "progress 1.000000");
    EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(at), seen.end()),
              (std::vector<std::string>{"notification stop", "finish", "image 200x150"}));
    EXPECT_TRUE(log->allOnMainThread);

    EXPECT_EQ(downloader->imageData(), png);
    EXPECT_FALSE(downloader->connection());
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
}

TEST_F(WebImageDownloaderTest, ProgressTextIsTheFractionAndNothingWhenTheSizeIsUnknown) {
    struct Case {
        std::uint64_t received;
        std::uint64_t expected;
        const char* text; // nullptr: no progress message
    } cases[] = {
        {1, 4, "0.250000"},
        {1, 3, "0.333333"},
        {3, 3, "1.000000"},
        {0, 10, "0.000000"},
        // 32-bit floats, as the views read the text back: 2^24 + 1 rounds to 2^24.
        {16777217, 16777216, "1.000000"},
        {0, 0, nullptr},
        {5, 0, nullptr}, // would be nan and inf
    };
    for (const auto& c : cases) {
        auto text = WebImageDownloader::progressText(c.received, c.expected);
        EXPECT_EQ(text.value_or("none"), c.text ? c.text : "none") << c.received << "/" << c.expected;
    }

    // A reply without "Content-Length" (chunked) still gives the picture.
    std::string body(png.begin(), png.end());
    server.route("/chunked", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body, "image/png");
        reply.chunked = true;
        reply.chunkSize = 500;
        return reply;
    });
    download(server.url("/chunked"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(lines(), (std::vector<std::string>{"notification start", "response size 0", "notification stop",
                                                 "finish", "image 200x150"}));
}

TEST_F(WebImageDownloaderTest, BytesThatAreNoPictureFinishWithoutAnImage) {
    server.route("/missing", [](const TestHttpRequest&) {
        return TestHttpReply::withStatus(404, "<html>not found</html>");
    });
    auto downloader = download(server.url("/missing"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"notification start", "response size 22", "progress 1.000000",
                                        "notification stop", "finish", "image nil"}));
}

TEST_F(WebImageDownloaderTest, APictureWithoutAreaFinishesWithoutAnImage) {
    // A GIF of 20x0 pixels: the request succeeds, the picture does not.
    const std::string flat = {'G',    'I', 'F', '8', '9',  'a', 0x14, 0,      0, 0,
                              '\x80', 0,   0,   0,   0x2b, 0,   0x04, '\xff', 0, 0x2c};
    server.route("/flat.gif", [&](const TestHttpRequest&) { return TestHttpReply::text(flat, "image/gif"); });
    auto downloader = download(server.url("/flat.gif"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(lines().back(), "image nil");
    EXPECT_EQ(log->count("finish"), 1u);
}

TEST_F(WebImageDownloaderTest, ARedirectsOwnHeadAndBodyAreNotPartOfThePicture) {
    std::string body(png.begin(), png.end());
    server.route("/old", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::redirect(302, "/new.png");
        reply.body = "<html>moved to a new place</html>";
        return reply;
    });
    server.route("/new.png", [&](const TestHttpRequest&) { return TestHttpReply::text(body, "image/png"); });
    auto downloader = download(server.url("/old"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(downloader->imageData(), png);
    // One response (the picture's); progress never counts the redirect's
    // bytes, so it ends at exactly all of them.
    std::vector<std::string> responses;
    std::string lastProgress;
    for (const auto& line : lines()) {
        if (line.rfind("response", 0) == 0)
            responses.push_back(line);
        if (line.rfind("progress", 0) == 0)
            lastProgress = line;
    }
    EXPECT_EQ(responses, (std::vector<std::string>{"response size " + std::to_string(png.size())}));
    EXPECT_EQ(lastProgress, "progress 1.000000");
    EXPECT_EQ(log->count("image 200x150"), 1u);
}

TEST_F(WebImageDownloaderTest, GzipEncodedPicturesArriveDecoded) {
    std::string body(png.begin(), png.end());
    server.route("/zipped.png", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body, "image/png");
        reply.gzip = true;
        return reply;
    });
    auto downloader = download(server.url("/zipped.png"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(log->count("image 200x150"), 1u);
    EXPECT_EQ(downloader->imageData(), png);
    // Progress counts the bytes on the wire, which the length announced.
    std::string lastProgress;
    for (const auto& line : lines()) {
        if (line.rfind("progress ", 0) == 0) {
            lastProgress = line;
            EXPECT_LE(std::stod(line.substr(9)), 1.0) << line;
        }
    }
    EXPECT_EQ(lastProgress, "progress 1.000000");
}

TEST_F(WebImageDownloaderTest, AGzipBombStopsAtThePictureLimitWhereItIsInflated) {
    // 512 MiB of zeros in half a megabyte: inflated on the network thread,
    // it is cut off at the picture's 8 MiB there, instead of being queued
    // for the main thread to count.
    std::shared_ptr<const std::string> bomb = support::gzipOfZeros(512ull << 20);
    ASSERT_TRUE(bomb);
    server.route("/bomb.png", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::prepared(bomb, "image/png");
        reply.withHeader("Content-Encoding", "gzip");
        return reply;
    });
    support::HeapPeak::reset();
    auto downloader = download(server.url("/bomb.png"));
    ASSERT_TRUE(waitForOutcome());
    const std::int64_t growth = support::HeapPeak::growth();
    ASSERT_TRUE(owner->lastError);
    EXPECT_EQ(owner->lastError->domain, "WebImageErrorDomain");
    EXPECT_EQ(owner->lastError->code, WebImageDownloader::kPictureTooLargeError);
    EXPECT_EQ(owner->lastError->message, "The picture is larger than 8388608 bytes");
    // The picture's limit and one piece of inflated bytes, with room for
    // the request and the server around them.
    if (support::HeapPeak::available()) {
        EXPECT_LT(growth, static_cast<std::int64_t>(WebImageDownloader::kMaxPictureBytes + (1 << 20)));
    }
    std::printf("[ figures ] picture bomb: heap growth %.2f MiB\n", static_cast<double>(growth) / (1 << 20));
}

TEST_F(WebImageDownloaderTest, AnEndlessPictureStopsAtThePictureLimitOnTheNetworkThread) {
    // 64 MiB of picture, not gzip, of no announced length, while the main
    // thread is busy and counts nothing: the network thread stops handing
    // pieces on at the picture's 8 MiB, instead of queueing all of it for
    // the main thread. Plain (its end the connection's) and chunked alike:
    // the chunked one, which the read stream stages before handing it on,
    // went two to three mebibytes past the plain one's bound. (Sent from one
    // prepared buffer, so the server's side costs nothing the count would see.)
    auto endless = std::make_shared<const std::string>(64u << 20, 'x');
    auto oneByte = std::make_shared<const std::string>(1, 'x');
    struct Form {
        const char* name;
        bool chunked;
    };
    for (const Form& form : {Form{"plain", false}, Form{"chunked", true}}) {
        SCOPED_TRACE(form.name);
        for (const auto& [path, body] :
             {std::pair{"/endless.png", endless}, std::pair{"/one.png", oneByte}}) {
            server.route(path, [body = body, chunked = form.chunked](const TestHttpRequest&) {
                TestHttpReply reply = TestHttpReply::prepared(body, "image/png");
                reply.omitContentLength = true;
                reply.chunked = chunked;
                reply.chunkSize = 16 << 10;
                return reply;
            });
        }
        // The heap's growth from the start of the download until the main
        // thread has taken every piece and told the owner. While `busy`, the
        // main thread runs nothing until the network thread is done with the
        // request (or ten seconds pass), so the whole picture waits in the
        // queue first.
        auto growthOf = [&](const std::string& path, bool busy) -> std::int64_t {
            owner->outcomes = 0;
            auto downloader = download(server.url(path));
            if (!support::spinMainUntil([&] { return downloader->connection() != nullptr; }, 5))
                return -1;
            std::shared_ptr<HTTPRequest> request = downloader->connection();
            support::HeapPeak::reset();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (busy && !request->isFinished() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(request->isFinished() || !busy) << path;
            EXPECT_TRUE(waitForOutcome()) << path;
            return support::HeapPeak::growth();
        };
        // What the request itself costs (its read buffer, the response's
        // head, the connection), the same for any picture: measured with one byte.
        const std::int64_t request = growthOf("/one.png", true);
        const std::int64_t growth = growthOf("/endless.png", true);
        ASSERT_TRUE(owner->lastError);
        EXPECT_EQ(owner->lastError->code, WebImageDownloader::kPictureTooLargeError);
        EXPECT_EQ(owner->lastError->message, "The picture is larger than 8388608 bytes");
        // With the main thread free it takes the pieces as they come.
        const std::int64_t requestIdle = growthOf("/one.png", false);
        const std::int64_t growthIdle = growthOf("/endless.png", false);
        ASSERT_TRUE(owner->lastError);
        EXPECT_EQ(owner->lastError->code, WebImageDownloader::kPictureTooLargeError);
        // Past what the request costs anyway, the picture holds its limit and
        // no more than one read (16 KiB) beside it, until the main thread is
        // done: the bytes waiting for the main thread sit in pieces made at
        // the size they are filled to, never past what the limit leaves,
        // however small the reads of a loaded machine (one buffer and one
        // task a read cost a hundred bytes or more each), and the read that
        // passes the limit is one byte long; the main thread copies none of
        // them once the request has stopped. Unbounded, this grew by tens to
        // hundreds of mebibytes; copied into one buffer grown by doubling, by
        // two to three times the limit.
        if (support::HeapPeak::available()) {
            EXPECT_GT(request, 0);
            EXPECT_LE(request, 128 << 10);
            // Against the most a request costs, not the one-byte picture's
            // own figure: that varies from run to run (27 to 90 KiB seen in
            // one build, as the connection is made or taken again), and a
            // low one failed a sound run by 9 KiB.
            EXPECT_LE(growth, static_cast<std::int64_t>(WebImageDownloader::kMaxPictureBytes + (128 << 10) +
                                                        (16 << 10)));
            // Taken as they come, each piece is freed as it is copied: the
            // limit, the room left in the downloader's last piece and in the
            // piece the network thread fills (64 KiB each at most), one read,
            // and the tasks of the reads still on their way to the main thread
            // (a loaded machine reads in many small pieces; 8 KiB past 144 KiB
            // was seen beside a full test run). A buffer grown by doubling
            // would be 8 MiB past it.
            EXPECT_LE(growthIdle - requestIdle,
                      static_cast<std::int64_t>(WebImageDownloader::kMaxPictureBytes + (256 << 10)));
        }
        std::printf(
            "[ figures ] %s endless picture: heap growth %.3f MiB with the main thread busy (%.1f KiB "
            "over the limit), %.3f MiB with it free; a one-byte picture %.1f KiB (%.1f KiB with it free)\n",
            form.name, static_cast<double>(growth) / (1 << 20),
            static_cast<double>(growth - static_cast<std::int64_t>(WebImageDownloader::kMaxPictureBytes)) /
                1024,
            static_cast<double>(growthIdle) / (1 << 20), static_cast<double>(request) / 1024,
            static_cast<double>(requestIdle) / 1024);
    }
}

// However its bytes reach the main thread (the pieces' sizes follow the
// machine's load: how much each read found, how many reads one task took),
// a picture keeps them in pieces filled before the next is made: it holds its
// bytes and the room left in one piece. (A piece that did not hold the next
// bytes whole was left part empty: pieces of 33 KiB each filled one of 64
// KiB, and an endless picture held 8 MiB in nearly 16, half a mebibyte past
// its bound on a loaded machine.)
TEST_F(WebImageDownloaderTest, APictureArrivingInPiecesOfAnySizeHoldsItsBytesAndRoomInOnePiece) {
    server.route("/slow.png", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.neverAnswer = true;
        return reply;
    });
    for (std::size_t size : {std::size_t{33} << 10, std::size_t{20} << 10, std::size_t{65} << 10,
                             std::size_t{100} << 10, std::size_t{1000}}) {
        SCOPED_TRACE(size);
        owner->outcomes = 0;
        auto downloader = download(server.url("/slow.png"));
        ASSERT_TRUE(support::spinMainUntil([&] { return downloader->connection() != nullptr; }, 5));
        std::shared_ptr<HTTPRequest> request = downloader->connection();
        const core::Bytes piece(size, 'x');
        support::HeapPeak::reset();
        // As the request hands them on, until the picture passes its limit.
        std::uint64_t handed = 0;
        while (owner->outcomes == 0 && handed <= WebImageDownloader::kMaxPictureBytes) {
            downloader->requestDidReceiveData(*request, piece);
            handed += piece.size();
        }
        const std::int64_t growth = support::HeapPeak::growth();
        ASSERT_TRUE(owner->lastError);
        EXPECT_EQ(owner->lastError->code, WebImageDownloader::kPictureTooLargeError);
        if (support::HeapPeak::available()) {
            EXPECT_LE(growth,
                      static_cast<std::int64_t>(WebImageDownloader::kMaxPictureBytes + (64 << 10) + size));
        }
        std::printf("[ figures ] a picture arriving in pieces of %zu bytes: heap growth %.3f MiB\n", size,
                    static_cast<double>(growth) / (1 << 20));
    }
}

TEST_F(WebImageDownloaderTest, PicturesPastEightMebibytesOrFourThousandPixelsAreRefused) {
    const std::size_t limit = WebImageDownloader::kMaxPictureBytes;
    EXPECT_EQ(limit, 8u * 1024 * 1024);
    // 32 bytes of GIF claiming 16384x8192 pixels.
    const std::string claim = {'G', 'I', 'F', '8', '9', 'a',    0x00,   0x40,   0x00, 0x20, '\x80',
                               0,   0,   0,   0,   0,   '\xff', '\xff', '\xff', 0x2c, 0,    0,
                               0,   0,   1,   0,   1,   0,      0,      2,      1,    0x44};
    server.route("/announced", [&](const TestHttpRequest&) {
        return TestHttpReply::text(std::string(limit + 1, 'x'), "image/png");
    });
    server.route("/endless", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(std::string(2 * limit, 'x'), "image/png");
        reply.omitContentLength = true;
        return reply;
    });
    server.route("/bomb", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(std::string(4 * limit, '\0'), "image/png");
        reply.gzip = true;
        return reply;
    });
    server.route("/claim.gif",
                 [&](const TestHttpRequest&) { return TestHttpReply::text(claim, "image/gif"); });
    struct Case {
        std::string path;
        std::int64_t code;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"/announced", 1, "The picture is larger than 8388608 bytes"},
             {"/endless", 1, "The picture is larger than 8388608 bytes"},
             {"/bomb", 1, "The picture is larger than 8388608 bytes"},
             {"/claim.gif", 2, "The picture of 16384x8192 pixels is larger than 2048x2048"},
         }) {
        SCOPED_TRACE(c.path);
        log->lines.clear();
        owner->outcomes = 0;
        auto downloader = download(server.url(c.path));
        ASSERT_TRUE(waitForOutcome());
        ASSERT_TRUE(owner->lastError);
        EXPECT_EQ(owner->lastError->domain, "WebImageErrorDomain");
        EXPECT_EQ(owner->lastError->code, c.code);
        EXPECT_EQ(owner->lastError->message, c.message);
        EXPECT_EQ(lines().back(), "failed WebImageErrorDomain " + std::to_string(c.code));
        EXPECT_EQ(log->count("notification stop"), 1u);
        EXPECT_FALSE(downloader->connection());
        EXPECT_FALSE(downloader->imageData());
        support::spinMainFor(0.05);
        EXPECT_EQ(owner->outcomes, 1);
    }
}

TEST_F(WebImageDownloaderTest, OnlyWebAddressesAreLoaded) {
    support::TempDir dir;
    ASSERT_TRUE(core::FileSystem::writeAtomically(dir.file("local.png"), png));
    const std::string addresses[] = {
        "file://" + dir.file("local.png"),
        "ftp://127.0.0.1/" + std::to_string(server.port()) + "/pic.png",
        "data:image/png;base64,iVBORw0KGgo=",
        "http:///no-host.png",
    };
    for (const auto& address : addresses) {
        auto parsed = core::Url::parse(address);
        if (!parsed)
            continue; // not even an address: nobody can ask for it
        log->lines.clear();
        owner->outcomes = 0;
        auto downloader = WebImageDownloader::downloaderWithURL(*parsed, owner);
        // Reported on a later turn, so the caller has recorded the download.
        EXPECT_EQ(owner->outcomes, 0) << address;
        EXPECT_FALSE(downloader->connection()) << address;
        ASSERT_TRUE(waitForOutcome()) << address;
        ASSERT_TRUE(owner->lastError) << address;
        EXPECT_EQ(owner->lastError->domain, "HTTPRequestErrorDomain");
        EXPECT_EQ(owner->lastError->code, 5);
        EXPECT_EQ(lines().size(), 1u) << address; // no notifications, no image
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebImageDownloaderTest, CertificatesAreChecked) {
    support::TestHttpServer::Options options;
    options.tls = true;
    support::TestHttpServer secure(options);
    std::string body(png.begin(), png.end());
    secure.route("/pic.png", [&](const TestHttpRequest&) { return TestHttpReply::text(body, "image/png"); });

    download(secure.url("/pic.png"));
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(owner->lastError);
    EXPECT_EQ(owner->lastError->code, 1); // connection failure: the chain is not trusted
    EXPECT_EQ(log->count("image 200x150"), 0u);

    // Once the server's certificate is trusted, the same address loads.
    ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(secure.certificatePem()));
    owner->outcomes = 0;
    download(secure.url("/pic.png"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(log->count("image 200x150"), 1u);
    net::TlsTrust::resetAnchorsForTesting();
}

TEST_F(WebImageDownloaderTest, ASilentHostTimesOutAfterFifteenSeconds) {
    support::ManualClock clock;
    server.route("/silent", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.neverAnswer = true;
        return reply;
    });
    auto downloader = download(server.url("/silent"));
    ASSERT_TRUE(server.waitForRequests(1, 5));
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return downloader->connection() && downloader->connection()->readStreamIsScheduled(); }, 5));
    clock.advance(14.5);
    support::spinMainFor(0.05);
    EXPECT_EQ(owner->outcomes, 0);
    clock.advance(1.0);
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(owner->lastError);
    EXPECT_EQ(owner->lastError->code, 2); // timed out
    EXPECT_EQ(lines(), (std::vector<std::string>{"notification start", "notification stop",
                                                 "failed "
                                                 "HTTPRequestErrorDomain 2"}));
    EXPECT_FALSE(downloader->connection());
    EXPECT_FALSE(downloader->imageData());
}

TEST_F(WebImageDownloaderTest, CancelStopsTheRequestWithoutTellingTheDelegate) {
    server.route("/slow", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.neverAnswer = true;
        return reply;
    });
    std::weak_ptr<WebImageDownloader> watch;
    {
        auto downloader = download(server.url("/slow"));
        watch = downloader;
        ASSERT_TRUE(server.waitForRequests(1, 5));
        downloader->cancel();
        EXPECT_FALSE(downloader->connection());
        downloader->cancel(); // idle: nothing more
    }
    support::spinMainFor(0.1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"notification start", "notification stop"}));
    EXPECT_EQ(owner->outcomes, 0);
    EXPECT_TRUE(watch.expired()); // a cancelled download keeps nothing alive
}

TEST_F(WebImageDownloaderTest, ARunningDownloadLivesOnWithoutItsCaller) {
    std::string body(png.begin(), png.end());
    server.route("/pic.png", [&](const TestHttpRequest&) { return TestHttpReply::text(body, "image/png"); });
    std::weak_ptr<WebImageDownloader> watch = download(server.url("/pic.png"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(log->count("image 200x150"), 1u);
    support::spinMainUntil([&] { return watch.expired(); }, 5);
    EXPECT_TRUE(watch.expired()); // and lets go once it is over
}

} // namespace
} // namespace lirvo::testing
