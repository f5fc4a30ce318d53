#include "foundation/image/ImageCache.h"

#include "core/BlockOperation.h"
#include "core/BoundTo.h"
#include "core/Clock.h"
#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "foundation/image/ImageCacheDelegate.h"
#include "ui/Application.h"

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace lirvo {

namespace {

// Lookups sent to a disk queue whose answer has not yet run on the main thread.
std::atomic<std::size_t> g_lookupsUnanswered{0};

// When the entry at `path` itself (a link, not what it points to) last changed.
std::optional<core::Date> entryModificationDate(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return core::Date(static_cast<double>(info.st_mtim.tv_sec) +
                      static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

// Makes the cache's own folder if it is missing, never the folders it lies in:
// the home and its Library/Caches are the phone's, there from the start, and
// a cache made, cleared or written to after its home went makes nothing (its
// pictures stay in memory) rather than making that home again.
void makeOwnFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directory(folder, ignored);
}

ui::ImagePtr decodeFile(const std::string& path) {
    if (path.empty())
        return nullptr;
    std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    return bytes ? ui::Image::imageWithData(*bytes, 1, ui::Image::kMaxDownloadedPixels) : nullptr;
}

} // namespace

const std::shared_ptr<ImageCache>& ImageCache::sharedImageCache() {
    // Never destroyed: disk work may still hand results back while the process exits.
    static const std::shared_ptr<ImageCache>& shared = *new std::shared_ptr<ImageCache>(create());
    return shared;
}

std::shared_ptr<ImageCache> ImageCache::create() {
    auto cache = std::make_shared<ImageCache>(ConstructorKey{});
    cache->observeApplication();
    return cache;
}

ImageCache::ImageCache(ConstructorKey)
    : m_diskCachePath(core::FileSystem::cachesDirectory() + "/" + kFolderName)
    , m_cacheInQueue(std::make_unique<core::OperationQueue>("ImageCache.in"))
    , m_cacheOutQueue(std::make_unique<core::OperationQueue>("ImageCache.out")) {
    m_cacheInQueue->setMaxConcurrentOperationCount(1);
    m_cacheOutQueue->setMaxConcurrentOperationCount(1);
    makeOwnFolder(m_diskCachePath);
}

ImageCache::~ImageCache() = default;

void ImageCache::observeApplication() {
    auto& center = core::NotificationCenter::defaultCenter();
    std::weak_ptr<ImageCache> weakSelf = weak_from_this();
    auto clearMemory = core::boundTo(weakSelf)(&ImageCache::clearMemory);
    m_memoryWarningObserver = center.addObserver(kMemoryWarningNotification, nullptr, clearMemory);
    // Every phone this client runs on multitasks, so a move to the background
    // gives memory back too.
    m_backgroundObserver =
        center.addObserver(ui::Application::kDidEnterBackgroundNotification, nullptr, clearMemory);
    m_terminateObserver = center.addObserver(ui::Application::kWillTerminateNotification, nullptr,
                                             core::boundTo(weakSelf)(&ImageCache::cleanDisk));
}

std::string ImageCache::cachePathForKey(const std::string& key) const {
    if (key.empty())
        return {};
    return m_diskCachePath + "/" + core::Digest::md5Hex(key);
}

void ImageCache::storeImage(ui::ImagePtr image, std::optional<core::Bytes> data, const std::string& key,
                            bool toDisk) {
    if (!image || key.empty() || (toDisk && !data))
        return;
    m_memCache[key] = std::move(image);
    if (!toDisk)
        return;
    std::string folder = m_diskCachePath;
    std::string path = cachePathForKey(key);
    m_cacheInQueue->addOperationWithBlock([folder, path, bytes = std::move(*data)] {
        // Written beside the target and renamed over it, so a reader never
        // decodes half a picture. Failures only mean a later download.
        makeOwnFolder(folder);
        core::FileSystem::writeAtomically(path, bytes);
    });
}

void ImageCache::storeImage(ui::ImagePtr image, const std::string& key, bool toDisk) {
    storeImage(std::move(image), std::nullopt, key, toDisk);
}

ui::ImagePtr ImageCache::imageFromKey(const std::string& key, bool fromDisk) {
    if (key.empty())
        return nullptr;
    if (auto found = m_memCache.find(key); found != m_memCache.end())
        return found->second;
    if (!fromDisk)
        return nullptr;
    ui::ImagePtr image = decodeFile(cachePathForKey(key));
    if (image)
        m_memCache[key] = image;
    return image;
}

void ImageCache::queryDiskCacheForKey(const std::string& key,
                                      const std::shared_ptr<ImageCacheDelegate>& delegate,
                                      core::Value userInfo) {
    if (!delegate)
        return;
    if (key.empty()) {
        delegate->imageCacheDidNotFindImageForKey(*this, key, userInfo);
        return;
    }
    if (auto found = m_memCache.find(key); found != m_memCache.end()) {
        ui::ImagePtr image = found->second;
        delegate->imageCacheDidFindImage(*this, image, key, userInfo);
        return;
    }
    std::weak_ptr<ImageCache> weakSelf = weak_from_this();
    std::weak_ptr<ImageCacheDelegate> weakDelegate = delegate;
    g_lookupsUnanswered.fetch_add(1);
    m_cacheOutQueue->addOperationWithBlock(
        [weakSelf, weakDelegate, key, path = cachePathForKey(key), userInfo = std::move(userInfo)] {
            ui::ImagePtr image = decodeFile(path);
            core::RunLoop::main().perform([weakSelf, weakDelegate, key, image, userInfo] {
                if (auto cache = weakSelf.lock())
                    cache->answerLookup(key, image, weakDelegate, userInfo);
                g_lookupsUnanswered.fetch_sub(1);
            });
        });
}

std::size_t ImageCache::lookupsUnanswered() {
    return g_lookupsUnanswered.load();
}

void ImageCache::answerLookup(const std::string& key, ui::ImagePtr image,
                              const std::weak_ptr<ImageCacheDelegate>& delegate,
                              const core::Value& userInfo) {
    if (image)
        m_memCache[key] = image;
    std::shared_ptr<ImageCacheDelegate> target = delegate.lock();
    if (!target)
        return;
    if (image)
        target->imageCacheDidFindImage(*this, image, key, userInfo);
    else
        target->imageCacheDidNotFindImageForKey(*this, key, userInfo);
}

void ImageCache::removeImageForKey(const std::string& key) {
    if (key.empty())
        return;
    m_memCache.erase(key);
    std::string path = cachePathForKey(key);
    if (core::FileSystem::exists(path))
        core::FileSystem::removeItem(path);
}

void ImageCache::clearMemory() {
    m_cacheInQueue->cancelAllOperations();
    m_memCache.clear();
}

void ImageCache::clearDisk() {
    m_cacheInQueue->cancelAllOperations();
    // A write already under way would otherwise land in the fresh folder.
    waitForDiskWrites();
    std::error_code ignored;
    std::filesystem::remove_all(m_diskCachePath, ignored);
    makeOwnFolder(m_diskCachePath);
}

void ImageCache::waitForDiskWrites() {
    m_cacheInQueue->waitUntilAllOperationsAreFinished();
}

void ImageCache::cleanDisk() {
    const core::Date expiry = core::Clock::now().addingTimeInterval(-kMaxFileAgeSeconds);
    std::error_code ec;
    // Links are judged and removed as themselves, never followed: nothing
    // outside the folder is touched.
    std::vector<std::string> expired;
    for (std::filesystem::recursive_directory_iterator it(m_diskCachePath, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code statusError;
        if (it->symlink_status(statusError).type() == std::filesystem::file_type::directory)
            continue;
        std::string path = it->path().string();
        std::optional<core::Date> modified = entryModificationDate(path);
        if (modified && *modified <= expiry)
            expired.push_back(std::move(path));
    }
    for (const std::string& path : expired) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

} // namespace lirvo
