#pragma once

#include "core/Url.h"
#include "foundation/image/ImageCacheDelegate.h"
#include "foundation/image/WebImageDownloaderDelegate.h"
#include "ui/Image.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lirvo {

class WebImageDownloader;
class WebImageManagerDelegate;

// The one coordinator between the remote image views, the image cache and
// the downloads: a view asks for an address and hears back once, with the
// image or a failure, however many views wait for the same picture.
//
// A request first asks the shared cache (memory answers before the call
// returns; disk answers on a later turn), then joins the running download of
// that address or starts one. Every view waiting on a download hears its
// messages, the latest requester first. Addresses whose bytes were no picture
// are remembered for the life of the process and not asked for again unless
// the caller insists (retryFailed).
//
// Threads: main thread only, for everything (asserted in debug and sanitizer
// builds); no locks.
//
// Delegates are held weakly (one that is gone is never called) and are told
// apart by their address, so a view can withdraw in its destructor with
// cancelForDelegate(this).
class WebImageManager final : public WebImageDownloaderDelegate,
                              public ImageCacheDelegate,
                              public std::enable_shared_from_this<WebImageManager> {
    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };

public:
    // The shared instance; made on first use, never freed.
    static WebImageManager& sharedManager();

    explicit WebImageManager(ConstructorKey) {}
    WebImageManager(const WebImageManager&) = delete;
    WebImageManager& operator=(const WebImageManager&) = delete;

    // Loads the picture for the delegate. Nothing happens without an address
    // or a delegate, or (unless retryFailed) for an address that gave no
    // picture before: that delegate is then never called.
    void downloadWithURL(const std::optional<core::Url>& url,
                         const std::shared_ptr<WebImageManagerDelegate>& delegate, bool retryFailed = false,
                         bool lowPriority = false);
    // Forgets every lookup and download the delegate waits for; a download
    // nobody else waits for stops.
    void cancelForDelegate(const WebImageManagerDelegate* delegate);
    // The cached image for the address (memory, else its file read now).
    ui::ImagePtr imageWithURL(const core::Url& url);

    // ---- answers of the cache and the downloads (main thread) ----
    void imageCacheDidFindImage(ImageCache& cache, const ui::ImagePtr& image, const std::string& key,
                                const core::Value& userInfo) override;
    void imageCacheDidNotFindImageForKey(ImageCache& cache, const std::string& key,
                                         const core::Value& userInfo) override;
    void imageDownloaderReceiveResponse(WebImageDownloader& downloader) override;
    void imageDownloaderDidProgressWithImage(WebImageDownloader& downloader,
                                             const std::string& progress) override;
    void imageDownloaderDidFinishWithImage(WebImageDownloader& downloader,
                                           const ui::ImagePtr& image) override;
    void imageDownloaderDidFailWithError(WebImageDownloader& downloader,
                                         const std::optional<core::Error>& error) override;

    // ---- state, for tests and diagnostics ----
    std::size_t cacheLookupCount() const { return m_cacheDelegates.size(); }
    std::size_t downloadWaitCount() const { return m_downloadDelegates.size(); }
    std::size_t runningDownloadCount() const { return m_downloaderForURL.size(); }
    bool isFailedURL(const std::string& absoluteURL) const { return m_failedURLs.count(absoluteURL) != 0; }

private:
    // A delegate as the tables keep it: the address tells it apart, the weak
    // reference reaches it while it lives.
    struct Waiter {
        std::weak_ptr<WebImageManagerDelegate> delegate;
        const WebImageManagerDelegate* identity{nullptr}; // never dereferenced
    };
    // A delegate whose cache lookup for an address has not answered yet.
    struct CacheWaiter {
        Waiter waiter;
        core::Url url;
        bool lowPriority{false};
    };

    // The live delegates waiting on the downloader, latest request first.
    std::vector<std::shared_ptr<WebImageManagerDelegate>>
    waitersOf(const WebImageDownloader& downloader) const;
    // Removes every entry of the downloader and its address entry; answers
    // the live delegates that waited, latest request first.
    std::vector<std::shared_ptr<WebImageManagerDelegate>>
    releaseWaitersOf(const WebImageDownloader& downloader);
    bool isWaitingOn(const WebImageManagerDelegate* identity, const WebImageDownloader& downloader) const;
    // Takes the lookup entry of the delegate for the address out of
    // cacheDelegates; none when it was cancelled meanwhile.
    std::optional<CacheWaiter> takeCacheWaiter(const core::Value& userInfo);

    // Parallel tables: entry i says that m_downloadDelegates[i] waits for
    // m_downloaders[i]. A delegate may wait in several entries and a
    // downloader may serve several delegates. The downloaders are owned here.
    std::vector<Waiter> m_downloadDelegates;
    std::vector<std::shared_ptr<WebImageDownloader>> m_downloaders;
    std::vector<CacheWaiter> m_cacheDelegates;
    // One running download per address (absolute text).
    std::map<std::string, std::shared_ptr<WebImageDownloader>> m_downloaderForURL;
    // Addresses whose bytes were no picture; kept for the life of the process
    // (or until a retry brings a picture after all).
    std::set<std::string> m_failedURLs;
};

} // namespace lirvo
