// Making requests, the accessors and the class-wide state.

#include "foundation/http/HTTPRequest.h"

#include "core/Base64.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "foundation/http/BandwidthThrottle.h"
#include "foundation/http/DefaultUserAgent.h"
#include "foundation/http/FileMimeTypes.h"
#include "foundation/http/HTTPConnectionPool.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "foundation/http/NetworkActivity.h"
#include "foundation/http/ResponseHeaderRules.h"
#include "foundation/http/SessionStore.h"
#include "net/CharsetRegistry.h"

namespace lirvo {

using namespace httprequest_internal;

// ===================================================================
// Making requests
// ===================================================================

HTTPRequest::HTTPRequest(ConstructorKey, std::optional<core::Url> url)
    : m_url(std::move(url)) {
    // Read once, when the request is made: a later setDefaultTimeOutSeconds() reaches only
    // requests made after it.
    m_options.timeOutSeconds = defaultTimeOut().load();
    m_options.runLoopMode = core::RunLoop::kDefaultMode;
    // Claimed by whichever thread runs the request.
    m_requestThread.detach();
}

HTTPRequest::~HTTPRequest() {
    m_authenticationNeeded = 0;
    cancelLoad();
    // The run loop owns the timer as well, so losing m_statusTimer with the object would not be
    // enough to get rid of it.
    setStatusTimer(nullptr);
}

std::shared_ptr<HTTPRequest> HTTPRequest::requestWithURL(std::optional<core::Url> url) {
    return makeRequest<HTTPRequest>(std::move(url));
}

std::shared_ptr<HTTPRequest> HTTPRequest::requestWithURL(std::string_view url) {
    return requestWithURL(core::Url::parse(url));
}

std::shared_ptr<HTTPRequest> HTTPRequest::requestWithURL(std::optional<core::Url> url,
                                                         std::shared_ptr<CacheDelegate> cache,
                                                         int cachePolicy) {
    auto request = requestWithURL(std::move(url));
    // Replaces the default cache that makeRequest() has set, so a null `cache` means no cache at
    // all. The request holds it weakly: the caller must keep it alive for as long as it is to be
    // used.
    request->setDownloadCache(cache);
    request->setCachePolicy(cachePolicy);
    return request;
}

// Needs a shared_ptr that already owns the request, so it cannot be called from the constructor or
// the destructor.
std::shared_ptr<HTTPRequest> HTTPRequest::self() {
    return std::static_pointer_cast<HTTPRequest>(shared_from_this());
}

// HEADRequest() and copy() create their result through this virtual call; a subclass that does not
// override it would get plain HTTPRequests from both.
std::shared_ptr<HTTPRequest> HTTPRequest::makeBlankRequest(std::optional<core::Url> url) const {
    return makeRequest<HTTPRequest>(std::move(url));
}

// Gives back a whole copy, so a caller can go on to lock another request's options without holding
// two options locks at once, as HEADRequest() and copyConfigurationTo() do.
HTTPRequestOptions HTTPRequest::options() const {
    std::lock_guard guard(m_optionsLock);
    return m_options;
}

ResponseBodySink::DownloadPaths HTTPRequest::downloadPaths() const {
    // All three paths are read under one taking of the lock, so a concurrent setDownloadPaths()
    // cannot leave a mix of old and new ones.
    std::lock_guard guard(m_optionsLock);
    return {m_options.downloadDestinationPath, m_options.temporaryFileDownloadPath,
            m_options.temporaryUncompressedDataDownloadPath};
}

void HTTPRequest::setDownloadPaths(const ResponseBodySink::DownloadPaths& paths) {
    std::lock_guard guard(m_optionsLock);
    m_options.downloadDestinationPath = paths.destination;
    m_options.temporaryFileDownloadPath = paths.temporary;
    m_options.temporaryUncompressedDataDownloadPath = paths.temporaryUncompressed;
}

std::shared_ptr<HTTPRequest> HTTPRequest::HEADRequest() {
    std::shared_ptr<HTTPRequest> head = makeBlankRequest(url());
    // Has to come before the guard below: setRequestMethod() takes the head request's options lock
    // itself, and that mutex is not recursive.
    head->setRequestMethod("HEAD");
    head->m_mainRequest = self();
    head->m_isHEADRequestForMainRequest = true;
    HTTPRequestOptions mine = options();
    std::lock_guard guard(head->m_optionsLock);
    HTTPRequestOptions::carryOverToHEADRequest(mine, head->m_options);
    return head;
}

std::shared_ptr<HTTPRequest> HTTPRequest::copy() const {
    std::shared_ptr<HTTPRequest> request = makeBlankRequest(url());
    copyConfigurationTo(*request);
    return request;
}

// Copies the listeners, the options and the body; the URL is already set by makeBlankRequest(). An
// override that adds a subclass's own settings has to call this one too, or these are lost.
void HTTPRequest::copyConfigurationTo(HTTPRequest& copy) const {
    m_reporter.copyListenersTo(copy.m_reporter);
    {
        HTTPRequestOptions mine = options();
        std::lock_guard guard(copy.m_optionsLock);
        HTTPRequestOptions::carryOverToCopy(mine, copy.m_options);
    }
    {
        // Two field locks are held at once here. No order between them is needed when copy() calls
        // this, because it has only just made the target and no other thread knows it yet.
        std::lock_guard guard(m_fieldLock);
        std::lock_guard copyGuard(copy.m_fieldLock);
        copy.m_postBody = m_postBody;
        copy.m_postBodyFilePath = m_postBodyFilePath;
    }
    copy.m_postLength = m_postLength.load();
    copy.m_haveBuiltPostBody = m_haveBuiltPostBody.load();
}

// ===================================================================
// Accessors
// ===================================================================

bool HTTPRequest::hasError() const {
    std::lock_guard guard(m_fieldLock);
    return m_error.has_value();
}

std::optional<core::Error> HTTPRequest::error() const {
    std::lock_guard guard(m_fieldLock);
    return m_error;
}

std::string HTTPRequest::responseStatusMessage() const {
    std::lock_guard guard(m_fieldLock);
    return m_responseStatusMessage;
}

core::Value HTTPRequest::responseHeaders() const {
    std::lock_guard guard(m_fieldLock);
    return m_responseHeaders;
}

std::vector<net::Cookie> HTTPRequest::responseCookies() const {
    std::lock_guard guard(m_fieldLock);
    return m_responseCookies;
}

std::optional<SharedBytes> HTTPRequest::rawResponseData() const {
    return m_body.rawBody();
}

bool HTTPRequest::isResponseCompressed() const {
    // Asked several times a response: read in place.
    std::lock_guard guard(m_fieldLock);
    // `encoding` refers into m_responseHeaders, so the lock has to last until the search is done.
    // The search looks for a part of the text, so "x-gzip" counts as well as "gzip"; a missing
    // header gives false.
    const core::Value& encoding = m_responseHeaders["Content-Encoding"];
    return encoding.isString() && encoding.asStringView().find("gzip") != std::string_view::npos;
}

std::optional<SharedBytes> HTTPRequest::responseData() const {
    // Inflates here only if inflation was put off. When it was done as the body arrived, the kept
    // bytes are plain already, although the header still says gzip.
    return m_body.body(isResponseCompressed() && shouldWaitToInflateCompressedResponses(),
                       maxResponseBytesInMemory());
}

std::optional<std::string> HTTPRequest::responseString() const {
    std::optional<SharedBytes> data = responseData();
    if (!data)
        return std::nullopt;
    // Read once, so the UTF-8 test and the decoding agree even if setResponseEncoding() is called
    // in between.
    const std::uint32_t encoding = m_responseEncoding.load();
    // A UTF-8 body was checked as it arrived: only the copy is left to make.
    if (encoding == net::StringEncoding::kUTF8 && m_body.isKnownUtf8(*data))
        return std::string(reinterpret_cast<const char*>(data->data()), data->size());
    return net::CharsetRegistry::decode(data->bytes(), encoding);
}

std::optional<core::Url> HTTPRequest::originalURL() const {
    std::lock_guard guard(m_fieldLock);
    return m_originalURL;
}

std::optional<core::Url> HTTPRequest::redirectURL() const {
    std::lock_guard guard(m_fieldLock);
    return m_redirectURL;
}

std::optional<unsigned> HTTPRequest::requestID() const {
    std::lock_guard lock(m_requestLock);
    return m_requestID;
}

std::optional<int> HTTPRequest::connectionID() const {
    std::lock_guard lock(m_requestLock);
    if (!m_connectionInfo)
        return std::nullopt;
    return m_connectionInfo->id;
}

std::optional<core::Date> HTTPRequest::lastActivityTime() const {
    std::lock_guard guard(m_fieldLock);
    return m_lastActivityTime;
}

std::optional<core::Url> HTTPRequest::url() const {
    std::lock_guard guard(m_fieldLock);
    return m_url;
}

void HTTPRequest::setURL(std::optional<core::Url> url) {
    std::lock_guard lock(m_requestLock);
    {
        std::lock_guard guard(m_fieldLock);
        // Two missing URLs count as equal. Setting the same URL again returns early and keeps the
        // prepared message and redirectURL.
        bool same = (!m_url && !url) || (m_url && url && *m_url == *url);
        if (same)
            return;
        m_url = std::move(url);
        m_redirectURL.reset();
    }
    // The message was built for the old address.
    m_request.reset();
}

std::string HTTPRequest::requestMethod() const {
    return option(&O::requestMethod);
}

// The method comes first: a POST counts even with nothing to send. For other methods the content
// decides: a DELETE with an empty m_postBody and no file path gives false, with one byte in it
// true. A file path counts whatever the file holds.
bool HTTPRequest::carriesBody(const std::string& method) const {
    if (method == "POST" || method == "PUT")
        return true;
    std::lock_guard guard(m_fieldLock);
    return (m_postBody && !m_postBody->empty()) || !m_postBodyFilePath.empty();
}

void HTTPRequest::setRequestMethod(const std::string& method) {
    std::lock_guard lock(m_requestLock);
    // Worked out before the options lock is taken, because carriesBody() takes the field lock and
    // both are leaves that may not be nested.
    const bool withBody = carriesBody(method);
    std::lock_guard guard(m_optionsLock);
    m_options.requestMethod = method;
    // This only switches it off: after "POST" and then "GET" it is still off. A caller that wants
    // a kept-alive POST has to call setShouldAttemptPersistentConnection(true) after this.
    if (withBody)
        m_options.shouldAttemptPersistentConnection = false;
}

bool HTTPRequest::allowsResend() const {
    // Both settings come from one moment, and the options lock is free again before carriesBody()
    // takes the field lock.
    const auto [allows, method] = readOptions([](const HTTPRequestOptions& o) {
        return std::pair<std::optional<bool>, std::string>(o.allowsResend, o.requestMethod);
    });
    // Three states: an explicit true or false wins whatever the method, and only an unset value
    // falls through to the rule by method and body.
    if (allows)
        return *allows;
    return !carriesBody(method);
}

std::shared_ptr<HTTPRequest> HTTPRequest::mainRequest() const {
    return m_mainRequest.lock();
}

std::string HTTPRequest::authenticationScheme() const {
    std::lock_guard guard(m_fieldLock);
    return m_authenticationScheme;
}

// ===================================================================
// Class-wide state and helpers
// ===================================================================

core::OperationQueue& HTTPRequest::sharedQueue() {
    // Never destroyed: requests may still be running while the process exits.
    static core::OperationQueue& queue = []() -> core::OperationQueue& {
        // The width is set inside the initialiser, which the language runs once, so no thread can
        // get the queue before its limit is in place.
        auto& made = *new core::OperationQueue("HTTPRequestQueue");
        made.setMaxConcurrentOperationCount(kSharedQueueWidth);
        return made;
    }();
    return queue;
}

bool HTTPRequest::isNetworkInUse() {
    return NetworkActivity::shared().isNetworkInUse();
}

void HTTPRequest::setShouldUpdateNetworkActivityIndicator(bool update) {
    NetworkActivity::shared().setShouldUpdateNetworkActivityIndicator(update);
}

double HTTPRequest::defaultTimeOutSeconds() {
    return defaultTimeOut().load();
}

void HTTPRequest::setDefaultTimeOutSeconds(double seconds) {
    defaultTimeOut() = seconds;
}

void HTTPRequest::expirePersistentConnections() {
    HTTPConnectionPool::shared().expirePersistentConnections();
}

std::shared_ptr<CacheDelegate> HTTPRequest::defaultCache() {
    std::lock_guard guard(defaultCacheSlot().lock);
    return defaultCacheSlot().cache;
}

// Requests made earlier keep pointing at the old cache, but only weakly: if this slot was its last
// owner, they are left without one.
void HTTPRequest::setDefaultCache(std::shared_ptr<CacheDelegate> cache) {
    std::lock_guard guard(defaultCacheSlot().lock);
    defaultCacheSlot().cache = std::move(cache);
}

std::optional<std::string> HTTPRequest::defaultUserAgentString() {
    return DefaultUserAgent::shared().defaultUserAgentString();
}

void HTTPRequest::setDefaultUserAgentString(std::optional<std::string> userAgent) {
    DefaultUserAgent::shared().setDefaultUserAgentString(std::move(userAgent));
}

void HTTPRequest::clearSession() {
    SessionStore::shared().clearSessionCredentials();
    SessionStore::shared().setSessionCookies(std::nullopt);
    // Works on a copy of the pointer, so the slot's lock is not held during the call. A different
    // cache given to a single request is not cleared.
    if (std::shared_ptr<CacheDelegate> cache = defaultCache())
        cache->clearCachedResponsesForStoragePolicy(0);
}

bool HTTPRequest::isBandwidthThrottledClassWide() {
    return BandwidthThrottle::shared().isBandwidthThrottled();
}

unsigned long HTTPRequest::maxBandwidthPerSecond() {
    return BandwidthThrottle::shared().maxBandwidthPerSecond();
}

void HTTPRequest::setMaxBandwidthPerSecond(unsigned long bytes) {
    BandwidthThrottle::shared().setMaxBandwidthPerSecond(bytes);
}

unsigned long HTTPRequest::averageBandwidthUsedPerSecond() {
    return BandwidthThrottle::shared().averageBandwidthUsedPerSecond();
}

void HTTPRequest::setShouldThrottleBandwidthForWWAN(bool throttle) {
    BandwidthThrottle::shared().setShouldThrottleBandwidthForWWAN(throttle);
}

void HTTPRequest::throttleBandwidthForWWANUsingLimit(unsigned long bytes) {
    BandwidthThrottle::shared().throttleBandwidthForWWANUsingLimit(bytes);
}

std::optional<std::string> HTTPRequest::mimeTypeForFileAtPath(const std::string& path) {
    if (!core::FileSystem::exists(path))
        return std::nullopt;
    std::size_t slash = path.find_last_of('/');
    // The folder part goes first, so that a dot in it is not taken for the extension's:
    // "/a.b/readme" has no extension.
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    // From "photo.tar.gz" only "gz" is left. A dot at the start marks no extension, so ".profile"
    // gives an empty one, as does a name that ends in a dot.
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
    return FileMimeTypes::mimeTypeForExtension(extension);
}

std::string HTTPRequest::base64forData(const core::Bytes& data) {
    return core::Base64::encode(data);
}

std::optional<core::Date> HTTPRequest::dateFromRFC1123String(std::string_view text) {
    return core::dates::dateFromRfc1123String(text);
}

void HTTPRequest::parseMimeType(std::string* mimeType, std::uint32_t* encoding,
                                std::string_view contentType) {
    ResponseHeaderRules::ContentType parsed = ResponseHeaderRules::parseContentType(contentType);
    if (mimeType)
        *mimeType = parsed.mimeType;
    // The caller can put its default into `encoding` beforehand; `mimeType`, by contrast, is
    // overwritten whatever was parsed.
    if (encoding && parsed.encoding)
        *encoding = *parsed.encoding;
}

// The shared errors are never destroyed: a request on the network thread can
// still report one while the process exits.
const core::Error& HTTPRequest::requestTimedOutError() {
    // Made at the first call and once only, even when several threads arrive together, so the
    // reference handed out stays valid and can be kept.
    static const core::Error& error =
        *new core::Error(makeError(HTTPRequestError::kRequestTimedOut, "The request timed out"));
    return error;
}

const core::Error& HTTPRequest::authenticationError() {
    static const core::Error& error =
        *new core::Error(makeError(HTTPRequestError::kAuthentication, "Authentication needed"));
    return error;
}

const core::Error& HTTPRequest::requestCancelledError() {
    static const core::Error& error =
        *new core::Error(makeError(HTTPRequestError::kRequestCancelled, "The request was cancelled"));
    return error;
}

const core::Error& HTTPRequest::unableToCreateRequestError() {
    static const core::Error& error = *new core::Error(
        makeError(HTTPRequestError::kUnableToCreateRequest, "Unable to create request (bad url?)"));
    return error;
}

const core::Error& HTTPRequest::tooMuchRedirectionError() {
    static const core::Error& error = *new core::Error(makeError(
        HTTPRequestError::kTooMuchRedirection, "The request failed because it redirected too many times"));
    return error;
}

} // namespace lirvo
