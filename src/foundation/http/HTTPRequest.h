#pragma once

#include "core/Bytes.h"
#include "core/Date.h"
#include "core/Error.h"
#include "core/Operation.h"
#include "core/ThreadCheck.h"
#include "core/Url.h"
#include "core/Value.h"
#include "foundation/http/HTTPRequestOptions.h"
#include "foundation/http/HTTPRequestReporter.h"
#include "foundation/http/ProxyScriptRunner.h"
#include "foundation/http/ReceivedDataQueue.h"
#include "foundation/http/RequestThrottle.h"
#include "foundation/http/ResponseBodySink.h"
#include "foundation/http/SharedBytes.h"
#include "net/Cookie.h"
#include "net/HttpReadStream.h"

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
class HttpAuthentication;
class HttpMessage;
class InputStream;
class OutputStream;
} // namespace net

namespace lirvo {

class CacheDelegate;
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
// The request keeps the life cycle and the exchange's state machine; its
// settings are an HTTPRequestOptions value, its body goes through a
// ResponseBodySink and everything it tells the outside goes through an
// HTTPRequestReporter. Delegates are held weakly: one that is gone is never
// called.
//
// Threads: options are set before the request starts. The stream work runs
// on the request's thread (the network thread, or the caller's thread for a
// synchronous request) under the request lock; cancel and redirectToURL hand
// their work to that thread and never wait.
class HTTPRequest : public core::Operation, public RequestThrottle {
protected:
    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };

public:
    // ---- constants ----
    static constexpr const char* kSynchronousRunLoopMode = "HTTPRequestRunLoopMode";
    static constexpr double kDefaultTimeOutSeconds = HTTPRequestOptions::kDefaultTimeOutSeconds;
    static constexpr double kDefaultPersistentConnectionTimeoutSeconds =
        HTTPRequestOptions::kDefaultPersistentConnectionTimeoutSeconds;
    static constexpr double kStatusCheckIntervalSeconds = 0.25;
    // Redirects followed before the request fails with code 9.
    static constexpr int kMaximumRedirects = 5;
    static constexpr std::size_t kBodyFileChunkBytes = 262144; // read per step of appendPostDataFromFile
    static constexpr int kSharedQueueWidth = 4;
    // Stream events the request listens to: bytes available, error, end.
    static constexpr unsigned kStreamEventMask = net::StreamEvent::kHasBytesAvailable |
                                                 net::StreamEvent::kErrorOccurred |
                                                 net::StreamEvent::kEndEncountered;
    // Bytes read per stream event: more for a longer announced body, so that
    // large bodies are read in few events.
    static constexpr std::size_t kSmallChunkBytes = 16384;
    static constexpr std::size_t kMediumChunkBytes = 65536;
    static constexpr std::size_t kLargeChunkBytes = 262144;
    static constexpr const char* kProxyTypeHTTP = "HTTP";
    static constexpr const char* kProxyTypeHTTPS = "HTTPS";
    static constexpr const char* kProxyTypeSOCKS = "SOCKS";
    static constexpr const char* kAuthenticationSchemeBasic = "Basic";
    // The most a request holds of a response body in memory, raw or
    // inflated, unless told otherwise (bytes). Bodies streamed to a file or
    // handed to a data delegate are not held.
    static constexpr std::uint64_t kDefaultMaxResponseBytesInMemory =
        HTTPRequestOptions::kDefaultMaxResponseBytesInMemory;
    // Read per stream event while a gzip body is inflated as it arrives: deflate
    // expands at most about 1032 times, so one event never makes more than
    // about 16 MB, whatever the body claims (bytes).
    static constexpr std::size_t kInflatingChunkBytes = kSmallChunkBytes;

    // ---- selectors and blocks ----
    using RequestSelector = HTTPRequestReporter::RequestSelector;
    using HeadersSelector = HTTPRequestReporter::HeadersSelector;
    using RedirectSelector = HTTPRequestReporter::RedirectSelector;
    using DataSelector = HTTPRequestReporter::DataSelector;

    using BasicBlock = HTTPRequestReporter::BasicBlock;
    using HeadersBlock = HTTPRequestReporter::HeadersBlock;
    using ProgressBlock = HTTPRequestReporter::ProgressBlock;
    using SizeBlock = HTTPRequestReporter::SizeBlock;
    using DataBlock = HTTPRequestReporter::DataBlock;

    // ---- making requests ----
    static std::shared_ptr<HTTPRequest> requestWithURL(std::optional<core::Url> url);
    // A text that is not a URL makes a request without one, which fails with
    // code 5 when started.
    static std::shared_ptr<HTTPRequest> requestWithURL(std::string_view url);
    // Off: the request is not the app's own traffic (an outside library's
    // report) and neither shows the activity indicator nor counts for
    // isNetworkInUse(). Set before starting.
    void setCountsAsNetworkActivity(bool counts) { m_countsAsNetworkActivity = counts; }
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
    // The main work: prepares the request and sends it (request thread).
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
    // Once the response has ended every caller shares the one kept buffer;
    // asked for while the body still arrives, it is a copy of what came so far.
    std::optional<SharedBytes> rawResponseData() const;
    // The body, inflated when it is gzip-encoded and inflation waited; none
    // when there is none or inflation fails. Shared like rawResponseData
    // (the inflated body is made once and kept).
    std::optional<SharedBytes> responseData() const;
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
    std::uint64_t peakResponseBytesInMemory() const { return m_body.peakBytesInMemory(); }

