#pragma once

#include "core/Bytes.h"
#include "core/Date.h"
#include "core/Error.h"
#include "core/Operation.h"
#include "core/Url.h"
#include "core/Value.h"
#include "foundation/http/RequestThrottle.h"
#include "net/Cookie.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace core {
class OperationQueue;
class RunLoop;
class RunLoopSource;
class Timer;
} // namespace core

namespace net {
class ClientIdentity;
class HttpMessage;
class HttpReadStream;
class InputStream;
class OutputStream;
} // namespace net

namespace lirvo {

class CacheDelegate;
class DataDecompressor;
class HTTPRequestDelegate;
class ProgressDelegate;
struct HTTPConnectionRecord;

// One HTTP request and its response, as an operation.
//
// A caller makes a request for a URL, sets its options (method, headers,
// body, time-out, delegate, blocks, user info) and either hands it to the
// engine's shared queue (startAsynchronous: it then runs on the one network
// thread) or runs it on its own thread (startSynchronous). Whatever thread
// runs it, every callback (delegate, queue object, progress delegates,
// blocks) arrives on the main thread, and a request that is started ends
// with exactly one outcome: requestFinished or requestFailed - none at all
// once clearDelegatesAndCancel was called.
//
// Delegates are held weakly: one that is gone is never called.
//
// Threads: options are set before the request starts. The stream work runs
// on the request's thread (the network thread, or the caller's thread for a
// synchronous request) under the request's own recursive lock; cancel and
// redirectToURL hand their work to that thread and never wait.
class HTTPRequest : public core::Operation, public RequestThrottle {
protected:
    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };

public:
    // ---- constants ----
    static constexpr const char* kSynchronousRunLoopMode = "HTTPRequestRunLoopMode";
    static constexpr double kDefaultTimeOutSeconds = 10.0;
    static constexpr double kDefaultPersistentConnectionTimeoutSeconds = 60.0;
    static constexpr double kStatusCheckIntervalSeconds = 0.25;
    // Redirects followed before the request fails with code 9.
    static constexpr int kMaximumRedirects = 5;
    static constexpr std::size_t kBodyFileChunkBytes = 262144;
    static constexpr int kSharedQueueWidth = 4;
    // Stream events the request listens to: bytes available, error, end.
    static constexpr unsigned kStreamEventMask = 2 | 8 | 16;
    static constexpr const char* kProxyTypeHTTP = "HTTP";
    static constexpr const char* kProxyTypeHTTPS = "HTTPS";
    static constexpr const char* kProxyTypeSOCKS = "SOCKS";
    static constexpr const char* kAuthenticationSchemeBasic = "Basic";
    // The most a request holds of a response body in memory, raw or
    // inflated, unless told otherwise (bytes). Bodies streamed to a file or
    // handed to a data delegate are not held.
    static constexpr std::uint64_t kDefaultMaxResponseBytesInMemory = 32 * 1024 * 1024;
    // Read per stream event while a gzip body is inflated as it arrives: deflate
    // expands at most about 1032 times, so one event never makes more than
    // about 16 MB, whatever the body claims (bytes).
    static constexpr std::size_t kInflatingChunkBytes = 16384;

    // ---- selectors and blocks ----
    // A delegate may take the first six messages under other names of the
    // same shape: each selector is a call on the delegate. Unset, the
    // delegate's own message of that name is sent.
    using RequestSelector = std::function<void(HTTPRequestDelegate&, HTTPRequest&)>;
    using HeadersSelector = std::function<void(HTTPRequestDelegate&, HTTPRequest&, const core::Value&)>;
    using RedirectSelector = std::function<void(HTTPRequestDelegate&, HTTPRequest&, const core::Url&)>;
    using DataSelector = std::function<void(HTTPRequestDelegate&, HTTPRequest&, const core::Bytes&)>;

    using BasicBlock = std::function<void()>;
    using HeadersBlock = std::function<void(const core::Value& headers)>;
    using ProgressBlock = std::function<void(std::uint64_t amount, std::uint64_t total)>;
    using SizeBlock = std::function<void(std::int64_t amount)>;
    using DataBlock = std::function<void(const core::Bytes& data)>;

    // ---- making requests ----
    static std::shared_ptr<HTTPRequest> requestWithURL(std::optional<core::Url> url);
    // A text that is not a URL makes a request without one, which fails with
    // code 5 when started.
    static std::shared_ptr<HTTPRequest> requestWithURL(std::string_view url);
    static std::shared_ptr<HTTPRequest>
    requestWithURL(std::optional<core::Url> url, std::shared_ptr<CacheDelegate> cache, int cachePolicy = 0);

