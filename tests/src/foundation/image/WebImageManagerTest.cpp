#include "ImageTestSupport.h"

#include "booking/BookingServer.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "foundation/image/ImageCache.h"
#include "foundation/image/WebImageDownloader.h"
#include "foundation/image/WebImageManager.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

constexpr const char* kPicturePath = "/interface/hotelpic.php";

class WebImageManagerTest : public ::testing::Test {
protected:
    // The shared cache keeps the folder of the home it was first made in, and
    // by design never makes the folders it lies in (on a phone the home
    // outlives the process): a test after the first finds that home removed,
    // so its folder is made here, whichever test of the program runs first.
    void SetUp() override {
        ASSERT_TRUE(booking.start());
        ASSERT_TRUE(core::FileSystem::createDirectories(cache().diskCachePath()));
    }
    // Lets this test's queued writes land, then takes away the earlier
    // test's home that SetUp made again. The current home goes with its
    // TempHome.
    void TearDown() override {
        cache().waitForDiskWrites();
        const std::string suffix = std::string("/Library/Caches/") + ImageCache::kFolderName;
        const std::string& folder = cache().diskCachePath();
        if (folder.size() <= suffix.size() ||
            folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0)
            return;
        const std::string madeIn = folder.substr(0, folder.size() - suffix.size());
        if (madeIn != home.path() && madeIn.find("/lirvo-test-") != std::string::npos) {
            std::error_code ignored;
            std::filesystem::remove_all(madeIn, ignored);
        }
    }

    WebImageManager& manager() { return WebImageManager::sharedManager(); }
    ImageCache& cache() { return *ImageCache::sharedImageCache(); }
    // A picture already in the shared cache's folder (which an earlier test may have cleared away).
    bool putOnDisk(const core::Url& url, const core::Bytes& bytes) {
        return core::FileSystem::createDirectories(cache().diskCachePath()) &&
               core::FileSystem::writeAtomically(cache().cachePathForKey(url.absoluteString()), bytes);
    }
    std::shared_ptr<RecordingView> view(const std::string& name) {
        return std::make_shared<RecordingView>(name, log);
    }
    // A picture of the image host, as the hotel screens ask for one.
    core::Url picture(const std::string& id, int width) {
        return *core::Url::parse(booking.baseAddress() + kPicturePath + "?id=" + id +
                                 "&s=" + std::to_string(width));
    }
    core::Url address(const std::string& url) { return *core::Url::parse(url); }
    bool waitFor(const std::function<bool()>& condition) { return support::spinMainUntil(condition, 10); }

    support::TempHome home;
    booking::BookingServer booking;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(WebImageManagerTest, TwoViewsOfOneAddressShareOneRequestAndTheLaterHearsFirst) {
    const core::Url url = picture("hotel_101", 320); // a JPEG of 320x240
    booking.holdReplies(kPicturePath);
    auto first = view("A");
    auto second = view("B");
    manager().downloadWithURL(url, first);
    manager().downloadWithURL(url, second);
    // Both disk lookups miss; both wait on the one download.
    ASSERT_TRUE(waitFor([&] { return manager().downloadWaitCount() == 2; }));
    EXPECT_EQ(manager().runningDownloadCount(), 1u);
    booking.releaseReplies(kPicturePath);
    ASSERT_TRUE(waitFor([&] { return first->outcomes == 1 && second->outcomes == 1; }));

    EXPECT_EQ(booking.requestCount(kPicturePath), 1u);
    EXPECT_TRUE(log->allOnMainThread);
    // Every message reaches B, then A: response, progress, image.
    const auto& lines = log->lines;
    ASSERT_GE(lines.size(), 6u);
    ASSERT_EQ(lines.size() % 2, 0u);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].substr(0, 2), "B ") << i;
        EXPECT_EQ(lines[i + 1], "A " + lines[i].substr(2)) << i;
    }
    EXPECT_EQ(lines.front(), "B response");
    EXPECT_EQ(lines[lines.size() - 4], "B progress 1.000000");
    EXPECT_EQ(lines.back(), "A image 320x240");
    EXPECT_EQ(first->lastImage, second->lastImage);
    EXPECT_EQ(manager().downloadWaitCount(), 0u);
    EXPECT_EQ(manager().runningDownloadCount(), 0u);

    // Kept in memory and, byte for byte as served, on disk.
    const std::string path = cache().cachePathForKey(url.absoluteString());
    ASSERT_TRUE(waitFor([&] { return core::FileSystem::readFile(path) == pictureBytes("hotel_101", 320); }));
    auto third = view("C");
    manager().downloadWithURL(url, third);
    EXPECT_EQ(third->lastImage, first->lastImage); // answered before the call returned
    EXPECT_EQ(manager().imageWithURL(url), first->lastImage);
    EXPECT_EQ(booking.requestCount(kPicturePath), 1u);
}

