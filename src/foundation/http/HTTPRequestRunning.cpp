// Running: starting, the request thread, cancelling, redirect confirmation.

#include "foundation/http/HTTPRequest.h"

#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "core/RunLoopSource.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "foundation/http/NetworkActivity.h"
#include "foundation/http/NetworkThread.h"
#include "foundation/http/SentRequestLog.h"
#include "net/HttpMessage.h"

namespace lirvo {

using namespace httprequest_internal;

// ===================================================================
// Running
// ===================================================================

void HTTPRequest::startAsynchronous() {
    m_sentOrder = SentRequestLog::takeOrder();
    // A request the queue starts at once uses the network from here, not only
    // once the request thread has opened its stream: a call that looks right
    // after this one (on the same thread) finds it in use however soon that
    // thread gets to it. One left waiting in the queue does not count yet.
    core::OperationQueue& queue = sharedQueue();
    const int most = queue.maxConcurrentOperationCount();
    if (m_countsAsNetworkActivity.load() && !queue.isSuspended() &&
        (most < 0 || queue.operationCount() < static_cast<std::size_t>(most)) &&
        !m_activityCounted.exchange(true))
        NetworkActivity::shared().streamScheduled();
    queue.addOperation(self());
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
        main();
        // Each run returns once something was handled; the private mode
        // runs only this request's stream, timer and handed-over work.
        const core::Date farFuture(1.0e12);
        while (!m_complete || m_state == State::AwaitingRedirectConfirmation)
            loop.runMode(mode, farFuture);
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

        // A request waiting for its proxy script goes on from where the
        // script's outcome arrives.
        if (!configureProxies())
            return;
        sendOnceProxyDecided();
    } catch (const std::exception& exception) {
        failWithError(exceptionError(exception));
    }
}

bool HTTPRequest::isCancelled() const {
    return m_cancelled.load();
}

void HTTPRequest::cancel() {
    // Not gone out by now, it never goes: the request thread, which ends the load later, may be
    // about to send it.
    {
        std::lock_guard guard(m_goingOutLock);
        m_cancelAsked = true;
    }
    // The request thread ends the load later; the network stops counting it as
    // in use now, so a newer call made right after this one is not held back.
    if (m_activityCounted.exchange(false))
        NetworkActivity::shared().streamUnscheduled();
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

} // namespace lirvo
