#include "ImageTestSupport.h"

#include "core/Clock.h"
#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "foundation/image/ImageCache.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace lirvo::testing {
namespace {

constexpr double kDaySeconds = 24 * 60 * 60;

class ImageCacheTest : public ::testing::Test {
protected:
    std::shared_ptr<ImageCache> cache() {
        if (!m_cache)
            m_cache = ImageCache::create();
        return m_cache;
    }
    // Waits for the write queue: the file appears whole (renamed into place).
    bool waitForFile(const std::string& path, const core::Bytes& bytes) {
        return support::spinMainUntil([&] { return core::FileSystem::readFile(path) == bytes; }, 5);
    }
    std::string folderListing() {
        auto names = core::FileSystem::subpathsOfDirectory(cache()->diskCachePath());
        std::string text;
        for (const auto& name : names.value_or(std::vector<std::string>{"<no folder>"}))
            text += name + ";";
        return text;
    }

    support::TempHome home;
    core::Bytes png = pictureBytes("room", 40); // 40x30
    ui::ImagePtr image = ui::Image::imageWithData(png);

private:
    std::shared_ptr<ImageCache> m_cache;
};

TEST_F(ImageCacheTest, FilesAreNamedByTheMD5OfTheKeyInTheCachesFolder) {
    support::TempDir dir;
    // python3's hashlib is the reference for a key with non-ASCII text.
    const std::string url = "http://img.lirvo.example/interface/hotelpic.php?id=北京&s=160";
    std::ofstream(dir.file("key.txt"), std::ios::binary) << url;
    std::string pythonDigest =
        support::runCommand("python3 -c \"import hashlib,sys; "
                            "print(hashlib.md5(open(sys.argv[1],'rb').read()).hexdigest(), end='')\" " +
                            dir.file("key.txt"));

    const std::string folder = core::FileSystem::cachesDirectory() + "/ImageCache";
    EXPECT_EQ(cache()->diskCachePath(), folder);
    EXPECT_TRUE(core::FileSystem::isDirectory(folder));
    struct Case {
        std::string key;
        std::string path;
    } cases[] = {
        {"abc", folder + "/900150983cd24fb0d6963f7d28e17f72"},
        {url, folder + "/" + pythonDigest},
        {"", ""}, // no key, no file
    };
    ASSERT_EQ(pythonDigest.size(), 32u);
    for (const auto& c : cases)
        EXPECT_EQ(cache()->cachePathForKey(c.key), c.path) << c.key;
}

TEST_F(ImageCacheTest, StoreKeepsWhatItIsGivenAndNothingWithoutImageKeyOrData) {
    ASSERT_TRUE(image);
    // Nothing at all is stored in these cases (not even in memory).
    cache()->storeImage(image, "no data to disk");       // toDisk without data
    cache()->storeImage(nullptr, png, "no image", true); // no image
    cache()->storeImage(image, png, "", true);           // no key
    EXPECT_EQ(cache()->imageFromKey("no data to disk", false), nullptr);
    EXPECT_EQ(cache()->imageFromKey("no image", false), nullptr);
    EXPECT_EQ(cache()->memoryImageCount(), 0u);

    cache()->storeImage(image, "memory only", false);
    EXPECT_EQ(cache()->imageFromKey("memory only", false), image);

    cache()->storeImage(image, png, "http://img/a.png", true);
    EXPECT_EQ(cache()->imageFromKey("http://img/a.png", false), image);
    ASSERT_TRUE(waitForFile(cache()->cachePathForKey("http://img/a.png"), png));
    // A later picture for the key replaces the file.
    core::Bytes other = pictureBytes("other", 24);
    cache()->storeImage(ui::Image::imageWithData(other), other, "http://img/a.png", true);
    ASSERT_TRUE(waitForFile(cache()->cachePathForKey("http://img/a.png"), other));
    EXPECT_EQ(folderListing(), core::Digest::md5Hex("http://img/a.png") + ";");
}

TEST_F(ImageCacheTest, MemoryAnswersBeforeReturningWithoutTouchingTheDisk) {
    cache()->storeImage(image, "http://img/a.png", false);
    // With the folder gone, only memory can answer.
    std::filesystem::remove_all(cache()->diskCachePath());
    auto lookup = std::make_shared<RecordingLookup>();
    cache()->queryDiskCacheForKey("http://img/a.png", lookup,
                                  core::Value::dictionary({{"tag", core::Value("t1")}}));
    ASSERT_EQ(lookup->answers, (std::vector<std::string>{"found http://img/a.png 40x30 t1"}));
    EXPECT_EQ(lookup->lastImage, image);
    EXPECT_EQ(cache()->imageFromKey("http://img/a.png"), image);
    EXPECT_FALSE(core::FileSystem::exists(cache()->diskCachePath()));
}

TEST_F(ImageCacheTest, DiskLookupAnswersOnALaterTurnAndKeepsTheImageInMemory) {
    const std::string key = "http://img/b.png";
    ASSERT_TRUE(core::FileSystem::writeAtomically(cache()->cachePathForKey(key), png));
    ASSERT_TRUE(core::FileSystem::writeAtomically(cache()->cachePathForKey("damaged"),
                                                  core::bytesFromString("GIF89a")));

    auto lookup = std::make_shared<RecordingLookup>();
    auto tag = [](const char* t) { return core::Value::dictionary({{"tag", core::Value(t)}}); };
    cache()->queryDiskCacheForKey(key, lookup, tag("1"));
    cache()->queryDiskCacheForKey("damaged", lookup, tag("2"));
    cache()->queryDiskCacheForKey("absent", lookup, tag("3"));
    cache()->queryDiskCacheForKey("", lookup, tag("4"));
    cache()->queryDiskCacheForKey(key, nullptr, tag("5")); // no delegate: nothing at all
    // Only the lookup without a key is answered at once; the three that went to the disk count
    // as unanswered until their answers have run on the main thread.
    EXPECT_EQ(lookup->answers, (std::vector<std::string>{"not found  4"}));
    EXPECT_EQ(ImageCache::lookupsUnanswered(), 3u);
    ASSERT_TRUE(support::spinMainUntil([&] { return lookup->answers.size() == 4; }, 5));
    EXPECT_EQ(ImageCache::lookupsUnanswered(), 0u);
    EXPECT_EQ(lookup->answers, (std::vector<std::string>{"not found  4", "found http://img/b.png 40x30 1",
                                                         "not found damaged 2", "not found absent 3"}));

    // In memory now: the next lookup is answered before it returns.
    lookup->answers.clear();
    cache()->queryDiskCacheForKey(key, lookup, tag("6"));
    EXPECT_EQ(lookup->answers, (std::vector<std::string>{"found http://img/b.png 40x30 6"}));
    support::spinMainFor(0.05);
    EXPECT_EQ(lookup->answers.size(), 1u);
}

TEST_F(ImageCacheTest, ALookupWhoseDelegateIsGoneAnswersNobody) {
    const std::string key = "http://img/b.png";
    ASSERT_TRUE(core::FileSystem::writeAtomically(cache()->cachePathForKey(key), png));
    auto lookup = std::make_shared<RecordingLookup>();
    std::weak_ptr<RecordingLookup> watch = lookup;
    cache()->queryDiskCacheForKey(key, lookup);
    lookup.reset();
    EXPECT_TRUE(watch.expired()); // the cache did not keep it
    // The image still reaches memory.
    ASSERT_TRUE(support::spinMainUntil([&] { return cache()->imageFromKey(key, false) != nullptr; }, 5));
}

TEST_F(ImageCacheTest, SynchronousReadsRemoveAndClearMemory) {
    const std::string key = "http://img/c.png";
    ASSERT_TRUE(core::FileSystem::writeAtomically(cache()->cachePathForKey(key), png));
    EXPECT_EQ(cache()->imageFromKey(key, false), nullptr); // memory only: not there yet
    ui::ImagePtr read = cache()->imageFromKey(key);        // read and decoded now
    ASSERT_TRUE(read);
    EXPECT_EQ(sizeText(read), "40x30");
    EXPECT_EQ(cache()->imageFromKey(key, false), read);
    EXPECT_EQ(cache()->imageFromKey(""), nullptr);

    cache()->clearMemory();
    EXPECT_EQ(cache()->memoryImageCount(), 0u);
    EXPECT_TRUE(core::FileSystem::exists(cache()->cachePathForKey(key)));

    cache()->imageFromKey(key);
    cache()->removeImageForKey(key);
    EXPECT_EQ(cache()->imageFromKey(key), nullptr);
    EXPECT_FALSE(core::FileSystem::exists(cache()->cachePathForKey(key)));
    cache()->removeImageForKey(key); // already gone: nothing happens
    cache()->removeImageForKey("");
}

TEST_F(ImageCacheTest, ClearDiskLeavesTheFolderEmpty) {
    cache()->storeImage(image, png, "http://img/a.png", true);
    ASSERT_TRUE(waitForFile(cache()->cachePathForKey("http://img/a.png"), png));
    ASSERT_TRUE(core::FileSystem::createDirectories(cache()->diskCachePath() + "/sub"));
    ASSERT_TRUE(core::FileSystem::writeAtomically(cache()->diskCachePath() + "/sub/x", png));
    // Another instance works on the same folder (as the settings screen's does).
    ImageCache::create()->clearDisk();
    EXPECT_TRUE(core::FileSystem::isDirectory(cache()->diskCachePath()));
    EXPECT_EQ(folderListing(), "");
    // Memory is another matter.
    EXPECT_EQ(cache()->imageFromKey("http://img/a.png", false), image);
}

// The cache's own folder comes back after it was removed; the home it lies in does not (a
// write still queued, or a cache made, when the home went would otherwise make it again).
TEST_F(ImageCacheTest, AWriteMakesItsFolderAgainButNeverItsHome) {
    std::filesystem::remove_all(cache()->diskCachePath());
    cache()->storeImage(image, png, "http://img/a.png", true);
    ASSERT_TRUE(waitForFile(cache()->cachePathForKey("http://img/a.png"), png));

    std::filesystem::remove_all(home.path());
    cache()->storeImage(image, png, "http://img/b.png", true);
    cache()->waitForDiskWrites();
    ImageCache::create()->clearDisk(); // made, and cleared, for a home that is gone
    cache()->clearDisk();
    EXPECT_FALSE(std::filesystem::exists(home.path()));
    // The picture is still at hand for this run.
    EXPECT_EQ(cache()->imageFromKey("http://img/b.png", false), image);
}

// Sets the time a directory entry itself last changed (a link is not followed).
void setEntryTime(const std::string& path, core::Date date) {
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(date.timeIntervalSince1970());
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(ImageCacheTest, CleanDiskDeletesFilesSevenDaysOldAtAnyDepthAndFollowsNoLinks) {
    support::ManualClock clock;
    const core::Date now = core::Clock::now();
    const std::string folder = cache()->diskCachePath();
    support::TempDir outside;
    const std::string outsideFile = outside.file("keep.png");
    ASSERT_TRUE(core::FileSystem::writeAtomically(outsideFile, png));
    setEntryTime(outsideFile, now.addingTimeInterval(-30 * kDaySeconds));
    ASSERT_TRUE(core::FileSystem::createDirectories(folder + "/sub"));

    struct Case {
        const char* name;
        double ageDays;
        bool link; // a link to the old file outside, with its own age
        bool kept;
    } cases[] = {
        {"six-days", 6, false, true},        {"seven-days-less-a-second", 7 - 1 / kDaySeconds, false, true},
        {"seven-days", 7, false, false},     {"eight-days", 8, false, false},
        {"sub/eight-days", 8, false, false}, {"sub/one-day", 1, false, true},
        {"new-link", 1, true, true},         {"old-link", 8, true, false},
    };
    for (const auto& c : cases) {
        std::string path = folder + "/" + c.name;
        if (c.link)
            ASSERT_EQ(::symlink(outsideFile.c_str(), path.c_str()), 0);
        else
            ASSERT_TRUE(core::FileSystem::writeAtomically(path, png));
        setEntryTime(path, now.addingTimeInterval(-c.ageDays * kDaySeconds));
    }

    cache()->cleanDisk();
    for (const auto& c : cases) {
        struct stat info {};
        bool present = ::lstat((folder + "/" + c.name).c_str(), &info) == 0;
        EXPECT_EQ(present, c.kept) << c.name;
    }
    EXPECT_TRUE(core::FileSystem::isDirectory(folder + "/sub"));
    EXPECT_EQ(core::FileSystem::readFile(outsideFile), png);

    // The same files a day later: the six-day one has turned seven.
    clock.advance(kDaySeconds);
    cache()->cleanDisk();
    EXPECT_FALSE(core::FileSystem::exists(folder + "/six-days"));
    EXPECT_TRUE(core::FileSystem::exists(folder + "/sub/one-day"));
}

TEST_F(ImageCacheTest, ApplicationEventsClearMemoryOrCleanTheDisk) {
    support::ManualClock clock;
    const std::string oldFile = cache()->diskCachePath() + "/old";
    struct Case {
        const char* notification;
        bool clearsMemory;
        bool cleansDisk;
    } cases[] = {
        {"UIApplicationDidReceiveMemoryWarningNotification", true, false},
        {ui::Application::kDidEnterBackgroundNotification, true, false},
        {ui::Application::kWillTerminateNotification, false, true},
        {ui::Application::kDidBecomeActiveNotification, false, false},
    };
    for (const auto& c : cases) {
        cache()->storeImage(image, "key", false);
        ASSERT_TRUE(core::FileSystem::writeAtomically(oldFile, png));
        setEntryTime(oldFile, core::Clock::now().addingTimeInterval(-8 * kDaySeconds));

        core::NotificationCenter::defaultCenter().post(c.notification);
        EXPECT_EQ(cache()->imageFromKey("key", false) == nullptr, c.clearsMemory) << c.notification;
        EXPECT_EQ(!core::FileSystem::exists(oldFile), c.cleansDisk) << c.notification;
    }
}

} // namespace
} // namespace lirvo::testing
