// Reading: stream events, the response head, the body and the end of a response.

#include "foundation/http/HTTPRequest.h"

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/RunLoop.h"
#include "foundation/http/BandwidthThrottle.h"
#include "foundation/http/HTTPConnectionPool.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "foundation/http/NetworkActivity.h"
#include "foundation/http/ResponseHeaderRules.h"
#include "foundation/http/SentRequestLog.h"
#include "foundation/http/SessionStore.h"
#include "net/CharsetRegistry.h"
#include "net/CookieStorage.h"
#include "net/HttpMessage.h"
#include "net/HttpReadStream.h"

#include <algorithm>

namespace lirvo {

using namespace httprequest_internal;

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
        // Most replies set no cookie: their URL is not even spelled out.
        const std::vector<std::string> lines = head->headerFieldValues("Set-Cookie");
        std::vector<net::Cookie> cookies =
            lines.empty() ? std::vector<net::Cookie>()
                          : net::Cookie::cookiesWithResponseHeaderFields(lines, requestURL->absoluteString());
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
        HTTPRequestReporter::onMainThreadSoon([request, copy = headers.mutableCopy()] {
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
        // A reply came, so the service had the request: read before the stream goes.
        core::Error failure = withDeliveryOf(
            m_readStream.get(), HTTPRequestError::make(HTTPRequestError::kConnectionFailure,
                                                       "A connection failure occurred", underlying));
        cancelLoad();
        failWithError(failure);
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
    if (destination == ResponseBodySink::Destination::Delegate && !inflating) {
        // A plain body handed on is read no more than one byte past what its
        // limit leaves: that byte fails it, and no more is held for it.
        const std::uint64_t handed = m_body.bytesHandedOn();
        const std::uint64_t room =
            settings.maxInflatedBytes > handed ? settings.maxInflatedBytes - handed : 0;
        if (room < chunk)
            chunk = static_cast<std::size_t>(room) + 1;
    }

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
        // Made once at the read's size: a read the socket serves in parts
        // does not grow it past that.
        if (destination == ResponseBodySink::Destination::Delegate)
            raw.reserve(chunk);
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
        // What the limit still leaves, counted from before this chunk.
        std::uint64_t chunkBytes = inflating ? 0 : n;
        for (const core::Bytes& piece : prepared.inflated)
            chunkBytes += piece.size();
        const std::uint64_t handed = m_body.bytesHandedOn();
        std::uint64_t mayStillCome =
            (settings.maxInflatedBytes > handed ? settings.maxInflatedBytes - handed : 0) + chunkBytes;
        if (!inflating) {
            handOnReceivedData(std::move(raw), mayStillCome);
            break;
        }
        for (core::Bytes& piece : prepared.inflated) {
            const std::size_t size = piece.size();
            handOnReceivedData(std::move(piece), mayStillCome);
            mayStillCome -= std::min<std::uint64_t>(size, mayStillCome);
        }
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

void HTTPRequest::handOnReceivedData(core::Bytes bytes, std::uint64_t mayStillCome) {
    if (bytes.empty())
        return;
    if (core::RunLoop::isMainThread()) {
        m_reporter.passOnReceivedData(*this, bytes);
        return;
    }
    // One task takes whatever has gathered by the time the main thread gets
    // to it (while nothing else was queued in between); the bytes wait in the
    // queue's pieces, not in a task each.
    const std::uint64_t batch =
        m_receivedData.append(bytes.data(), bytes.size(), mayStillCome, HTTPRequestReporter::queuedCount());
    if (batch == 0)
        return;
    std::shared_ptr<HTTPRequest> request = self();
    HTTPRequestReporter::onMainThread([request, batch] {
        std::vector<core::Bytes> pieces = request->m_receivedData.take(batch);
        for (core::Bytes& piece : pieces) {
            request->m_reporter.passOnReceivedData(*request, piece);
            core::Bytes().swap(piece); // gone as soon as it is passed on
        }
    });
    m_receivedData.queued(batch, HTTPRequestReporter::queuedCount());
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
        // The stream lets go of this thread before its connection goes back to the pool: the
        // request that takes the connection over, on any thread, closes the stream.
        if (!m_connectionCanBeReused || m_authenticationNeeded == 0)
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
    // A kept-alive connection the server had already dropped: the request
    // went out on a reused connection and not a byte of a reply came back.
    // One silent retry on a fresh connection, for a request that may be sent
    // twice. A new connection, or a reply cut part-way, means the server may
    // have acted on the request: that is a failure the caller sees.
    const bool deadKeptAliveConnection =
        m_readStream && m_readStream->reusedConnection() && !m_readStream->responseStarted();
    if (net::StreamError::isRetryable(underlying) && deadKeptAliveConnection && allowsResend() &&
        retryUsingNewConnection())
        return;
    std::string description = "A connection failure occurred";
    if (underlying.domain == net::StreamError::kOSStatusDomain &&
        underlying.code >= net::StreamError::kTlsFirstCode &&
        underlying.code <= net::StreamError::kTlsLastCode)
        description +=
            ": SSL problem (Possible causes may include a bad/expired/self-signed certificate, clock set "
            "to wrong date)";
    // What the stream knows of the delivery goes with it when it closes.
    core::Error failure =
        withDeliveryOf(m_readStream.get(),
                       HTTPRequestError::make(HTTPRequestError::kConnectionFailure, description, underlying));
    cancelLoad();
    failWithError(failure);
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
    startRequest(true);
    return true;
}

void HTTPRequest::scheduleReadStream() {
    if (!m_readStream || m_readStreamIsScheduled)
        return;
    {
        std::lock_guard guard(m_fieldLock);
        m_lastActivityTime = core::Clock::now();
    }
    if (m_countsAsNetworkActivity.load() && !m_activityCounted.exchange(true))
        NetworkActivity::shared().streamScheduled();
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
    if (m_activityCounted.exchange(false))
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
    if (m_readStream->requestSentWhole())
        m_deliveredWhole = true;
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
    // Counted since it started, ended before a stream was ever scheduled.
    if (m_activityCounted.exchange(false))
        NetworkActivity::shared().streamUnscheduled();
    SentRequestLog::recordEnded(m_sentOrder, m_responseStatusCode.load(),
                                m_deliveredWhole || (m_readStream && m_readStream->requestSentWhole()));
    setState(State::Done);
    removeTemporaryBodyFiles();
    if (isFinished())
        return;
    m_inProgress = false;
    core::Operation::finish();
}

} // namespace lirvo
