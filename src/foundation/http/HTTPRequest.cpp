#include "foundation/http/HTTPRequest.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "core/RunLoopSource.h"
#include "core/RunLoopSpin.h"
#include "core/Text.h"
#include "core/Timer.h"
#include "device/UrlCredentialStorage.h"
#include "foundation/http/BandwidthThrottle.h"
#include "foundation/http/Base64.h"
#include "foundation/http/CacheDelegate.h"
#include "foundation/http/DataCompressor.h"
#include "foundation/http/DefaultUserAgent.h"
#include "foundation/http/FileMimeTypes.h"
#include "foundation/http/HTTPConnectionPool.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/HTTPRequestError.h"
#include "foundation/http/NetworkActivity.h"
#include "foundation/http/NetworkThread.h"
#include "foundation/http/ProgressDelegate.h"
#include "foundation/http/RequestInputStream.h"
#include "foundation/http/ResponseHeaderRules.h"
#include "foundation/http/SentRequestLog.h"
#include "foundation/http/SessionStore.h"
#include "net/CharsetRegistry.h"
#include "net/CookieStorage.h"
#include "net/HttpAuthentication.h"
#include "net/HttpMessage.h"
#include "net/HttpReadStream.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "net/ProxySettings.h"
#include "net/StreamError.h"

#include <cerrno>
#include <cxxabi.h>
#include <typeinfo>

namespace lirvo {

namespace {

using O = HTTPRequestOptions;

using Auth = net::HttpAuthentication;

constexpr const char* kEntryAuthentication = "Authentication";
constexpr const char* kEntryCredentials = "Credentials";
constexpr const char* kEntryURL = "URL";
constexpr const char* kEntryScheme = "AuthenticationScheme";
constexpr const char* kEntryRealm = "AuthenticationRealm";
constexpr const char* kEntryHost = "Host";
constexpr const char* kEntryPort = "Port";

core::Value credentialsDictionary(const std::string& user, const std::string& password,
                                  const std::optional<std::string>& domain) {
    core::Value credentials = core::Value::dictionary();
    if (!user.empty())
        credentials.set(Auth::kCredentialsUsername, user);
    if (!password.empty())
        credentials.set(Auth::kCredentialsPassword, password);
    if (domain)
        credentials.set(Auth::kCredentialsAccountDomain, *domain);
    return credentials;
}

bool isComplete(const core::Value& credentials) {
    return credentials[Auth::kCredentialsUsername].isString() &&
           credentials[Auth::kCredentialsPassword].isString();
}

// "DOMAIN\user" gives its two halves; anything else nothing.
std::optional<std::pair<std::string, std::string>> splitDomainUser(const std::string& user) {
    std::size_t slash = user.find('\\');
    if (slash == std::string::npos || user.find('\\', slash + 1) != std::string::npos)
        return std::nullopt;
    return std::make_pair(user.substr(0, slash), user.substr(slash + 1));
}

constexpr const char* kBodyFilePrefix = "HTTPRequestBody-";

// How long a synchronous request's loop looks for its answer before it
// sleeps (a wake-up from sleep costs 30–60 µs on a virtual machine).
constexpr std::chrono::microseconds kSynchronousWaitSpin{200};

// ---- class-wide state ----

std::atomic<double>& defaultTimeOut() {
    static std::atomic<double> seconds{HTTPRequest::kDefaultTimeOutSeconds};
    return seconds;
}

struct DefaultCacheSlot {
    std::mutex lock;
    std::shared_ptr<CacheDelegate> cache;
};

DefaultCacheSlot& defaultCacheSlot() {
    static DefaultCacheSlot& slot = *new DefaultCacheSlot();
    return slot;
}

// ---- small helpers ----

core::Error makeError(std::int64_t code, const std::string& description) {
    return HTTPRequestError::make(code, description);
}

std::string demangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

// The error a failure in preparing the request becomes: the exception's name
// as the description, its text as the reason.
core::Error exceptionError(const std::exception& exception) {
    core::Error error = makeError(HTTPRequestError::kUnhandledException, demangledName(typeid(exception)));
    error.userInfo.set("NSLocalizedFailureReason", std::string(exception.what()));
    core::Error underlying =
        makeError(HTTPRequestError::kUnhandledException, demangledName(typeid(exception)));
    return net::StreamError::withUnderlying(error, underlying);
}

core::Error fileAttributesError(const std::string& path, int errnoValue) {
    return HTTPRequestError::make(HTTPRequestError::kFileManagement,
                                  "Failed to get attributes for file at path '" + path + "'",
                                  net::StreamError::posix(errnoValue, path));
}

bool isHttpScheme(const std::string& scheme) {
    std::string lowered = core::text::toLowerAscii(scheme);
    return lowered == "http" || lowered == "https";
}

int defaultPortFor(const core::Url& url) {
    return core::text::toLowerAscii(url.scheme()) == "https" ? 443 : 80;
}

// Credentials go only back to the server they were meant for.
bool sameOrigin(const core::Url& a, const core::Url& b) {
    return core::text::equalsIgnoringCase(a.scheme(), b.scheme()) &&
           core::text::equalsIgnoringCase(a.host(), b.host()) &&
           a.port().value_or(defaultPortFor(a)) == b.port().value_or(defaultPortFor(b));
}

std::optional<std::string> headerValue(const core::Value& headers, const std::string& name) {
    core::Value value = headers[name];
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

bool dictionaryHasKeyIgnoringCase(const core::Value& dictionary, std::string_view name) {
    if (!dictionary.isDictionary())
        return false;
    for (const std::string& key : dictionary.keys()) {
        if (core::text::equalsIgnoringCase(key, name))
            return true;
    }
    return false;
}

void removeKeyIgnoringCase(core::Value& dictionary, std::string_view name) {
    if (!dictionary.isDictionary())
        return;
    for (const std::string& key : dictionary.keys()) {
        if (core::text::equalsIgnoringCase(key, name))
            dictionary.remove(key);
    }
}

// Bytes read per stream event: more for a longer announced body.
std::size_t chunkSizeFor(std::uint64_t contentLength) {
    if (contentLength > HTTPRequest::kLargeChunkBytes)
        return HTTPRequest::kLargeChunkBytes;
    if (contentLength > HTTPRequest::kMediumChunkBytes)
        return HTTPRequest::kMediumChunkBytes;
    return HTTPRequest::kSmallChunkBytes;
}

} // namespace

// ===================================================================
// Making requests
// ===================================================================

HTTPRequest::HTTPRequest(ConstructorKey, std::optional<core::Url> url)
    : m_url(std::move(url)) {
    m_options.timeOutSeconds = defaultTimeOut().load();
    m_options.runLoopMode = core::RunLoop::kDefaultMode;
    // Claimed by whichever thread runs the request.
    m_requestThread.detach();
}

HTTPRequest::~HTTPRequest() {
    m_authenticationNeeded = 0;
    cancelLoad();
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
    request->setDownloadCache(cache);
    request->setCachePolicy(cachePolicy);
    return request;
}

std::shared_ptr<HTTPRequest> HTTPRequest::self() {
    return std::static_pointer_cast<HTTPRequest>(shared_from_this());
}

std::shared_ptr<HTTPRequest> HTTPRequest::makeBlankRequest(std::optional<core::Url> url) const {
    return makeRequest<HTTPRequest>(std::move(url));
}

HTTPRequestOptions HTTPRequest::options() const {
    std::lock_guard guard(m_optionsLock);
    return m_options;
}

ResponseBodySink::DownloadPaths HTTPRequest::downloadPaths() const {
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

void HTTPRequest::copyConfigurationTo(HTTPRequest& copy) const {
    m_reporter.copyListenersTo(copy.m_reporter);
    {
        HTTPRequestOptions mine = options();
        std::lock_guard guard(copy.m_optionsLock);
        HTTPRequestOptions::carryOverToCopy(mine, copy.m_options);
    }
    {
        std::lock_guard guard(m_fieldLock);
        std::lock_guard copyGuard(copy.m_fieldLock);
        copy.m_postBody = m_postBody;
        copy.m_postBodyFilePath = m_postBodyFilePath;
    }
    copy.m_postLength = m_postLength.load();
    copy.m_haveBuiltPostBody = m_haveBuiltPostBody.load();
}

// ===================================================================
// Running
// ===================================================================

void HTTPRequest::startAsynchronous() {
    m_sentOrder = SentRequestLog::takeOrder();
    sharedQueue().addOperation(self());
}

void HTTPRequest::start() {
    m_inProgress = true;
    std::shared_ptr<HTTPRequest> request = self();
    m_requestRunLoop = NetworkThread::runLoop().shared_from_this();
    m_requestThread.detach();
    NetworkThread::perform([request] {
        // Cancelled while it waited in the queue: it reported already.
        if (request->isCancelled()) {
            request->markAsFinished();
            return;
        }
        request->core::Operation::start(); // runs main() here, on the network thread
    });
}

void HTTPRequest::startSynchronous() {
    std::shared_ptr<HTTPRequest> keepAlive = self();
    m_sentOrder = SentRequestLog::takeOrder();
    m_isSynchronous = true;
    setRunLoopMode(kSynchronousRunLoopMode);
    m_inProgress = true;
    m_requestThread.detach();
    core::RunLoop& loop = core::RunLoop::current();
    const std::string mode = kSynchronousRunLoopMode;
    std::weak_ptr<core::Operation> weak = weak_from_this();
    auto source = core::RunLoopSource::createSignalled([weak] {
        if (auto operation = weak.lock())
            static_cast<HTTPRequest&>(*operation).runRequestThreadBlocks();
    });
    {
        std::lock_guard guard(m_requestThreadBlocksLock);
        m_requestThreadSource = source;
        m_runningSynchronously = true;
    }
    loop.addSource(source, mode);
    m_requestRunLoop = loop.shared_from_this();

    if (!isCancelled() && !complete()) {
        // The caller waits anyway: its loop looks for the server's answer a
        // moment before it sleeps, which spares a wake-up per exchange.
        const std::chrono::microseconds callersSpin = core::runLoopSpinBeforeSleep();
        core::setRunLoopSpinBeforeSleep(
            std::max(callersSpin, core::runLoopSpinForThisMachine(kSynchronousWaitSpin)));
        main();
        // Each run returns once something was handled; the private mode
        // runs only this request's stream, timer and handed-over work.
        const core::Date farFuture(1.0e12);
        while (!m_complete || m_state == State::AwaitingRedirectConfirmation)
            loop.runMode(mode, farFuture);
        core::setRunLoopSpinBeforeSleep(callersSpin);
    }

    loop.removeSource(source, mode);
    source->invalidate();
    std::vector<std::function<void()>> leftovers;
    {
        std::lock_guard guard(m_requestThreadBlocksLock);
        m_requestThreadSource.reset();
        m_runningSynchronously = false;
        leftovers.swap(m_requestThreadBlocks);
    }
    // Work that arrived too late for this run goes where it goes for a
    // request that is not running: the network thread.
    for (auto& block : leftovers)
        NetworkThread::perform(std::move(block));
    m_inProgress = false;
}

void HTTPRequest::performOnRequestThread(std::function<void()> block) {
    {
        std::lock_guard guard(m_requestThreadBlocksLock);
        if (m_runningSynchronously && m_requestThreadSource) {
            m_requestThreadBlocks.push_back(std::move(block));
            m_requestThreadSource->signal();
            return;
        }
    }
    NetworkThread::perform(std::move(block));
}

void HTTPRequest::runRequestThreadBlocks() {
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard guard(m_requestThreadBlocksLock);
        blocks.swap(m_requestThreadBlocks);
    }
    for (auto& block : blocks)
        block();
}

void HTTPRequest::main() {
    m_requestThread.assertCurrent();
    std::shared_ptr<HTTPRequest> keepAlive = self();
    std::unique_lock lock(m_requestLock);
    try {
        if (m_requestRunLoop.expired())
            m_requestRunLoop = core::RunLoop::current().shared_from_this();
        // Cancelled or failed before it ran: over without a word on the wire.
        if (hasError()) {
            m_complete = true;
            markAsFinished();
            return;
        }
        m_complete = false;
        m_didUseCachedResponse = false;
        setState(State::Preparing);

        std::optional<core::Url> requestURL = url();
        if (!requestURL) {
            failWithError(unableToCreateRequestError());
            return;
        }
        if (!m_isHEADRequestForMainRequest) {
            buildPostBody();
            if (hasError())
                return;
        }
        m_request = net::HttpMessage::createRequest(requestMethod(), requestURL->absoluteString(),
                                                    useHTTPVersionOne() ? "1.0" : "1.1");
        if (!m_request) {
            failWithError(unableToCreateRequestError());
            return;
        }
        if (std::shared_ptr<HTTPRequest> main = mainRequest())
            main->buildRequestHeaders();
        buildRequestHeaders();
        if (hasError())
            return;
        if (m_reapplyCookieHeader) {
            m_reapplyCookieHeader = false;
            applyCookieHeader();
        }

        if (std::shared_ptr<CacheDelegate> cache = downloadCache().lock()) {
            if (cachePolicy() == CachePolicy::kUseDefault)
                setCachePolicy(cache->defaultCachePolicy());
            if (cache->canUseCachedDataForRequest(*this)) {
                useDataFromCache();
                return;
            }
            if (cachePolicy() &
                (CachePolicy::kAskServerIfModifiedWhenStale | CachePolicy::kAskServerIfModified)) {
                core::Value cached = cache->cachedResponseHeadersForURL(*requestURL);
                std::lock_guard guard(m_optionsLock);
                core::Value& headers = m_options.requestHeaders;
                if (cached.isDictionary() && headers.isDictionary()) {
                    if (auto etag = headerValue(cached, "Etag"))
                        headers.set("If-None-Match", *etag);
                    if (auto modified = headerValue(cached, "Last-Modified"))
                        headers.set("If-Modified-Since", *modified);
                }
            }
        }

        applyAuthorizationHeader();

        // A name or value that could end its line is refused rather than
        // sent: it would forge further lines of the request.
        core::Value headers = requestHeaders();
        if (headers.isDictionary()) {
            for (const auto& [name, value] : headers.entries()) {
                if (!m_request->setHeaderField(name, value.description())) {
                    failWithError(unableToCreateRequestError());
                    return;
                }
            }
        }

        if (!configureProxies())
            return;
        recordSent(*requestURL);
        startRequest();
    } catch (const std::exception& exception) {
        failWithError(exceptionError(exception));
    }
}

bool HTTPRequest::isCancelled() const {
    return m_cancelled.load();
}

void HTTPRequest::cancel() {
    std::shared_ptr<HTTPRequest> request = self();
    performOnRequestThread([request] { request->cancelOnRequestThread(); });
}

void HTTPRequest::cancelOnRequestThread() {
    std::unique_lock lock(m_requestLock);
    if (isCancelled())
        return;
    // A request that waits for its delegate to confirm a redirect, or for an
    // answer about credentials, is not over yet: cancelling ends it.
    if (m_complete && m_state != State::AwaitingRedirectConfirmation && m_waitingForCredentials == 0)
        return;
    m_waitingForCredentials = 0;
    std::shared_ptr<HTTPRequest> keepAlive = self();
    failWithError(requestCancelledError());
    m_complete = true;
    cancelLoad();
    m_cancelled = true;
    core::Operation::cancel();
}

void HTTPRequest::clearDelegatesAndCancel() {
    m_reporter.clearListeners();
    cancel();
}

void HTTPRequest::redirectToURL(const core::Url& url) {
    {
        std::lock_guard guard(m_fieldLock);
        m_redirectURL = url;
    }
    std::shared_ptr<HTTPRequest> request = self();
    performOnRequestThread([request] { request->continueConfirmedRedirect(); });
}

void HTTPRequest::continueConfirmedRedirect() {
    // Only a request that waits for this answer goes on: a request that is
    // over never sends again.
    {
        std::lock_guard lock(m_requestLock);
        if (m_state != State::AwaitingRedirectConfirmation)
            return;
    }
    performRedirect();
}

// ===================================================================
// Request content
// ===================================================================

void HTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
    std::lock_guard guard(m_optionsLock);
    if (!m_options.requestHeaders.isDictionary())
        m_options.requestHeaders = core::Value::dictionary();
    m_options.requestHeaders.set(name, value);
}

bool HTTPRequest::hasRequestHeader(std::string_view name) const {
    std::lock_guard guard(m_optionsLock);
    return dictionaryHasKeyIgnoringCase(m_options.requestHeaders, name);
}

core::Value HTTPRequest::requestHeaders() const {
    std::lock_guard guard(m_optionsLock);
    return m_options.requestHeaders.isDictionary() ? m_options.requestHeaders.mutableCopy() : core::Value();
}

void HTTPRequest::setRequestHeaders(core::Value headers) {
    std::lock_guard guard(m_optionsLock);
    m_options.requestHeaders = headers.isDictionary() ? headers.mutableCopy() : core::Value();
}

std::vector<net::Cookie> HTTPRequest::requestCookies() const {
    return option(&O::requestCookies);
}

void HTTPRequest::setRequestCookies(std::vector<net::Cookie> cookies) {
    setOption(&O::requestCookies, std::move(cookies));
}

void HTTPRequest::setupPostBody() {
    if (shouldStreamPostDataFromDisk()) {
        std::string path;
        {
            std::lock_guard guard(m_fieldLock);
            if (m_postBodyFilePath.empty()) {
                m_postBodyFilePath = core::FileSystem::uniqueTemporaryPath(kBodyFilePrefix);
                m_didCreateTemporaryPostDataFile = true;
            }
            path = m_postBodyFilePath;
        }
        if (!m_postBodyWriteStream) {
            m_postBodyWriteStream = net::OutputStream::createToFile(path, false);
            m_postBodyWriteStream->open();
        }
    } else {
        std::lock_guard guard(m_fieldLock);
        if (!m_postBody)
            m_postBody.emplace();
    }
}

void HTTPRequest::appendPostData(const core::Bytes& data) {
    setupPostBody();
    if (data.empty())
        return;
    if (m_postBodyWriteStream) {
        m_postBodyWriteStream->write(data.data(), data.size());
        return;
    }
    std::lock_guard guard(m_fieldLock);
    m_postBody->insert(m_postBody->end(), data.begin(), data.end());
}

void HTTPRequest::appendPostDataFromFile(const std::string& path) {
    setupPostBody();
    std::shared_ptr<net::InputStream> file = net::InputStream::createWithFile(path);
    if (!file->open())
        return;
    std::vector<std::uint8_t> chunk(kBodyFileChunkBytes);
    for (;;) {
        ssize_t count = file->read(chunk.data(), chunk.size());
        if (count <= 0)
            break;
        if (m_postBodyWriteStream) {
            m_postBodyWriteStream->write(chunk.data(), static_cast<std::size_t>(count));
        } else {
            std::lock_guard guard(m_fieldLock);
            m_postBody->insert(m_postBody->end(), chunk.begin(), chunk.begin() + count);
        }
    }
    file->close();
}

void HTTPRequest::setPostBody(core::Bytes body) {
    std::lock_guard guard(m_fieldLock);
    m_postBody = std::move(body);
}

std::optional<core::Bytes> HTTPRequest::postBody() const {
    std::lock_guard guard(m_fieldLock);
    return m_postBody;
}

std::string HTTPRequest::postBodyFilePath() const {
    std::lock_guard guard(m_fieldLock);
    return m_postBodyFilePath;
}

void HTTPRequest::setPostBodyFilePath(std::string path) {
    std::lock_guard guard(m_fieldLock);
    m_postBodyFilePath = std::move(path);
}

std::string HTTPRequest::compressedPostBodyFilePath() const {
    std::lock_guard guard(m_fieldLock);
    return m_compressedPostBodyFilePath;
}

void HTTPRequest::buildPostBody() {
    if (m_haveBuiltPostBody)
        return;
    const bool compress = shouldCompressRequestBody();
    std::string bodyFile = postBodyFilePath();
    if (!bodyFile.empty()) {
        if (m_postBodyWriteStream) {
            m_postBodyWriteStream->close();
            m_postBodyWriteStream.reset();
        }
        std::string sentPath = bodyFile;
        if (compress) {
            std::string compressedPath = compressedPostBodyFilePath();
            if (compressedPath.empty()) {
                compressedPath = core::FileSystem::uniqueTemporaryPath(kBodyFilePrefix);
                {
                    std::lock_guard guard(m_fieldLock);
                    m_compressedPostBodyFilePath = compressedPath;
                }
                core::Error error;
                if (!DataCompressor::compressDataFromFile(bodyFile, compressedPath, &error)) {
                    failWithError(error);
                    return;
                }
            }
            sentPath = compressedPath;
        }
        errno = 0;
        std::optional<std::uint64_t> size = core::FileSystem::fileSize(sentPath);
        if (!size) {
            failWithError(fileAttributesError(sentPath, errno ? errno : ENOENT));
            return;
        }
        m_postLength = *size;
    } else if (compress) {
        core::Error error;
        std::optional<core::Bytes> body = postBody();
        std::optional<core::Bytes> compressed =
            DataCompressor::compressData(body ? *body : core::Bytes(), &error);
        if (!compressed && !error.domain.empty()) {
            failWithError(error);
            return;
        }
        m_postLength = compressed ? compressed->size() : 0;
        std::lock_guard guard(m_fieldLock);
        m_compressedPostBody = std::move(compressed);
    } else {
        std::lock_guard guard(m_fieldLock);
        m_postLength = m_postBody ? m_postBody->size() : 0;
    }

    if (m_postLength != 0) {
        std::string method = requestMethod();
        if (method == "GET" || method == "DELETE" || method == "HEAD")
            setRequestMethod("POST");
        addRequestHeader("Content-Length", std::to_string(m_postLength.load()));
    }
    m_haveBuiltPostBody = true;
}

void HTTPRequest::buildRequestHeaders() {
    if (m_haveBuiltRequestHeaders.exchange(true))
        return;
    if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
        core::Value headers = main->requestHeaders();
        if (headers.isDictionary()) {
            for (const auto& [name, value] : headers.entries())
                addRequestHeader(name, value.description());
        }
        return;
    }
    applyCookieHeader();
    if (!hasRequestHeader("User-Agent")) {
        std::optional<std::string> agent = userAgent();
        if (!agent)
            agent = defaultUserAgentString();
        if (agent)
            addRequestHeader("User-Agent", *agent);
    }
    if (allowCompressedResponse())
        addRequestHeader("Accept-Encoding", "gzip");
    if (shouldCompressRequestBody())
        addRequestHeader("Content-Encoding", "gzip");
    updatePartialDownloadSize();
    if (m_partialDownloadSize != 0)
        addRequestHeader("Range", "bytes=" + std::to_string(m_partialDownloadSize.load()) + "-");
}

