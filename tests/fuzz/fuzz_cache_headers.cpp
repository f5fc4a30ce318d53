// The download cache's reading of a response's caching headers: a stored
// entry whose headers ("Cache-Control", "Expires", "Pragma", "Content-Length",
// "Content-Type", the validators) are the input's parts (split at 0x00; the
// first byte says which are present, the second picks the stored expiry and
// the storage policy), answered from the cache with no network. Then the
// cache works out the expiry, whether the server lets it keep the response,
// whether the entry is current, and stores the response again. No crash, no
// undefined arithmetic on odd numbers or dates, no leak; an expiry is a
// finite time.
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "foundation/http/CacheDelegate.h"
#include "foundation/http/DownloadCache.h"
#include "foundation/http/HTTPRequest.h"
#include "fuzz/FuzzCheck.h"
#include "support/ManualClock.h"
#include "support/TempHome.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

using fuzzing::check;
using lirvo::DownloadCache;
using lirvo::HTTPRequest;
namespace CachePolicy = lirvo::CachePolicy;

std::string_view nextPart(std::string_view& rest) {
    std::size_t end = rest.find('\0');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

constexpr const char* kHeaders[] = {"Cache-Control",  "Expires",      "Pragma",
                                    "Content-Length", "Content-Type", "Etag"};

constexpr double kStoredExpiries[] = {
    0,
    1705248000,
    1705248000 - 1,
    1e300,
    -1e300,
    std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    9.3e18,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    static support::ManualClock clock;
    static const std::string storage = home.path() + "/HTTPRequestCache";
    static const core::Url url = *core::Url::parse("http://api.example.test/utf-8/hotel/detail.json");
    if (size < 2)
        return 0;
    const std::uint8_t present = data[0];
    const std::uint8_t choice = data[1];
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

    auto cache = std::make_shared<DownloadCache>();
    cache->setStoragePath(storage);
    cache->createDirectoryForStoragePath();
    cache->setShouldRespectCacheControlHeaders(!(choice & 0x80));

    core::Value headers = core::Value::dictionary();
    for (std::size_t i = 0; i < std::size(kHeaders); ++i) {
        std::string_view part = nextPart(rest);
        if (present & (1u << i))
            headers.set(kHeaders[i], core::Value(std::string(part)));
    }
    if (present & 0x40)
        headers.set("Last-Modified", core::Value(std::string(rest)));
    if (!(present & 0x80))
        headers.set(DownloadCache::kExpiresHeader,
                    core::Value(kStoredExpiries[choice % std::size(kStoredExpiries)]));
    headers.set(DownloadCache::kStatusCodeHeader, static_cast<std::int64_t>(200));

    const std::string folder =
        storage + "/" +
        ((choice & 0x40) ? DownloadCache::kPermanentStoreFolder : DownloadCache::kSessionStoreFolder);
    const std::string key = *DownloadCache::keyForURL(url);
    // An expiry the property list cannot hold (infinite, not a number) makes no entry.
    if (!core::PropertyList::writeFile(folder + "/" + key + "." + DownloadCache::kHeadersExtension, headers,
                                       core::PropertyList::Format::Xml))
        return 0;
    check(
        core::FileSystem::writeAtomically(folder + "/" + key + "." + DownloadCache::bodyExtensionForURL(url),
                                          core::bytesFromString("{\"isok\":1}")));

    // Answered from the entry: the request's response headers are the stored ones.
    auto request = HTTPRequest::requestWithURL(url, cache, CachePolicy::kDontLoad);
    request->startSynchronous();
    check(request->complete());

    if (std::optional<core::Date> expiry = cache->expiryDateForRequest(*request, 0))
        check(std::isfinite(expiry->timeIntervalSince1970()));
    (void)DownloadCache::serverAllowsResponseCachingForRequest(*request);
    (void)cache->isCachedDataCurrentForRequest(*request);
    for (int policy : {CachePolicy::kAskServerIfModifiedWhenStale, CachePolicy::kAskServerIfModified,
                       CachePolicy::kFallbackToCacheIfLoadFails, CachePolicy::kOnlyLoadIfNotCached}) {
        request->setCachePolicy(policy);
        (void)cache->canUseCachedDataForRequest(*request);
    }
    cache->updateExpiryForRequest(*request, 0);
    cache->storeResponseForRequest(*request, 0);
    core::Value stored = cache->cachedResponseHeadersForURL(url);
    if (stored.isDictionary() && stored.contains(DownloadCache::kExpiresHeader))
        (void)cache->isCachedDataCurrentForRequest(*request);
    (void)request->responseString();

    cache->removeCachedDataForURL(url);
    return 0;
}
