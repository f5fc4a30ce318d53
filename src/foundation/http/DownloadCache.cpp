/*
 * Keeps HTTP responses on disk as pairs of files, a property list of headers and a body, named by
 * a digest of the URL, in a session folder or a permanent one. Storing checks the response, clears
 * old copies from both folders, then writes the body and last the headers; reading accepts an
 * entry only when both files exist. Whether an entry may be used follows from the request's policy
 * bits, the stored validators and the stored expiry. Settings and files share one lock, which the
 * locking methods take again when they call each other, so it has to be recursive.
 */
#include "foundation/http/DownloadCache.h"

#include "core/Clock.h"
#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Text.h"
#include "foundation/http/DownloadCacheException.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/ResponseHeaderRules.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace lirvo {

namespace {

// The longest age a server's "max-age" gives a response, as HTTP caches take it.
constexpr double kLongestMaxAgeSeconds = 2147483648.0;

// Header names are canonical in what the stream delivers, but a stored file
// may come from elsewhere: look them up without regard to case.
std::optional<std::string> cachedHeaderValue(const core::Value& headers, std::string_view name) {
    if (!headers.isDictionary())
        return std::nullopt;
    // The exact spelling is tried first, which spares the scan in the usual case. A value that is
    // not a string, such as the numeric expiry this cache adds, is passed over.
    const core::Value& exact = headers[name];
    if (exact.isString())
        return exact.asString();
    for (const auto& [key, value] : headers.entries()) {
        if (core::text::equalsIgnoringCase(key, name) && value.isString())
            return value.asString();
    }
    return std::nullopt;
}

// Drops each spelling of the name, so that a value set afterwards is the only one left for a
// lookup without regard to case.
void removeHeader(core::Value& headers, std::string_view name) {
    for (const std::string& key : headers.keys()) {
        if (core::text::equalsIgnoringCase(key, name))
            headers.remove(key);
    }
}

// An empty path or a missing file is no error, and a removal that fails is not reported to the
// caller.
void removeIfPresent(const std::string& path) {
    if (!path.empty() && core::FileSystem::exists(path))
        core::FileSystem::removeItem(path);
}

// Copies a downloaded body beside its place in the cache, then renames it
// there, so a reader never sees half a file.
bool copyFileAtomically(const std::string& from, const std::string& to) {
    // The process id keeps two processes apart and the counter two copies within one process, so
    // no two running copies share a temporary name: process 41 makes "x.tmp-41-0", then
    // "x.tmp-41-1".
    static std::atomic<unsigned> counter{0};
    std::string temporary =
        to + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    std::error_code error;
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error);
    // The temporary file lies in the destination's own folder, so the rename stays on one file
    // system and replaces an older file in one step.
    if (!error)
        std::filesystem::rename(temporary, to, error);
    if (error) {
        // A separate error code keeps the clean-up from throwing; the copy is reported as failed
        // whether or not the temporary file could be removed.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

// A 304 is not in the list: it carries no body, so storing it would replace a good entry with an
// empty one.
bool isStorableStatus(int status) {
    return status == 200 || status == 301 || status == 302 || status == 303 || status == 307;
}

} // namespace

// ===================================================================
// Settings
// ===================================================================

std::shared_ptr<DownloadCache> DownloadCache::sharedCache() {
    // Made once; requests running while the process exits may still use it.
    static std::shared_ptr<DownloadCache>& shared = *new std::shared_ptr<DownloadCache>([] {
        auto cache = std::make_shared<DownloadCache>();
        // Setting the path also empties the session folder, so what an earlier run left there is
        // gone before the first lookup.
        cache->setStoragePath(core::FileSystem::cachesDirectory() + "/" + kSharedCacheFolder);
        return cache;
    }());
    return shared;
}

std::string DownloadCache::storagePath() const {
    std::lock_guard lock(m_accessLock);
    return m_storagePath;
}

void DownloadCache::setStoragePath(std::string path) {
    std::lock_guard lock(m_accessLock);
    m_storagePath = std::move(path);
    // Runs after the assignment because the folder is worked out from m_storagePath. It is the new
    // location that loses its session entries; files under the former path stay where they are.
    emptySessionFolderQuietly();
}

int DownloadCache::defaultCachePolicy() {
    std::lock_guard lock(m_accessLock);
    return m_defaultCachePolicy;
}

void DownloadCache::setDefaultCachePolicy(int policy) {
    std::lock_guard lock(m_accessLock);
    // kUseDefault only points to this setting, so it cannot be the setting's own value; the
    // built-in policy is kept in its place.
    m_defaultCachePolicy = policy == CachePolicy::kUseDefault ? kDefaultCachePolicyValue : policy;
}

bool DownloadCache::shouldRespectCacheControlHeaders() const {
    std::lock_guard lock(m_accessLock);
    return m_shouldRespectCacheControlHeaders;
}

void DownloadCache::setShouldRespectCacheControlHeaders(bool respect) {
    std::lock_guard lock(m_accessLock);
    m_shouldRespectCacheControlHeaders = respect;
}

// ===================================================================
// Storing
// ===================================================================

void DownloadCache::storeResponseForRequest(HTTPRequest& request, double maxAge) {
    // Held until the end, so that no other thread using this cache sees the time between removing
    // the old entry and writing the new one.
    std::lock_guard lock(m_accessLock);
    core::Value responseHeaders = request.responseHeaders();
    // Each refusal here and below returns before any file is touched, so an entry stored earlier
    // survives a response that cannot be kept.
    if (request.error() || !responseHeaders.isDictionary() ||
        (request.cachePolicy() & CachePolicy::kDoNotWriteToCache))
        return;
    if (!isStorableStatus(request.responseStatusCode()))
        return;
    if (m_shouldRespectCacheControlHeaders && !serverAllowsResponseCachingForRequest(request))
        return;
    // A head has no body to serve later, and a body cut short is no response.
    if (request.requestMethod() == "HEAD" || !bodyCameWhole(request))
        return;

    // Throws when a folder cannot be made. With no storage path set it does nothing, and the empty
    // paths below end the call.
    createDirectoryForStoragePath();
    std::optional<core::Url> url = request.url();
    std::string headersPath = pathToStoreCachedResponseHeadersForRequest(request);
    std::string dataPath = pathToStoreCachedResponseDataForRequest(request);
    if (!url || headersPath.empty() || dataPath.empty())
        return;

    // An empty destination means the body is in memory; otherwise it was downloaded to a file and
    // is copied from there without being loaded.
    std::string downloadPath = request.downloadDestinationPath();
    std::optional<SharedBytes> body;
    if (downloadPath.empty()) {
        body = request.responseData();
        if (!body)
            return; // the delegate took the body, or it could not be inflated
    } else if (!core::FileSystem::exists(downloadPath)) {
        return;
    }

    core::Value headers = responseHeaders.mutableCopy();
    if (request.isResponseCompressed()) {
        // The body is kept inflated, and says how long it is as kept.
        removeHeader(headers, "Content-Encoding");
        // Measured on the inflated body, in memory or on disk: 300 gzip bytes that inflate to 1200
        // are stored with a length of "1200".
        std::optional<std::uint64_t> length =
            body ? std::optional<std::uint64_t>(body->size()) : core::FileSystem::fileSize(downloadPath);
        if (length) {
            removeHeader(headers, "Content-Length");
            headers.set("Content-Length", std::to_string(*length));
        }
    }
    // Stored as a number of seconds since 1970. Without an expiry the key is not added, and the
    // check for a current entry then finds no number and answers no when cache headers are
    // respected.
    if (std::optional<core::Date> expires = expiryDateForRequest(request, maxAge))
        headers.set(kExpiresHeader, expires->timeIntervalSince1970());
    headers.set(kStatusCodeHeader, static_cast<std::int64_t>(request.responseStatusCode()));

    // The old entry goes first (wherever it is, so a copy in the other store
    // cannot shadow this one), then the body, then the headers that make the
    // new entry.
    const bool bodyIsInPlace = downloadPath == dataPath;
    // Both folders are cleared because a lookup tries the session folder first: an old session
    // copy would otherwise be served in place of a new permanent one.
    for (const std::string& folder : {folderForStoragePolicy(kCacheForSessionDurationCacheStoragePolicy),
                                      folderForStoragePolicy(kCachePermanentlyCacheStoragePolicy)}) {
        std::optional<std::string> key = keyForURL(*url);
        if (!key)
            return;
        removeIfPresent(folder + "/" + *key + "." + kHeadersExtension);
        std::string oldData = folder + "/" + *key + "." + bodyExtensionForURL(*url);
        // A body downloaded straight to its place in the cache is the new body, not the old one,
        // and must survive this clean-up.
        if (!(bodyIsInPlace && oldData == dataPath))
            removeIfPresent(oldData);
    }
    // Three sources in turn: bytes in memory are written out, a file already in place needs
    // nothing, and any other download is copied over.
    bool bodyWritten = body ? core::FileSystem::writeAtomically(dataPath, *body)
                            : (bodyIsInPlace || copyFileAtomically(downloadPath, dataPath));
    if (!bodyWritten)
        return;
    // A body without headers is never taken for an entry, so it is removed here to leave no
    // useless file behind.
    if (!core::PropertyList::writeFile(headersPath, headers, core::PropertyList::Format::Xml))
        removeIfPresent(dataPath);
}

// Compares what was read with what the server announced: with "1000" announced and 600 bytes read
// the body is refused. A length that cannot be parsed also counts as not whole.
bool DownloadCache::bodyCameWhole(HTTPRequest& request) const {
    if (!request.complete())
        return false;
    std::optional<std::string> announced = cachedHeaderValue(request.responseHeaders(), "Content-Length");
    if (!announced)
        return true; // ended by the server closing or the last chunk: the stream saw it whole
    std::optional<std::uint64_t> length =
        ResponseHeaderRules::parseContentLength(core::text::trimWhitespace(*announced));
    return length && request.totalBytesRead() >= *length;
}

void DownloadCache::updateExpiryForRequest(HTTPRequest& request, double maxAge) {
    std::lock_guard lock(m_accessLock);
    std::optional<core::Url> url = request.url();
    if (!url)
        return;
    // Gives a path only when both files of an entry exist, so this refreshes an entry and never
    // creates one.
    std::string headersPath = pathToCachedResponseHeadersForURL(*url);
    if (headersPath.empty())
        return;
    // The whole dictionary is read, changed and written back, so the other headers and the stored
    // status code survive. With no new expiry the file stays as it is.
    core::Value headers = core::PropertyList::readFile(headersPath);
    std::optional<core::Date> expires = expiryDateForRequest(request, maxAge);
    if (!headers.isDictionary() || !expires)
        return;
    headers.set(kExpiresHeader, expires->timeIntervalSince1970());
    core::PropertyList::writeFile(headersPath, headers, core::PropertyList::Format::Xml);
}

// The first source that gives an age or a date wins: the caller's maxAge, then "max-age" from
// Cache-Control, then the Expires header. None of them means no expiry.
std::optional<core::Date> DownloadCache::expiryDateForRequest(HTTPRequest& request, double maxAge) {
    std::lock_guard lock(m_accessLock);
    core::Value headers = request.responseHeaders();
    if (maxAge == 0) {
        if (std::optional<std::string> control = cachedHeaderValue(headers, "Cache-Control")) {
            std::string lower = core::text::toLowerAscii(*control);
            std::size_t at = lower.find("max-age");
            if (at != std::string::npos) {
                // Skips the seven letters of "max-age": in "public, max-age=60" the name starts at
                // 8, the rest from 15 is "=60", and without its sign it reads as 60.
                std::string rest = core::text::trimWhitespace(std::string_view(lower).substr(at + 7));
                if (!rest.empty() && rest.front() == '=')
                    rest.erase(0, 1);
                // A server's age past 2^31 seconds means "for good": kept at that, so
                // the expiry stays a time (an age of "1e400" reads as infinite).
                maxAge =
                    std::clamp(core::text::doubleValue(rest), -kLongestMaxAgeSeconds, kLongestMaxAgeSeconds);
            }
        }
    }
    // The age counts from the present moment, not from a date the server sent. A negative age
    // gives a time already past.
    if (maxAge != 0)
        return core::Clock::now().addingTimeInterval(maxAge);
    if (std::optional<std::string> expires = cachedHeaderValue(headers, "Expires"))
        return HTTPRequest::dateFromRFC1123String(*expires);
    return std::nullopt;
}

bool DownloadCache::serverAllowsResponseCachingForRequest(HTTPRequest& request) {
    core::Value headers = request.responseHeaders();
    // Only a header that is exactly one of these words forbids; "no-cache"
    // among other directives does not.
    if (std::optional<std::string> control = cachedHeaderValue(headers, "Cache-Control")) {
        std::string lower = core::text::toLowerAscii(*control);
        if (lower == "no-cache" || lower == "no-store")
            return false;
    }
    if (std::optional<std::string> pragma = cachedHeaderValue(headers, "Pragma")) {
        if (core::text::toLowerAscii(*pragma) == "no-cache")
            return false;
    }
    return true;
}

// ===================================================================
// Reading
// ===================================================================

bool DownloadCache::canUseCachedDataForRequest(HTTPRequest& request) {
    std::lock_guard lock(m_accessLock);
    // The policy is a set of bits and several may be set, so the order of the tests decides: not
    // reading wins over everything below it.
    const int policy = request.cachePolicy();
    if (policy & CachePolicy::kDoNotReadFromCache)
        return false;
    // Answers before any entry is looked up, so true here does not promise that one exists.
    if (policy & CachePolicy::kDontLoad)
        return true;
    std::optional<core::Url> url = request.url();
    if (!url || !storedEntryForURL(*url))
        return false;
    if (policy & CachePolicy::kOnlyLoadIfNotCached)
        return true;
    // Applies only once the request has finished; before that the bits below decide whether the
    // entry will do.
    if (request.complete() && (policy & CachePolicy::kFallbackToCacheIfLoadFails))
        return true;
    // Can say yes before the server has answered, since without response headers the stored expiry
    // alone is weighed.
    if (policy & CachePolicy::kAskServerIfModifiedWhenStale)
        return isCachedDataCurrentForRequest(request);
    if (policy & CachePolicy::kAskServerIfModified) {
        // Here the server has to be asked first: without response headers there is nothing to
        // compare, so the entry is not used yet.
        if (!request.responseHeaders().isDictionary())
            return false;
        return isCachedDataCurrentForRequest(request);
    }
    return false;
}

bool DownloadCache::isCachedDataCurrentForRequest(HTTPRequest& request) {
    std::lock_guard lock(m_accessLock);
    std::optional<core::Url> url = request.url();
    if (m_storagePath.empty() || !url)
        return false;
    std::optional<Entry> entry = storedEntryForURL(*url);
    if (!entry)
        return false;
    core::Value stored = core::PropertyList::readFile(entry->headersPath);
    if (!stored.isDictionary())
        return false;
    // The server has confirmed the stored copy, so neither the validators nor the expiry are
    // looked at.
    if (request.responseStatusCode() == 304)
        return true;
    core::Value response = request.responseHeaders();
    // Only a finished response is compared. Before that the stored expiry decides alone.
    if (response.isDictionary() && request.complete()) {
        // A validator missing on either side counts as changed.
        for (const char* validator : {"Etag", "Last-Modified"}) {
            std::optional<std::string> now = cachedHeaderValue(response, validator);
            std::optional<std::string> then = cachedHeaderValue(stored, validator);
            if (!now || !then || *now != *then)
                return false;
        }
    }
    // With cache headers ignored an entry does not age: one that passed the checks above is
    // current however old it is.
    if (!m_shouldRespectCacheControlHeaders)
        return true;
    const core::Value& expires = stored[kExpiresHeader];
    if (!expires.isNumber())
        return false;
    // The last second still counts: an entry that expires at 1000 is current at 1000 and stale
    // just after.
    return expires.asDouble() >= core::Clock::now().timeIntervalSince1970();
}

core::Value DownloadCache::cachedResponseHeadersForURL(const core::Url& url) {
    std::lock_guard lock(m_accessLock);
    std::optional<Entry> entry = storedEntryForURL(url);
    if (!entry)
        return core::Value();
    // The result also holds the keys this cache added when storing, such as the status code. A
    // file that does not read as a dictionary gives an empty value, as a missing entry does.
    core::Value headers = core::PropertyList::readFile(entry->headersPath);
    return headers.isDictionary() ? headers : core::Value();
}

std::optional<core::Bytes> DownloadCache::cachedResponseDataForURL(const core::Url& url) {
    std::lock_guard lock(m_accessLock);
    std::optional<Entry> entry = storedEntryForURL(url);
    if (!entry)
        return std::nullopt;
    // Reads the whole body into memory; for a large one the path from
    // pathToCachedResponseDataForURL avoids that.
    return core::FileSystem::readFile(entry->dataPath);
}

std::string DownloadCache::pathToCachedResponseHeadersForURL(const core::Url& url) {
    std::lock_guard lock(m_accessLock);
    std::optional<Entry> entry = storedEntryForURL(url);
    return entry ? entry->headersPath : std::string();
}

std::string DownloadCache::pathToCachedResponseDataForURL(const core::Url& url) {
    std::lock_guard lock(m_accessLock);
    std::optional<Entry> entry = storedEntryForURL(url);
    return entry ? entry->dataPath : std::string();
}

// Says where an entry would go, whether or not one is there, while the pathToCached methods name
// only files that exist. The folder follows the request's own storage policy.
std::string DownloadCache::pathToStoreCachedResponseHeadersForRequest(HTTPRequest& request) {
    std::lock_guard lock(m_accessLock);
    std::optional<core::Url> url = request.url();
    std::optional<std::string> key = url ? keyForURL(*url) : std::nullopt;
    if (m_storagePath.empty() || !key)
        return {};
    return folderForStoragePolicy(request.cacheStoragePolicy()) + "/" + *key + "." + kHeadersExtension;
}

std::string DownloadCache::pathToStoreCachedResponseDataForRequest(HTTPRequest& request) {
    std::lock_guard lock(m_accessLock);
    std::optional<core::Url> url = request.url();
    std::optional<std::string> key = url ? keyForURL(*url) : std::nullopt;
    if (m_storagePath.empty() || !key)
        return {};
    // Shares folder and key with the headers path, which is how a lookup pairs the two files
    // again.
    return folderForStoragePolicy(request.cacheStoragePolicy()) + "/" + *key + "." +
           bodyExtensionForURL(*url);
}

// Takes no lock itself; its callers in this class hold it. The session folder comes first, so its
// copy wins when both have one.
std::optional<DownloadCache::Entry> DownloadCache::storedEntryForURL(const core::Url& url) const {
    if (m_storagePath.empty())
        return std::nullopt;
    for (int policy : {kCacheForSessionDurationCacheStoragePolicy, kCachePermanentlyCacheStoragePolicy}) {
        if (std::optional<Entry> entry = entryInFolder(folderForStoragePolicy(policy), url))
            return entry;
    }
    return std::nullopt;
}

std::optional<DownloadCache::Entry> DownloadCache::entryInFolder(const std::string& folder,
                                                                 const core::Url& url) const {
    std::optional<std::string> key = keyForURL(url);
    if (!key)
        return std::nullopt;
    Entry entry{folder + "/" + *key + "." + kHeadersExtension,
                folder + "/" + *key + "." + bodyExtensionForURL(url)};
    // Both files or nothing: headers are written last, so a body alone is an
    // entry that never finished.
    if (!core::FileSystem::exists(entry.headersPath) || !core::FileSystem::exists(entry.dataPath))
        return std::nullopt;
    return entry;
}

// ===================================================================
// Removing and folders
// ===================================================================

void DownloadCache::removeCachedDataForURL(const core::Url& url) {
    std::lock_guard lock(m_accessLock);
    std::optional<std::string> key = keyForURL(url);
    if (m_storagePath.empty() || !key)
        return;
    // Each file is removed on its own in both folders, so half an entry left by a broken store
    // goes as well.
    for (int policy : {kCacheForSessionDurationCacheStoragePolicy, kCachePermanentlyCacheStoragePolicy}) {
        std::string folder = folderForStoragePolicy(policy);
        removeIfPresent(folder + "/" + *key + "." + kHeadersExtension);
        removeIfPresent(folder + "/" + *key + "." + bodyExtensionForURL(url));
    }
}

// The lock is taken by the call inside; a request without a URL has nothing to remove.
void DownloadCache::removeCachedDataForRequest(HTTPRequest& request) {
    if (std::optional<core::Url> url = request.url())
        removeCachedDataForURL(*url);
}

void DownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy) {
    std::lock_guard lock(m_accessLock);
    if (m_storagePath.empty())
        return;
    std::string folder = folderForStoragePolicy(storagePolicy);
    if (!core::FileSystem::isDirectory(folder))
        return;
    std::optional<std::vector<std::string>> names = core::FileSystem::contentsOfDirectory(folder);
    if (!names)
        throw FailedToTraverseCacheDirectory(folder);
    for (const std::string& name : *names) {
        // Stops at the first item that will not go: those before it are already removed, those
        // after it remain. The folder itself is kept.
        if (!core::FileSystem::removeItem(folder + "/" + name))
            throw FailedToRemoveCacheFile(folder);
    }
}