// ===================================================================
// Sending
// ===================================================================

void HTTPRequest::applyCookieHeader() {
    std::optional<core::Url> requestURL = url();
    if (useCookiePersistence() && requestURL) {
        std::vector<net::Cookie> stored =
            net::CookieStorage::shared().cookiesForUrl(requestURL->absoluteString());
        std::lock_guard guard(m_optionsLock);
        m_options.requestCookies.insert(m_options.requestCookies.end(), stored.begin(), stored.end());
    }
    std::shared_ptr<HTTPRequest> main = mainRequest();
    std::vector<net::Cookie> cookies = main ? main->requestCookies() : requestCookies();
    if (cookies.empty())
        return;
    std::string header = cookies.front().name + "=" + cookies.front().value;
    for (std::size_t i = 1; i < cookies.size(); ++i)
        header += "; " + cookies[i].name + "=" + cookies[i].value;
    addRequestHeader("Cookie", header);
}

void HTTPRequest::applyAuthorizationHeader() {
    if (!shouldPresentCredentialsBeforeChallenge())
        return;
    SessionStore& store = SessionStore::shared();
    const bool session = useSessionPersistence();
    if (!hasRequestHeader("Authorization")) {
        std::string user = username();
        std::string secret = password();
        if (!user.empty() && !secret.empty() && authenticationScheme() == kAuthenticationSchemeBasic) {
            addBasicAuthenticationHeader(user, secret);
        } else if (session) {
            // Session entries are found only for the server they were made
            // for, so nothing here reaches another origin.
            core::Value entry = findSessionAuthenticationCredentials();
            if (!entry.isNull()) {
                const core::Value& credentials = entry["Credentials"];
                if (entry.contains("Authentication")) {
                    std::shared_ptr<net::HttpAuthentication> authentication =
                        store.authenticationForToken(entry["Authentication"]);
                    if (authentication && m_request &&
                        authentication->applyCredentials(*m_request, credentials)) {
                        std::lock_guard guard(m_fieldLock);
                        m_authenticationScheme = entry["AuthenticationScheme"].description();
                    } else {
                        store.removeAuthenticationCredentialsFromSessionStore(credentials);
                    }
                } else if (isComplete(credentials)) {
                    addBasicAuthenticationHeader(
                        credentials[net::HttpAuthentication::kCredentialsUsername].asString(),
                        credentials[net::HttpAuthentication::kCredentialsPassword].asString());
                }
            }
        }
    }
    if (session) {
        core::Value entry = findSessionProxyAuthenticationCredentials();
        if (!entry.isNull()) {
            std::shared_ptr<net::HttpAuthentication> authentication =
                store.authenticationForToken(entry["Authentication"]);
            if (!authentication || !m_request ||
                !authentication->applyCredentials(*m_request, entry["Credentials"]))
                store.removeProxyAuthenticationCredentialsFromSessionStore(entry["Credentials"]);
        }
    }
}