TEST_F(WebImageManagerTest, AnAddressThatGaveNoPictureIsSkippedUntilARetry) {
    support::TestHttpServer server;
    std::atomic<int> served{0};
    core::Bytes png = pictureBytes("flaky", 40);
    server.route("/flaky.png", [&](const TestHttpRequest&) {
        // An error page first, the picture afterwards.
        if (served++ == 0)
            return TestHttpReply::text("<html>busy</html>", "text/html");
        return TestHttpReply::text(std::string(png.begin(), png.end()), "image/png");
    });
    const core::Url url = address(server.url("/flaky.png"));

    // No address or no delegate: nothing at all.
    auto a = view("A");
    manager().downloadWithURL(std::nullopt, a);
    manager().downloadWithURL(url, nullptr);
    EXPECT_EQ(manager().cacheLookupCount(), 0u);

    manager().downloadWithURL(url, a);
    ASSERT_TRUE(waitFor([&] { return a->outcomes == 1; }));
    EXPECT_EQ(log->lines.back(), "A failed nil");
    EXPECT_TRUE(manager().isFailedURL(url.absoluteString()));

    // Asked again the usual way: no lookup, no request, and no callback ever.
    auto b = view("B");
    manager().downloadWithURL(url, b);
    EXPECT_EQ(manager().cacheLookupCount(), 0u);
    EXPECT_EQ(manager().runningDownloadCount(), 0u);
    support::spinMainFor(0.1);
    EXPECT_EQ(b->outcomes, 0);
    EXPECT_EQ(served.load(), 1);

    // A retry loads it again; once it gives a picture, it is a failure no more.
    manager().downloadWithURL(url, b, true);
    ASSERT_TRUE(waitFor([&] { return b->outcomes == 1; }));
    EXPECT_EQ(log->lines.back(), "B image 40x30");
    EXPECT_EQ(served.load(), 2);
    EXPECT_FALSE(manager().isFailedURL(url.absoluteString()));
    auto c = view("C");
    manager().downloadWithURL(url, c);
    EXPECT_EQ(sizeText(c->lastImage), "40x30");
}

TEST_F(WebImageManagerTest, TransportFailuresPassTheErrorOnAndAreTriedAgain) {
    support::TestHttpServer server;
    server.route("/cut.png", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(std::string(1000, 'x'), "image/png");
        reply.cutAfterBytes = 120; // the head and a little of the body, then the connection closes
        return reply;
    });
    const core::Url url = address(server.url("/cut.png"));
    std::size_t requestsBefore = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto v = view("V" + std::to_string(attempt));
        manager().downloadWithURL(url, v);
        ASSERT_TRUE(waitFor([&] { return v->outcomes == 1; }));
        ASSERT_TRUE(v->lastError) << attempt;
        EXPECT_EQ(v->lastError->domain, "HTTPRequestErrorDomain");
        EXPECT_FALSE(manager().isFailedURL(url.absoluteString()));
        // Each attempt goes to the host (the engine may add its own retry).
        EXPECT_GT(server.requests().size(), requestsBefore) << attempt;
        requestsBefore = server.requests().size();
    }
    EXPECT_EQ(manager().runningDownloadCount(), 0u);
}