    // ---- state ----
    bool complete() const { return m_complete.load(); }
    // Whether the request has gone out once (its head handed to the stream). Any thread. Once
    // cancel() has returned, the answer holds: a request cancelled before it went out never does.
    bool hasGoneOut() const { return m_goneOut.load(); }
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
    // Whether the running exchange has been silent past its time-out on the
    // clock as it stands: its own thread fails it at its next status check.
    // Safe from any thread.
    bool isTimeOutDue() const;

    // ---- options ----
    std::optional<core::Url> url() const;
    // A different URL drops the prepared message and clears redirectURL.
    void setURL(std::optional<core::Url> url);
    std::string requestMethod() const;
    // "POST", "PUT" or a body switches persistent connections off.
    void setRequestMethod(const std::string& method);

    std::weak_ptr<HTTPRequestDelegate> delegate() const { return m_reporter.delegate(); }
    void setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate) {
        m_reporter.setDelegate(std::move(delegate));
    }
    // The queue object (a request queue): gets the request's messages and its
    // progress under the fixed names. Held weakly.
    std::weak_ptr<HTTPRequestDelegate> queue() const { return m_reporter.queue(); }
    void setQueue(std::weak_ptr<HTTPRequestDelegate> queue) { m_reporter.setQueue(std::move(queue)); }
    std::weak_ptr<ProgressDelegate> uploadProgressDelegate() const {
        return m_reporter.uploadProgressDelegate();
    }
    void setUploadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate) {
        m_reporter.setUploadProgressDelegate(std::move(delegate));
    }
    std::weak_ptr<ProgressDelegate> downloadProgressDelegate() const {
        return m_reporter.downloadProgressDelegate();
    }
    void setDownloadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate) {
        m_reporter.setDownloadProgressDelegate(std::move(delegate));
    }
    std::shared_ptr<HTTPRequest> mainRequest() const;

    double timeOutSeconds() const { return option(&HTTPRequestOptions::timeOutSeconds); }
    void setTimeOutSeconds(double seconds) { setOption(&HTTPRequestOptions::timeOutSeconds, seconds); }
    int numberOfTimesToRetryOnTimeout() const {
        return option(&HTTPRequestOptions::numberOfTimesToRetryOnTimeout);
    }
    void setNumberOfTimesToRetryOnTimeout(int times) {
        setOption(&HTTPRequestOptions::numberOfTimesToRetryOnTimeout, times);
    }
    bool shouldAttemptPersistentConnection() const {
        return option(&HTTPRequestOptions::shouldAttemptPersistentConnection);
    }
    void setShouldAttemptPersistentConnection(bool attempt) {
        setOption(&HTTPRequestOptions::shouldAttemptPersistentConnection, attempt);
    }
    double persistentConnectionTimeoutSeconds() const {
        return option(&HTTPRequestOptions::persistentConnectionTimeoutSeconds);
    }
    void setPersistentConnectionTimeoutSeconds(double seconds) {
        setOption(&HTTPRequestOptions::persistentConnectionTimeoutSeconds, seconds);
    }
    // Whether the request may be sent a second time. The engine sends a
    // request again, once in its life and on a new connection, when the
    // kept-alive connection it went out on fails before any byte of a reply
    // (the server had dropped it while idle); a request that may not be sent
    // twice fails instead, and it takes an idle kept-alive connection only
    // when nothing waits on it. Unless set, a POST, a PUT or a request with a
    // body may not be sent twice, and others may; a caller whose request
    // changes something on the server turns it off whatever the method.
    bool allowsResend() const;
    void setAllowsResend(bool allows) {
        setOption(&HTTPRequestOptions::allowsResend, std::optional<bool>(allows));
    }
    bool shouldRedirect() const { return option(&HTTPRequestOptions::shouldRedirect); }
    void setShouldRedirect(bool redirect) { setOption(&HTTPRequestOptions::shouldRedirect, redirect); }
    bool shouldUseRFC2616RedirectBehaviour() const {
        return option(&HTTPRequestOptions::shouldUseRFC2616RedirectBehaviour);
    }
    void setShouldUseRFC2616RedirectBehaviour(bool use) {
        setOption(&HTTPRequestOptions::shouldUseRFC2616RedirectBehaviour, use);
    }
    bool allowCompressedResponse() const { return option(&HTTPRequestOptions::allowCompressedResponse); }
    void setAllowCompressedResponse(bool allow) {
        setOption(&HTTPRequestOptions::allowCompressedResponse, allow);
    }
    bool shouldWaitToInflateCompressedResponses() const {
        return option(&HTTPRequestOptions::shouldWaitToInflateCompressedResponses);
    }
    void setShouldWaitToInflateCompressedResponses(bool wait) {
        setOption(&HTTPRequestOptions::shouldWaitToInflateCompressedResponses, wait);
    }
    // A body kept in memory (raw, or inflated, also when responseData
    // inflates it) that would pass this many bytes fails the request with
    // code 12. Not applied to downloads into a file or to a data delegate.
    std::uint64_t maxResponseBytesInMemory() const {
        return option(&HTTPRequestOptions::maxResponseBytesInMemory);
    }
    void setMaxResponseBytesInMemory(std::uint64_t bytes) {
        setOption(&HTTPRequestOptions::maxResponseBytesInMemory, bytes);
    }
    // The ceiling of a gzip body inflated anywhere but in memory (a download
    // file, as it arrives or once it is whole, or the chunks a data delegate
    // takes): past it the request fails with code 12 and a partial file goes.
    // A few kilobytes of gzip may stand for gigabytes (1 GiB unless told).
    // A plain body handed to a data delegate is held to it too: its chunks
    // wait for the main thread just as inflated ones do.
    static constexpr std::uint64_t kDefaultMaxInflatedBytes = HTTPRequestOptions::kDefaultMaxInflatedBytes;
    std::uint64_t maxInflatedBytes() const { return option(&HTTPRequestOptions::maxInflatedBytes); }
    void setMaxInflatedBytes(std::uint64_t bytes) { setOption(&HTTPRequestOptions::maxInflatedBytes, bytes); }
    bool shouldCompressRequestBody() const { return option(&HTTPRequestOptions::shouldCompressRequestBody); }
    void setShouldCompressRequestBody(bool compress) {
        setOption(&HTTPRequestOptions::shouldCompressRequestBody, compress);
    }
    // Platform string-encoding numbers (net::StringEncoding).
    std::uint32_t defaultResponseEncoding() const {
        return option(&HTTPRequestOptions::defaultResponseEncoding);
    }
    void setDefaultResponseEncoding(std::uint32_t encoding) {
        setOption(&HTTPRequestOptions::defaultResponseEncoding, encoding);
    }
    std::uint32_t responseEncoding() const { return m_responseEncoding.load(); }
    void setResponseEncoding(std::uint32_t encoding) { m_responseEncoding = encoding; }
    bool useCookiePersistence() const { return option(&HTTPRequestOptions::useCookiePersistence); }
    void setUseCookiePersistence(bool use) { setOption(&HTTPRequestOptions::useCookiePersistence, use); }
    bool useSessionPersistence() const { return option(&HTTPRequestOptions::useSessionPersistence); }
    void setUseSessionPersistence(bool use) { setOption(&HTTPRequestOptions::useSessionPersistence, use); }
    bool useKeychainPersistence() const { return option(&HTTPRequestOptions::useKeychainPersistence); }
    void setUseKeychainPersistence(bool use) { setOption(&HTTPRequestOptions::useKeychainPersistence, use); }
    bool shouldPresentCredentialsBeforeChallenge() const {
        return option(&HTTPRequestOptions::shouldPresentCredentialsBeforeChallenge);
    }
    void setShouldPresentCredentialsBeforeChallenge(bool present) {
        setOption(&HTTPRequestOptions::shouldPresentCredentialsBeforeChallenge, present);
    }
    bool shouldPresentAuthenticationDialog() const {
        return option(&HTTPRequestOptions::shouldPresentAuthenticationDialog);
    }
    void setShouldPresentAuthenticationDialog(bool present) {
        setOption(&HTTPRequestOptions::shouldPresentAuthenticationDialog, present);
    }
    bool shouldPresentProxyAuthenticationDialog() const {
        return option(&HTTPRequestOptions::shouldPresentProxyAuthenticationDialog);
    }
    void setShouldPresentProxyAuthenticationDialog(bool present) {
        setOption(&HTTPRequestOptions::shouldPresentProxyAuthenticationDialog, present);
    }
    // Off only for this request's own stream: certificate checks stay on
    // for everything else in the process.
    bool validatesSecureCertificate() const {
        return option(&HTTPRequestOptions::validatesSecureCertificate);
    }
    void setValidatesSecureCertificate(bool validates) {
        setOption(&HTTPRequestOptions::validatesSecureCertificate, validates);
    }
    bool useHTTPVersionOne() const { return option(&HTTPRequestOptions::useHTTPVersionOne); }
    void setUseHTTPVersionOne(bool use) { setOption(&HTTPRequestOptions::useHTTPVersionOne, use); }
    bool showAccurateProgress() const { return option(&HTTPRequestOptions::showAccurateProgress); }
    void setShowAccurateProgress(bool show) { setOption(&HTTPRequestOptions::showAccurateProgress, show); }
    bool shouldResetDownloadProgress() const {
        return option(&HTTPRequestOptions::shouldResetDownloadProgress);
    }
    void setShouldResetDownloadProgress(bool reset) {
        setOption(&HTTPRequestOptions::shouldResetDownloadProgress, reset);
    }
    bool shouldResetUploadProgress() const { return option(&HTTPRequestOptions::shouldResetUploadProgress); }
    void setShouldResetUploadProgress(bool reset) {
        setOption(&HTTPRequestOptions::shouldResetUploadProgress, reset);
    }
    bool allowResumeForFileDownloads() const {
        return option(&HTTPRequestOptions::allowResumeForFileDownloads);
    }
    void setAllowResumeForFileDownloads(bool allow) {
        setOption(&HTTPRequestOptions::allowResumeForFileDownloads, allow);
    }
    bool shouldStreamPostDataFromDisk() const {
        return option(&HTTPRequestOptions::shouldStreamPostDataFromDisk);
    }
    void setShouldStreamPostDataFromDisk(bool stream) {
        setOption(&HTTPRequestOptions::shouldStreamPostDataFromDisk, stream);
    }
    bool shouldContinueWhenAppEntersBackground() const {
        return option(&HTTPRequestOptions::shouldContinueWhenAppEntersBackground);
    }
    void setShouldContinueWhenAppEntersBackground(bool keepGoing) {
        setOption(&HTTPRequestOptions::shouldContinueWhenAppEntersBackground, keepGoing);
    }

    std::string downloadDestinationPath() const {
        return option(&HTTPRequestOptions::downloadDestinationPath);
    }
    void setDownloadDestinationPath(std::string path) {
        setOption(&HTTPRequestOptions::downloadDestinationPath, std::move(path));
    }
    std::string temporaryFileDownloadPath() const {
        return option(&HTTPRequestOptions::temporaryFileDownloadPath);
    }
    void setTemporaryFileDownloadPath(std::string path) {
        setOption(&HTTPRequestOptions::temporaryFileDownloadPath, std::move(path));
    }
    std::string temporaryUncompressedDataDownloadPath() const {
        return option(&HTTPRequestOptions::temporaryUncompressedDataDownloadPath);
    }
    void setTemporaryUncompressedDataDownloadPath(std::string path) {
        setOption(&HTTPRequestOptions::temporaryUncompressedDataDownloadPath, std::move(path));
    }
    std::string postBodyFilePath() const;
    void setPostBodyFilePath(std::string path);
    std::string compressedPostBodyFilePath() const;

    std::optional<std::string> userAgent() const { return option(&HTTPRequestOptions::userAgent); }
    void setUserAgent(std::optional<std::string> userAgent) {
        setOption(&HTTPRequestOptions::userAgent, std::move(userAgent));
    }
    std::string username() const { return option(&HTTPRequestOptions::username); }
    void setUsername(std::string username) { setOption(&HTTPRequestOptions::username, std::move(username)); }
    std::string password() const { return option(&HTTPRequestOptions::password); }
    void setPassword(std::string password) { setOption(&HTTPRequestOptions::password, std::move(password)); }
    std::string domain() const { return option(&HTTPRequestOptions::domain); }
    void setDomain(std::string domain) { setOption(&HTTPRequestOptions::domain, std::move(domain)); }
    std::string proxyHost() const { return option(&HTTPRequestOptions::proxyHost); }
    void setProxyHost(std::string host) { setOption(&HTTPRequestOptions::proxyHost, std::move(host)); }
    int proxyPort() const { return option(&HTTPRequestOptions::proxyPort); }
    void setProxyPort(int port) { setOption(&HTTPRequestOptions::proxyPort, port); }
    std::string proxyType() const { return option(&HTTPRequestOptions::proxyType); }
    void setProxyType(std::string type) { setOption(&HTTPRequestOptions::proxyType, std::move(type)); }
    std::string proxyUsername() const { return option(&HTTPRequestOptions::proxyUsername); }
    void setProxyUsername(std::string username) {
        setOption(&HTTPRequestOptions::proxyUsername, std::move(username));
    }
    std::string proxyPassword() const { return option(&HTTPRequestOptions::proxyPassword); }
    void setProxyPassword(std::string password) {
        setOption(&HTTPRequestOptions::proxyPassword, std::move(password));
    }
    std::string proxyDomain() const { return option(&HTTPRequestOptions::proxyDomain); }
    void setProxyDomain(std::string domain) {
        setOption(&HTTPRequestOptions::proxyDomain, std::move(domain));
    }
    std::optional<core::Url> PACurl() const { return option(&HTTPRequestOptions::PACurl); }
    void setPACurl(std::optional<core::Url> url) { setOption(&HTTPRequestOptions::PACurl, std::move(url)); }
    std::string authenticationScheme() const;
    // Sends Basic with the first request, before any challenge; the scheme
    // becomes Basic.
    void addBasicAuthenticationHeaderWithUsername(const std::string& username, const std::string& password);

    // ---- authentication (what the challenges of this request left) ----
    std::string authenticationRealm() const;
    std::string proxyAuthenticationScheme() const;
    std::string proxyAuthenticationRealm() const;
    // The credentials dictionary last applied (null: none).
    core::Value requestCredentials() const;
    core::Value proxyCredentials() const;
    int authenticationRetryCount() const { return m_authenticationRetryCount.load(); }
    int proxyAuthenticationRetryCount() const { return m_proxyAuthenticationRetryCount.load(); }
    // The answers to authenticationNeededForRequest / proxyAuthenticationNeededForRequest
    // (or the blocks, or the dialog), from the main thread: try again with the
    // credentials now set on the request, or give up with code 3. An answer
    // reaches only a request that waits for one.
    void retryUsingSuppliedCredentials();
    void cancelAuthentication();
    // True on a request that downloads a proxy auto-configuration script itself.
    bool isPACFileRequest() const { return m_isPACFileRequest.load(); }
    // The request that downloads this request's script, while it runs.
    std::shared_ptr<HTTPRequest> PACFileRequest() const;

    // The authentication dialog registers itself here; a request that may
    // show it is handed over on the main thread.
    using DialogPresenter = std::function<void(std::shared_ptr<HTTPRequest>)>;
    static void setAuthenticationDialogPresenter(DialogPresenter presenter);
    // Whether the request waits for such an answer now.
    bool isWaitingForCredentials() const { return m_waitingForCredentials.load() != 0; }
    std::shared_ptr<net::ClientIdentity> clientCertificateIdentity() const {
        return option(&HTTPRequestOptions::clientCertificateIdentity);
    }
    void setClientCertificateIdentity(std::shared_ptr<net::ClientIdentity> identity) {
        setOption(&HTTPRequestOptions::clientCertificateIdentity, std::move(identity));
    }

    std::weak_ptr<CacheDelegate> downloadCache() const { return option(&HTTPRequestOptions::downloadCache); }
    void setDownloadCache(std::weak_ptr<CacheDelegate> cache) {
        setOption(&HTTPRequestOptions::downloadCache, std::move(cache));
    }
    int cachePolicy() const { return option(&HTTPRequestOptions::cachePolicy); }
    void setCachePolicy(int policy) { setOption(&HTTPRequestOptions::cachePolicy, policy); }
    int cacheStoragePolicy() const { return option(&HTTPRequestOptions::cacheStoragePolicy); }
    void setCacheStoragePolicy(int policy) { setOption(&HTTPRequestOptions::cacheStoragePolicy, policy); }
    double secondsToCache() const { return option(&HTTPRequestOptions::secondsToCache); }
    void setSecondsToCache(double seconds) { setOption(&HTTPRequestOptions::secondsToCache, seconds); }

    core::Value userInfo() const { return option(&HTTPRequestOptions::userInfo); }
    void setUserInfo(core::Value userInfo) { setOption(&HTTPRequestOptions::userInfo, std::move(userInfo)); }
    int tag() const { return option(&HTTPRequestOptions::tag); }
    void setTag(int tag) { setOption(&HTTPRequestOptions::tag, tag); }
    // The run-loop mode the stream and the status timer run in.
    std::string runLoopMode() const { return option(&HTTPRequestOptions::runLoopMode); }
    void setRunLoopMode(std::string mode) { setOption(&HTTPRequestOptions::runLoopMode, std::move(mode)); }

    void setDidStartSelector(RequestSelector selector) {
        m_reporter.setDidStartSelector(std::move(selector));
    }
    void setDidReceiveResponseHeadersSelector(HeadersSelector selector) {
        m_reporter.setDidReceiveResponseHeadersSelector(std::move(selector));
    }
    void setWillRedirectSelector(RedirectSelector selector) {
        m_reporter.setWillRedirectSelector(std::move(selector));
    }
    void setDidFinishSelector(RequestSelector selector) {
        m_reporter.setDidFinishSelector(std::move(selector));
    }
    void setDidFailSelector(RequestSelector selector) { m_reporter.setDidFailSelector(std::move(selector)); }
    void setDidReceiveDataSelector(DataSelector selector) {
        m_reporter.setDidReceiveDataSelector(std::move(selector));
    }

    // Blocks run on the main thread, after the delegate's message.
    void setStartedBlock(BasicBlock block) { m_reporter.setStartedBlock(std::move(block)); }
    void setHeadersReceivedBlock(HeadersBlock block) { m_reporter.setHeadersReceivedBlock(std::move(block)); }
    // The success block (it takes the name the operation's own completion
    // block has; that one is not used by requests).
    void setCompletionBlock(BasicBlock block) { m_reporter.setCompletionBlock(std::move(block)); }
    void setFailedBlock(BasicBlock block) { m_reporter.setFailedBlock(std::move(block)); }
    void setBytesReceivedBlock(ProgressBlock block) { m_reporter.setBytesReceivedBlock(std::move(block)); }
    void setBytesSentBlock(ProgressBlock block) { m_reporter.setBytesSentBlock(std::move(block)); }
    void setDownloadSizeIncrementedBlock(SizeBlock block) {
        m_reporter.setDownloadSizeIncrementedBlock(std::move(block));
    }
    void setUploadSizeIncrementedBlock(SizeBlock block) {
        m_reporter.setUploadSizeIncrementedBlock(std::move(block));
    }
    void setDataReceivedBlock(DataBlock block) { m_reporter.setDataReceivedBlock(std::move(block)); }
    void setAuthenticationNeededBlock(BasicBlock block) {
        m_reporter.setAuthenticationNeededBlock(std::move(block));
    }
    void setProxyAuthenticationNeededBlock(BasicBlock block) {
        m_reporter.setProxyAuthenticationNeededBlock(std::move(block));
    }
    void setRequestRedirectedBlock(BasicBlock block) {
        m_reporter.setRequestRedirectedBlock(std::move(block));
    }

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

    // The persistent credential store (permanent credentials, default
    // authentication method). The proxy space is always of type HTTP proxy;
    // the protocol given for a proxy look-up is not used.
    static void saveCredentials(const core::Value& credentials, const std::string& host, int port,
                                const std::string& protocol, const std::string& realm);
    static void saveCredentialsForProxy(const core::Value& credentials, const std::string& host, int port,
                                        const std::string& realm);
    static core::Value savedCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                               const std::string& realm);
    static core::Value savedCredentialsForProxy(const std::string& host, int port,
                                                const std::string& protocol, const std::string& realm);
    static void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                         const std::string& realm);
    static void removeCredentialsForProxy(const std::string& host, int port, const std::string& realm);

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
        request->setDownloadCache(defaultCache());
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
    // The four temporary files a request may make and remove.
    enum class TemporaryFile { Download, UncompressedDownload, Upload, CompressedUpload };
    using Listener = HTTPRequestReporter::Listener;
    using ProgressTarget = HTTPRequestReporter::ProgressTarget;

    template <class T> T option(T HTTPRequestOptions::*field) const {
        std::lock_guard guard(m_optionsLock);
        return m_options.*field;
    }
    template <class T, class V> void setOption(T HTTPRequestOptions::*field, V&& value) {
        std::lock_guard guard(m_optionsLock);
        m_options.*field = std::forward<V>(value);
    }
    // Several settings read under one taking of the options lock.
    template <class Read> auto readOptions(Read&& read) const {
        std::lock_guard guard(m_optionsLock);
        return read(m_options);
    }
    HTTPRequestOptions options() const;
    // Whether a request of `method` carries a body: a POST or a PUT always,
    // any method once a body was set. Takes the field lock (a leaf).
    bool carriesBody(const std::string& method) const;
    ResponseBodySink::DownloadPaths downloadPaths() const;
    void setDownloadPaths(const ResponseBodySink::DownloadPaths& paths);

    // The request's thread: the network thread, or the synchronous caller's.
    void performOnRequestThread(std::function<void()> block);
    void runRequestThreadBlocks();
    void cancelOnRequestThread();

    // ---- sending ----
    void applyCookieHeader();
    void applyAuthorizationHeader();
    void addBasicAuthenticationHeader(const std::string& username, const std::string& password);
    void updatePartialDownloadSize();
    bool configureProxies();
    // Sends through this proxy (an HTTP, HTTPS or SOCKS one; nothing for a
    // direct connection or a script's address).
    void useProxy(const net::ProxyEntry& proxy);
    // Logs the request as sent, marks it gone out and starts it: the one way
    // on once its proxy is decided (main(), or the proxy script's end).
    void sendOnceProxyDecided();
    // `onNewConnection`: no idle connection of the pool is taken over (a
    // retry after a dropped one, whose neighbours may be dropped as well).
    void startRequest(bool onNewConnection = false);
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
    ResponseBodySink::Destination bodyDestination();
    bool responseHasBody() const;
    void failResponseTooLarge();
    // Hands bytes read for a data delegate on to the main thread (at once
    // when on it); `mayStillCome` as for ReceivedDataQueue::append.
    void handOnReceivedData(core::Bytes bytes, std::uint64_t mayStillCome);
    bool writeToDownloadFile(const std::uint8_t* raw, std::size_t rawLength,
                             const std::vector<core::Bytes>* inflated);
    void handleStreamComplete();
    std::optional<core::Error> moveDownloadIntoPlace();
    void handleStreamError();
    bool retryUsingNewConnection();
    void scheduleReadStream();
    void unscheduleReadStream();
    void destroyReadStream();
    void markAsFinished();
    // Tells the sent-request log (when it is on) what goes on the wire: called once the head is built.
    void recordSent(const core::Url& requestURL);
    void useDataFromCache();
    void storeResponseInDownloadCache(); // download cache: keeps a whole response
    void dropStreamForCachedResponse();  // download cache: a stored response answers instead
    // ---- authentication and proxies ----
    void attemptToApplyCredentialsAndResume();
    void attemptToApplyProxyCredentialsAndResume();
    // The flow both share; `proxy` picks the proxy's object, credentials and question.
    void resumeAfterChallenge(bool proxy);
    core::Value findCredentials();
    core::Value findProxyCredentials();
    // The credentials found for the server or the proxy, with the account
    // domain their scheme needs; null unless complete.
    core::Value completeCredentials(std::string user, std::string secret, bool proxy);
    core::Value findSessionAuthenticationCredentials();
    core::Value findSessionProxyAuthenticationCredentials();
    bool applyCredentials(const core::Value& credentials);
    bool applyProxyCredentials(const core::Value& credentials);
    bool applyCredentials(const core::Value& credentials, bool proxy);
    void saveCredentialsToKeychain(const core::Value& credentials);
    void saveProxyCredentialsToKeychain(const core::Value& credentials);
    bool willAskDelegateForCredentials(bool proxy);
    bool showAuthenticationDialog(bool proxy);
    void failAuthentication();
    void fetchPACFile();
    void runPACScript(const std::string& script);
    // The proxy script (downloaded text, or read from a local path) runs off
    // the request's thread; the request goes on from proxyScriptSettled.
    void runProxyScript(std::optional<std::string> script, const std::string& localPath);
    void proxyScriptSettled(const std::shared_ptr<ProxyScriptRunner::Wait>& wait,
                            ProxyScriptRunner::Outcome outcome);
    void applyProxyScriptOutcome(const ProxyScriptRunner::Outcome& outcome);
    // Where the request's script comes from (its PAC address), by which what
    // is remembered of a failing script is kept; "" without one.
    std::string proxyScriptAddress() const;
    void applyProxyFromScript(const std::vector<net::ProxyEntry>& proxies);
    void finishedDownloadingPACFile(const std::shared_ptr<HTTPRequest>& download);
    // The downloaded script's text; none when the download failed, the
    // script past its size among the failures (the log says so once per
    // script, host and kind a minute).
    std::optional<std::string> downloadedScriptText(const HTTPRequest& download) const;
    // Logs that the request goes direct without its script, for `why`, once
    // per script, this request's host and `kind` a minute.
    void sayScriptFailedOnce(ProxyScriptFailures::Kind kind, const std::string& why) const;
    // Drops what challenges of another server left, when a redirect leaves it.
    void forgetAuthenticationForNewOrigin();
    static std::recursive_mutex& authenticationLock();
    static DialogPresenter dialogPresenter();
    static DialogPresenter& dialogPresenterStorage();
    static std::mutex& dialogPresenterLock();
    bool removeTemporaryDownloadFile();
    bool removeTemporaryUncompressedDownloadFile();
    bool removeTemporaryUploadFile();
    bool removeTemporaryCompressedUploadFile();
    // The body the four share: deletes the file (failing the request when it
    // will not go) and clears its path.
    bool removeTemporaryFile(TemporaryFile file);
    // The body files the engine made, once the request is over.
    void removeTemporaryBodyFiles();
    static bool removeFileAtPath(const std::string& path, core::Error* error);

    // ---- callbacks (delivered on the main thread by the reporter) ----
    void requestFinished();
    bool mayReport() const; // no error and not a head request made for another

    // ---- progress ----
    void updateProgressIndicators();
    void updateDownloadProgress();
    void updateUploadProgress();
    void incrementDownloadSizeBy(std::int64_t amount);
    void incrementUploadSizeBy(std::int64_t amount);
    void removeUploadProgressSoFar();

    bool hasError() const;
    void setState(State state) { m_state = state; }

    // Lock discipline. Three locks, taken in this order and never the other
    // way round: the request lock, then the options lock or the field lock
    // (leaves: nothing is called with a leaf held). The class-wide locks of
    // the engine are leaves too, except the connection pool's.

    // The request lock guards the whole request: the main work, event
    // handling, the status check, cancelling, the connection record, and
    // (through the reporter) every listener. Recursive: the main work runs
    // again from a redirect while it holds it.
    mutable std::recursive_mutex m_requestLock;
    // Guards m_options.
    mutable std::mutex m_optionsLock;
    // Guards the text, value and byte fields marked [field lock] below.
    mutable std::mutex m_fieldLock;

    HTTPRequestOptions m_options;                  // [options lock]
    HTTPRequestReporter m_reporter{m_requestLock}; // its fields under the request lock
    ResponseBodySink m_body;                       // its own body lock; streams on the request thread
    ReceivedDataQueue m_receivedData;              // its own lock; bytes waiting for a data delegate

    // ---- identity ----
    std::optional<core::Url> m_url;            // [field lock]; setURL also takes the request lock
    std::weak_ptr<HTTPRequest> m_mainRequest;  // set when made; not owned
    bool m_isHEADRequestForMainRequest{false}; // set when made, read anywhere

    // ---- the body to send ----
    std::optional<core::Bytes> m_postBody;           // [field lock]
    std::optional<core::Bytes> m_compressedPostBody; // [field lock]
    std::string m_postBodyFilePath;                  // [field lock]
    std::string m_compressedPostBodyFilePath;        // [field lock]
    std::atomic<bool> m_didCreateTemporaryPostDataFile{false};
    std::shared_ptr<net::OutputStream>
        m_postBodyWriteStream; // the caller's thread while building, then the request thread
    std::shared_ptr<net::InputStream> m_postBodyReadStream; // request thread: the body as the stream sends it
    std::atomic<std::uint64_t> m_postLength{0};
    std::atomic<bool> m_haveBuiltPostBody{false};
    std::atomic<std::uint64_t> m_uploadBufferSize{0};

    // ---- the response ----
    core::Value m_responseHeaders;              // [field lock]
    std::vector<net::Cookie> m_responseCookies; // [field lock]
    std::string m_responseStatusMessage;        // [field lock]
    std::atomic<int> m_responseStatusCode{0};
    // Its place in the sent-request log (0: the log was off when it started).
    std::atomic<std::uint64_t> m_sentOrder{0};
    std::atomic<std::uint32_t> m_responseEncoding{0};
    std::atomic<std::uint64_t> m_contentLength{0};
    std::atomic<std::uint64_t> m_partialDownloadSize{0};
    std::atomic<std::uint64_t> m_totalBytesRead{0};
    std::atomic<std::uint64_t> m_totalBytesSent{0};
    std::atomic<std::uint64_t> m_lastBytesRead{0};
    std::atomic<std::uint64_t> m_lastBytesSent{0};
    std::atomic<bool> m_didUseCachedResponse{false};

    // ---- state ----
    std::atomic<State> m_state{State::Idle}; // written on the request thread, read anywhere
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_inProgress{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_goneOut{false};
    // Asked to cancel (any thread): from then on the request does not go out. Set and read with
    // m_goneOut under m_goingOutLock, so the two never both hold for a request that stayed in.
    bool m_cancelAsked{false};
    std::mutex m_goingOutLock;
    // Whether an attempt handed every byte of the request to its connection (the sent log's
    // record of it when it ends).
    std::atomic<bool> m_deliveredWhole{false};
    std::atomic<bool> m_downloadComplete{false};
    std::atomic<bool> m_needsRedirect{false};
    std::atomic<bool> m_updatedProgress{false};
    std::atomic<bool> m_haveBuiltRequestHeaders{false};
    std::atomic<bool> m_readStreamIsScheduled{false};
    std::atomic<bool> m_connectionCanBeReused{false};
    std::atomic<bool> m_willRetryRequest{false};
    std::atomic<bool> m_isSynchronous{false};
    std::atomic<int> m_redirectCount{0};
    std::atomic<int> m_retryCount{0};
    std::atomic<int> m_authenticationNeeded{0};
    std::optional<core::Error> m_error;           // [field lock]; the first failure, set once
    std::optional<core::Url> m_redirectURL;       // [field lock]
    std::optional<core::Url> m_originalURL;       // [field lock]
    std::optional<core::Date> m_lastActivityTime; // [field lock]
    std::string m_authenticationScheme;           // [field lock]
    std::string m_authenticationRealm;            // [field lock]
    std::string m_proxyAuthenticationScheme;      // [field lock]
    std::string m_proxyAuthenticationRealm;       // [field lock]
    core::Value m_requestCredentials;             // [field lock]
    core::Value m_proxyCredentials;               // [field lock]
    std::atomic<int> m_authenticationRetryCount{0};
    std::atomic<int> m_proxyAuthenticationRetryCount{0};
    // 0, or 1 / 2 while a question about the server's / the proxy's credentials is out.
    std::atomic<int> m_waitingForCredentials{0};
    // Digest challenges in a row that only renewed a stale nonce, the server's
    // and the proxy's (request thread). A server that says "stale" for ever
    // would keep the request going: the third in a row ends it.
    static constexpr int kMaxStaleNonceChallengesInARow = 3;
    int m_staleNonceChallenges{0};
    int m_staleProxyNonceChallenges{0};
    // The platform's objects for the server's and the proxy's challenges
    // (request thread; the session store may share them with other requests).
    std::shared_ptr<net::HttpAuthentication> m_requestAuthentication;
    std::shared_ptr<net::HttpAuthentication> m_proxyAuthentication;
    // The proxy script: the download while it runs, whether this request is
    // one, and whether the script was consulted (found, run or not usable)
    // for this request, so it goes on with that answer instead of fetching
    // the script again.
    std::shared_ptr<HTTPRequest> m_PACFileRequest; // request lock
    std::atomic<bool> m_isPACFileRequest{false};
    std::atomic<bool> m_PACConsulted{false};
    // While this request waits for its proxy script (request lock).
    std::shared_ptr<ProxyScriptRunner::Wait> m_proxyScriptWait;
    // A kept method after a redirect: the next send takes the cookies of the
    // new URL. Request thread only.
    bool m_reapplyCookieHeader{false};
    std::atomic<bool> m_countsAsNetworkActivity{true};
    std::atomic<bool> m_activityCounted{false}; // whether the scheduled stream is counted (a cancel
                                                // from any thread counts it off)

    // ---- the exchange (request thread; readers elsewhere take the request lock) ----
    std::optional<unsigned> m_requestID;
    std::shared_ptr<HTTPConnectionRecord> m_connectionInfo; // shared with the connection pool
    std::shared_ptr<net::HttpMessage> m_request;            // the message as built for this URL
    std::shared_ptr<net::HttpReadStream> m_readStream;      // the current attempt's stream
    std::shared_ptr<core::Timer> m_statusTimer;             // owned by the request's run loop too
    // The loop of the request's thread while it runs; not owned.
    std::weak_ptr<core::RunLoop> m_requestRunLoop;
    // Claimed by the thread that runs the request (detached at each start).
    core::ThreadCheck m_requestThread;

    // Work handed to a synchronous request's own thread (cancel, redirect):
    // a source in the request's private mode, so it runs while the caller
    // waits for the request. Guarded by m_requestThreadBlocksLock (a leaf).
    std::atomic<bool> m_runningSynchronously{false};
    std::mutex m_requestThreadBlocksLock;
    std::shared_ptr<core::RunLoopSource> m_requestThreadSource;
    std::vector<std::function<void()>> m_requestThreadBlocks;
};

} // namespace lirvo