void HTTPRequest::addBasicAuthenticationHeader(const std::string& user, const std::string& secret) {
    addRequestHeader("Authorization", "Basic " + Base64::encode(core::bytesFromString(user + ":" + secret)));
    std::lock_guard guard(m_fieldLock);
    m_authenticationScheme = kAuthenticationSchemeBasic;
}

void HTTPRequest::updatePartialDownloadSize() {
    if (!allowResumeForFileDownloads())
        return;
    ResponseBodySink::DownloadPaths paths = downloadPaths();
    if (paths.destination.empty() || paths.temporary.empty() || !core::FileSystem::exists(paths.temporary))
        return;
    errno = 0;
    std::optional<std::uint64_t> size = core::FileSystem::fileSize(paths.temporary);
    if (!size) {
        failWithError(fileAttributesError(paths.temporary, errno ? errno : ENOENT));
        return;
    }
    m_partialDownloadSize = *size;
}

bool HTTPRequest::configureProxies() {
    if (m_isPACFileRequest || !proxyHost().empty() || proxyPort() != 0)
        return true;
    if (PACurl()) {
        // Consulted once: the request goes on with what the script gave
        // (a direct connection when it gave nothing usable).
        if (m_PACConsulted)
            return true;
        fetchPACFile();
        return false;
    }
    std::optional<core::Url> requestURL = url();
    std::optional<std::vector<net::ProxyEntry>> proxies =
        net::ProxySettings::system().proxiesForUrl(requestURL ? requestURL->absoluteString() : std::string());
    if (!proxies) {
        destroyReadStream();
        failWithError(makeError(HTTPRequestError::kInternalErrorWhileBuildingRequest,
                                "Unable to obtain information on proxy servers needed for request"));
        return false;
    }
    if (proxies->empty())
        return true;
    const net::ProxyEntry& first = proxies->front();
    switch (first.type) {
    case net::ProxyEntry::Type::AutoConfigurationUrl:
        setPACurl(core::Url::parse(first.autoConfigurationUrl));
        if (!PACurl())
            return true;
        fetchPACFile();
        return false;
    case net::ProxyEntry::Type::None:
        return true;
    case net::ProxyEntry::Type::Http:
        setProxyType(kProxyTypeHTTP);
        break;
    case net::ProxyEntry::Type::Https:
        setProxyType(kProxyTypeHTTPS);
        break;
    case net::ProxyEntry::Type::Socks:
        setProxyType(kProxyTypeSOCKS);
        break;
    }
    setProxyHost(first.host);
    setProxyPort(first.port);
    return true;
}

std::shared_ptr<HTTPRequest> HTTPRequest::PACFileRequest() const {
    std::lock_guard lock(m_requestLock);
    return m_PACFileRequest;
}

void HTTPRequest::fetchPACFile() {
    std::optional<core::Url> script = PACurl();
    m_PACConsulted = true;
    std::string scheme = script ? core::text::toLowerAscii(script->scheme()) : std::string();
    if (scheme == "file") {
        // Read like any stream, never at once: the path may name a pipe that
        // never ends or a device that never stops giving bytes.
        std::optional<std::string> path = core::Url::percentUnescape(script->path());
        if (!path || path->empty()) {
            core::Log::line("HTTPRequest: the proxy script could not be read; going on without it");
            startRequest();
            return;
        }
        runProxyScript(std::nullopt, *path);
        return;
    }
    if (scheme != "http" && scheme != "https") {
        startRequest();
        return;
    }
    std::shared_ptr<HTTPRequest> download = requestWithURL(*script);
    download->m_isPACFileRequest = true;
    download->setTimeOutSeconds(timeOutSeconds());
    download->setDownloadCache({});
    if (m_isSynchronous) {
        download->startSynchronous();
        if (!download->error()) {
            if (std::optional<std::string> text = download->responseString())
                runPACScript(*text);
        }
        startRequest();
        return;
    }
    download->setQueuePriority(core::Operation::kPriorityHigh);
    std::weak_ptr<HTTPRequest> weak = self();
    std::weak_ptr<HTTPRequest> weakDownload = download;
    // The waiting request keeps its place in the shared queue: the queue
    // grows by one while the script downloads, and shrinks again once the
    // download ends, whether or not the waiting request is still there.
    auto widened = std::make_shared<std::atomic<bool>>(true);
    {
        std::lock_guard connection(HTTPConnectionPool::shared().lock());
        sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() + 1);
    }
    auto finished = [weak, weakDownload, widened] {
        if (widened->exchange(false)) {
            std::lock_guard connection(HTTPConnectionPool::shared().lock());
            sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() - 1);
        }
        std::shared_ptr<HTTPRequest> request = weak.lock();
        std::shared_ptr<HTTPRequest> done = weakDownload.lock();
        if (request && done)
            request->performOnRequestThread([request, done] { request->finishedDownloadingPACFile(done); });
    };
    download->setCompletionBlock(finished);
    download->setFailedBlock(finished);
    {
        std::lock_guard lock(m_requestLock);
        m_PACFileRequest = download;
    }
    download->startAsynchronous();
}

void HTTPRequest::finishedDownloadingPACFile(const std::shared_ptr<HTTPRequest>& download) {
    std::unique_lock lock(m_requestLock);
    if (m_PACFileRequest != download)
        return;
    std::optional<std::string> text;
    if (!download->error())
        text = download->responseString();
    m_PACFileRequest.reset();
    if (isCancelled() || hasError())
        return;
    if (!text) {
        startRequest();
        return;
    }
    runProxyScript(std::move(text), std::string());
}

void HTTPRequest::runProxyScript(std::optional<std::string> script, const std::string& localPath) {
    std::optional<core::Url> requestURL = url();
    const std::string address = requestURL ? requestURL->absoluteString() : std::string();
    if (m_isSynchronous) {
        applyProxyScriptOutcome(ProxyScriptRunner::run(script, localPath, timeOutSeconds(), address));
        startRequest();
        return;
    }
    // The script runs elsewhere; this request waits (keeping its place in
    // the queue) and goes on when the answer comes or a local read times out.
    auto wait = std::make_shared<ProxyScriptRunner::Wait>();
    m_proxyScriptWait = wait;
    std::weak_ptr<HTTPRequest> weak = self();
    if (!localPath.empty()) {
        wait->timeOut = core::Timer::createSingleShot(timeOutSeconds(), [weak, wait](core::Timer&) {
            if (std::shared_ptr<HTTPRequest> request = weak.lock())
                request->proxyScriptSettled(
                    wait, ProxyScriptRunner::Outcome{std::nullopt, "the proxy script was not read in time"});
        });
        core::RunLoop::current().addTimer(wait->timeOut, runLoopMode());
    }
    ProxyScriptRunner::runElsewhere(std::move(script), localPath, timeOutSeconds(), address, wait,
                                    [weak, wait](ProxyScriptRunner::Outcome outcome) {
                                        std::shared_ptr<HTTPRequest> request = weak.lock();
                                        if (!request)
                                            return;
                                        request->performOnRequestThread(
                                            [request, wait, outcome = std::move(outcome)]() mutable {
                                                request->proxyScriptSettled(wait, std::move(outcome));
                                            });
                                    });
}

void HTTPRequest::proxyScriptSettled(const std::shared_ptr<ProxyScriptRunner::Wait>& wait,
                                     ProxyScriptRunner::Outcome outcome) {
    std::unique_lock lock(m_requestLock);
    if (m_proxyScriptWait != wait || wait->settled.exchange(true))
        return;
    m_proxyScriptWait.reset();
    if (wait->timeOut)
        wait->timeOut->invalidate();
    if (isCancelled() || hasError())
        return;
    applyProxyScriptOutcome(outcome);
    startRequest();
}

void HTTPRequest::applyProxyScriptOutcome(const ProxyScriptRunner::Outcome& outcome) {
    if (!outcome.proxies) {
        core::Log::line("HTTPRequest: " + outcome.why + "; going direct");
        return;
    }
    applyProxyFromScript(*outcome.proxies);
}

void HTTPRequest::runPACScript(const std::string& script) {
    std::optional<core::Url> requestURL = url();
    if (script.empty() || !requestURL)
        return;
    core::Error error;
    std::optional<std::vector<net::ProxyEntry>> proxies =
        net::ProxySettings::proxiesForUrlFromScript(script, requestURL->absoluteString(), &error);
    if (!proxies) {
        core::Log::line("HTTPRequest: the proxy script gave no answer (" + error.message + "); going direct");
        return;
    }
    applyProxyFromScript(*proxies);
}

void HTTPRequest::applyProxyFromScript(const std::vector<net::ProxyEntry>& proxies) {
    if (proxies.empty())
        return;
    const net::ProxyEntry& first = proxies.front();
    switch (first.type) {
    case net::ProxyEntry::Type::None:
    case net::ProxyEntry::Type::AutoConfigurationUrl:
        return;
    case net::ProxyEntry::Type::Http:
        setProxyType(kProxyTypeHTTP);
        break;
    case net::ProxyEntry::Type::Https:
        setProxyType(kProxyTypeHTTPS);
        break;
    case net::ProxyEntry::Type::Socks:
        setProxyType(kProxyTypeSOCKS);
        break;
    }
    setProxyHost(first.host);
    setProxyPort(first.port);
}