    HTTPRequest(ConstructorKey, std::optional<core::Url> url);
    ~HTTPRequest() override;
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    // A request of the same class for the same URL that asks for the head
    // only, for this request (a queue learns a download's size with it).
    std::shared_ptr<HTTPRequest> HEADRequest();
    // A fresh, unstarted request with this one's configuration (no response,
    // queue, blocks or cache settings).
    std::shared_ptr<HTTPRequest> copy() const;

    // ---- running ----
    // Hands the request to the shared queue and returns at once.
    void startAsynchronous();
    // Runs the request on the calling thread and returns once it is complete.
    void startSynchronous();
    // Called by the queue: the main work then runs on the network thread.
    void start() override;
    // The main work: prepares the request and sends it.
    void main() override;
    bool isConcurrent() const override { return true; }
    // start() only hands the request to the network thread, so a queue may
    // call it on whichever thread frees the slot.
    bool startsOnAnyThread() const override { return true; }
    bool isExecuting() const override { return m_inProgress.load(); }
    bool isCancelled() const override;
    // Fails the request with code 4 on its thread, unless it is over already.
    void cancel() override;
    // Clears the delegates, queue object and blocks, then cancels: nothing is
    // reported any more.
    void clearDelegatesAndCancel();
    // Continues a redirect the delegate was asked to confirm.
    void redirectToURL(const core::Url& url);

    // ---- request content ----
    void addRequestHeader(const std::string& name, const std::string& value);
    // The headers to send (a dictionary, null until the first one is added).
    core::Value requestHeaders() const;
    // Whether a header of that name (in any case) is set.
    bool hasRequestHeader(std::string_view name) const;
    void setRequestHeaders(core::Value headers);
    std::vector<net::Cookie> requestCookies() const;
    void setRequestCookies(std::vector<net::Cookie> cookies);
    void appendPostData(const core::Bytes& data);
    void appendPostDataFromFile(const std::string& path);
    void setPostBody(core::Bytes body);
    std::optional<core::Bytes> postBody() const;
    // Fixes the body, its length, "Content-Length" and the method.
    virtual void buildPostBody();
    void buildRequestHeaders();

    // ---- the response ----
    int responseStatusCode() const { return m_responseStatusCode.load(); }
    std::string responseStatusMessage() const;
    core::Value responseHeaders() const; // a dictionary, null until the head is read
    std::vector<net::Cookie> responseCookies() const;
    // The body as received (compressed while inflation waits); none when the
    // request kept no body (never started, delegate took it, file download).
    std::optional<core::Bytes> rawResponseData() const;
    // The body, inflated when it is gzip-encoded and inflation waited; none
    // when there is none or inflation fails.
    std::optional<core::Bytes> responseData() const;
    // The body decoded with responseEncoding; none without a body or when its
    // bytes are not valid in that encoding.
    std::optional<std::string> responseString() const;
    bool isResponseCompressed() const;
    std::optional<core::Error> error() const;
    std::uint64_t contentLength() const { return m_contentLength.load(); }
    std::uint64_t totalBytesRead() const { return m_totalBytesRead.load(); }
    std::uint64_t totalBytesSent() const { return m_totalBytesSent.load(); }
    std::uint64_t postLength() const { return m_postLength.load(); }
    std::uint64_t partialDownloadSize() const { return m_partialDownloadSize.load(); }
    bool didUseCachedResponse() const { return m_didUseCachedResponse.load(); }
    // The most bytes of response body the request held in memory at once:
    // the body kept so far plus the buffer of the piece being inflated.
    std::uint64_t peakResponseBytesInMemory() const { return m_peakResponseBytesInMemory.load(); }

    // ---- state ----
    bool complete() const { return m_complete.load(); }
    bool inProgress() const { return m_inProgress.load(); }
    bool downloadComplete() const { return m_downloadComplete.load(); }
    bool needsRedirect() const { return m_needsRedirect.load(); }
    int redirectCount() const { return m_redirectCount.load(); }
    int retryCount() const { return m_retryCount.load(); }
    // 0 none, 1 the server asks for credentials, 2 the proxy does.
    int authenticationNeeded() const { return m_authenticationNeeded.load(); }
    bool connectionCanBeReused() const { return m_connectionCanBeReused.load(); }
    bool readStreamIsScheduled() const { return m_readStreamIsScheduled.load(); }
    bool isSynchronous() const { return m_isSynchronous.load(); }
    void setSynchronous(bool synchronous) { m_isSynchronous = synchronous; }
    std::optional<core::Url> originalURL() const;
    std::optional<core::Url> redirectURL() const;
    std::optional<unsigned> requestID() const;
    // The "id" of the request's connection record, none without one.
    std::optional<int> connectionID() const;
    std::optional<core::Date> lastActivityTime() const;

