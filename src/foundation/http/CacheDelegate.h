#pragma once

#include "core/Bytes.h"
#include "core/Url.h"
#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

class HTTPRequest;

// Bits of a request's cache policy.
namespace CachePolicy {
inline constexpr int kUseDefault = 0;
inline constexpr int kDoNotReadFromCache = 1;
inline constexpr int kDoNotWriteToCache = 2;
inline constexpr int kAskServerIfModifiedWhenStale = 4;
inline constexpr int kAskServerIfModified = 8;
inline constexpr int kOnlyLoadIfNotCached = 16;
inline constexpr int kDontLoad = 32;
inline constexpr int kFallbackToCacheIfLoadFails = 64;
} // namespace CachePolicy

// What the request engine asks of a download cache: whether it may answer a
// request, and the stored headers and body it answers with. A request
// consults its cache before it sends, once the response head is read, and
// when it fails.
class CacheDelegate {
public:
    virtual ~CacheDelegate() = default;

    virtual int defaultCachePolicy() = 0;
    virtual bool canUseCachedDataForRequest(HTTPRequest& request) = 0;
    // The stored response headers (a dictionary), or null.
    virtual core::Value cachedResponseHeadersForURL(const core::Url& url) = 0;
    virtual std::optional<core::Bytes> cachedResponseDataForURL(const core::Url& url) = 0;
    // Where the stored body is; empty when there is none.
    virtual std::string pathToCachedResponseDataForURL(const core::Url& url) = 0;
    virtual void updateExpiryForRequest(HTTPRequest& request, double maxAgeSeconds) = 0;
    virtual void storeResponseForRequest(HTTPRequest& request, double maxAgeSeconds) = 0;
    virtual void clearCachedResponsesForStoragePolicy(int storagePolicy) = 0;
};

} // namespace lirvo