void HTTPRequest::startRequest() {
    m_requestThread.assertCurrent();
    if (isCancelled())
        return;
    // The connection record and the stream change under the request lock,
    // which readers on other threads take (connectionID, requestID).
    std::lock_guard lock(m_requestLock);
    std::shared_ptr<HTTPRequest> request = self();
    if (m_reporter.hasListener(Listener::Started))
        HTTPRequestReporter::onMainThread([request] {
            if (request->mayReport())
                request->m_reporter.requestStarted(*request);
        });

    m_downloadComplete = false;
    m_complete = false;
    m_totalBytesRead = 0;
    m_lastBytesRead = 0;
    if (m_redirectCount == 0) {
        std::lock_guard guard(m_fieldLock);
        m_originalURL = m_url;
    }
    if (m_lastBytesSent != 0)
        removeUploadProgressSoFar();
    m_lastBytesSent = 0;
    m_contentLength = 0;
    {
        std::lock_guard guard(m_fieldLock);
        m_responseHeaders = core::Value();
    }
    struct Settings {
        bool toFile;
        bool shouldStreamPostDataFromDisk;
        bool shouldCompressRequestBody;
        bool validatesSecureCertificate;
        std::shared_ptr<net::ClientIdentity> clientCertificateIdentity;
        std::string proxyHost;
        int proxyPort;
        std::string proxyType;
        bool shouldAttemptPersistentConnection;
        bool shouldResetUploadProgress;
        bool shouldResetDownloadProgress;
        bool showAccurateProgress;
        std::string runLoopMode;
    };
    const Settings settings = readOptions([](const O& o) {
        return Settings{!o.downloadDestinationPath.empty(),
                        o.shouldStreamPostDataFromDisk,
                        o.shouldCompressRequestBody,
                        o.validatesSecureCertificate,
                        o.clientCertificateIdentity,
                        o.proxyHost,
                        o.proxyPort,
                        o.proxyType,
                        o.shouldAttemptPersistentConnection,
                        o.shouldResetUploadProgress,
                        o.shouldResetDownloadProgress,
                        o.showAccurateProgress,
                        o.runLoopMode};
    });
    m_body.beginAttempt(!settings.toFile);
    m_readStreamIsScheduled = false;

    // The body goes through the throttled body stream.
    std::weak_ptr<RequestThrottle> throttle = request;
    std::shared_ptr<net::InputStream> body;
    {
        std::lock_guard guard(m_fieldLock);
        if (settings.shouldStreamPostDataFromDisk && !m_postBodyFilePath.empty() &&
            core::FileSystem::exists(m_postBodyFilePath)) {
            bool compressed = !m_compressedPostBodyFilePath.empty() &&
                              core::FileSystem::exists(m_compressedPostBodyFilePath);
            body = RequestInputStream::inputStreamWithFileAtPath(
                compressed ? m_compressedPostBodyFilePath : m_postBodyFilePath, throttle);
        } else if (m_postBody && !m_postBody->empty()) {
            bool compressed = settings.shouldCompressRequestBody && m_compressedPostBody;
            body = RequestInputStream::inputStreamWithData(compressed ? *m_compressedPostBody : *m_postBody,
                                                           throttle);
        }
    }
    m_postBodyReadStream = body;
    m_readStream = net::HttpReadStream::create(m_request, body);
    if (!m_readStream) {
        failWithError(
            makeError(HTTPRequestError::kInternalErrorWhileBuildingRequest, "Unable to create read stream"));
        return;
    }
    // A plain body goes from the socket straight onto its destination.
    m_readStream->setReadsBodyOnDemand(true);
    setState(State::ReadingHead);

    std::optional<core::Url> requestURL = url();
    std::string scheme = requestURL ? core::text::toLowerAscii(requestURL->scheme()) : std::string();
    if (scheme == "https") {
        m_readStream->setValidatesCertificateChain(settings.validatesSecureCertificate);
        if (settings.clientCertificateIdentity)
            m_readStream->setClientIdentity(settings.clientCertificateIdentity);
    }

    if (!settings.proxyHost.empty() && settings.proxyPort != 0) {
        std::string type = settings.proxyType;
        if (type.empty()) {
            type = kProxyTypeHTTP;
            setProxyType(type);
        }
        net::ProxyServer server{settings.proxyHost, settings.proxyPort};
        if (type == kProxyTypeSOCKS)
            m_readStream->setSocksProxy(server);
        else if (scheme == "https")
            m_readStream->setHttpProxy(std::nullopt, server);
        else
            m_readStream->setHttpProxy(server, std::nullopt);
    }

    // The connection: the request's own kept-alive record, another idle one
    // to the same server, or a new one.
    expirePersistentConnections();
    std::shared_ptr<net::HttpReadStream> streamToClose;
    bool persistent = settings.shouldAttemptPersistentConnection;
    if (!requestURL || requestURL->host().empty() || requestURL->scheme().empty()) {
        m_connectionInfo.reset();
        persistent = false;
        setShouldAttemptPersistentConnection(false);
    }
    if (persistent) {
        HTTPConnectionPool::Assignment assignment = HTTPConnectionPool::shared().assign(
            m_connectionInfo, requestURL->host(), requestURL->port().value_or(0), requestURL->scheme(),
            m_requestID, m_readStream);
        m_connectionInfo = assignment.record;
        streamToClose = std::move(assignment.streamToClose);
        m_readStream->setAttemptPersistentConnection(true);
        m_readStream->setRequestStreamID(m_connectionInfo->id);
    }

    if (!m_readStreamIsScheduled && !BandwidthThrottle::shared().hasWakeUpTimeInFuture())
        scheduleReadStream();

    std::weak_ptr<core::Operation> weak = weak_from_this();
    bool clientSet = m_readStream->setClient(kStreamEventMask, [weak](net::HttpReadStream&, unsigned event) {
        if (auto operation = weak.lock())
            static_cast<HTTPRequest&>(*operation).handleNetworkEvent(event);
    });
    bool opened = clientSet && m_readStream->open();
    // The older stream lets go of the connection only now that the new one
    // has taken it over.
    if (streamToClose && streamToClose != m_readStream)
        streamToClose->close();
    if (!opened) {
        m_connectionCanBeReused = false;
        destroyReadStream();
        failWithError(makeError(HTTPRequestError::kInternalErrorWhileBuildingRequest,
                                "Unable to start HTTP connection"));
        return;
    }

    if (!m_isHEADRequestForMainRequest) {
        if (settings.shouldResetUploadProgress) {
            incrementUploadSizeBy(
                settings.showAccurateProgress ? static_cast<std::int64_t>(m_postLength.load()) : 1);
            m_reporter.updateProgressIndicator(request, ProgressTarget::Upload, 0, 1);
        }
        if (settings.shouldResetDownloadProgress && m_partialDownloadSize == 0)
            m_reporter.updateProgressIndicator(request, ProgressTarget::Download, 0, 1);
    }

    {
        std::lock_guard guard(m_fieldLock);
        m_lastActivityTime = core::Clock::now();
    }
    std::shared_ptr<core::Timer> timer =
        core::Timer::createRepeating(kStatusCheckIntervalSeconds, [weak](core::Timer&) {
            if (auto operation = weak.lock())
                static_cast<HTTPRequest&>(*operation).updateStatus();
        });
    core::RunLoop::current().addTimer(timer, settings.runLoopMode);
    setStatusTimer(timer);
}

void HTTPRequest::setStatusTimer(std::shared_ptr<core::Timer> timer) {
    if (m_statusTimer && m_statusTimer != timer)
        m_statusTimer->invalidate();
    m_statusTimer = std::move(timer);
}

void HTTPRequest::updateStatus() {
    std::shared_ptr<HTTPRequest> keepAlive = self();
    checkRequestStatus();
    if (!m_inProgress)
        setStatusTimer(nullptr);
}

void HTTPRequest::checkRequestStatus() {
    m_requestThread.assertCurrent();
    std::unique_lock lock(m_requestLock);
    if (isCancelled() || m_complete)
        return;
    performThrottling();
    if (shouldTimeOut()) {
        if (numberOfTimesToRetryOnTimeout() > m_retryCount) {
            retryAfterTimeOut(lock);
            return;
        }
        failWithError(requestTimedOutError());
        cancelLoad();
        m_complete = true;
        return;
    }
    if (!m_readStream)
        return;
    if (m_postLength != 0) {
        std::uint64_t before = m_totalBytesSent;
        std::uint64_t written = m_readStream->requestBytesWrittenCount();
        m_lastBytesSent = before;
        m_totalBytesSent = written;
        if (written > before) {
            {
                std::lock_guard guard(m_fieldLock);
                m_lastActivityTime = core::Clock::now();
            }
            BandwidthThrottle::shared().incrementBandwidthUsedInLastSecond(written - before);
        }
    }
    updateProgressIndicators();
}

void HTTPRequest::retryAfterTimeOut(std::unique_lock<std::recursive_mutex>& lock) {
    updatePartialDownloadSize();
    if (m_partialDownloadSize != 0 && m_request)
        m_request->setHeaderField("Range", "bytes=" + std::to_string(m_partialDownloadSize.load()) + "-");
    ++m_retryCount;
    unscheduleReadStream();
    // The silent connection is not used again: its record leaves the pool
    // (it would otherwise stay marked busy for good) and its stream closes.
    if (m_connectionInfo) {
        HTTPConnectionPool::shared().remove(m_connectionInfo);
        m_connectionInfo.reset();
    }
    if (m_readStream) {
        m_readStream->close();
        m_readStream.reset();
    }
    lock.unlock();
    startRequest();
}

bool HTTPRequest::shouldTimeOut() const {
    std::optional<core::Date> lastActivity = lastActivityTime();
    double limit = timeOutSeconds();
    if (!m_readStream || !m_readStreamIsScheduled || !lastActivity || limit <= 0)
        return false;
    double silence = core::Clock::now().timeIntervalSinceDate(*lastActivity);
    if (silence <= limit)
        return false;
    if (m_postLength == 0)
        return true;
    if (m_uploadBufferSize != 0 && m_totalBytesSent > m_uploadBufferSize)
        return true;
    // The first buffer of the body has not visibly left yet.
    return silence > 1.5 * limit;
}

void HTTPRequest::performRedirect() {
    m_requestThread.assertCurrent();
    std::unique_lock lock(m_requestLock);
    if (isCancelled() || hasError())
        return;
    std::optional<core::Url> target = redirectURL();
    std::optional<core::Url> before = url();
    if (!before || !target || !sameOrigin(*before, *target))
        forgetAuthenticationForNewOrigin();
    setURL(target);
    m_complete = true;
    m_needsRedirect = false;
    ++m_redirectCount;
    if (m_redirectCount <= kMaximumRedirects) {
        main();
        return;
    }
    failWithError(tooMuchRedirectionError());
}

void HTTPRequest::cancelLoad() {
    destroyReadStream();
    if (m_postBodyReadStream) {
        m_postBodyReadStream->close();
        m_postBodyReadStream.reset();
    }
    if (m_body.stopAttempt(m_complete, downloadPaths())) {
        if (!allowResumeForFileDownloads())
            removeTemporaryDownloadFile();
        removeTemporaryUncompressedDownloadFile();
    }
    if (m_authenticationNeeded == 0 && !m_willRetryRequest && m_didCreateTemporaryPostDataFile) {
        removeTemporaryUploadFile();
        removeTemporaryCompressedUploadFile();
        m_didCreateTemporaryPostDataFile = false;
    }
}

// ===================================================================
// Reading
// ===================================================================

void HTTPRequest::handleNetworkEvent(unsigned event) {
    m_requestThread.assertCurrent();
    std::shared_ptr<HTTPRequest> keepAlive = self();
    {
        std::lock_guard lock(m_requestLock);
        if (m_complete || isCancelled())
            return;
        switch (event) {
        case net::StreamEvent::kHasBytesAvailable:
            handleBytesAvailable();
            // The last bytes taken and the response over: the end is handled
            // now rather than after another turn of the loop.
            if (!m_complete && m_readStream && !m_readStream->hasBytesAvailable() &&
                m_readStream->streamStatus() == net::StreamStatus::AtEnd)
                handleStreamComplete();
            break;
        case net::StreamEvent::kEndEncountered:
            handleStreamComplete();
            break;
        case net::StreamEvent::kErrorOccurred:
            handleStreamError();
            break;
        default:
            break;
        }
        performThrottling();
    }
    if (m_downloadComplete && m_needsRedirect) {
        if (!willAskDelegateToConfirmRedirect())
            performRedirect();
    } else if (m_downloadComplete && m_authenticationNeeded != 0) {
        attemptToApplyCredentialsAndResume();
    }
}

void HTTPRequest::readResponseHeaders() {
    m_authenticationNeeded = 0;
    std::shared_ptr<net::HttpMessage> head = m_readStream ? m_readStream->responseHeader() : nullptr;
    if (!head || !head->isHeaderComplete())
        return;
    core::Value headers = head->allHeaderFields();
    {
        std::lock_guard guard(m_fieldLock);
        m_responseHeaders = headers;
        m_responseStatusMessage = head->statusLine();
    }
    m_responseStatusCode = head->statusCode();
    setState(State::ReadingBody);

    if (std::shared_ptr<CacheDelegate> cache = downloadCache().lock()) {
        if (cache->canUseCachedDataForRequest(*this)) {
            cache->updateExpiryForRequest(*this, secondsToCache());
            dropStreamForCachedResponse(); // download cache: nothing more is read from the wire
            useDataFromCache();
            return;
        }
    }

    if (m_responseStatusCode == 401)
        m_authenticationNeeded = 1;
    else if (m_responseStatusCode == 407)
        m_authenticationNeeded = 2;

    // The Basic header sent before any challenge worked: remember it for the session.
    struct Settings {
        std::string username;
        std::string password;
        bool useSessionPersistence;
        bool useCookiePersistence;
        std::uint64_t maxResponseBytesInMemory;
    };
    const Settings settings = readOptions([](const O& o) {
        return Settings{o.username, o.password, o.useSessionPersistence, o.useCookiePersistence,
                        o.maxResponseBytesInMemory};
    });
    std::optional<core::Url> requestURL = url();
    if (m_authenticationNeeded == 0 && authenticationScheme() == kAuthenticationSchemeBasic &&
        !settings.username.empty() && !settings.password.empty() && settings.useSessionPersistence &&
        requestURL) {
        core::Value credentials =
            core::Value::dictionary({{"Username", settings.username}, {"Password", settings.password}});
        SessionStore::shared().storeAuthenticationCredentialsInSessionStore(
            core::Value::dictionary({{"Credentials", credentials},
                                     {"URL", requestURL->absoluteString()},
                                     {"AuthenticationScheme", std::string(kAuthenticationSchemeBasic)}}));
    }

    parseStringEncodingFromHeaders();
    m_body.setChecksUtf8(m_responseEncoding.load() == net::StringEncoding::kUTF8);

    if (requestURL) {
        std::vector<net::Cookie> cookies = net::Cookie::cookiesWithResponseHeaderFields(
            head->headerFieldValues("Set-Cookie"), requestURL->absoluteString());
        {
            std::lock_guard guard(m_fieldLock);
            m_responseCookies = cookies;
        }
        if (settings.useCookiePersistence && !cookies.empty()) {
            net::CookieStorage::shared().setCookies(cookies, requestURL->absoluteString());
            for (const net::Cookie& cookie : cookies)
                SessionStore::shared().addSessionCookie(cookie);
        }
    }

    if (!willRedirect()) {
        std::shared_ptr<HTTPRequest> main = mainRequest();
        readContentLength(main ? *main : *this);
        if (m_state == State::Done)
            return;
        // Announced larger than the request may keep: refused before a byte
        // of it is read.
        if (m_contentLength > settings.maxResponseBytesInMemory && responseHasBody() &&
            bodyDestination() == ResponseBodySink::Destination::Memory) {
            failResponseTooLarge();
            return;
        }
    }
    readKeepAlive();

    std::shared_ptr<HTTPRequest> request = self();
    if (m_reporter.hasListener(Listener::Headers))
        HTTPRequestReporter::onMainThread([request, copy = headers.mutableCopy()] {
            if (request->mayReport())
                request->m_reporter.requestReceivedResponseHeaders(*request, copy);
        });
}