TEST_F(WebImageManagerTest, APictureRefusedForItsSizeIsSkippedUntilARetry) {
    support::TestHttpServer server;
    server.route("/huge.png", [](const TestHttpRequest&) {
        return TestHttpReply::text(std::string(WebImageDownloader::kMaxPictureBytes + 1, 'x'), "image/png");
    });
    const core::Url url = address(server.url("/huge.png"));
    auto a = view("A");
    manager().downloadWithURL(url, a);
    ASSERT_TRUE(waitFor([&] { return a->outcomes == 1; }));
    EXPECT_EQ(log->lines.back(), "A failed WebImageErrorDomain 1");
    EXPECT_TRUE(manager().isFailedURL(url.absoluteString()));

    auto b = view("B");
    manager().downloadWithURL(url, b);
    support::spinMainFor(0.05);
    EXPECT_EQ(b->outcomes, 0);
    EXPECT_EQ(server.requests().size(), 1u);
    manager().downloadWithURL(url, b, true);
    ASSERT_TRUE(waitFor([&] { return b->outcomes == 1; }));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(WebImageManagerTest, APictureWithoutAreaIsAFailureAndIsNotCached) {
    // GIFs of 20x0 and 0x20 pixels: no picture, so the views hear of a
    // failure and the address waits for a retry, as for any undecodable bytes.
    const std::string zeroHeight = {'G',    'I', 'F', '8', '9',  'a', 0x14, 0,      0, 0,
                                    '\x80', 0,   0,   0,   0x2b, 0,   0x04, '\xff', 0, 0x2c};
    std::string zeroWidth = zeroHeight;
    std::swap(zeroWidth[6], zeroWidth[8]);
    support::TestHttpServer server;
    server.route("/flat.gif",
                 [&](const TestHttpRequest&) { return TestHttpReply::text(zeroHeight, "image/gif"); });
    server.route("/thin.gif",
                 [&](const TestHttpRequest&) { return TestHttpReply::text(zeroWidth, "image/gif"); });
    for (const char* path : {"/flat.gif", "/thin.gif"}) {
        SCOPED_TRACE(path);
        const core::Url url = address(server.url(path));
        auto a = view(std::string("A") + path);
        manager().downloadWithURL(url, a);
        ASSERT_TRUE(waitFor([&] { return a->outcomes == 1; }));
        EXPECT_EQ(log->lines.back(), std::string("A") + path + " failed nil");
        EXPECT_FALSE(a->lastImage);
        EXPECT_TRUE(manager().isFailedURL(url.absoluteString()));
        EXPECT_FALSE(cache().imageFromKey(url.absoluteString()));
    }
}

TEST_F(WebImageManagerTest, LocalFilesAreNeverRead) {
    support::TempDir dir;
    ASSERT_TRUE(core::FileSystem::writeAtomically(dir.file("room.png"), pictureBytes("room", 40)));
    for (const std::string& url :
         {"file://" + dir.file("room.png"), std::string("data:image/png;base64,iVBORw0K")}) {
        auto v = view("V");
        manager().downloadWithURL(address(url), v);
        ASSERT_TRUE(waitFor([&] { return v->outcomes == 1; })) << url;
        EXPECT_EQ(v->lastImage, nullptr) << url;
        ASSERT_TRUE(v->lastError) << url;
        EXPECT_EQ(v->lastError->code, 5) << url; // the request could not be made
        EXPECT_EQ(manager().runningDownloadCount(), 0u);
    }
}

TEST_F(WebImageManagerTest, DiskHitsAnswerOnALaterTurnAndThenFromMemory) {
    const core::Url url = picture("on_disk", 40);
    ASSERT_TRUE(putOnDisk(url, pictureBytes("on_disk", 80)));
    auto a = view("A");
    manager().downloadWithURL(url, a);
    EXPECT_EQ(a->outcomes, 0);
    ASSERT_TRUE(waitFor([&] { return a->outcomes == 1; }));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"A image 80x60"})); // the file's picture, not the host's
    auto b = view("B");
    manager().downloadWithURL(url, b);
    EXPECT_EQ(b->lastImage, a->lastImage);
    EXPECT_EQ(booking.requestCount(kPicturePath), 0u);
}

TEST_F(WebImageManagerTest, AViewThatWithdrewHearsNothingFromItsEarlierLookup) {
    const core::Url first = picture("first", 40);
    const core::Url second = picture("second", 80);
    for (const auto& [url, width] : {std::pair{first, 40}, std::pair{second, 80}})
        ASSERT_TRUE(putOnDisk(url, pictureBytes("x", width)));
    // A reused table cell: it asks, withdraws, and asks for another picture
    // before the disk answers the first lookup.
    auto cell = view("cell");
    manager().downloadWithURL(first, cell);
    manager().cancelForDelegate(cell.get());
    manager().downloadWithURL(second, cell);
    // Another view withdraws from a lookup that will miss: no download starts.
    auto gone = view("gone");
    manager().downloadWithURL(picture("nowhere", 40), gone);
    manager().cancelForDelegate(gone.get());

    ASSERT_TRUE(waitFor([&] { return cell->outcomes == 1; }));
    support::spinMainFor(0.1);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"cell image 80x60"}));
    EXPECT_EQ(manager().cacheLookupCount(), 0u);
    EXPECT_EQ(manager().runningDownloadCount(), 0u);
    EXPECT_EQ(booking.requestCount(kPicturePath), 0u);
}

TEST_F(WebImageManagerTest, ADownloadStopsWhenItsLastViewWithdraws) {
    int stops = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        WebImageDownloader::kStopNotification, nullptr, [&](const core::Notification&) { ++stops; });
    booking.holdReplies(kPicturePath);
    const core::Url url = picture("shared", 40);
    auto a = view("A");
    auto b = view("B");
    manager().downloadWithURL(url, a);
    manager().downloadWithURL(url, b);
    ASSERT_TRUE(waitFor([&] { return manager().downloadWaitCount() == 2; }));
    ASSERT_TRUE(booking.waitForRequests(kPicturePath, 1, 5));

    manager().cancelForDelegate(a.get()); // B still waits: the download goes on
    EXPECT_EQ(manager().runningDownloadCount(), 1u);
    EXPECT_EQ(stops, 0);
    manager().cancelForDelegate(b.get()); // nobody waits: it stops
    EXPECT_EQ(manager().runningDownloadCount(), 0u);
    EXPECT_EQ(manager().downloadWaitCount(), 0u);
    EXPECT_EQ(stops, 1);
    booking.releaseReplies(kPicturePath);

    // A view that goes away without withdrawing is never called, and the
    // picture it asked for is still cached for the next one.
    const core::Url other = picture("orphan", 40);
    auto orphan = view("orphan");
    manager().downloadWithURL(other, orphan);
    ASSERT_TRUE(waitFor([&] { return manager().downloadWaitCount() == 1; }));
    orphan.reset();
    ASSERT_TRUE(waitFor([&] { return manager().runningDownloadCount() == 0; }));
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(sizeText(manager().imageWithURL(other)), "40x30");
}

} // namespace
} // namespace lirvo::testing
