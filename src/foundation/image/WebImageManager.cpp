/*
 * Answers requests for pictures by address, first from the image cache and, when that has nothing,
 * from a download shared by everyone who wants the same address. A request waits in
 * m_cacheDelegates until the lookup answers; a hit goes straight to the delegate, while a miss
 * moves the request to m_downloadDelegates and m_downloaders. Those two lists are parallel, so the
 * same index in both is one delegate waiting on one downloader, and they must change together.
 * When a download ends, its waiters and its m_downloaderForURL entry are removed before the result
 * is passed on. The lists have no lock; the methods that change them run on the main thread.
 */
#include "foundation/image/WebImageManager.h"

#include "core/ThreadCheck.h"

#include "foundation/image/ImageCache.h"
#include "foundation/image/WebImageDownloader.h"
#include "foundation/image/WebImageManagerDelegate.h"

#include <algorithm>
#include <cstdint>

namespace lirvo {

namespace {

// The lookup's user info names the waiting delegate by its address.
std::int64_t addressOf(const WebImageManagerDelegate* delegate) {
    // The number serves only for comparison in takeCacheWaiter and is never turned back into a
    // pointer, so it does no harm if the delegate dies before the lookup answers.
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(delegate));
}

} // namespace

WebImageManager& WebImageManager::sharedManager() {
    // Never destroyed: downloads and disk lookups may answer while the process exits.
    static const std::shared_ptr<WebImageManager>& shared =
        *new std::shared_ptr<WebImageManager>(std::make_shared<WebImageManager>(ConstructorKey{}));
    return *shared;
}

// A missing address or delegate, or an address in m_failedURLs without retryFailed, ends the
// request silently: the delegate gets no callback. Asking with retryFailed does not clear the
// failure mark; only a picture that arrives and decodes does.
void WebImageManager::downloadWithURL(const std::optional<core::Url>& url,
                                      const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                      bool retryFailed, bool lowPriority) {
    core::ThreadCheck::assertMainThread();
    if (!url || !delegate)
        return;
    std::string key = url->absoluteString();
    if (!retryFailed && m_failedURLs.count(key))
        return;
    // Recorded before the lookup starts, because an answer that finds no matching entry is
    // dropped.
    m_cacheDelegates.push_back({{delegate, delegate.get()}, *url, lowPriority});
    core::Value userInfo = core::Value::dictionary({
        {"delegate", core::Value(addressOf(delegate.get()))},
        {"url", core::Value(key)},
        {"low_priority", core::Value(lowPriority)},
    });
    ImageCache::sharedImageCache()->queryDiskCacheForKey(key, shared_from_this(), userInfo);
}

// Compares the stored identity pointer and never dereferences it, so a delegate whose weak
// reference has already expired can still be withdrawn.
void WebImageManager::cancelForDelegate(const WebImageManagerDelegate* delegate) {
    core::ThreadCheck::assertMainThread();
    if (!delegate)
        return;
    std::erase_if(m_cacheDelegates,
                  [delegate](const CacheWaiter& entry) { return entry.waiter.identity == delegate; });
    // One delegate may wait on several downloads, and each erase invalidates the iterators, so the
    // search starts afresh until no entry is left.
    for (;;) {
        auto entry = std::find_if(m_downloadDelegates.begin(), m_downloadDelegates.end(),
                                  [delegate](const Waiter& waiter) { return waiter.identity == delegate; });
        if (entry == m_downloadDelegates.end())
            break;
        auto index = entry - m_downloadDelegates.begin();
        // Copied before the erase, which may drop the list's last reference to the downloader that
        // is still needed below.
        std::shared_ptr<WebImageDownloader> downloader = m_downloaders[static_cast<std::size_t>(index)];
        m_downloadDelegates.erase(entry);
        m_downloaders.erase(m_downloaders.begin() + index);
        // With A and B both waiting on one downloader, withdrawing A leaves B's entry, so the
        // download runs on; withdrawing B as well cancels it.
        if (std::find(m_downloaders.begin(), m_downloaders.end(), downloader) != m_downloaders.end())
            continue;
        // Nobody else waits for it.
        downloader->cancel();
        auto running = m_downloaderForURL.find(downloader->url().absoluteString());
        if (running != m_downloaderForURL.end() && running->second == downloader)
            m_downloaderForURL.erase(running);
    }
}