    // ---- options ----
    std::optional<core::Url> url() const;
    // A different URL drops the prepared message and clears redirectURL.
    void setURL(std::optional<core::Url> url);
    std::string requestMethod() const;
    // "POST", "PUT" or a body switches persistent connections off.
    void setRequestMethod(const std::string& method);

    std::weak_ptr<HTTPRequestDelegate> delegate() const;
    void setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate);
    // The queue object (a request queue): gets the request's messages and its
    // progress under the fixed names. Held weakly.
    std::weak_ptr<HTTPRequestDelegate> queue() const;
    void setQueue(std::weak_ptr<HTTPRequestDelegate> queue);
    std::weak_ptr<ProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate);
    std::weak_ptr<ProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate);
    std::shared_ptr<HTTPRequest> mainRequest() const;

    double timeOutSeconds() const { return m_timeOutSeconds.load(); }
    void setTimeOutSeconds(double seconds) { m_timeOutSeconds = seconds; }
    int numberOfTimesToRetryOnTimeout() const { return m_numberOfTimesToRetryOnTimeout.load(); }
    void setNumberOfTimesToRetryOnTimeout(int times) { m_numberOfTimesToRetryOnTimeout = times; }
    bool shouldAttemptPersistentConnection() const { return m_shouldAttemptPersistentConnection.load(); }
    void setShouldAttemptPersistentConnection(bool attempt) { m_shouldAttemptPersistentConnection = attempt; }
    double persistentConnectionTimeoutSeconds() const { return m_persistentConnectionTimeoutSeconds.load(); }
    void setPersistentConnectionTimeoutSeconds(double seconds) {
        m_persistentConnectionTimeoutSeconds = seconds;
    }
    bool shouldRedirect() const { return m_shouldRedirect.load(); }
    void setShouldRedirect(bool redirect) { m_shouldRedirect = redirect; }
    bool shouldUseRFC2616RedirectBehaviour() const { return m_shouldUseRFC2616RedirectBehaviour.load(); }
    void setShouldUseRFC2616RedirectBehaviour(bool use) { m_shouldUseRFC2616RedirectBehaviour = use; }
    bool allowCompressedResponse() const { return m_allowCompressedResponse.load(); }
    void setAllowCompressedResponse(bool allow) { m_allowCompressedResponse = allow; }
    bool shouldWaitToInflateCompressedResponses() const {
        return m_shouldWaitToInflateCompressedResponses.load();
    }
    void setShouldWaitToInflateCompressedResponses(bool wait) {
        m_shouldWaitToInflateCompressedResponses = wait;
    }
    // A body kept in memory (raw, or inflated, also when responseData
    // inflates it) that would pass this many bytes fails the request with
    // code 12. Not applied to downloads into a file or to a data delegate.
    std::uint64_t maxResponseBytesInMemory() const { return m_maxResponseBytesInMemory.load(); }
    void setMaxResponseBytesInMemory(std::uint64_t bytes) { m_maxResponseBytesInMemory = bytes; }
    bool shouldCompressRequestBody() const { return m_shouldCompressRequestBody.load(); }
    void setShouldCompressRequestBody(bool compress) { m_shouldCompressRequestBody = compress; }
    // Platform string-encoding numbers (net::StringEncoding).
    std::uint32_t defaultResponseEncoding() const { return m_defaultResponseEncoding.load(); }
    void setDefaultResponseEncoding(std::uint32_t encoding) { m_defaultResponseEncoding = encoding; }
    std::uint32_t responseEncoding() const { return m_responseEncoding.load(); }
    void setResponseEncoding(std::uint32_t encoding) { m_responseEncoding = encoding; }
    bool useCookiePersistence() const { return m_useCookiePersistence.load(); }
    void setUseCookiePersistence(bool use) { m_useCookiePersistence = use; }
    bool useSessionPersistence() const { return m_useSessionPersistence.load(); }
    void setUseSessionPersistence(bool use) { m_useSessionPersistence = use; }
    bool useKeychainPersistence() const { return m_useKeychainPersistence.load(); }
    void setUseKeychainPersistence(bool use) { m_useKeychainPersistence = use; }
    bool shouldPresentCredentialsBeforeChallenge() const {
        return m_shouldPresentCredentialsBeforeChallenge.load();
    }
    void setShouldPresentCredentialsBeforeChallenge(bool present) {
        m_shouldPresentCredentialsBeforeChallenge = present;
    }
    bool shouldPresentAuthenticationDialog() const { return m_shouldPresentAuthenticationDialog.load(); }
    void setShouldPresentAuthenticationDialog(bool present) { m_shouldPresentAuthenticationDialog = present; }
    bool shouldPresentProxyAuthenticationDialog() const {
        return m_shouldPresentProxyAuthenticationDialog.load();
    }
    void setShouldPresentProxyAuthenticationDialog(bool present) {
        m_shouldPresentProxyAuthenticationDialog = present;
    }
    // Off only for this request's own stream: certificate checks stay on
    // for everything else in the process.
    bool validatesSecureCertificate() const { return m_validatesSecureCertificate.load(); }
    void setValidatesSecureCertificate(bool validates) { m_validatesSecureCertificate = validates; }
    bool useHTTPVersionOne() const { return m_useHTTPVersionOne.load(); }
    void setUseHTTPVersionOne(bool use) { m_useHTTPVersionOne = use; }
    bool showAccurateProgress() const { return m_showAccurateProgress.load(); }
    void setShowAccurateProgress(bool show) { m_showAccurateProgress = show; }
    bool shouldResetDownloadProgress() const { return m_shouldResetDownloadProgress.load(); }
    void setShouldResetDownloadProgress(bool reset) { m_shouldResetDownloadProgress = reset; }
    bool shouldResetUploadProgress() const { return m_shouldResetUploadProgress.load(); }
    void setShouldResetUploadProgress(bool reset) { m_shouldResetUploadProgress = reset; }
    bool allowResumeForFileDownloads() const { return m_allowResumeForFileDownloads.load(); }
    void setAllowResumeForFileDownloads(bool allow) { m_allowResumeForFileDownloads = allow; }
    bool shouldStreamPostDataFromDisk() const { return m_shouldStreamPostDataFromDisk.load(); }
    void setShouldStreamPostDataFromDisk(bool stream) { m_shouldStreamPostDataFromDisk = stream; }
    bool shouldContinueWhenAppEntersBackground() const {
        return m_shouldContinueWhenAppEntersBackground.load();
    }
    void setShouldContinueWhenAppEntersBackground(bool keepGoing) {
        m_shouldContinueWhenAppEntersBackground = keepGoing;
    }

    std::string downloadDestinationPath() const;
    void setDownloadDestinationPath(std::string path);
    std::string temporaryFileDownloadPath() const;
    void setTemporaryFileDownloadPath(std::string path);
    std::string temporaryUncompressedDataDownloadPath() const;
    void setTemporaryUncompressedDataDownloadPath(std::string path);
    std::string postBodyFilePath() const;
    void setPostBodyFilePath(std::string path);
    std::string compressedPostBodyFilePath() const;

    std::optional<std::string> userAgent() const;
    void setUserAgent(std::optional<std::string> userAgent);
    std::string username() const;
    void setUsername(std::string username);
    std::string password() const;
    void setPassword(std::string password);
    std::string domain() const;
    void setDomain(std::string domain);
    std::string proxyHost() const;
    void setProxyHost(std::string host);
    int proxyPort() const { return m_proxyPort.load(); }
    void setProxyPort(int port) { m_proxyPort = port; }
    std::string proxyType() const;
    void setProxyType(std::string type);
    std::string proxyUsername() const;
    void setProxyUsername(std::string username);
    std::string proxyPassword() const;
    void setProxyPassword(std::string password);
    std::string proxyDomain() const;
    void setProxyDomain(std::string domain);
    std::optional<core::Url> PACurl() const;
    void setPACurl(std::optional<core::Url> url);
    std::string authenticationScheme() const;
    std::shared_ptr<net::ClientIdentity> clientCertificateIdentity() const;
    void setClientCertificateIdentity(std::shared_ptr<net::ClientIdentity> identity);

    std::weak_ptr<CacheDelegate> downloadCache() const;
    void setDownloadCache(std::weak_ptr<CacheDelegate> cache);
    int cachePolicy() const { return m_cachePolicy.load(); }
    void setCachePolicy(int policy) { m_cachePolicy = policy; }
    int cacheStoragePolicy() const { return m_cacheStoragePolicy.load(); }
    void setCacheStoragePolicy(int policy) { m_cacheStoragePolicy = policy; }
    double secondsToCache() const { return m_secondsToCache.load(); }
    void setSecondsToCache(double seconds) { m_secondsToCache = seconds; }

    core::Value userInfo() const;
    void setUserInfo(core::Value userInfo);
    int tag() const { return m_tag.load(); }
    void setTag(int tag) { m_tag = tag; }
    // The run-loop mode the stream and the status timer run in.
    std::string runLoopMode() const;
    void setRunLoopMode(std::string mode);

    void setDidStartSelector(RequestSelector selector);
    void setDidReceiveResponseHeadersSelector(HeadersSelector selector);
    void setWillRedirectSelector(RedirectSelector selector);
    void setDidFinishSelector(RequestSelector selector);
    void setDidFailSelector(RequestSelector selector);
    void setDidReceiveDataSelector(DataSelector selector);

    // Blocks run on the main thread, after the delegate's message.
    void setStartedBlock(BasicBlock block);
    void setHeadersReceivedBlock(HeadersBlock block);
    // The success block (it takes the name the operation's own completion
    // block has; that one is not used by requests).
    void setCompletionBlock(BasicBlock block);
    void setFailedBlock(BasicBlock block);
    void setBytesReceivedBlock(ProgressBlock block);
    void setBytesSentBlock(ProgressBlock block);
    void setDownloadSizeIncrementedBlock(SizeBlock block);
    void setUploadSizeIncrementedBlock(SizeBlock block);
    void setDataReceivedBlock(DataBlock block);
    void setAuthenticationNeededBlock(BasicBlock block);
    void setProxyAuthenticationNeededBlock(BasicBlock block);
    void setRequestRedirectedBlock(BasicBlock block);

    // ---- the body stream's view of the throttle ----
    bool isBandwidthThrottled() override;
    unsigned long maxUploadReadLength() override;
    void incrementBandwidthUsedInLastSecond(unsigned long bytes) override;
    void performThrottling() override;

    // ---- class-wide state ----
    static core::OperationQueue& sharedQueue();
    static bool isNetworkInUse();
    static void setShouldUpdateNetworkActivityIndicator(bool update);
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);
    static void expirePersistentConnections();
    static std::shared_ptr<CacheDelegate> defaultCache();
    static void setDefaultCache(std::shared_ptr<CacheDelegate> cache);
    static std::optional<std::string> defaultUserAgentString();
    static void setDefaultUserAgentString(std::optional<std::string> userAgent);
    // Empties the session credentials and cookies and the default cache's
    // session entries.
    static void clearSession();
    static bool isBandwidthThrottledClassWide();
    static unsigned long maxBandwidthPerSecond();
    static void setMaxBandwidthPerSecond(unsigned long bytes);
    static unsigned long averageBandwidthUsedPerSecond();
    static void setShouldThrottleBandwidthForWWAN(bool throttle);
    static void throttleBandwidthForWWANUsingLimit(unsigned long bytes);

    // ---- helpers ----
    // None when no file is at the path; else the type for its extension.
    static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);
    static std::string base64forData(const core::Bytes& data);
    static std::optional<core::Date> dateFromRFC1123String(std::string_view text);
    // Background tasks do not exist on this platform.
    static bool isMultitaskingSupported() { return false; }
    // The MIME type and, when the header names a known charset, its encoding;
    // `encoding` is left alone otherwise.
    static void parseMimeType(std::string* mimeType, std::uint32_t* encoding, std::string_view contentType);

    // The errors made once and reported by every request.
    static const core::Error& requestTimedOutError();
    static const core::Error& authenticationError();
    static const core::Error& requestCancelledError();
    static const core::Error& unableToCreateRequestError();
    static const core::Error& tooMuchRedirectionError();