void HTTPRequest::readContentLength(HTTPRequest& target) {
    std::optional<std::string> text = headerValue(responseHeaders(), "Content-Length");
    // Request queue: a HEAD request made for another reads its own switches;
    // the queue turned the main request's reset off so the size counts once.
    bool resetProgress = showAccurateProgress() && shouldResetDownloadProgress();
    if (!text) {
        if (resetProgress) {
            target.setShowAccurateProgress(false);
            target.incrementDownloadSizeBy(1);
        }
        return;
    }
    // Decimal only: "010" is ten bytes, and anything but digits is a reply
    // that cannot be read.
    std::optional<std::uint64_t> length =
        ResponseHeaderRules::parseContentLength(core::text::trimWhitespace(*text));
    if (!length) {
        core::Error underlying = net::StreamError::make(net::StreamErrorKind::ConnectionFailure,
                                                        "Content-Length is not a number: " + *text,
                                                        net::StreamError::kCannotParseResponseCode);
        cancelLoad();
        failWithError(HTTPRequestError::make(HTTPRequestError::kConnectionFailure,
                                             "A connection failure occurred", underlying));
        return;
    }
    // A gzip body of an empty reply is 20 bytes: the HEAD request cannot
    // tell the real size, so the main request shows one step instead.
    if (&target != this && allowCompressedResponse() && *length == 20 && resetProgress) {
        target.setShowAccurateProgress(false);
        target.incrementDownloadSizeBy(1);
        return;
    }
    target.m_contentLength = *length;
    if (resetProgress)
        target.incrementDownloadSizeBy(static_cast<std::int64_t>(*length + m_partialDownloadSize));
}

void HTTPRequest::readKeepAlive() {
    // Each response decides for itself whether its connection may carry the next request.
    m_connectionCanBeReused = false;
    if (!shouldAttemptPersistentConnection() || !m_readStream || !m_readStream->responseHeader())
        return;
    std::shared_ptr<net::HttpMessage> head = m_readStream->responseHeader();
    std::optional<std::string> connection = head->headerField("Connection");
    std::optional<std::string> keepAlive = head->headerField("Keep-Alive");
    ResponseHeaderRules::KeepAlive rules = ResponseHeaderRules::keepAlive(
        head->version(), connection ? std::optional<std::string_view>(*connection) : std::nullopt,
        keepAlive ? std::optional<std::string_view>(*keepAlive) : std::nullopt);
    if (!rules.reusable)
        return;
    m_connectionCanBeReused = true;
    if (rules.timeoutSeconds)
        setPersistentConnectionTimeoutSeconds(*rules.timeoutSeconds);
}

void HTTPRequest::parseStringEncodingFromHeaders() {
    std::optional<std::uint32_t> encoding;
    if (std::optional<std::string> contentType = headerValue(responseHeaders(), "Content-Type"))
        encoding = ResponseHeaderRules::parseContentType(*contentType).encoding;
    m_responseEncoding = encoding.value_or(defaultResponseEncoding());
}

bool HTTPRequest::willRedirect() {
    if (!shouldRedirect())
        return false;
    int status = m_responseStatusCode;
    if (status != 301 && status != 302 && status != 303 && status != 307)
        return false;
    std::optional<std::string> location = headerValue(responseHeaders(), "Location");
    std::optional<core::Url> base = url();
    if (!location || !base)
        return false;
    // Only to another web address: a Location naming a file or another scheme
    // is a reply like any other, not a redirect.
    std::optional<core::Url> target = core::Url::resolve(*base, *location);
    if (!target || !isHttpScheme(target->scheme()) || target->host().empty())
        return false;

    std::shared_ptr<HTTPRequest> request = self();
    if (m_reporter.hasListener(Listener::Redirected))
        HTTPRequestReporter::onMainThread([request] {
            if (request->mayReport())
                request->m_reporter.requestRedirected(*request);
        });

    bool keepsMethod =
        status == 307 || ((status == 301 || status == 302) && shouldUseRFC2616RedirectBehaviour());
    if (keepsMethod) {
        // The same body and headers go to the new address, with the cookies
        // that belong to it (taken when it is sent) and without credentials
        // meant for another server.
        std::lock_guard guard(m_optionsLock);
        removeKeyIgnoringCase(m_options.requestHeaders, "Cookie");
        if (!sameOrigin(*base, *target))
            removeKeyIgnoringCase(m_options.requestHeaders, "Authorization");
        m_reapplyCookieHeader = true;
    } else {
        setRequestMethod("GET");
        {
            std::lock_guard guard(m_fieldLock);
            m_postBody.reset();
            m_compressedPostBody.reset();
        }
        m_postLength = 0;
        if (m_didCreateTemporaryPostDataFile) {
            removeTemporaryUploadFile();
            removeTemporaryCompressedUploadFile();
            m_didCreateTemporaryPostDataFile = false;
        }
        {
            std::lock_guard guard(m_fieldLock);
            m_postBodyFilePath.clear();
            m_compressedPostBodyFilePath.clear();
        }
        std::lock_guard guard(m_optionsLock);
        core::Value& headers = m_options.requestHeaders;
        core::Value kept = core::Value::dictionary();
        for (const char* name : {"User-Agent", "Accept"}) {
            if (headers.isDictionary() && headers.contains(name))
                kept.set(name, headers[name]);
        }
        headers = kept.empty() ? core::Value() : kept;
        m_haveBuiltRequestHeaders = false;
    }
    {
        std::lock_guard guard(m_fieldLock);
        m_redirectURL = target;
    }
    setOption(&O::requestCookies, std::vector<net::Cookie>());
    m_needsRedirect = true;
    return true;
}

bool HTTPRequest::willAskDelegateToConfirmRedirect() {
    std::lock_guard lock(m_requestLock);
    if (!m_reporter.confirmsRedirects())
        return false;
    std::optional<core::Url> target;
    {
        std::lock_guard guard(m_fieldLock);
        target = std::move(m_redirectURL);
        m_redirectURL.reset();
    }
    setState(State::AwaitingRedirectConfirmation);
    if (target) {
        std::shared_ptr<HTTPRequest> request = self();
        HTTPRequestReporter::onMainThread([request, url = *target] {
            if (request->mayReport())
                request->m_reporter.requestWillRedirectToURL(*request, url);
        });
    }
    return true;
}

ResponseBodySink::Destination HTTPRequest::bodyDestination() {
    if (m_reporter.takesData())
        return ResponseBodySink::Destination::Delegate;
    if (!downloadDestinationPath().empty())
        return ResponseBodySink::Destination::File;
    return ResponseBodySink::Destination::Memory;
}

bool HTTPRequest::responseHasBody() const {
    int status = m_responseStatusCode;
    return requestMethod() != "HEAD" && status >= 200 && status != 204 && status != 304;
}

void HTTPRequest::failResponseTooLarge() {
    // What was kept goes at once: the point is to hold no more.
    cancelLoad();
    failWithError(HTTPRequestError::responseTooLarge(maxResponseBytesInMemory()));
}

void HTTPRequest::handleBytesAvailable() {
    if (m_state == State::ReadingHead)
        readResponseHeaders();
    if (m_complete || m_state == State::Done)
        return;
    if (!m_readStream || !m_readStream->hasBytesAvailable())
        return;

    struct Settings {
        bool shouldWaitToInflateCompressedResponses;
        std::uint64_t maxResponseBytesInMemory;
        std::uint64_t maxInflatedBytes;
        bool shouldRedirect;
        bool allowResumeForFileDownloads;
    };
    const Settings settings = readOptions([](const O& o) {
        return Settings{o.shouldWaitToInflateCompressedResponses, o.maxResponseBytesInMemory,
                        o.maxInflatedBytes, o.shouldRedirect, o.allowResumeForFileDownloads};
    });
    const bool inflating = isResponseCompressed() && !settings.shouldWaitToInflateCompressedResponses;
    std::size_t chunk = chunkSizeFor(m_contentLength);
    if (inflating)
        chunk = std::min(chunk, kInflatingChunkBytes);
    chunk = BandwidthThrottle::shared().responseReadLength(chunk);
    const ResponseBodySink::Destination destination = bodyDestination();
    // A redirect that resumes a download drops what the server says about it.
    const bool dropsBody = m_needsRedirect && settings.shouldRedirect && settings.allowResumeForFileDownloads;

    // Each byte is moved once from the stream: onto the end of the body kept
    // in memory, into the chunk handed to the delegate (the stream's own
    // buffer when it holds just that), or into the buffer that goes to the
    // download file or the inflater.
    core::Bytes raw;
    ssize_t count = 0;
    ResponseBodySink::Chunk prepared;
    const bool straightIntoBody =
        destination == ResponseBodySink::Destination::Memory && !inflating && !dropsBody;
    if (straightIntoBody) {
        net::HttpReadStream& stream = *m_readStream;
        prepared = m_body.keepRead(
            [&stream](core::Bytes& into, std::size_t length) { return stream.readAppending(into, length); },
            chunk, m_contentLength, stream.bytesAvailable(), settings.maxResponseBytesInMemory, &count);
    } else {
        count = m_readStream->readAppending(raw, chunk);
    }
    if (count < 0) {
        handleStreamError();
        return;
    }
    if (count == 0)
        return;
    std::size_t n = static_cast<std::size_t>(count);

    if (!straightIntoBody)
        prepared = m_body.prepare(raw.data(), n, destination, inflating, settings.maxResponseBytesInMemory,
                                  settings.maxInflatedBytes);
    if (prepared.error) {
        if (prepared.tooLarge && destination == ResponseBodySink::Destination::Memory) {
            failResponseTooLarge();
        } else if (prepared.tooLarge) {
            cancelLoad(); // the inflated ceiling: nothing more is read or written
            failWithError(*prepared.error);
        } else {
            failWithError(*prepared.error);
        }
        return;
    }

    m_totalBytesRead += n;
    {
        std::lock_guard guard(m_fieldLock);
        m_lastActivityTime = core::Clock::now();
    }
    BandwidthThrottle::shared().incrementBandwidthUsedInLastSecond(n);

    if (dropsBody || straightIntoBody)
        return;

    switch (destination) {
    case ResponseBodySink::Destination::Delegate: {
        std::shared_ptr<HTTPRequest> request = self();
        auto handOn = [&request](core::Bytes data) {
            HTTPRequestReporter::onMainThread([request, data = std::move(data)] {
                request->m_reporter.passOnReceivedData(*request, data);
            });
        };
        if (!inflating) {
            handOn(std::move(raw));
            break;
        }
        for (core::Bytes& piece : prepared.inflated)
            handOn(std::move(piece));
        break;
    }
    case ResponseBodySink::Destination::File:
        writeToDownloadFile(raw.data(), n, inflating ? &prepared.inflated : nullptr);
        break;
    case ResponseBodySink::Destination::Memory:
        m_body.keep(raw.data(), n, prepared);
        break;
    }
}

bool HTTPRequest::writeToDownloadFile(const std::uint8_t* raw, std::size_t rawLength,
                                      const std::vector<core::Bytes>* inflated) {
    ResponseBodySink::DownloadPaths paths = downloadPaths();
    if (!m_body.filesAreOpen()) {
        bool append = false;
        if (!paths.temporary.empty() && allowResumeForFileDownloads() && hasRequestHeader("Range")) {
            if (dictionaryHasKeyIgnoringCase(responseHeaders(), "Content-Range")) {
                append = true;
            } else {
                // The server sends the whole file again.
                incrementDownloadSizeBy(-static_cast<std::int64_t>(m_partialDownloadSize.load()));
                m_partialDownloadSize = 0;
            }
        }
        m_body.openFiles(paths, append, inflated != nullptr);
        setDownloadPaths(paths);
    }
    std::optional<core::Error> error = m_body.write(raw, rawLength, inflated, paths);
    if (!error)
        return true;
    cancelLoad();
    failWithError(*error);
    return false;
}

