// The download cache's answers and the request's temporary files.

#include "foundation/http/HTTPRequest.h"

#include "foundation/http/HTTPConnectionPool.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "net/CharsetRegistry.h"

namespace lirvo {

using namespace httprequest_internal;

// Answers the request from the cache and finishes it. When this request works for a main request,
// the body, headers and cookies go to the main one through target. Without a live cache or a URL
// it returns with nothing changed.
void HTTPRequest::useDataFromCache() {
    std::shared_ptr<CacheDelegate> cache = downloadCache().lock();
    std::optional<core::Url> requestURL = url();
    if (!cache || !requestURL)
        return;
    core::Value headers = cache->cachedResponseHeadersForURL(*requestURL);
    std::string dataPath = cache->pathToCachedResponseDataForURL(*requestURL);
    std::shared_ptr<HTTPRequest> main = mainRequest();
    HTTPRequest& target = main ? *main : *this;
    // Both the headers and the data file are needed; if either is missing nothing is copied and
    // control goes straight to the finishing steps below.
    if (headers.isDictionary() && !dataPath.empty()) {
        // The stored headers carry the original status code in an entry of their own, since a
        // status line is not a header.
        m_responseStatusCode = headers["X-HTTPRequest-Response-Status-Code"].intValue();
        m_didUseCachedResponse = true;
        {
            std::lock_guard guard(target.m_fieldLock);
            target.m_responseHeaders = headers;
        }
        // Without a download destination the body is loaded into memory. With one, the destination
        // is pointed at the cache's own file and no bytes are copied.
        if (target.downloadDestinationPath().empty()) {
            std::optional<core::Bytes> data = cache->cachedResponseDataForURL(*requestURL);
            target.m_body.setRawBody(data ? *data : core::Bytes());
        } else {
            target.setDownloadDestinationPath(dataPath);
        }
        std::int64_t length = headers["Content-Length"].longLongValue();
        // A negative length is raised to 0 before the cast, because -1 as an unsigned 64-bit
        // number would be 18446744073709551615.
        target.m_contentLength = static_cast<std::uint64_t>(std::max<std::int64_t>(0, length));
        // The whole body counts as read, so a length of 2000 gives 2000 of 2000 when the progress
        // is updated below.
        target.m_totalBytesRead = target.m_contentLength.load();
        target.parseStringEncodingFromHeaders();
        std::vector<net::Cookie> cookies;
        if (core::Value setCookie = headers["Set-Cookie"]; setCookie.isString())
            cookies = net::Cookie::cookiesWithResponseHeaderFields({setCookie.asString()},
                                                                   requestURL->absoluteString());
        {
            std::lock_guard guard(target.m_fieldLock);
            target.m_responseCookies = cookies;
        }
        // A cached redirect does not finish the request: either the delegate is left to confirm it
        // or the redirect is performed now, so the completion steps below are skipped.
        if (willRedirect()) {
            if (!willAskDelegateToConfirmRedirect())
                performRedirect();
            return;
        }
    }
    target.m_complete = true;
    target.m_downloadComplete = true;
    // Recorded only when no redirect was followed; after one, m_url is no longer the address first
    // asked for.
    if (target.m_redirectCount == 0) {
        std::lock_guard guard(target.m_fieldLock);
        target.m_originalURL = target.m_url;
    }
    target.updateProgressIndicators();
    // The finish is reported before the request is marked as finished, and the progress is brought
    // up to date before both.
    target.requestFinished();
    target.markAsFinished();
    // The main request was finished through target, so this helper request still has to be marked
    // as finished itself.
    if (main)
        markAsFinished();
}

// Download cache: the stored response answers this one (a 304, or a reply
// the cache holds as current), so the rest of it is never read. Its stream
// stops counting as network use and its connection is not used again.
void HTTPRequest::dropStreamForCachedResponse() {
    // The unread rest of the response may still come in on this connection, where a following
    // request would take it for the start of its own reply.
    m_connectionCanBeReused = false;
    if (m_connectionInfo)
        HTTPConnectionPool::shared().remove(m_connectionInfo);
    destroyReadStream();
}

// Download cache: a response that came whole from the network is offered to
// the request's cache, which decides whether to keep it. A cache that cannot
// keep its folders leaves the response unstored; the request still finishes.
void HTTPRequest::storeResponseInDownloadCache() {
    std::shared_ptr<CacheDelegate> cache = downloadCache().lock();
    // The weak pointer gives nothing once the cache is gone. A HEAD sent for a main request brings
    // headers without a body, so there is no response to keep.
    if (!cache || hasError() || m_isHEADRequestForMainRequest)
        return;
    try {
        cache->storeResponseForRequest(*this, secondsToCache());
    } catch (const std::exception&) {
    }
}

bool HTTPRequest::removeFileAtPath(const std::string& path, core::Error* error) {
    return ResponseBodySink::removeFileAtPath(path, error);
}

// Finds the path for the given kind of file, deletes the file and forgets the path. A failed
// deletion fails the request, yet the path is cleared all the same, so a second call finds none
// and returns true.
bool HTTPRequest::removeTemporaryFile(TemporaryFile file) {
    auto pathOf = [this](TemporaryFile which) -> std::string {
        switch (which) {
        case TemporaryFile::Download:
            return temporaryFileDownloadPath();
        case TemporaryFile::UncompressedDownload:
            return temporaryUncompressedDataDownloadPath();
        case TemporaryFile::Upload:
            return postBodyFilePath();
        case TemporaryFile::CompressedUpload:
            return compressedPostBodyFilePath();
        }
        return {};
    };
    std::string path = pathOf(file);
    // An empty path means there is no such file, which counts as success.
    if (path.empty())
        return true;
    core::Error error;
    bool removed = removeFileAtPath(path, &error);
    if (!removed)
        failWithError(error);
    switch (file) {
    case TemporaryFile::Download:
        setTemporaryFileDownloadPath("");
        break;
    case TemporaryFile::UncompressedDownload:
        setTemporaryUncompressedDataDownloadPath("");
        break;
    case TemporaryFile::Upload: {
        // The two upload paths are cleared directly, so the lock is taken here. It is not held
        // during the deletion or failWithError above, and the path getters take it themselves.
        std::lock_guard guard(m_fieldLock);
        m_postBodyFilePath.clear();
        break;
    }
    case TemporaryFile::CompressedUpload: {
        std::lock_guard guard(m_fieldLock);
        m_compressedPostBodyFilePath.clear();
        break;
    }
    }
    return removed;
}

bool HTTPRequest::removeTemporaryDownloadFile() {
    return removeTemporaryFile(TemporaryFile::Download);
}

bool HTTPRequest::removeTemporaryUncompressedDownloadFile() {
    return removeTemporaryFile(TemporaryFile::UncompressedDownload);
}

bool HTTPRequest::removeTemporaryUploadFile() {
    return removeTemporaryFile(TemporaryFile::Upload);
}

bool HTTPRequest::removeTemporaryCompressedUploadFile() {
    return removeTemporaryFile(TemporaryFile::CompressedUpload);
}

void HTTPRequest::removeTemporaryBodyFiles() {
    // The flag is set when setupPostBody generates the path, so a body file that the caller named
    // from the start is not deleted.
    if (!m_didCreateTemporaryPostDataFile)
        return;
    // The outcome is reported already: a file that will not go is left
    // behind rather than turned into a second outcome.
    std::string bodyFile;
    std::string compressedFile;
    {
        // Both paths are taken and cleared in one step under the lock, so no other thread can pick
        // up the path of a file about to go; the deletion itself runs after the lock is released.
        std::lock_guard guard(m_fieldLock);
        bodyFile = std::exchange(m_postBodyFilePath, std::string());
        compressedFile = std::exchange(m_compressedPostBodyFilePath, std::string());
    }
    core::Error ignored;
    removeFileAtPath(bodyFile, &ignored);
    removeFileAtPath(compressedFile, &ignored);
    m_didCreateTemporaryPostDataFile = false;
}

} // namespace lirvo
