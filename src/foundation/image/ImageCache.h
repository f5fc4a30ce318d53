#pragma once

#include "core/Bytes.h"
#include "core/Value.h"
#include "ui/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace core {
class NotificationObserver;
class OperationQueue;
} // namespace core

namespace lirvo {

class ImageCacheDelegate;

// Decoded pictures by key (the text of their address), in memory and on disk.
//
// The disk half is the folder "ImageCache" in the caches directory with one
// file per picture, named by the MD5 of the key and holding the bytes as
// they were downloaded. Every instance works on that folder; the shared one
// serves the image loader.
//
// Threads: the memory half and every delegate message belong to the main
// thread. Disk reads of lookups run on one background queue, disk writes on
// another, one at a time each, so decoding never holds up the screen.
//
// The empty key stands for "no key": nothing is stored, found or removed
// under it.
class ImageCache final : public std::enable_shared_from_this<ImageCache> {
    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };

public:
    static constexpr const char* kFolderName = "ImageCache";
    // cleanDisk removes files last changed this long ago or earlier.
    static constexpr double kMaxFileAgeSeconds = 7 * 24 * 60 * 60;
    // Posted by the application when memory runs short.
    static constexpr const char* kMemoryWarningNotification =
        "UIApplicationDidReceiveMemoryWarningNotification";

    // The instance the image loader uses; made on first use, never freed.
    static const std::shared_ptr<ImageCache>& sharedImageCache();
    // Another instance on the same folder (the settings screen clears the
    // disk through one of its own).
    static std::shared_ptr<ImageCache> create();

    explicit ImageCache(ConstructorKey);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // Keeps the image in memory and, with toDisk, queues writing `data` to the
    // key's file (replacing any file there). Nothing at all is stored without
    // an image or a key, or when toDisk is asked without data.
    void storeImage(ui::ImagePtr image, std::optional<core::Bytes> data, const std::string& key, bool toDisk);
    // Without data: only ever stored when toDisk is false.
    void storeImage(ui::ImagePtr image, const std::string& key, bool toDisk = true);

    // The memory image, else (fromDisk) the key's file decoded here and now,
    // which is then kept in memory.
    ui::ImagePtr imageFromKey(const std::string& key, bool fromDisk = true);

    // Answers the delegate with the image for the key: before returning when
    // it is in memory, else from the disk queue on a later turn of the main
    // loop (a found image is kept in memory first). The delegate is held
    // weakly; one that is gone by then hears nothing.
    void queryDiskCacheForKey(const std::string& key, const std::shared_ptr<ImageCacheDelegate>& delegate,
                              core::Value userInfo = {});

    // How many lookups of any instance have gone to the disk queue and not yet
    // been answered on the main thread (the answer's delegate call included).
    // Any thread.
    static std::size_t lookupsUnanswered();

    // Forgets the memory image and deletes the key's file.
    void removeImageForKey(const std::string& key);
    // Drops queued disk writes and every memory image.
    void clearMemory();
    // Drops queued disk writes and leaves the folder empty.
    void clearDisk();
    // Returns once the disk writes queued so far are done (before the
    // folder holding the cache is removed, say).
    void waitForDiskWrites();
    // Deletes every file in the folder, at any depth, last changed
    // kMaxFileAgeSeconds before now (core::Clock) or earlier. Links are judged
    // and removed as themselves, never followed.
    void cleanDisk();

    // The key's file: the folder and the 32 lower-case hexadecimal digits of
    // the MD5 of the key's UTF-8 bytes, without extension; empty for no key.
    std::string cachePathForKey(const std::string& key) const;
    const std::string& diskCachePath() const { return m_diskCachePath; }

    // How many images memory holds (tests and diagnostics).
    std::size_t memoryImageCount() const { return m_memCache.size(); }

private:
    void observeApplication();
    void answerLookup(const std::string& key, ui::ImagePtr image,
                      const std::weak_ptr<ImageCacheDelegate>& delegate, const core::Value& userInfo);

    std::string m_diskCachePath;
    std::unordered_map<std::string, ui::ImagePtr> m_memCache; // main thread only
    std::unique_ptr<core::OperationQueue> m_cacheInQueue;     // disk writes, one at a time
    std::unique_ptr<core::OperationQueue> m_cacheOutQueue;    // disk reads, one at a time
    // Registrations for memory warnings, termination and the move to the
    // background; dropping them unregisters.
    std::shared_ptr<core::NotificationObserver> m_memoryWarningObserver;
    std::shared_ptr<core::NotificationObserver> m_terminateObserver;
    std::shared_ptr<core::NotificationObserver> m_backgroundObserver;
};

} // namespace lirvo