void HTTPRequest::handleStreamComplete() {
    setStatusTimer(nullptr);
    m_downloadComplete = true;
    if (m_state == State::ReadingHead) {
        readResponseHeaders();
        if (m_state == State::Done)
            return;
    }

    std::optional<core::Error> fileError;
    {
        std::lock_guard progress(HTTPRequestReporter::progressLock());
        m_lastBytesSent = m_totalBytesSent.load();
        if (m_readStream)
            m_totalBytesSent = m_readStream->requestBytesWrittenCount();
        m_complete = true;
        if (m_contentLength == 0)
            m_contentLength = m_totalBytesRead.load();
        updateProgressIndicators();
        if (m_postBodyReadStream) {
            m_postBodyReadStream->close();
            m_postBodyReadStream.reset();
        }
        m_body.endOfBody();
        // A redirect that keeps the body sends the same file again, and
        // credentials resend it too: the temporary body file goes only when
        // the request has ended (markAsFinished).
        if (!temporaryFileDownloadPath().empty())
            fileError = moveDownloadIntoPlace();
    }

    {
        std::lock_guard connection(HTTPConnectionPool::shared().lock());
        if (!m_connectionCanBeReused)
            unscheduleReadStream();
        HTTPConnectionPool::shared().release(
            m_connectionInfo, core::Clock::now().addingTimeInterval(persistentConnectionTimeoutSeconds()));
    }
    if (m_authenticationNeeded == 0)
        destroyReadStream();

    if (!m_needsRedirect && m_authenticationNeeded == 0 && !m_didUseCachedResponse) {
        // A waiting gzip body is inflated once, now, and kept.
        if (!fileError && isResponseCompressed() && shouldWaitToInflateCompressedResponses())
            fileError = m_body.inflateKeptBody(maxResponseBytesInMemory());
        if (!fileError)
            storeResponseInDownloadCache(); // download cache: the response came whole from the network
        if (fileError)
            failWithError(*fileError);
        else
            requestFinished();
        markAsFinished();
    } else if (m_needsRedirect) {
        setState(State::Idle);
    }
}

std::optional<core::Error> HTTPRequest::moveDownloadIntoPlace() {
    if (m_needsRedirect && shouldRedirect() && allowResumeForFileDownloads()) {
        m_body.closeFiles();
        return std::nullopt;
    }
    ResponseBodySink::DownloadPaths paths = downloadPaths();
    const bool compressed = isResponseCompressed();
    std::optional<core::Error> fileError = m_body.moveDownloadIntoPlace(
        paths, compressed, shouldWaitToInflateCompressedResponses(), maxInflatedBytes());
    setDownloadPaths(paths);
    // The compressed file itself is not wanted once its body is in place.
    if (compressed && !removeTemporaryDownloadFile() && !fileError)
        fileError = error();
    return fileError;
}

void HTTPRequest::handleStreamError() {
    core::Error underlying = m_readStream ? m_readStream->streamError() : core::Error{};
    if (hasError()) {
        cancelLoad();
        return;
    }
    // A kept-alive connection the server had already dropped: one silent
    // retry on a fresh connection.
    if (net::StreamError::isRetryable(underlying) && retryUsingNewConnection())
        return;
    std::string description = "A connection failure occurred";
    if (underlying.domain == net::StreamError::kOSStatusDomain &&
        underlying.code >= net::StreamError::kTlsFirstCode &&
        underlying.code <= net::StreamError::kTlsLastCode)
        description +=
            ": SSL problem (Possible causes may include a bad/expired/self-signed certificate, clock set "
            "to wrong date)";
    cancelLoad();
    failWithError(HTTPRequestError::make(HTTPRequestError::kConnectionFailure, description, underlying));
    checkRequestStatus();
}

bool HTTPRequest::retryUsingNewConnection() {
    if (m_retryCount != 0)
        return false;
    m_willRetryRequest = true;
    cancelLoad();
    m_willRetryRequest = false;
    if (m_connectionInfo) {
        HTTPConnectionPool::shared().remove(m_connectionInfo);
        m_connectionInfo.reset();
    }
    m_retryCount = 1;
    startRequest();
    return true;
}

void HTTPRequest::scheduleReadStream() {
    if (!m_readStream || m_readStreamIsScheduled)
        return;
    m_activityCounted = m_countsAsNetworkActivity.load();
    if (m_activityCounted)
        NetworkActivity::shared().streamScheduled();
    {
        std::lock_guard guard(m_fieldLock);
        m_lastActivityTime = core::Clock::now();
    }
    std::weak_ptr<core::Operation> weak = weak_from_this();
    m_readStream->setClient(kStreamEventMask, [weak](net::HttpReadStream&, unsigned event) {
        if (auto operation = weak.lock())
            static_cast<HTTPRequest&>(*operation).handleNetworkEvent(event);
    });
    m_readStream->scheduleInRunLoop(core::RunLoop::current(), runLoopMode());
    m_readStreamIsScheduled = true;
}

void HTTPRequest::unscheduleReadStream() {
    if (!m_readStream || !m_readStreamIsScheduled)
        return;
    if (m_activityCounted)
        NetworkActivity::shared().streamUnscheduled();
    m_readStream->setClient(0, {});
    if (std::shared_ptr<core::RunLoop> loop = m_requestRunLoop.lock())
        m_readStream->unscheduleFromRunLoop(*loop, runLoopMode());
    m_readStreamIsScheduled = false;
}

void HTTPRequest::destroyReadStream() {
    if (!m_readStream)
        return;
    unscheduleReadStream();
    // A reusable stream stays open in its connection record, holding the
    // kept-alive connection for the next request to the same server.
    if (!m_connectionCanBeReused)
        m_readStream->close();
    m_readStream.reset();
}

void HTTPRequest::recordSent(const core::Url& requestURL) {
    if (m_sentOrder == 0)
        return;
    SentRequestLog::Entry entry;
    entry.order = m_sentOrder;
    entry.method = requestMethod();
    entry.url = requestURL.absoluteString();
    entry.contentType = headerValue(requestHeaders(), "Content-Type").value_or("");
    std::optional<core::Bytes> body = postBody();
    if (!body) {
        if (const std::string file = postBodyFilePath(); !file.empty())
            body = core::FileSystem::readFile(file);
    }
    if (body)
        entry.body.assign(body->begin(), body->end());
    SentRequestLog::recordSent(std::move(entry));
}

void HTTPRequest::markAsFinished() {
    SentRequestLog::recordEnded(m_sentOrder, m_responseStatusCode.load());
    setState(State::Done);
    removeTemporaryBodyFiles();
    if (isFinished())
        return;
    m_inProgress = false;
    core::Operation::finish();
}

void HTTPRequest::useDataFromCache() {
    std::shared_ptr<CacheDelegate> cache = downloadCache().lock();
    std::optional<core::Url> requestURL = url();
    if (!cache || !requestURL)
        return;
    core::Value headers = cache->cachedResponseHeadersForURL(*requestURL);
    std::string dataPath = cache->pathToCachedResponseDataForURL(*requestURL);
    std::shared_ptr<HTTPRequest> main = mainRequest();
    HTTPRequest& target = main ? *main : *this;
    if (headers.isDictionary() && !dataPath.empty()) {
        m_responseStatusCode = headers["X-HTTPRequest-Response-Status-Code"].intValue();
        m_didUseCachedResponse = true;
        {
            std::lock_guard guard(target.m_fieldLock);
            target.m_responseHeaders = headers;
        }
        if (target.downloadDestinationPath().empty()) {
            std::optional<core::Bytes> data = cache->cachedResponseDataForURL(*requestURL);
            target.m_body.setRawBody(data ? *data : core::Bytes());
        } else {
            target.setDownloadDestinationPath(dataPath);
        }
        std::int64_t length = headers["Content-Length"].longLongValue();
        target.m_contentLength = static_cast<std::uint64_t>(std::max<std::int64_t>(0, length));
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
        if (willRedirect()) {
            if (!willAskDelegateToConfirmRedirect())
                performRedirect();
            return;
        }
    }
    target.m_complete = true;
    target.m_downloadComplete = true;
    if (target.m_redirectCount == 0) {
        std::lock_guard guard(target.m_fieldLock);
        target.m_originalURL = target.m_url;
    }
    target.updateProgressIndicators();
    target.requestFinished();
    target.markAsFinished();
    if (main)
        markAsFinished();
}

// Download cache: the stored response answers this one (a 304, or a reply
// the cache holds as current), so the rest of it is never read. Its stream
// stops counting as network use and its connection is not used again.
void HTTPRequest::dropStreamForCachedResponse() {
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
    if (!m_didCreateTemporaryPostDataFile)
        return;
    // The outcome is reported already: a file that will not go is left
    // behind rather than turned into a second outcome.
    std::string bodyFile;
    std::string compressedFile;
    {
        std::lock_guard guard(m_fieldLock);
        bodyFile = std::exchange(m_postBodyFilePath, std::string());
        compressedFile = std::exchange(m_compressedPostBodyFilePath, std::string());
    }
    core::Error ignored;
    removeFileAtPath(bodyFile, &ignored);
    removeFileAtPath(compressedFile, &ignored);
    m_didCreateTemporaryPostDataFile = false;
}

// ===================================================================
// Failing and reporting
// ===================================================================

void HTTPRequest::failWithError(const core::Error& error) {
    m_complete = true;
    setState(State::Done);
    if (error.domain != HTTPRequestError::kDomain || (error.code != HTTPRequestError::kAuthentication &&
                                                      error.code != HTTPRequestError::kTooMuchRedirection)) {
        // The connection is not used again: its record leaves the pool.
        if (m_connectionInfo)
            HTTPConnectionPool::shared().remove(m_connectionInfo);
        destroyReadStream();
    }
    if (m_connectionCanBeReused && m_connectionInfo) {
        HTTPConnectionPool::shared().setExpires(
            m_connectionInfo, core::Clock::now().addingTimeInterval(persistentConnectionTimeoutSeconds()));
    }
    if (isCancelled() || hasError())
        return;
    if (std::shared_ptr<CacheDelegate> cache = downloadCache().lock()) {
        if ((cachePolicy() & CachePolicy::kFallbackToCacheIfLoadFails) &&
            cache->canUseCachedDataForRequest(*this)) {
            useDataFromCache();
            return;
        }
    }
    {
        std::lock_guard guard(m_fieldLock);
        m_error = error;
    }
    std::shared_ptr<HTTPRequest> reporting = self();
    if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
        std::lock_guard guard(main->m_fieldLock);
        main->m_error = error;
        reporting = main;
    }
    HTTPRequestReporter::onMainThread([reporting] { reporting->m_reporter.reportFailure(*reporting); });
    if (m_inProgress)
        markAsFinished();
}

void HTTPRequest::requestFinished() {
    if (!mayReport())
        return;
    std::shared_ptr<HTTPRequest> request = self();
    HTTPRequestReporter::onMainThread([request] { request->m_reporter.reportFinished(*request); });
}

bool HTTPRequest::mayReport() const {
    return !hasError() && !m_isHEADRequestForMainRequest;
}

// ===================================================================
// Progress
// ===================================================================

void HTTPRequest::updateProgressIndicators() {
    if (m_isHEADRequestForMainRequest)
        return;
    if (!showAccurateProgress() && (!m_complete || m_updatedProgress))
        return;
    updateUploadProgress();
    updateDownloadProgress();
}

void HTTPRequest::updateDownloadProgress() {
    if (responseHeaders().isNull() || m_needsRedirect)
        return;
    if (m_contentLength == 0 && !m_complete)
        return;
    std::uint64_t read = m_totalBytesRead + m_partialDownloadSize;
    std::uint64_t amount = 1;
    if (showAccurateProgress() && m_contentLength != 0)
        amount = read - m_lastBytesRead;
    else
        m_updatedProgress = true;
    if (amount == 0)
        return;
    std::uint64_t total = m_contentLength + m_partialDownloadSize;
    auto signedAmount = static_cast<std::int64_t>(amount);
    std::shared_ptr<HTTPRequest> request = self();
    m_reporter.sendProgress(request, ProgressTarget::Download,
                            [signedAmount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestDidReceiveBytes(request, signedAmount);
                            });
    m_reporter.updateProgressIndicator(request, ProgressTarget::Download, read, total);
    m_reporter.bytesReceived(amount, total);
    m_lastBytesRead = read;
}