// Asks the cache only: it starts no download and registers no waiter. The key is the same absolute
// address under which finished downloads are stored.
ui::ImagePtr WebImageManager::imageWithURL(const core::Url& url) {
    core::ThreadCheck::assertMainThread();
    return ImageCache::sharedImageCache()->imageFromKey(url.absoluteString(), true);
}

// Takes out at most one entry per answer, so a delegate that asked twice for one address has one
// entry for each lookup.
std::optional<WebImageManager::CacheWaiter> WebImageManager::takeCacheWaiter(const core::Value& userInfo) {
    const std::int64_t address = userInfo["delegate"].integerValue();
    const std::string url = userInfo["url"].stringValue();
    // Matched by delegate and address together: a view that withdrew and now
    // waits for another picture must not be handed this one.
    auto entry =
        std::find_if(m_cacheDelegates.begin(), m_cacheDelegates.end(), [&](const CacheWaiter& waiter) {
            // The expiry check matters because a new delegate can be allocated at a dead one's
            // address; the number alone would then match the dead one's entry.
            return addressOf(waiter.waiter.identity) == address && waiter.url.absoluteString() == url &&
                   !waiter.waiter.delegate.expired();
        });
    if (entry == m_cacheDelegates.end())
        return std::nullopt;
    CacheWaiter taken = std::move(*entry);
    m_cacheDelegates.erase(entry);
    return taken;
}

void WebImageManager::imageCacheDidFindImage(ImageCache& /*cache*/, const ui::ImagePtr& image,
                                             const std::string& /*key*/, const core::Value& userInfo) {
    core::ThreadCheck::assertMainThread();
    std::optional<CacheWaiter> waiting = takeCacheWaiter(userInfo);
    if (!waiting)
        return;
    // The entry has already left the list, so the delegate may ask again or withdraw from inside
    // this callback.
    if (std::shared_ptr<WebImageManagerDelegate> delegate = waiting->waiter.delegate.lock())
        delegate->webImageManagerDidFinishWithImage(*this, image);
}

void WebImageManager::imageCacheDidNotFindImageForKey(ImageCache& /*cache*/, const std::string& key,
                                                      const core::Value& userInfo) {
    core::ThreadCheck::assertMainThread();
    // A lookup whose delegate withdrew meanwhile starts no download.
    std::optional<CacheWaiter> waiting = takeCacheWaiter(userInfo);
    if (!waiting)
        return;
    // Creates an empty slot when no download runs for the address. Two views missing the same
    // picture thus share one request: the first fills the slot, the second finds it filled.
    std::shared_ptr<WebImageDownloader>& downloader = m_downloaderForURL[key];
    if (!downloader) {
        std::weak_ptr<WebImageDownloaderDelegate> self = weak_from_this();
        downloader = WebImageDownloader::downloaderWithURL(waiting->url, self, {}, waiting->lowPriority);
    }
    // Priority only rises: a normal request lifts a low-priority download, but a low-priority one
    // joining later never slows it.
    if (!waiting->lowPriority && downloader->lowPriority())
        downloader->setLowPriority(false);
    // Added after the start without losing a failure, since an address that cannot be loaded is
    // reported on a later turn of the main loop.
    m_downloadDelegates.push_back(waiting->waiter);
    m_downloaders.push_back(downloader);
}

bool WebImageManager::isWaitingOn(const WebImageManagerDelegate* identity,
                                  const WebImageDownloader& downloader) const {
    for (std::size_t i = 0; i < m_downloaders.size(); ++i) {
        if (m_downloaders[i].get() == &downloader && m_downloadDelegates[i].identity == identity)
            return true;
    }
    return false;
}

// Returns a snapshot of strong references, newest waiter first, so callbacks may change the lists,
// and delegates stay alive while it is walked. Expired delegates are left out.
std::vector<std::shared_ptr<WebImageManagerDelegate>>
WebImageManager::waitersOf(const WebImageDownloader& downloader) const {
    std::vector<std::shared_ptr<WebImageManagerDelegate>> waiters;
    for (std::size_t i = m_downloaders.size(); i-- > 0;) {
        if (m_downloaders[i].get() != &downloader)
            continue;
        if (std::shared_ptr<WebImageManagerDelegate> delegate = m_downloadDelegates[i].delegate.lock())
            waiters.push_back(std::move(delegate));
    }
    return waiters;
}