void DownloadCache::createDirectoryForStoragePath() {
    std::lock_guard lock(m_accessLock);
    if (m_storagePath.empty())
        return;
    // The root is checked before the two folders inside it, so a plain file in its place is
    // reported under its own path.
    for (const std::string& path : {m_storagePath, folderForStoragePolicy(0), folderForStoragePolicy(1)}) {
        if (core::FileSystem::exists(path) && !core::FileSystem::isDirectory(path))
            throw FileExistsAtCachePath(path);
        if (!core::FileSystem::exists(path))
            core::FileSystem::createDirectories(path);
        // Checked again because the result of the creation is not used; this is where a failed one
        // shows.
        if (!core::FileSystem::isDirectory(path))
            throw FailedToCreateCacheDirectory(path);
    }
    // The session folder is not emptied here: every response stored in this
    // run stays until the session is cleared.
}

// Unlike clearing by policy this never throws for a folder it cannot list or an item it cannot
// remove, so setting a path succeeds even then. It relies on the caller's lock.
void DownloadCache::emptySessionFolderQuietly() {
    if (m_storagePath.empty())
        return;
    std::string folder = folderForStoragePolicy(kCacheForSessionDurationCacheStoragePolicy);
    if (!core::FileSystem::isDirectory(folder))
        return;
    if (std::optional<std::vector<std::string>> names = core::FileSystem::contentsOfDirectory(folder)) {
        for (const std::string& name : *names)
            core::FileSystem::removeItem(folder + "/" + name);
    }
}