void HTTPRequest::updateUploadProgress() {
    if (isCancelled() || m_totalBytesSent == 0)
        return;
    // The platform's send buffer swallows the first chunk at once: the first
    // count seen is taken as its size and left out of the progress.
    if (m_uploadBufferSize == 0 && m_totalBytesSent != m_postLength) {
        m_uploadBufferSize = m_totalBytesSent.load();
        incrementUploadSizeBy(-static_cast<std::int64_t>(m_uploadBufferSize.load()));
    }
    std::uint64_t amount = 1;
    if (showAccurateProgress()) {
        if (m_totalBytesSent != m_postLength && m_lastBytesSent == 0)
            return;
        amount = m_totalBytesSent - m_lastBytesSent;
    } else {
        m_updatedProgress = true;
    }
    if (amount == 0)
        return;
    auto signedAmount = static_cast<std::int64_t>(amount);
    std::shared_ptr<HTTPRequest> request = self();
    m_reporter.sendProgress(request, ProgressTarget::Upload,
                            [signedAmount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestDidSendBytes(request, signedAmount);
                            });
    std::uint64_t buffer = m_uploadBufferSize;
    std::uint64_t sent = m_totalBytesSent > buffer ? m_totalBytesSent - buffer : 0;
    std::uint64_t total = m_postLength > buffer ? m_postLength - buffer : 0;
    m_reporter.updateProgressIndicator(request, ProgressTarget::Upload, sent, total);
    m_reporter.bytesSent(amount, m_postLength.load());
}

void HTTPRequest::incrementDownloadSizeBy(std::int64_t amount) {
    m_reporter.sendProgress(self(), ProgressTarget::Download,
                            [amount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestIncrementDownloadSizeBy(request, amount);
                            });
    m_reporter.downloadSizeIncremented(amount);
}

void HTTPRequest::incrementUploadSizeBy(std::int64_t amount) {
    m_reporter.sendProgress(self(), ProgressTarget::Upload,
                            [amount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestIncrementUploadSizeBy(request, amount);
                            });
    m_reporter.uploadSizeIncremented(amount);
}

void HTTPRequest::removeUploadProgressSoFar() {
    auto amount = -static_cast<std::int64_t>(m_totalBytesSent.load());
    std::shared_ptr<HTTPRequest> request = self();
    m_reporter.sendProgress(request, ProgressTarget::Upload,
                            [amount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestDidSendBytes(request, amount);
                            });
    m_reporter.updateProgressIndicator(request, ProgressTarget::Upload, 0, m_postLength);
    m_reporter.bytesSent(static_cast<std::uint64_t>(amount), m_postLength.load());
}

// ===================================================================
// Throttling
// ===================================================================

bool HTTPRequest::isBandwidthThrottled() {
    return BandwidthThrottle::shared().isBandwidthThrottled();
}

unsigned long HTTPRequest::maxUploadReadLength() {
    return BandwidthThrottle::shared().maxUploadReadLength();
}

void HTTPRequest::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
    BandwidthThrottle::shared().incrementBandwidthUsedInLastSecond(bytes);
}

void HTTPRequest::performThrottling() {
    if (!m_readStream)
        return;
    BandwidthThrottle& throttle = BandwidthThrottle::shared();
    throttle.measureBandwidthUsage();
    if (throttle.isBandwidthThrottled()) {
        std::optional<core::Date> wakeUp = throttle.wakeUpTime();
        if (!wakeUp)
            return;
        bool sleeping = *wakeUp > core::Clock::now();
        if (sleeping && m_readStreamIsScheduled)
            unscheduleReadStream();
        else if (!sleeping && !m_readStreamIsScheduled)
            scheduleReadStream();
    } else if (!m_readStreamIsScheduled) {
        scheduleReadStream();
    }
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
    std::optional<std::string> encoding = headerValue(responseHeaders(), "Content-Encoding");
    return encoding && encoding->find("gzip") != std::string::npos;
}

std::optional<SharedBytes> HTTPRequest::responseData() const {
    return m_body.body(isResponseCompressed() && shouldWaitToInflateCompressedResponses(),
                       maxResponseBytesInMemory());
}

std::optional<std::string> HTTPRequest::responseString() const {
    std::optional<SharedBytes> data = responseData();
    if (!data)
        return std::nullopt;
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

void HTTPRequest::setRequestMethod(const std::string& method) {
    std::lock_guard lock(m_requestLock);
    bool hasBody = false;
    {
        std::lock_guard guard(m_fieldLock);
        hasBody = (m_postBody && !m_postBody->empty()) || !m_postBodyFilePath.empty();
    }
    std::lock_guard guard(m_optionsLock);
    m_options.requestMethod = method;
    if (method == "POST" || method == "PUT" || hasBody)
        m_options.shouldAttemptPersistentConnection = false;
}

std::shared_ptr<HTTPRequest> HTTPRequest::mainRequest() const {
    return m_mainRequest.lock();
}

std::string HTTPRequest::authenticationScheme() const {
    std::lock_guard guard(m_fieldLock);
    return m_authenticationScheme;
}

// ===================================================================
// Authentication
// ===================================================================

std::recursive_mutex& HTTPRequest::authenticationLock() {
    static std::recursive_mutex& lock = *new std::recursive_mutex();
    return lock;
}

std::string HTTPRequest::authenticationRealm() const {
    std::lock_guard guard(m_fieldLock);
    return m_authenticationRealm;
}

std::string HTTPRequest::proxyAuthenticationScheme() const {
    std::lock_guard guard(m_fieldLock);
    return m_proxyAuthenticationScheme;
}

std::string HTTPRequest::proxyAuthenticationRealm() const {
    std::lock_guard guard(m_fieldLock);
    return m_proxyAuthenticationRealm;
}

core::Value HTTPRequest::requestCredentials() const {
    std::lock_guard guard(m_fieldLock);
    return m_requestCredentials;
}

core::Value HTTPRequest::proxyCredentials() const {
    std::lock_guard guard(m_fieldLock);
    return m_proxyCredentials;
}

core::Value HTTPRequest::findCredentials() {
    std::optional<core::Url> requestURL = url();
    std::string user;
    std::string secret;
    if (requestURL) {
        user = requestURL->user();
        secret = requestURL->password();
    }
    if (user.empty() || secret.empty()) {
        if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
            user = main->username();
            secret = main->password();
        }
    }
    if (user.empty() || secret.empty()) {
        user = username();
        secret = password();
    }
    if ((user.empty() || secret.empty()) && useKeychainPersistence() && requestURL) {
        core::Value saved = savedCredentialsForHost(requestURL->host(),
                                                    requestURL->port().value_or(defaultPortFor(*requestURL)),
                                                    requestURL->scheme(), authenticationRealm());
        if (isComplete(saved)) {
            user = saved[Auth::kCredentialsUsername].asString();
            secret = saved[Auth::kCredentialsPassword].asString();
        }
    }
    std::optional<std::string> accountDomain;
    if (m_requestAuthentication && m_requestAuthentication->requiresAccountDomain()) {
        accountDomain = domain();
        if (accountDomain->empty()) {
            if (auto split = splitDomainUser(user)) {
                accountDomain = split->first;
                user = split->second;
            }
        }
    }
    core::Value credentials = credentialsDictionary(user, secret, accountDomain);
    return isComplete(credentials) ? credentials : core::Value();
}

core::Value HTTPRequest::findProxyCredentials() {
    std::string user;
    std::string secret;
    if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
        user = main->proxyUsername();
        secret = main->proxyPassword();
    }
    if (user.empty() || secret.empty()) {
        user = proxyUsername();
        secret = proxyPassword();
    }
    if ((user.empty() || secret.empty()) && proxyAuthenticationScheme() == Auth::kSchemeNTLM) {
        user = username();
        secret = password();
    }
    if (user.empty() || secret.empty()) {
        core::Value saved =
            savedCredentialsForProxy(proxyHost(), proxyPort(), "", proxyAuthenticationRealm());
        if (isComplete(saved)) {
            user = saved[Auth::kCredentialsUsername].asString();
            secret = saved[Auth::kCredentialsPassword].asString();
        }
    }
    std::optional<std::string> accountDomain;
    if (m_proxyAuthentication && m_proxyAuthentication->requiresAccountDomain()) {
        accountDomain = proxyDomain();
        if (accountDomain->empty()) {
            if (auto split = splitDomainUser(user)) {
                accountDomain = split->first;
                user = split->second;
            } else {
                accountDomain = domain();
            }
        }
    }
    core::Value credentials = credentialsDictionary(user, secret, accountDomain);
    return isComplete(credentials) ? credentials : core::Value();
}

core::Value HTTPRequest::findSessionAuthenticationCredentials() {
    std::optional<core::Url> requestURL = url();
    if (!requestURL)
        return core::Value();
    const std::string realm = authenticationRealm();
    const std::string user = username();
    const std::string secret = password();
    const std::string text = requestURL->absoluteString();
    core::Value closeMatch;
    for (const core::Value& entry : SessionStore::shared().sessionCredentialsStore()) {
        std::optional<core::Url> entryURL =
            entry[kEntryURL].isString() ? core::Url::parse(entry[kEntryURL].asString()) : std::nullopt;
        if (!entryURL)
            continue;
        bool exact = entry[kEntryURL].asString() == text;
        if (!exact) {
            if (!closeMatch.isNull())
                continue;
            // Only the server the entry was made for: same host, port and scheme.
            if (!core::text::equalsIgnoringCase(entryURL->host(), requestURL->host()) ||
                entryURL->port() != requestURL->port() ||
                !core::text::equalsIgnoringCase(entryURL->scheme(), requestURL->scheme()))
                continue;
        }
        if (!realm.empty() && entry[kEntryRealm].isString() && entry[kEntryRealm].asString() != realm)
            continue;
        if (!user.empty() && !secret.empty()) {
            const core::Value& stored = entry[kEntryCredentials];
            if (stored[Auth::kCredentialsUsername] != core::Value(user) ||
                stored[Auth::kCredentialsPassword] != core::Value(secret))
                continue;
        }
        if (exact)
            return entry;
        closeMatch = entry;
    }
    return closeMatch;
}

core::Value HTTPRequest::findSessionProxyAuthenticationCredentials() {
    const std::string host = proxyHost();
    const int port = proxyPort();
    for (const core::Value& entry : SessionStore::shared().sessionProxyCredentialsStore()) {
        if (entry[kEntryHost].isString() && entry[kEntryHost].asString() == host &&
            entry[kEntryPort].isNumber() && entry[kEntryPort].intValue() == port)
            return entry;
    }
    return core::Value();
}

bool HTTPRequest::applyCredentials(const core::Value& credentials) {
    return applyCredentials(credentials, false);
}

bool HTTPRequest::applyProxyCredentials(const core::Value& credentials) {
    return applyCredentials(credentials, true);
}