std::vector<std::shared_ptr<WebImageManagerDelegate>>
WebImageManager::releaseWaitersOf(const WebImageDownloader& downloader) {
    std::vector<std::shared_ptr<WebImageManagerDelegate>> waiters = waitersOf(downloader);
    // Walks backwards so that an erase shifts only entries already visited.
    for (std::size_t i = m_downloaders.size(); i-- > 0;) {
        if (m_downloaders[i].get() != &downloader)
            continue;
        m_downloaders.erase(m_downloaders.begin() + static_cast<std::ptrdiff_t>(i));
        m_downloadDelegates.erase(m_downloadDelegates.begin() + static_cast<std::ptrdiff_t>(i));
    }
    auto running = m_downloaderForURL.find(downloader.url().absoluteString());
    // Only an entry still naming this downloader is removed. With it gone, a request made from a
    // final callback cannot join a download that has ended.
    if (running != m_downloaderForURL.end() && running->second.get() == &downloader)
        m_downloaderForURL.erase(running);
    return waiters;
}

void WebImageManager::imageDownloaderReceiveResponse(WebImageDownloader& downloader) {
    core::ThreadCheck::assertMainThread();
    for (const auto& delegate : waitersOf(downloader)) {
        // A delegate called earlier in this walk may have withdrawn another.
        if (isWaitingOn(delegate.get(), downloader))
            delegate->webImageManagerReceiveResponse(*this);
    }
}

void WebImageManager::imageDownloaderDidProgressWithImage(WebImageDownloader& downloader,
                                                          const std::string& progress) {
    core::ThreadCheck::assertMainThread();
    // A callback may withdraw the last waiter and so cancel the download in mid-walk; the check
    // then fails for the remaining delegates.
    for (const auto& delegate : waitersOf(downloader)) {
        if (isWaitingOn(delegate.get(), downloader))
            delegate->webImageManagerDidProgressWithImage(*this, progress);
    }
}

void WebImageManager::imageDownloaderDidFinishWithImage(WebImageDownloader& downloader,
                                                        const ui::ImagePtr& image) {
    core::ThreadCheck::assertMainThread();
    // Releasing the waiters drops the manager's own references, yet the address and bytes are read
    // afterwards.
    std::shared_ptr<WebImageDownloader> keepAlive = downloader.shared_from_this();
    std::vector<std::shared_ptr<WebImageManagerDelegate>> waiters = releaseWaitersOf(downloader);
    std::string key = downloader.url().absoluteString();
    // Bytes that decode to no picture mark the address as failed, and the waiters hear a failure
    // that carries no error.
    if (!image) {
        m_failedURLs.insert(key);
        for (const auto& delegate : waiters)
            delegate->webImageManagerDidFailWithError(*this, std::nullopt);
        return;
    }
    // Stored before anyone hears of it, so a view that asks again from its
    // callback is answered from memory.
    m_failedURLs.erase(key);
    ImageCache::sharedImageCache()->storeImage(image, downloader.imageData(), key, true);
    for (const auto& delegate : waiters)
        delegate->webImageManagerDidFinishWithImage(*this, image);
}

// Only errors in the downloader's own domain mark the address. A reply announcing 9 MiB, over the
// 8 MiB limit, is remembered, whereas a failure from the HTTP engine, such as a time-out, leaves
// the address free for the next ordinary request.
void WebImageManager::imageDownloaderDidFailWithError(WebImageDownloader& downloader,
                                                      const std::optional<core::Error>& error) {
    core::ThreadCheck::assertMainThread();
    std::shared_ptr<WebImageDownloader> keepAlive = downloader.shared_from_this();
    std::vector<std::shared_ptr<WebImageManagerDelegate>> waiters = releaseWaitersOf(downloader);
    // A picture refused for its size is refused again on every try: like
    // bytes that are no picture, its address waits for an explicit retry.
    if (error && error->domain == WebImageDownloader::kErrorDomain)
        m_failedURLs.insert(downloader.url().absoluteString());
    for (const auto& delegate : waiters)
        delegate->webImageManagerDidFailWithError(*this, error);
}

} // namespace lirvo
