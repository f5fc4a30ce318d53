#pragma once

#include "core/Bytes.h"
#include "core/Date.h"
#include "core/Url.h"
#include "core/Value.h"
#include "foundation/http/CacheDelegate.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lirvo {

// Keeps HTTP responses (headers and body) on disk, so that a request can be
// answered from them, revalidated against the server, or served from them
// when loading fails. A request consults its cache before it sends, once the
// response head is read and when it fails; the engine stores a response once
// it has come whole from the network.
//
// Under the storage path, "SessionStore" holds what lives for this run (it
// is emptied when the path is set and when the session is cleared) and
// "PermanentStore" what stays until removed. An entry is two files named by
// the key of its URL: the body ("<KEY>.<extension>") and the headers
// ("<KEY>.cachedheaders", an XML property list of the response headers plus
// "X-HTTPRequest-Expires" and "X-HTTPRequest-Response-Status-Code"). The
// headers are written last and make the entry: a body without its headers
// is never served.
//
// Threads: every operation takes the recursive accessLock, so requests on
// different threads may share one cache. Folder failures raise the
// exceptions of DownloadCacheException.h; other file errors leave the entry
// unstored.
class DownloadCache final : public CacheDelegate {
public:
    static constexpr const char* kSharedCacheFolder = "HTTPRequestCache";
    static constexpr const char* kSessionStoreFolder = "SessionStore";
    static constexpr const char* kPermanentStoreFolder = "PermanentStore";
    static constexpr const char* kHeadersExtension = "cachedheaders";
    // Used when the URL's path has no plain extension of letters and digits.
    static constexpr const char* kDefaultBodyExtension = "html";
    static constexpr const char* kExpiresHeader = "X-HTTPRequest-Expires";
    static constexpr const char* kStatusCodeHeader = "X-HTTPRequest-Response-Status-Code";
    static constexpr int kDefaultCachePolicyValue = CachePolicy::kAskServerIfModifiedWhenStale;
    // Storage policies of a request: 0 for this run, anything else for good.
    static constexpr int kCacheForSessionDurationCacheStoragePolicy = 0;
    static constexpr int kCachePermanentlyCacheStoragePolicy = 1;

    // The process's cache under the caches folder; made on first use and
    // never destroyed.
    static std::shared_ptr<DownloadCache> sharedCache();

    DownloadCache() = default;
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Empty (the default for a cache made by hand): nothing is stored or read.
    std::string storagePath() const;
    // Also empties the new path's session folder: responses of an earlier run
    // are never served as this run's.
    void setStoragePath(std::string path);
    int defaultCachePolicy() override;
    // 0 stands for the default policy.
    void setDefaultCachePolicy(int policy);
    bool shouldRespectCacheControlHeaders() const;
    void setShouldRespectCacheControlHeaders(bool respect);
    std::recursive_mutex& accessLock() const { return m_accessLock; }

    // ---- storing ----
    // Stores a finished response unless it failed, is incomplete, has no
    // headers, its policy forbids writing (bit 2), its status is not 200, 301,
    // 302, 303 or 307, or (respecting cache headers) the server forbids it.
    // maxAge 0: the expiry comes from the response headers.
    void storeResponseForRequest(HTTPRequest& request, double maxAge) override;
    // Rewrites the stored expiry of the request's URL from its new response.
    void updateExpiryForRequest(HTTPRequest& request, double maxAge) override;
    // now + maxAge; maxAge 0: now + the "max-age" of "Cache-Control", else
    // the "Expires" date, else none.
    std::optional<core::Date> expiryDateForRequest(HTTPRequest& request, double maxAge);
    static bool serverAllowsResponseCachingForRequest(HTTPRequest& request);

    // ---- reading ----
    bool canUseCachedDataForRequest(HTTPRequest& request) override;
    bool isCachedDataCurrentForRequest(HTTPRequest& request);
    core::Value cachedResponseHeadersForURL(const core::Url& url) override;
    std::optional<core::Bytes> cachedResponseDataForURL(const core::Url& url) override;
    // Where the stored entry of the URL is (the session store first); empty
    // when there is none or no storage path.
    std::string pathToCachedResponseHeadersForURL(const core::Url& url);
    std::string pathToCachedResponseDataForURL(const core::Url& url) override;
    // Where a response of the request is written, by its storage policy;
    // empty without storage path or key.
    std::string pathToStoreCachedResponseHeadersForRequest(HTTPRequest& request);
    std::string pathToStoreCachedResponseDataForRequest(HTTPRequest& request);

    // ---- removing ----
    void removeCachedDataForURL(const core::Url& url);
    void removeCachedDataForRequest(HTTPRequest& request);
    // Empties the folder of one storage policy.
    void clearCachedResponsesForStoragePolicy(int storagePolicy) override;

    // Makes the storage path and its two folders.
    void createDirectoryForStoragePath();

    // The upper-case MD5 of the URL's text less one trailing "/"; none for an
    // empty text.
    static std::optional<std::string> keyForURL(const core::Url& url);
    // The body file's extension: the path's, when it is plain letters and
    // digits; otherwise "html", so no name can lead out of the folder.
    static std::string bodyExtensionForURL(const core::Url& url);

private:
    struct Entry {
        std::string headersPath;
        std::string dataPath;
    };
    std::string folderForStoragePolicy(int storagePolicy) const;
    // The first store holding both files of the URL.
    std::optional<Entry> storedEntryForURL(const core::Url& url) const;
    std::optional<Entry> entryInFolder(const std::string& folder, const core::Url& url) const;
    bool bodyCameWhole(HTTPRequest& request) const;
    void emptySessionFolderQuietly();

    mutable std::recursive_mutex m_accessLock;
    std::string m_storagePath;
    int m_defaultCachePolicy{kDefaultCachePolicyValue};
    bool m_shouldRespectCacheControlHeaders{true};
};

} // namespace lirvo