bool HTTPRequest::applyCredentials(const core::Value& credentials, bool proxy) {
    ++(proxy ? m_proxyAuthenticationRetryCount : m_authenticationRetryCount);
    std::shared_ptr<Auth> authentication = proxy ? m_proxyAuthentication : m_requestAuthentication;
    if (credentials.isNull() || !authentication || !m_request)
        return false;
    SessionStore& store = SessionStore::shared();
    if (!authentication->applyCredentials(*m_request, credentials)) {
        if (proxy)
            store.removeProxyAuthenticationCredentialsFromSessionStore(credentials);
        else
            store.removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    const bool keychain = useKeychainPersistence();
    const bool session = useSessionPersistence();
    if (proxy) {
        if (keychain)
            saveProxyCredentialsToKeychain(credentials);
        if (session) {
            store.storeProxyAuthenticationCredentialsInSessionStore(
                core::Value::dictionary({{kEntryAuthentication, store.tokenForAuthentication(authentication)},
                                         {kEntryCredentials, credentials},
                                         {kEntryHost, proxyHost()},
                                         {kEntryPort, static_cast<std::int64_t>(proxyPort())},
                                         {kEntryScheme, proxyAuthenticationScheme()}}));
        }
        std::lock_guard guard(m_fieldLock);
        m_proxyCredentials = credentials;
        return true;
    }
    if (keychain)
        saveCredentialsToKeychain(credentials);
    std::optional<core::Url> requestURL = url();
    if (session && requestURL) {
        core::Value entry =
            core::Value::dictionary({{kEntryAuthentication, store.tokenForAuthentication(authentication)},
                                     {kEntryCredentials, credentials},
                                     {kEntryURL, requestURL->absoluteString()},
                                     {kEntryScheme, authenticationScheme()}});
        if (std::string realm = authenticationRealm(); !realm.empty())
            entry.set(kEntryRealm, realm);
        store.storeAuthenticationCredentialsInSessionStore(entry);
    }
    std::lock_guard guard(m_fieldLock);
    m_requestCredentials = credentials;
    return true;
}

void HTTPRequest::saveCredentialsToKeychain(const core::Value& credentials) {
    std::optional<core::Url> requestURL = url();
    if (requestURL)
        saveCredentials(credentials, requestURL->host(),
                        requestURL->port().value_or(defaultPortFor(*requestURL)), requestURL->scheme(),
                        authenticationRealm());
}

void HTTPRequest::saveProxyCredentialsToKeychain(const core::Value& credentials) {
    saveCredentialsForProxy(credentials, proxyHost(), proxyPort(), proxyAuthenticationRealm());
}

void HTTPRequest::attemptToApplyCredentialsAndResume() {
    std::lock_guard lock(m_requestLock);
    if (hasError() || isCancelled())
        return;
    if (m_authenticationNeeded == 2) {
        attemptToApplyProxyCredentialsAndResume();
        return;
    }
    resumeAfterChallenge(false);
}

void HTTPRequest::attemptToApplyProxyCredentialsAndResume() {
    std::lock_guard lock(m_requestLock);
    if (hasError() || isCancelled())
        return;
    if (m_authenticationNeeded == 1) {
        attemptToApplyCredentialsAndResume();
        return;
    }
    resumeAfterChallenge(true);
}

void HTTPRequest::resumeAfterChallenge(bool proxy) {
    std::shared_ptr<Auth>& authentication = proxy ? m_proxyAuthentication : m_requestAuthentication;
    const char* applyFailure =
        proxy ? "Failed to apply proxy credentials to request" : "Failed to apply credentials to request";
    std::shared_ptr<net::HttpMessage> head = m_readStream ? m_readStream->responseHeader() : nullptr;
    if (!authentication) {
        if (head)
            authentication = Auth::createFromResponse(*head);
        if (authentication && authentication->isProxy() != proxy)
            authentication.reset();
        if (!authentication) {
            cancelLoad();
            failWithError(makeError(HTTPRequestError::kInternalErrorWhileApplyingCredentials,
                                    "Failed to get authentication object from response headers"));
            return;
        }
        std::lock_guard guard(m_fieldLock);
        (proxy ? m_proxyAuthenticationScheme : m_authenticationScheme) = authentication->method();
    } else if (head && head->statusCode() == (proxy ? 407 : 401)) {
        // A later challenge of the same exchange: after credentials were
        // sent it tells whether they were taken.
        int& stale = proxy ? m_staleProxyNonceChallenges : m_staleNonceChallenges;
        stale = authentication->updateFromResponse(*head) ? stale + 1 : 0;
        if (stale >= kMaxStaleNonceChallengesInARow) {
            cancelLoad();
            failWithError(authenticationError());
            return;
        }
    }
    {
        std::optional<std::string> realm =
            authentication->requiresAccountDomain() ? std::nullopt : authentication->realm();
        std::lock_guard guard(m_fieldLock);
        (proxy ? m_proxyAuthenticationRealm : m_authenticationRealm) = realm.value_or(std::string());
    }
    const bool sessionPersistence = useSessionPersistence();
    auto applySessionEntry = [&]() {
        if (!sessionPersistence)
            return false;
        core::Value entry =
            proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
        return !entry.isNull() && applyCredentials(entry[kEntryCredentials], proxy);
    };
    // Hands the question out; false when nobody can be asked.
    auto ask = [&]() {
        m_waitingForCredentials = proxy ? 2 : 1;
        if (willAskDelegateForCredentials(proxy) || showAuthenticationDialog(proxy))
            return true;
        m_waitingForCredentials = 0;
        return false;
    };

    core::Error why;
    if (!authentication->isValid(&why)) {
        authentication.reset();
        if (why.domain == Auth::kErrorDomain &&
            (why.code == Auth::kErrorBadUserName || why.code == Auth::kErrorBadPassword)) {
            std::unique_lock auth(authenticationLock());
            core::Value refused;
            {
                std::lock_guard guard(m_fieldLock);
                std::swap(refused, proxy ? m_proxyCredentials : m_requestCredentials);
            }
            if (proxy)
                SessionStore::shared().removeProxyAuthenticationCredentialsFromSessionStore(refused);
            else
                SessionStore::shared().removeAuthenticationCredentialsFromSessionStore(refused);
            if (hasError() || isCancelled())
                return;
            if (applySessionEntry()) {
                auth.unlock();
                startRequest();
                return;
            }
            {
                std::lock_guard guard(m_fieldLock);
                m_lastActivityTime.reset();
            }
            if (ask())
                return;
        }
        cancelLoad();
        failWithError(authenticationError());
        return;
    }

    // The challenged connection is not used again for this attempt.
    cancelLoad();
    core::Value applied = proxy ? proxyCredentials() : requestCredentials();
    if (!applied.isNull()) {
        const int count = proxy ? m_proxyAuthenticationRetryCount.load() : m_authenticationRetryCount.load();
        const bool ntlm = authentication->method() == Auth::kSchemeNTLM;
        if (!(ntlm && count > 1) && applyCredentials(applied, proxy)) {
            startRequest();
            return;
        }
        if (ntlm && count == 2)
            failWithError(authenticationError());
        else
            failWithError(makeError(HTTPRequestError::kInternalErrorWhileApplyingCredentials, applyFailure));
        return;
    }
    if (!authentication->requiresUserNameAndPassword()) {
        // Nothing this request could supply answers such a challenge; it
        // ends as one that found no credentials.
        failWithError(authenticationError());
        return;
    }
    std::unique_lock auth(authenticationLock());
    if (hasError() || isCancelled())
        return;
    if (applySessionEntry()) {
        auth.unlock();
        startRequest();
        return;
    }
    core::Value found = proxy ? findProxyCredentials() : findCredentials();
    if (!found.isNull()) {
        auth.unlock();
        if (applyCredentials(found, proxy))
            startRequest();
        else
            failWithError(makeError(HTTPRequestError::kInternalErrorWhileApplyingCredentials, applyFailure));
        return;
    }
    if (ask())
        return;
    failWithError(authenticationError());
}

bool HTTPRequest::willAskDelegateForCredentials(bool proxy) {
    if (m_isSynchronous || !m_reporter.asksForCredentials(proxy))
        return false;
    std::weak_ptr<HTTPRequest> weak = self();
    core::RunLoop::performOnMain([weak, proxy] {
        std::shared_ptr<HTTPRequest> request = weak.lock();
        // A request that stopped waiting (cancelled, answered) is not asked.
        if (request && request->m_waitingForCredentials == (proxy ? 2 : 1) && !request->isCancelled())
            request->m_reporter.askForCredentials(*request, proxy);
    });
    return true;
}

bool HTTPRequest::showAuthenticationDialog(bool proxy) {
    if (m_isSynchronous)
        return false;
    if (!(proxy ? shouldPresentProxyAuthenticationDialog() : shouldPresentAuthenticationDialog()))
        return false;
    DialogPresenter presenter = dialogPresenter();
    if (!presenter)
        return false;
    std::shared_ptr<HTTPRequest> request = self();
    if (core::RunLoop::isMainThread())
        presenter(request);
    else
        core::RunLoop::performOnMain([presenter, request] { presenter(request); });
    return true;
}

void HTTPRequest::retryUsingSuppliedCredentials() {
    std::weak_ptr<HTTPRequest> weak = self();
    performOnRequestThread([weak] {
        std::shared_ptr<HTTPRequest> request = weak.lock();
        if (!request)
            return;
        std::lock_guard lock(request->m_requestLock);
        // Only a request that waits for an answer takes one: a late or second
        // answer, or one for a request that ended, changes nothing.
        if (request->m_waitingForCredentials.exchange(0) == 0 || request->isCancelled() ||
            request->hasError())
            return;
        if (request->m_request)
            request->attemptToApplyCredentialsAndResume();
        else
            request->main();
    });
}

void HTTPRequest::cancelAuthentication() {
    std::weak_ptr<HTTPRequest> weak = self();
    performOnRequestThread([weak] {
        if (std::shared_ptr<HTTPRequest> request = weak.lock())
            request->failAuthentication();
    });
}

void HTTPRequest::failAuthentication() {
    std::lock_guard lock(m_requestLock);
    if (m_waitingForCredentials.exchange(0) == 0 || isCancelled() || hasError())
        return;
    cancelLoad();
    failWithError(authenticationError());
}

void HTTPRequest::forgetAuthenticationForNewOrigin() {
    m_requestAuthentication.reset();
    std::lock_guard guard(m_fieldLock);
    m_requestCredentials = core::Value();
    m_authenticationScheme.clear();
    m_authenticationRealm.clear();
}

HTTPRequest::DialogPresenter& HTTPRequest::dialogPresenterStorage() {
    static DialogPresenter& presenter = *new DialogPresenter();
    return presenter;
}

std::mutex& HTTPRequest::dialogPresenterLock() {
    static std::mutex& lock = *new std::mutex();
    return lock;
}

HTTPRequest::DialogPresenter HTTPRequest::dialogPresenter() {
    std::lock_guard guard(dialogPresenterLock());
    return dialogPresenterStorage();
}

void HTTPRequest::setAuthenticationDialogPresenter(DialogPresenter presenter) {
    std::lock_guard guard(dialogPresenterLock());
    dialogPresenterStorage() = std::move(presenter);
}

namespace {

core::Value credentialValue(const std::optional<device::UrlCredential>& credential) {
    if (!credential)
        return core::Value();
    return core::Value::dictionary(
        {{Auth::kCredentialsUsername, credential->user}, {Auth::kCredentialsPassword, credential->password}});
}

void saveToStore(const core::Value& credentials, const device::ProtectionSpace& space) {
    if (!isComplete(credentials))
        return;
    device::UrlCredentialStorage::shared().setDefaultCredential(
        {credentials[Auth::kCredentialsUsername].asString(),
         credentials[Auth::kCredentialsPassword].asString(), device::UrlCredential::Persistence::Permanent},
        space);
}

} // namespace

void HTTPRequest::saveCredentials(const core::Value& credentials, const std::string& host, int port,
                                  const std::string& protocol, const std::string& realm) {
    saveToStore(credentials, device::ProtectionSpace::server(host, port, protocol, realm));
}

void HTTPRequest::saveCredentialsForProxy(const core::Value& credentials, const std::string& host, int port,
                                          const std::string& realm) {
    saveToStore(credentials, device::ProtectionSpace::httpProxy(host, port, realm));
}

core::Value HTTPRequest::savedCredentialsForHost(const std::string& host, int port,
                                                 const std::string& protocol, const std::string& realm) {
    return credentialValue(device::UrlCredentialStorage::shared().defaultCredential(
        device::ProtectionSpace::server(host, port, protocol, realm)));
}

core::Value HTTPRequest::savedCredentialsForProxy(const std::string& host, int port, const std::string&,
                                                  const std::string& realm) {
    return credentialValue(device::UrlCredentialStorage::shared().defaultCredential(
        device::ProtectionSpace::httpProxy(host, port, realm)));
}

void HTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                           const std::string& realm) {
    device::UrlCredentialStorage::shared().removeDefaultCredential(
        device::ProtectionSpace::server(host, port, protocol, realm));
}

void HTTPRequest::removeCredentialsForProxy(const std::string& host, int port, const std::string& realm) {
    device::UrlCredentialStorage::shared().removeDefaultCredential(
        device::ProtectionSpace::httpProxy(host, port, realm));
}

// ===================================================================
// Class-wide state and helpers
// ===================================================================

core::OperationQueue& HTTPRequest::sharedQueue() {
    // Never destroyed: requests may still be running while the process exits.
    static core::OperationQueue& queue = []() -> core::OperationQueue& {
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
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
    return FileMimeTypes::mimeTypeForExtension(extension);
}

std::string HTTPRequest::base64forData(const core::Bytes& data) {
    return Base64::encode(data);
}

std::optional<core::Date> HTTPRequest::dateFromRFC1123String(std::string_view text) {
    return core::dates::dateFromRfc1123String(text);
}

void HTTPRequest::parseMimeType(std::string* mimeType, std::uint32_t* encoding,
                                std::string_view contentType) {
    ResponseHeaderRules::ContentType parsed = ResponseHeaderRules::parseContentType(contentType);
    if (mimeType)
        *mimeType = parsed.mimeType;
    if (encoding && parsed.encoding)
        *encoding = *parsed.encoding;
}

// The shared errors are never destroyed: a request on the network thread can
// still report one while the process exits.
const core::Error& HTTPRequest::requestTimedOutError() {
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
