// Sending: the headers a request carries, opening its stream, the status timer, time-outs and redirects.

#include "foundation/http/HTTPRequest.h"

#include "core/Base64.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/RunLoop.h"
#include "core/Timer.h"
#include "foundation/http/BandwidthThrottle.h"
#include "foundation/http/HTTPConnectionPool.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "foundation/http/RequestInputStream.h"
#include "foundation/http/SessionStore.h"
#include "net/CookieStorage.h"
#include "net/HttpReadStream.h"
#include "net/InputStream.h"

#include <cerrno>

namespace lirvo {

using namespace httprequest_internal;

// ===================================================================
// Sending
// ===================================================================

void HTTPRequest::applyCookieHeader() {
    // An empty jar (the usual case) has nothing for any URL.
    std::optional<core::Url> requestURL = net::CookieStorage::shared().isEmpty() ? std::nullopt : url();
    // The jar is asked only when url() gave a value; its matches are added behind the cookies set
    // on the request itself, under the options lock because m_options is shared.
    if (useCookiePersistence() && requestURL) {
        std::vector<net::Cookie> stored =
            net::CookieStorage::shared().cookiesForUrl(requestURL->absoluteString());
        std::lock_guard guard(m_optionsLock);
        m_options.requestCookies.insert(m_options.requestCookies.end(), stored.begin(), stored.end());
    }
    // A request with a main request sends that one's cookies instead of its own, so cookies just
    // added from the jar to this request are not used in that case.
    std::shared_ptr<HTTPRequest> main = mainRequest();
    std::vector<net::Cookie> cookies = main ? main->requestCookies() : requestCookies();
    if (cookies.empty())
        return;
    // Cookies "a=1" and "b=2" give the header value "a=1; b=2". front() needs a non-empty list,
    // which the return above ensures.
    std::string header = cookies.front().name + "=" + cookies.front().value;
    for (std::size_t i = 1; i < cookies.size(); ++i)
        header += "; " + cookies[i].name + "=" + cookies[i].value;
    addRequestHeader("Cookie", header);
}

// Fills in credentials before the server has asked for them. An Authorization header already on
// the request wins, then the request's own user and password, then a session entry. Proxy
// credentials are handled apart from all of these.
void HTTPRequest::applyAuthorizationHeader() {
    if (!shouldPresentCredentialsBeforeChallenge())
        return;
    SessionStore& store = SessionStore::shared();
    const bool session = useSessionPersistence();
    if (!hasRequestHeader("Authorization")) {
        std::string user = username();
        std::string secret = password();
        // The request's own credentials go out early only when both parts are set and the scheme
        // is already Basic. In any other case the session store gets its turn.
        if (!user.empty() && !secret.empty() && authenticationScheme() == kAuthenticationSchemeBasic) {
            addBasicAuthenticationHeader(user, secret);
        } else if (session) {
            // Session entries are found only for the server they were made
            // for, so nothing here reaches another origin.
            core::Value entry = findSessionAuthenticationCredentials();
            if (!entry.isNull()) {
                const core::Value& credentials = entry["Credentials"];
                // An entry with an "Authentication" token is bound to an authentication object
                // held by the store. One without it holds a plain user and password, which are
                // sent as Basic.
                if (entry.contains("Authentication")) {
                    std::shared_ptr<net::HttpAuthentication> authentication =
                        store.authenticationForToken(entry["Authentication"]);
                    // applyCredentials works on m_request itself, so there must be one. If the
                    // object is gone or refuses the credentials, the entry is taken out of the
                    // store rather than offered again to the next request.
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
    // This does not depend on the Authorization check above: a request that brought its own header
    // still gets its session's proxy credentials.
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
    // User "ab" with password "c" becomes "ab:c" and is sent as "Basic YWI6Yw==". The first colon
    // ends the user name, so a name cannot contain one.
    addRequestHeader("Authorization", "Basic " + core::Base64::encode(user + ":" + secret));
    // The scheme is recorded along with the header, so that later reads of it agree with what was
    // sent.
    std::lock_guard guard(m_fieldLock);
    m_authenticationScheme = kAuthenticationSchemeBasic;
}

void HTTPRequest::addBasicAuthenticationHeaderWithUsername(const std::string& username,
                                                           const std::string& password) {
    addBasicAuthenticationHeader(username, password);
}

// Measures what an earlier attempt left in the temporary file, for a Range header to continue
// from. Without resuming, without both paths or without the file, m_partialDownloadSize keeps the
// value it had.
void HTTPRequest::updatePartialDownloadSize() {
    if (!allowResumeForFileDownloads())
        return;
    ResponseBodySink::DownloadPaths paths = downloadPaths();
    if (paths.destination.empty() || paths.temporary.empty() || !core::FileSystem::exists(paths.temporary))
        return;
    // Cleared first so that an old error code is not reported as the cause. If the size cannot be
    // read and errno is still 0, ENOENT stands in for it.
    errno = 0;
    std::optional<std::uint64_t> size = core::FileSystem::fileSize(paths.temporary);
    if (!size) {
        failWithError(fileAttributesError(paths.temporary, errno ? errno : ENOENT));
        return;
    }
    m_partialDownloadSize = *size;
}

// Starts one attempt on the request thread: clears the last attempt's state, builds the body and
// the stream, picks a connection, starts the status timer and opens the stream. retryAfterTimeOut
// comes back here, so whatever belongs to a single attempt must be reset here.
void HTTPRequest::startRequest(bool onNewConnection) {
    m_requestThread.assertCurrent();
    if (isCancelled())
        return;
    // The connection record and the stream change under the request lock,
    // which readers on other threads take (connectionID, requestID).
    std::lock_guard lock(m_requestLock);
    // The strong reference goes into the queued block and keeps the request alive until the main
    // thread has run it. mayReport is asked there, not here, since the request's state may have
    // changed in between.
    std::shared_ptr<HTTPRequest> request = self();
    if (m_reporter.hasListener(Listener::Started))
        HTTPRequestReporter::onMainThreadSoon([request] {
            if (request->mayReport())
                request->m_reporter.requestStarted(*request);
        });

    m_downloadComplete = false;
    m_complete = false;
    m_totalBytesRead = 0;
    m_lastBytesRead = 0;
    // Once a redirect has been followed m_url is no longer the address first asked for, so the
    // original is recorded only while the count is 0.
    if (m_redirectCount == 0) {
        std::lock_guard guard(m_fieldLock);
        m_originalURL = m_url;
    }
    // Must run before m_lastBytesSent is zeroed: a non-zero value means that an earlier attempt
    // reported upload progress which now has to be taken back.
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
    // One call copies the options this attempt needs, and the steps below work from that copy. A
    // setter called meanwhile on another thread cannot give half of the attempt different values.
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
    // The argument is true when no download destination path is set.
    m_body.beginAttempt(!settings.toFile);
    m_readStreamIsScheduled = false;

    // The body goes through the throttled body stream.
    std::weak_ptr<RequestThrottle> throttle = request;
    std::shared_ptr<net::InputStream> body;
    {
        std::lock_guard guard(m_fieldLock);
        if (settings.shouldStreamPostDataFromDisk && !m_postBodyFilePath.empty() &&
            core::FileSystem::exists(m_postBodyFilePath)) {
            // A compressed copy on disk is sent in place of the plain file.
            bool compressed = !m_compressedPostBodyFilePath.empty() &&
                              core::FileSystem::exists(m_compressedPostBodyFilePath);
            body = RequestInputStream::inputStreamWithFileAtPath(
                compressed ? m_compressedPostBodyFilePath : m_postBodyFilePath, throttle);
        } else if (m_postBody && !m_postBody->empty()) {
            // An empty or missing body leaves the stream pointer null, and the read stream is then
            // created without a body.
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
    // Certificate settings matter to TLS only. The scheme was lowered above, so "HTTPS" is matched
    // as well.
    if (scheme == "https") {
        m_readStream->setValidatesCertificateChain(settings.validatesSecureCertificate);
        if (settings.clientCertificateIdentity)
            m_readStream->setClientIdentity(settings.clientCertificateIdentity);
    }

    // A proxy needs both a host and a port; with either one missing the stream gets no proxy
    // settings here.
    if (!settings.proxyHost.empty() && settings.proxyPort != 0) {
        std::string type = settings.proxyType;
        // The default is written back to the options too, so the request's proxy type names what
        // was really used.
        if (type.empty()) {
            type = kProxyTypeHTTP;
            setProxyType(type);
        }
        net::ProxyServer server{settings.proxyHost, settings.proxyPort};
        // A SOCKS proxy serves either scheme. For an HTTP proxy the scheme picks the slot: the
        // second argument for https, the first for the rest.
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
    // The pool assigns connections by host, port and scheme. A URL lacking host or scheme cannot
    // be matched, so the request drops its record and gives up persistence for later attempts as
    // well.
    if (!requestURL || requestURL->host().empty() || requestURL->scheme().empty()) {
        m_connectionInfo.reset();
        persistent = false;
        setShouldAttemptPersistentConnection(false);
    }
    if (persistent) {
        // A URL that names no port is passed as port 0. The record that comes back replaces the
        // request's own, and its id is given to the stream below.
        HTTPConnectionPool::Assignment assignment = HTTPConnectionPool::shared().assign(
            m_connectionInfo, requestURL->host(), requestURL->port().value_or(0), requestURL->scheme(),
            m_requestID, m_readStream, !onNewConnection);
        m_connectionInfo = assignment.record;
        streamToClose = std::move(assignment.streamToClose);
        m_readStream->setAttemptPersistentConnection(true);
        m_readStream->setRequestStreamID(m_connectionInfo->id);
        // A request that may not go out twice could not be sent again if the
        // idle connection turned out dead under it: it takes only a quiet one.
        m_readStream->setChecksIdleConnection(!allowsResend());
    }

    // The silence is counted, and the status checks run, from before the
    // stream is scheduled and opened: once the request is out and counted as
    // network activity, nothing restarts its clock but the stream's own
    // progress.
    std::weak_ptr<core::Operation> weak = weak_from_this();
    {
        std::lock_guard guard(m_fieldLock);
        m_lastActivityTime = core::Clock::now();
    }
    // The timer holds the request weakly, since a repeating timer with a strong reference would
    // keep it alive. It is added to the current run loop, that of the request thread, where
    // updateStatus has to run.
    std::shared_ptr<core::Timer> timer =
        core::Timer::createRepeating(kStatusCheckIntervalSeconds, [weak](core::Timer&) {
            if (auto operation = weak.lock())
                static_cast<HTTPRequest&>(*operation).updateStatus();
        });
    core::RunLoop::current().addTimer(timer, settings.runLoopMode);
    setStatusTimer(timer);

    // While the bandwidth throttle has a wake-up time ahead, the stream stays unscheduled.
    // isTimeOutDue answers false for such a stream, so waiting for bandwidth does not count as
    // silence.
    if (!m_readStreamIsScheduled && !BandwidthThrottle::shared().hasWakeUpTimeInFuture())
        scheduleReadStream();

    // The client is set before open so that no early event is missed; if setting it fails, open is
    // not called at all.
    bool clientSet = m_readStream->setClient(kStreamEventMask, [weak](net::HttpReadStream&, unsigned event) {
        if (auto operation = weak.lock())
            static_cast<HTTPRequest&>(*operation).handleNetworkEvent(event);
    });
    bool opened = clientSet && m_readStream->open();
    // The older stream lets go of the connection only now that the new one
    // has taken it over.
    if (streamToClose && streamToClose != m_readStream)
        streamToClose->close();
    // The connection is marked as not reusable before the stream is torn down, and the timer is
    // stopped before the failure is reported, so no status check runs on a request that never
    // started.
    if (!opened) {
        m_connectionCanBeReused = false;
        setStatusTimer(nullptr);
        destroyReadStream();
        failWithError(makeError(HTTPRequestError::kInternalErrorWhileBuildingRequest,
                                "Unable to start HTTP connection"));
        return;
    }

    if (!m_isHEADRequestForMainRequest) {
        // With accurate progress the upload counts for its length in bytes, otherwise for one
        // unit. NetworkQueue switches this flag off after counting the upload itself, so the size
        // is not added twice.
        if (settings.shouldResetUploadProgress) {
            incrementUploadSizeBy(
                settings.showAccurateProgress ? static_cast<std::int64_t>(m_postLength.load()) : 1);
            m_reporter.updateProgressIndicator(request, ProgressTarget::Upload, 0, 1);
        }
        // A resumed download keeps its indicator where it was instead of falling back to zero.
        if (settings.shouldResetDownloadProgress && m_partialDownloadSize == 0)
            m_reporter.updateProgressIndicator(request, ProgressTarget::Download, 0, 1);
    }
}

// Invalidates the old timer before letting go of it, because the run loop would otherwise keep
// firing it. Null just stops the checks; passing the current timer again leaves it running.
void HTTPRequest::setStatusTimer(std::shared_ptr<core::Timer> timer) {
    if (m_statusTimer && m_statusTimer != timer)
        m_statusTimer->invalidate();
    m_statusTimer = std::move(timer);
}

void HTTPRequest::updateStatus() {
    // The check can fail the request, and whoever is told may drop the last outside reference,
    // while m_inProgress is still read afterwards.
    std::shared_ptr<HTTPRequest> keepAlive = self();
    checkRequestStatus();
    if (!m_inProgress)
        setStatusTimer(nullptr);
}

// One tick of the status timer: throttling, then the time-out, then upload accounting and
// progress. It holds the request lock throughout, except that a retry gives it up on the way.
void HTTPRequest::checkRequestStatus() {
    m_requestThread.assertCurrent();
    std::unique_lock lock(m_requestLock);
    if (isCancelled() || m_complete)
        return;
    performThrottling();
    if (shouldTimeOut()) {
        // With a limit of 2, a retry count of 0 or 1 starts the request again and a count of 2
        // fails it.
        if (numberOfTimesToRetryOnTimeout() > m_retryCount) {
            retryAfterTimeOut(lock);
            return;
        }
        // failWithError closes the stream: what it knows of the delivery is read first.
        failWithError(withDeliveryOf(m_readStream.get(), requestTimedOutError()));
        // cancelLoad passes m_complete on to stopAttempt, so the flag is set after it and not
        // before.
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
        // Going from 1000 to 1500 bytes written restarts the silence clock and charges 500 bytes
        // to the throttle. The comparison also keeps the unsigned subtraction from wrapping when
        // the count did not grow.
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

// Drops the silent stream and its connection, then starts afresh. The caller's lock comes back
// released, so the caller must return without touching guarded state.
void HTTPRequest::retryAfterTimeOut(std::unique_lock<std::recursive_mutex>& lock) {
    updatePartialDownloadSize();
    // With 500 bytes already on disk this asks for "bytes=500-". Offsets count from 0, so byte 500
    // is the first one still missing.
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
    // startRequest takes the request lock for itself.
    lock.unlock();
    startRequest();
}

bool HTTPRequest::shouldTimeOut() const {
    return m_readStream && isTimeOutDue();
}

// Tells whether the stream has been silent for too long. A limit of 0 or less turns time-outs off,
// and silence exactly as long as the limit is still accepted.
bool HTTPRequest::isTimeOutDue() const {
    std::optional<core::Date> lastActivity = lastActivityTime();
    double limit = timeOutSeconds();
    if (!m_readStreamIsScheduled || !lastActivity || limit <= 0)
        return false;
    double silence = core::Clock::now().timeIntervalSinceDate(*lastActivity);
    if (silence <= limit)
        return false;
    if (m_postLength == 0)
        return true;
    // Bytes count as sent once they are written to the stream, so the first buffer proves little.
    // With a limit of 10 seconds, 12 seconds of silence time out an upload that is past its first
    // buffer, while one still within it is given up to 15.
    if (m_uploadBufferSize != 0 && m_totalBytesSent > m_uploadBufferSize)
        return true;
    // The first buffer of the body has not visibly left yet.
    return silence > 1.5 * limit;
}

void HTTPRequest::performRedirect() {
    m_requestThread.assertCurrent();
    // The lock is recursive, so main() below may take it again on this thread.
    std::unique_lock lock(m_requestLock);
    if (isCancelled() || hasError())
        return;
    std::optional<core::Url> target = redirectURL();
    std::optional<core::Url> before = url();
    // Compared before setURL overwrites the old address. If either URL is missing the origins
    // cannot be shown to match, and the credentials are dropped as for a new origin.
    if (!before || !target || !sameOrigin(*before, *target))
        forgetAuthenticationForNewOrigin();
    setURL(target);
    m_complete = true;
    m_needsRedirect = false;
    // Counted before the test, so exactly kMaximumRedirects redirects are followed and the next
    // one fails the request.
    ++m_redirectCount;
    if (m_redirectCount <= kMaximumRedirects) {
        main();
        return;
    }
    failWithError(tooMuchRedirectionError());
}

// Tears down the attempt from the network side inwards: first the read stream, then the body
// stream it was reading from, then the files.
void HTTPRequest::cancelLoad() {
    destroyReadStream();
    if (m_postBodyReadStream) {
        m_postBodyReadStream->close();
        m_postBodyReadStream.reset();
    }
    // When resuming is allowed the temporary download stays on disk, where
    // updatePartialDownloadSize finds it later. The uncompressed temporary file goes either way.
    if (m_body.stopAttempt(m_complete, downloadPaths())) {
        if (!allowResumeForFileDownloads())
            removeTemporaryDownloadFile();
        removeTemporaryUncompressedDownloadFile();
    }
    // Upload files the request made itself are kept while it is going to be sent again, after
    // authentication or for a retry. Clearing the flag stops a second call from removing them
    // twice.
    if (m_authenticationNeeded == 0 && !m_willRetryRequest && m_didCreateTemporaryPostDataFile) {
        removeTemporaryUploadFile();
        removeTemporaryCompressedUploadFile();
        m_didCreateTemporaryPostDataFile = false;
    }
}

} // namespace lirvo