protected:
    // Fails the request (the first failure is the one reported).
    void failWithError(const core::Error& error);
    // A new, unconfigured request of the same class (subclasses make their own kind).
    virtual std::shared_ptr<HTTPRequest> makeBlankRequest(std::optional<core::Url> url) const;
    // For subclasses that copy their own configuration on top.
    virtual void copyConfigurationTo(HTTPRequest& copy) const;
    bool haveBuiltPostBody() const { return m_haveBuiltPostBody.load(); }
    void setupPostBody();
    std::shared_ptr<HTTPRequest> self();

    template <class Request> static std::shared_ptr<Request> makeRequest(std::optional<core::Url> url) {
        auto request = std::make_shared<Request>(ConstructorKey{}, std::move(url));
        request->m_downloadCache = defaultCache();
        return request;
    }

private:
    // Where one attempt of the exchange stands. The flags of the documented
    // life cycle (complete, inProgress, ...) are kept alongside for callers.
    enum class State {
        Idle,                         // not started, or between attempts
        Preparing,                    // the main work: body, message, headers
        ReadingHead,                  // stream open, response head not read yet
        ReadingBody,                  // head read, body arriving
        AwaitingRedirectConfirmation, // the delegate decides whether to follow
        Done,                         // complete: finished, failed or cancelled
    };

    struct Blocks {
        BasicBlock started;
        HeadersBlock headersReceived;
        BasicBlock completion;
        BasicBlock failure;
        ProgressBlock bytesReceived;
        ProgressBlock bytesSent;
        SizeBlock downloadSizeIncremented;
        SizeBlock uploadSizeIncremented;
        DataBlock dataReceived;
        BasicBlock authenticationNeeded;
        BasicBlock proxyAuthenticationNeeded;
        BasicBlock requestRedirected;
    };
    struct Selectors {
        RequestSelector didStart;
        HeadersSelector didReceiveResponseHeaders;
        RedirectSelector willRedirect;
        RequestSelector didFinish;
        RequestSelector didFail;
        DataSelector didReceiveData;
    };

    // The request's thread: the network thread, or the synchronous caller's.
    void performOnRequestThread(std::function<void()> block);
    void runRequestThreadBlocks();
    void cancelOnRequestThread();
    void releaseBlocksOnMainThread();

    // ---- sending ----
    void applyCookieHeader();
    void applyAuthorizationHeader();
    void addBasicAuthenticationHeader(const std::string& username, const std::string& password);
    void updatePartialDownloadSize();
    bool configureProxies();
    void startRequest();
    bool assignConnection();
    void setStatusTimer(std::shared_ptr<core::Timer> timer);
    void updateStatus();
    void checkRequestStatus();
    bool shouldTimeOut() const;
    void retryAfterTimeOut(std::unique_lock<std::recursive_mutex>& lock);
    void performRedirect();
    void continueConfirmedRedirect();
    void cancelLoad();

    // ---- reading ----
    void handleNetworkEvent(unsigned event);
    void readResponseHeaders();
    void parseStringEncodingFromHeaders();
    void readContentLength(HTTPRequest& target);
    void readKeepAlive();
    bool willRedirect();
    bool willAskDelegateToConfirmRedirect();
    void handleBytesAvailable();
    // Whether the body goes into rawResponseData (no data delegate, no file).
    bool bodyGoesToMemory();
    bool responseHasBody() const;
    void failResponseTooLarge();
    void notePeakResponseBytes(std::uint64_t bytes) const;
    // Inflates a waiting gzip body kept in memory, once; the code 12 error
    // when it is larger than the request may hold.
    std::optional<core::Error> inflateWaitingBody() const;
    bool writeToDownloadFile(const std::uint8_t* raw, std::size_t rawLength, const core::Bytes* inflated);
    void handleStreamComplete();
    std::optional<core::Error> moveDownloadIntoPlace();
    void handleStreamError();
    bool retryUsingNewConnection();
    void scheduleReadStream();
    void unscheduleReadStream();
    void destroyReadStream();
    void markAsFinished();
    void useDataFromCache();
    void storeResponseInDownloadCache(); // download cache: keeps a whole response
    void dropStreamForCachedResponse();  // download cache: a stored response answers instead
    void attemptToApplyCredentialsAndResume();
    bool removeTemporaryDownloadFile();
    bool removeTemporaryUncompressedDownloadFile();
    bool removeTemporaryUploadFile();
    bool removeTemporaryCompressedUploadFile();
    // The body files the engine made, once the request is over.
    void removeTemporaryBodyFiles();
    static bool removeFileAtPath(const std::string& path, core::Error* error);

    // ---- callbacks (on the main thread) ----
    void requestStarted();
    void requestRedirected();
    void requestReceivedResponseHeaders(core::Value headers);
    void requestWillRedirectToURL(core::Url url);
    void requestFinished();
    void reportFinished();
    void reportFailure();
    void passOnReceivedData(core::Bytes data);
    bool delegateTakesData();
    // Whether anyone is there to hear a callback that reports no outcome;
    // when nobody is, the trip to the main thread is saved.
    enum class Listener { Started, Headers, Redirected };
    bool hasListener(Listener listener) const;
    bool mayReport() const; // no error and not a head request made for another
    // Runs the block on the main thread: at once when already there, else queued.
    void onMainThread(std::function<void()> block);

    // ---- progress ----
    void updateProgressIndicators();
    void updateDownloadProgress();
    void updateUploadProgress();
    void incrementDownloadSizeBy(std::int64_t amount);
    void incrementUploadSizeBy(std::int64_t amount);
    void removeUploadProgressSoFar();
    enum class ProgressTarget { Upload, Download };
    bool hasProgressTarget(ProgressTarget target, bool includingQueue) const;
    void sendProgress(ProgressTarget target, std::function<void(ProgressDelegate&, HTTPRequest&)> message);
    void updateProgressIndicator(ProgressTarget target, std::uint64_t progress, std::uint64_t total);

    std::shared_ptr<HTTPRequestDelegate> lockedDelegate() const;
    std::shared_ptr<HTTPRequestDelegate> lockedQueue() const;
    bool hasError() const;
    void setState(State state) { m_state = state; }

    // The request's own recursive lock: the main work, event handling, the
    // status check, cancelling and the delegate accessors hold it.
    mutable std::recursive_mutex m_cancelledLock;
    // Guards the text, value and byte fields below; a leaf lock, never held
    // while calling out.
    mutable std::mutex m_fieldLock;

    // ---- options ----
    std::optional<core::Url> m_url;
    std::string m_requestMethod{"GET"};
    core::Value m_requestHeaders;
    std::vector<net::Cookie> m_requestCookies;
    std::atomic<double> m_timeOutSeconds{kDefaultTimeOutSeconds};
    std::atomic<int> m_numberOfTimesToRetryOnTimeout{0};
    std::atomic<bool> m_shouldAttemptPersistentConnection{true};
    std::atomic<double> m_persistentConnectionTimeoutSeconds{kDefaultPersistentConnectionTimeoutSeconds};
    std::atomic<bool> m_shouldRedirect{true};
    std::atomic<bool> m_shouldUseRFC2616RedirectBehaviour{false};
    std::atomic<bool> m_allowCompressedResponse{true};
    std::atomic<bool> m_shouldWaitToInflateCompressedResponses{true};
    std::atomic<bool> m_shouldCompressRequestBody{false};
    std::atomic<std::uint64_t> m_maxResponseBytesInMemory{kDefaultMaxResponseBytesInMemory};
    std::atomic<std::uint32_t> m_defaultResponseEncoding{5}; // ISO Latin-1
    std::atomic<std::uint32_t> m_responseEncoding{0};
    std::atomic<bool> m_useCookiePersistence{true};
    std::atomic<bool> m_useSessionPersistence{true};
    std::atomic<bool> m_useKeychainPersistence{false};
    std::atomic<bool> m_shouldPresentCredentialsBeforeChallenge{true};
    std::atomic<bool> m_shouldPresentAuthenticationDialog{false};
    std::atomic<bool> m_shouldPresentProxyAuthenticationDialog{true};
    std::atomic<bool> m_validatesSecureCertificate{true};
    std::atomic<bool> m_useHTTPVersionOne{false};
    std::atomic<bool> m_showAccurateProgress{true};
    std::atomic<bool> m_shouldResetDownloadProgress{true};
    std::atomic<bool> m_shouldResetUploadProgress{true};
    std::atomic<bool> m_allowResumeForFileDownloads{false};
    std::atomic<bool> m_shouldStreamPostDataFromDisk{false};
    std::atomic<bool> m_shouldContinueWhenAppEntersBackground{false};
    std::string m_downloadDestinationPath;
    std::string m_temporaryFileDownloadPath;
    std::string m_temporaryUncompressedDataDownloadPath;
    std::optional<std::string> m_userAgent;
    std::string m_username;
    std::string m_password;
    std::string m_domain;
    std::string m_proxyHost;
    std::atomic<int> m_proxyPort{0};
    std::string m_proxyType;
    std::string m_proxyUsername;
    std::string m_proxyPassword;
    std::string m_proxyDomain;
    std::optional<core::Url> m_PACurl;
    std::shared_ptr<net::ClientIdentity> m_clientCertificateIdentity;
    std::weak_ptr<CacheDelegate> m_downloadCache; // not owned: the cache outlives its requests
    std::atomic<int> m_cachePolicy{0};
    std::atomic<int> m_cacheStoragePolicy{0};
    std::atomic<double> m_secondsToCache{0};
    core::Value m_userInfo;
    std::atomic<int> m_tag{0};
    std::string m_runLoopMode;

    // Weak: a delegate, queue object or indicator that is gone is never called.
    std::weak_ptr<HTTPRequestDelegate> m_delegate;
    std::weak_ptr<HTTPRequestDelegate> m_queue;
    std::weak_ptr<ProgressDelegate> m_uploadProgressDelegate;
    std::weak_ptr<ProgressDelegate> m_downloadProgressDelegate;
    // The request this HEAD request stands for; not owned.
    std::weak_ptr<HTTPRequest> m_mainRequest;
    bool m_isHEADRequestForMainRequest{false}; // fixed when made
    Selectors m_selectors;                     // under m_cancelledLock
    Blocks m_blocks;                           // under m_cancelledLock

    // ---- the body ----
    std::optional<core::Bytes> m_postBody;
    std::optional<core::Bytes> m_compressedPostBody;
    std::string m_postBodyFilePath;
    std::string m_compressedPostBodyFilePath;
    std::atomic<bool> m_didCreateTemporaryPostDataFile{false};
    std::shared_ptr<net::OutputStream> m_postBodyWriteStream; // open while the body is written to its file
    std::shared_ptr<net::InputStream> m_postBodyReadStream;   // the body as the read stream sends it
    std::atomic<std::uint64_t> m_postLength{0};
    std::atomic<bool> m_haveBuiltPostBody{false};
    std::atomic<std::uint64_t> m_uploadBufferSize{0};

    // ---- the response ----
    core::Value m_responseHeaders;
    std::vector<net::Cookie> m_responseCookies;
    std::atomic<int> m_responseStatusCode{0};
    std::string m_responseStatusMessage;
    std::optional<core::Bytes> m_rawResponseData;
    // A waiting gzip body inflated once (at the end of the response, or when
    // first asked for) and kept; none when it did not inflate.
    mutable bool m_haveInflatedResponseData{false};
    mutable std::optional<core::Bytes> m_inflatedResponseData;
    mutable std::atomic<std::uint64_t> m_peakResponseBytesInMemory{0};
    std::atomic<std::uint64_t> m_contentLength{0};
    std::atomic<std::uint64_t> m_partialDownloadSize{0};
    std::atomic<std::uint64_t> m_totalBytesRead{0};
    std::atomic<std::uint64_t> m_totalBytesSent{0};
    std::atomic<std::uint64_t> m_lastBytesRead{0};
    std::atomic<std::uint64_t> m_lastBytesSent{0};
    std::unique_ptr<DataDecompressor> m_dataDecompressor;          // inflates chunks as they arrive
    std::shared_ptr<net::OutputStream> m_fileDownloadOutputStream; // the raw body's temporary file
    std::shared_ptr<net::OutputStream> m_inflatedFileDownloadOutputStream;
    std::atomic<bool> m_didUseCachedResponse{false};

    // ---- state ----
    State m_state{State::Idle}; // request thread only
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_inProgress{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_downloadComplete{false};
    std::atomic<bool> m_needsRedirect{false};
    std::atomic<bool> m_updatedProgress{false};
    std::atomic<bool> m_haveBuiltRequestHeaders{false};
    std::atomic<bool> m_readStreamIsScheduled{false};
    std::atomic<bool> m_connectionCanBeReused{false};
    std::atomic<bool> m_willRetryRequest{false};
    std::atomic<bool> m_isSynchronous{false};
    // A kept method after a redirect: the next send takes the cookies of the new URL.
    bool m_reapplyCookieHeader{false};
    std::optional<core::Error> m_error; // the first failure; set once
    std::atomic<int> m_redirectCount{0};
    std::atomic<int> m_retryCount{0};
    std::atomic<int> m_authenticationNeeded{0};
    std::optional<core::Url> m_redirectURL;
    std::optional<core::Url> m_originalURL;
    std::optional<core::Date> m_lastActivityTime;
    std::optional<unsigned> m_requestID;
    std::string m_authenticationScheme;
    std::shared_ptr<HTTPConnectionRecord> m_connectionInfo; // shared with the connection pool
    std::shared_ptr<net::HttpMessage> m_request;            // the message as built for this URL
    std::shared_ptr<net::HttpReadStream> m_readStream;      // the current attempt's stream
    std::shared_ptr<core::Timer> m_statusTimer;             // owned by the request's run loop too
    // The loop of the request's thread while it runs; not owned.
    std::weak_ptr<core::RunLoop> m_requestRunLoop;

    // Work handed to a synchronous request's own thread (cancel, redirect):
    // a source in the request's private mode, so it runs while the caller
    // waits for the request.
    std::atomic<bool> m_runningSynchronously{false};
    std::shared_ptr<core::RunLoopSource> m_requestThreadSource;
    std::mutex m_requestThreadBlocksLock;
    std::vector<std::function<void()>> m_requestThreadBlocks;
};

} // namespace lirvo