// Any value other than the session policy leads to the permanent folder, so an unknown policy
// still has a place.
std::string DownloadCache::folderForStoragePolicy(int storagePolicy) const {
    return m_storagePath + "/" +
           (storagePolicy == kCacheForSessionDurationCacheStoragePolicy ? kSessionStoreFolder
                                                                        : kPermanentStoreFolder);
}

// ===================================================================
// Names
// ===================================================================

std::optional<std::string> DownloadCache::keyForURL(const core::Url& url) {
    std::string text = url.absoluteString();
    // One closing slash is dropped, so "a/b" and "a/b/" share an entry, while "a/b//" keeps one
    // slash and has its own.
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    if (text.empty())
        return std::nullopt;
    // The digest is always 32 characters from 0-9 and A-F, so a URL of any length or content gives
    // a usable file name. Changing this text form would orphan the entries already stored.
    return core::text::toUpperAscii(core::Digest::hex(core::Digest::md5(text)));
}

std::string DownloadCache::bodyExtensionForURL(const core::Url& url) {
    std::string extension = url.pathExtension();
    if (extension.empty())
        return kDefaultBodyExtension;
    // Only ASCII letters and digits pass, so the URL cannot bring a separator or other odd
    // character into the file name: "png" stays, "p~g" becomes the default. The case of the
    // letters is kept.
    for (char c : extension) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain)
            return kDefaultBodyExtension;
    }
    return extension;
}

} // namespace lirvo
