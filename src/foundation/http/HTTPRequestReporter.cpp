/*
 * Keeps the listeners of one request and passes the request's events on to them. The delegate, the
 * queue and the progress delegates are held weakly, while selectors and blocks are stored here,
 * all guarded by the lock the reporter is constructed with. The request's thread first puts a
 * question such as takesData or confirmsRedirects, and the message functions then make the calls,
 * most of them asserting the main thread. Each message copies what it needs under the lock and
 * calls listeners after letting go of it. Progress takes its own trip through onMainThread.
 */
#include "foundation/http/HTTPRequestReporter.h"

#include "foundation/http/HTTPRequestAuthenticationDelegate.h"

#include "core/RunLoop.h"
#include "core/ThreadCheck.h"
#include "foundation/http/HTTPRequestDataDelegate.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/HTTPRequestRedirectDelegate.h"
#include "foundation/http/ProgressDelegate.h"

#include <atomic>
#include <utility>

namespace lirvo {

// The lock belongs to the caller and is used again by the destructor, so it has to outlive this
// reporter.
HTTPRequestReporter::HTTPRequestReporter(std::recursive_mutex& requestLock)
    : m_requestLock(requestLock) {}

// The reporter can be destroyed on the request's thread, so the blocks are moved out first instead
// of dying with the members here.
HTTPRequestReporter::~HTTPRequestReporter() {
    releaseBlocksOnMainThread();
}

namespace {
// Counts blocks handed to the main loop from other threads. It only grows: a block that has run is
// not subtracted, and one run directly on the main thread is not counted.
std::atomic<std::uint64_t> g_queuedCount{0};

// A listener the request's own thread takes hold of for a look (is it a data
// taker, does it answer credentials). The main thread may let go of it
// meanwhile, which would leave the last reference here: it goes back to the
// main thread to be let go, where its owner's teardown belongs.
template <class T> class Glance {
public:
    explicit Glance(std::shared_ptr<T> held)
        : m_held(std::move(held)) {}
    // Not copyable, so each look holds one reference and posts at most one task to give it back.
    Glance(const Glance&) = delete;
    Glance& operator=(const Glance&) = delete;
    // The reference moves into an empty task, and destroying that task is what lets go of it. With
    // a null pointer, or on the main thread, nothing is posted and m_held goes the ordinary way.
    ~Glance() {
        if (m_held && !core::RunLoop::isMainThread())
            core::RunLoop::performOnMain([held = std::move(m_held)] {});
    }
    // The plain pointer is good only while this Glance lives. A temporary Glance lasts until the
    // end of the full expression it appears in.
    T* get() const { return m_held.get(); }

private:
    std::shared_ptr<T> m_held;
};
} // namespace

std::uint64_t HTTPRequestReporter::queuedCount() {
    return g_queuedCount.load();
}

// On the main thread the block has already run when this returns; from any other thread it runs
// later. Callers must therefore be ready for a listener to be called back before the next line,
// even while they hold a lock.
void HTTPRequestReporter::onMainThread(std::function<void()> block) {
    if (core::RunLoop::isMainThread()) {
        block();
        return;
    }
    g_queuedCount.fetch_add(1);
    // Due at once: the sender's loop wakes the main loop before its next
    // callback, or as its turn ends (a sender whose loop is not running
    // wakes it now).
    core::RunLoop::main().performSoon(std::move(block), std::chrono::microseconds(0));
}

// Differs from onMainThread only in the wait given to performSoon, which suits reports that need
// not arrive at once.
void HTTPRequestReporter::onMainThreadSoon(std::function<void()> block) {
    if (core::RunLoop::isMainThread()) {
        block();
        return;
    }
    g_queuedCount.fetch_add(1);
    core::RunLoop::main().performSoon(std::move(block), kSoonReportWait);
}

// One lock shared by all reporters in the process. It is allocated and never deleted, so threads
// still reporting while static objects are torn down find it alive. It is recursive because a
// progress callback run directly under it may report progress again on the same thread.
std::recursive_mutex& HTTPRequestReporter::progressLock() {
    static std::recursive_mutex& lock = *new std::recursive_mutex();
    return lock;
}

// ---- listeners ----

std::weak_ptr<HTTPRequestDelegate> HTTPRequestReporter::delegate() const {
    // Reading a weak_ptr while another thread assigns it is a data race, so even this plain copy
    // needs the lock. The result may already be expired; callers have to lock it and check.
    std::lock_guard lock(m_requestLock);
    return m_delegate;
}

void HTTPRequestReporter::setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate) {
    std::lock_guard lock(m_requestLock);
    m_delegate = std::move(delegate);
}

std::weak_ptr<HTTPRequestDelegate> HTTPRequestReporter::queue() const {
    std::lock_guard lock(m_requestLock);
    return m_queue;
}

void HTTPRequestReporter::setQueue(std::weak_ptr<HTTPRequestDelegate> queue) {
    std::lock_guard lock(m_requestLock);
    m_queue = std::move(queue);
}

std::weak_ptr<ProgressDelegate> HTTPRequestReporter::uploadProgressDelegate() const {
    std::lock_guard lock(m_requestLock);
    return m_uploadProgressDelegate;
}

void HTTPRequestReporter::setUploadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate) {
    std::lock_guard lock(m_requestLock);
    m_uploadProgressDelegate = std::move(delegate);
}

std::weak_ptr<ProgressDelegate> HTTPRequestReporter::downloadProgressDelegate() const {
    std::lock_guard lock(m_requestLock);
    return m_downloadProgressDelegate;
}

void HTTPRequestReporter::setDownloadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate) {
    std::lock_guard lock(m_requestLock);
    m_downloadProgressDelegate = std::move(delegate);
}

// A selector takes the place of the delegate's own method for that event and receives the delegate
// as its first argument. With no live delegate it is not called.
void HTTPRequestReporter::setDidStartSelector(RequestSelector selector) {
    std::lock_guard lock(m_requestLock);
    m_selectors.didStart = std::move(selector);
}

void HTTPRequestReporter::setDidReceiveResponseHeadersSelector(HeadersSelector selector) {
    std::lock_guard lock(m_requestLock);
    m_selectors.didReceiveResponseHeaders = std::move(selector);
}

// Besides receiving the message, this selector makes confirmsRedirects answer true while a
// delegate is alive, even if the delegate does not implement HTTPRequestRedirectDelegate.
void HTTPRequestReporter::setWillRedirectSelector(RedirectSelector selector) {
    std::lock_guard lock(m_requestLock);
    m_selectors.willRedirect = std::move(selector);
}

void HTTPRequestReporter::setDidFinishSelector(RequestSelector selector) {
    std::lock_guard lock(m_requestLock);
    m_selectors.didFinish = std::move(selector);
}

void HTTPRequestReporter::setDidFailSelector(RequestSelector selector) {
    std::lock_guard lock(m_requestLock);
    m_selectors.didFail = std::move(selector);
}

// As with redirects, setting this makes takesData answer true for any live delegate.
void HTTPRequestReporter::setDidReceiveDataSelector(DataSelector selector) {
    std::lock_guard lock(m_requestLock);
    m_selectors.didReceiveData = std::move(selector);
}

// Returns a copy, so the caller can run the block without holding the lock and is unaffected if it
// is replaced meanwhile.
template <class Block> Block HTTPRequestReporter::block(Block Blocks::*field) const {
    std::lock_guard lock(m_requestLock);
    return m_blocks.*field;
}

template <class Block> void HTTPRequestReporter::setBlock(Block Blocks::*field, Block block) {
    // Declared outside the locked scope so that the replaced block is destroyed after the lock
    // taken here is released: destroying its captures can run arbitrary code.
    Block old;
    {
        std::lock_guard lock(m_requestLock);
        old = std::exchange(m_blocks.*field, std::move(block));
    }
    // The last reference to what the old block holds goes on the main thread.
    if (old && !core::RunLoop::isMainThread())
        core::RunLoop::performOnMain([old = std::move(old)] {});
}

void HTTPRequestReporter::setStartedBlock(BasicBlock block) {
    setBlock(&Blocks::started, std::move(block));
}
void HTTPRequestReporter::setHeadersReceivedBlock(HeadersBlock block) {
    setBlock(&Blocks::headersReceived, std::move(block));
}
void HTTPRequestReporter::setCompletionBlock(BasicBlock block) {
    setBlock(&Blocks::completion, std::move(block));
}
void HTTPRequestReporter::setFailedBlock(BasicBlock block) {
    setBlock(&Blocks::failure, std::move(block));
}
void HTTPRequestReporter::setBytesReceivedBlock(ProgressBlock block) {
    setBlock(&Blocks::bytesReceived, std::move(block));
}
void HTTPRequestReporter::setBytesSentBlock(ProgressBlock block) {
    setBlock(&Blocks::bytesSent, std::move(block));
}
void HTTPRequestReporter::setDownloadSizeIncrementedBlock(SizeBlock block) {
    setBlock(&Blocks::downloadSizeIncremented, std::move(block));
}
void HTTPRequestReporter::setUploadSizeIncrementedBlock(SizeBlock block) {
    setBlock(&Blocks::uploadSizeIncremented, std::move(block));
}
void HTTPRequestReporter::setDataReceivedBlock(DataBlock block) {
    setBlock(&Blocks::dataReceived, std::move(block));
}
// Used as a fallback only: askForCredentials runs it when neither the delegate nor the queue it
// picked answers for the server.
void HTTPRequestReporter::setAuthenticationNeededBlock(BasicBlock block) {
    setBlock(&Blocks::authenticationNeeded, std::move(block));
}
void HTTPRequestReporter::setProxyAuthenticationNeededBlock(BasicBlock block) {
    setBlock(&Blocks::proxyAuthenticationNeeded, std::move(block));
}
void HTTPRequestReporter::setRequestRedirectedBlock(BasicBlock block) {
    setBlock(&Blocks::requestRedirected, std::move(block));
}

// Selectors stay set, but without a delegate none of them is called; a delegate set later would be
// called through them again. The lock is taken a second time inside releaseBlocksOnMainThread,
// which works because it is recursive.
void HTTPRequestReporter::clearListeners() {
    std::lock_guard lock(m_requestLock);
    m_delegate.reset();
    m_queue.reset();
    m_downloadProgressDelegate.reset();
    m_uploadProgressDelegate.reset();
    releaseBlocksOnMainThread();
}

void HTTPRequestReporter::releaseBlocksOnMainThread() {
    std::shared_ptr<Blocks> blocks;
    {
        std::lock_guard lock(m_requestLock);
        const Blocks& held = m_blocks;
        // A field added to Blocks must be added to this test too. If it were the only one set, the
        // function would return early and leave it in place.
        bool any = held.started || held.headersReceived || held.completion || held.failure ||
                   held.bytesReceived || held.bytesSent || held.downloadSizeIncremented ||
                   held.uploadSizeIncremented || held.dataReceived || held.authenticationNeeded ||
                   held.proxyAuthenticationNeeded || held.requestRedirected;
        // Most requests (those with a delegate) hold none: nothing to take.
        if (!any)
            return;
        blocks = std::make_shared<Blocks>();
        // Swapping with an empty set clears all the fields in one step under the lock, so another
        // thread sees either every block or none.
        std::swap(*blocks, m_blocks);
    }
    // The last reference to what the blocks hold goes on the main thread.
    if (core::RunLoop::isMainThread())
        blocks.reset();
    else
        core::RunLoop::performOnMain([blocks]() mutable { blocks.reset(); });
}

// Copies the delegate, both progress delegates and the start, finish and fail selectors. The
// queue, the blocks and the selectors for headers, redirects and data are not carried over, so the
// copy reports those events to the delegate's own methods or not at all.
void HTTPRequestReporter::copyListenersTo(HTTPRequestReporter& copy) const {
    std::lock_guard lock(m_requestLock);
    std::lock_guard copyLock(copy.m_requestLock);
    copy.m_delegate = m_delegate;
    copy.m_uploadProgressDelegate = m_uploadProgressDelegate;
    copy.m_downloadProgressDelegate = m_downloadProgressDelegate;
    copy.m_selectors.didStart = m_selectors.didStart;
    copy.m_selectors.didFinish = m_selectors.didFinish;
    copy.m_selectors.didFail = m_selectors.didFail;
}

// ---- questions ----

std::shared_ptr<HTTPRequestDelegate> HTTPRequestReporter::lockedDelegate() const {
    // Turns the weak reference into a strong one under the lock. The delegate then stays alive for
    // the whole call even if it is replaced or released elsewhere meanwhile; null means unset or
    // already gone.
    std::lock_guard lock(m_requestLock);
    return m_delegate.lock();
}

std::shared_ptr<HTTPRequestDelegate> HTTPRequestReporter::lockedQueue() const {
    std::lock_guard lock(m_requestLock);
    return m_queue.lock();
}

// Tells whether an event has anyone to go to. A live delegate counts for every event; otherwise it
// depends on that event's block and, for Started and Headers, the queue.
bool HTTPRequestReporter::hasListener(Listener listener) const {
    std::lock_guard lock(m_requestLock);
    if (!m_delegate.expired())
        return true;
    switch (listener) {
    case Listener::Started:
        return m_blocks.started || !m_queue.expired();
    case Listener::Headers:
        return m_blocks.headersReceived || !m_queue.expired();
    case Listener::Redirected:
        // The queue is left out here because requestRedirected does not tell it.
        return static_cast<bool>(m_blocks.requestRedirected);
    }
    return true;
}

// Mirrors the choice made in passOnReceivedData. A data selector without a live delegate gives
// false, and so does a live delegate with neither a selector nor the HTTPRequestDataDelegate
// interface, unless a data block is set.
bool HTTPRequestReporter::takesData() const {
    std::lock_guard lock(m_requestLock);
    if (m_blocks.dataReceived)
        return true;
    Glance delegate(m_delegate.lock());
    return delegate.get() &&
           (m_selectors.didReceiveData || dynamic_cast<HTTPRequestDataDelegate*>(delegate.get()));
}

bool HTTPRequestReporter::confirmsRedirects() const {
    std::lock_guard lock(m_requestLock);
    Glance delegate(m_delegate.lock());
    if (delegate.get() &&
        (m_selectors.willRedirect || dynamic_cast<HTTPRequestRedirectDelegate*>(delegate.get())))
        return true;
    // A queue confirms only while it has someone to ask.
    Glance queue(m_queue.lock());
    // The cast gives null both for a missing queue and for one that does not handle redirects. The
    // question that follows is put with the request lock held, so an implementation must not wait
    // for another thread that needs that lock.
    auto* confirming = dynamic_cast<HTTPRequestRedirectDelegate*>(queue.get());
    return confirming && confirming->wantsToConfirmRedirects();
}

bool HTTPRequestReporter::asksForCredentials(bool proxy) const {
    std::lock_guard lock(m_requestLock);
    if (proxy ? m_blocks.proxyAuthenticationNeeded : m_blocks.authenticationNeeded)
        return true;
    // Only one object is considered: the delegate while it lives, otherwise the queue. A live
    // delegate that does not answer credentials thus hides a queue that would.
    Glance asked(m_delegate.expired() ? m_queue.lock() : m_delegate.lock());
    auto* answering = dynamic_cast<HTTPRequestAuthenticationDelegate*>(asked.get());
    return answering &&
           (proxy ? answering->answersProxyAuthentication() : answering->answersAuthentication());
}

// ---- messages ----

void HTTPRequestReporter::askForCredentials(HTTPRequest& request, bool proxy) {
    // Picks the same object as asksForCredentials, so the two must be changed together. Here the
    // object comes before the block: if both could answer, only the object is called. If neither
    // can, the function returns without telling anyone.
    std::shared_ptr<HTTPRequestDelegate> asked;
    BasicBlock fallback;
    {
        std::lock_guard lock(m_requestLock);
        asked = m_delegate.expired() ? m_queue.lock() : m_delegate.lock();
        fallback = proxy ? m_blocks.proxyAuthenticationNeeded : m_blocks.authenticationNeeded;
    }
    auto* answering = dynamic_cast<HTTPRequestAuthenticationDelegate*>(asked.get());
    if (answering && (proxy ? answering->answersProxyAuthentication() : answering->answersAuthentication())) {
        if (proxy)
            answering->proxyAuthenticationNeededForRequest(request);
        else
            answering->authenticationNeededForRequest(request);
    } else if (fallback) {
        fallback();
    }
}

// Order of calls: delegate, block, queue. The selector and block are copied up front, so a
// delegate that clears the blocks in its callback does not stop this one from running. The queue
// is looked up last, so one cleared by an earlier callback is not told.
void HTTPRequestReporter::requestStarted(HTTPRequest& request) {
    core::ThreadCheck::assertMainThread();
    RequestSelector selector;
    BasicBlock started;
    {
        std::lock_guard lock(m_requestLock);
        selector = m_selectors.didStart;
        started = m_blocks.started;
    }
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate())
        selector ? selector(*delegate, request) : delegate->requestStarted(request);
    if (started)
        started();
    if (std::shared_ptr<HTTPRequestDelegate> queue = lockedQueue())
        queue->requestStarted(request);
}

// Goes to the delegate and the block only; there is no selector for this event. The block is
// copied before the delegate is called, as that call may change it.
void HTTPRequestReporter::requestRedirected(HTTPRequest& request) {
    core::ThreadCheck::assertMainThread();
    BasicBlock redirected = block(&Blocks::requestRedirected);
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate())
        delegate->requestRedirected(request);
    if (redirected)
        redirected();
}

// Same order as requestStarted. The block is given just the headers, not the request.
void HTTPRequestReporter::requestReceivedResponseHeaders(HTTPRequest& request, const core::Value& headers) {
    core::ThreadCheck::assertMainThread();
    HeadersSelector selector;
    HeadersBlock received;
    {
        std::lock_guard lock(m_requestLock);
        selector = m_selectors.didReceiveResponseHeaders;
        received = m_blocks.headersReceived;
    }
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate())
        selector ? selector(*delegate, request, headers)
                 : delegate->requestDidReceiveResponseHeaders(request, headers);
    if (received)
        received(headers);
    if (std::shared_ptr<HTTPRequestDelegate> queue = lockedQueue())
        queue->requestDidReceiveResponseHeaders(request, headers);
}

// Delegate and queue are both told, and no block exists for this. A selector wins over the
// interface; a delegate with neither is passed over silently.
void HTTPRequestReporter::requestWillRedirectToURL(HTTPRequest& request, const core::Url& url) {
    core::ThreadCheck::assertMainThread();
    RedirectSelector selector;
    {
        std::lock_guard lock(m_requestLock);
        selector = m_selectors.willRedirect;
    }
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate()) {
        if (selector)
            selector(*delegate, request, url);
        else if (auto* confirming = dynamic_cast<HTTPRequestRedirectDelegate*>(delegate.get()))
            confirming->requestWillRedirectToURL(request, url);
    }
    if (std::shared_ptr<HTTPRequestDelegate> queue = lockedQueue()) {
        if (auto* confirming = dynamic_cast<HTTPRequestRedirectDelegate*>(queue.get()))
            confirming->requestWillRedirectToURL(request, url);
    }
}

// The queue comes last, so by the time it learns that the request is done, the delegate and the
// completion block have already run.
void HTTPRequestReporter::reportFinished(HTTPRequest& request) {
    core::ThreadCheck::assertMainThread();
    RequestSelector selector;
    BasicBlock completion;
    {
        std::lock_guard lock(m_requestLock);
        selector = m_selectors.didFinish;
        completion = m_blocks.completion;
    }
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate())
        selector ? selector(*delegate, request) : delegate->requestFinished(request);
    if (completion)
        completion();
    if (std::shared_ptr<HTTPRequestDelegate> queue = lockedQueue())
        queue->requestFinished(request);
}

// Same order as reportFinished, with the fail selector and failure block in place of the finish
// ones.
void HTTPRequestReporter::reportFailure(HTTPRequest& request) {
    core::ThreadCheck::assertMainThread();
    RequestSelector selector;
    BasicBlock failure;
    {
        std::lock_guard lock(m_requestLock);
        selector = m_selectors.didFail;
        failure = m_blocks.failure;
    }
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate())
        selector ? selector(*delegate, request) : delegate->requestFailed(request);
    if (failure)
        failure();
    if (std::shared_ptr<HTTPRequestDelegate> queue = lockedQueue())
        queue->requestFailed(request);
}

// The queue gets no data. Listeners are called before this returns and are handed the caller's own
// buffer by reference, so one that wants the bytes later has to copy them.
void HTTPRequestReporter::passOnReceivedData(HTTPRequest& request, const core::Bytes& data) {
    core::ThreadCheck::assertMainThread();
    DataSelector selector;
    DataBlock received;
    {
        std::lock_guard lock(m_requestLock);
        selector = m_selectors.didReceiveData;
        received = m_blocks.dataReceived;
    }
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate()) {
        if (selector)
            selector(*delegate, request, data);
        else if (auto* taker = dynamic_cast<HTTPRequestDataDelegate*>(delegate.get()))
            taker->requestDidReceiveData(request, data);
    }
    if (received)
        received(data);
}

// ---- progress ----

bool HTTPRequestReporter::hasProgressTarget(ProgressTarget target, bool includingQueue) const {
    // The answer can be out of date as soon as the lock is released, so it serves to skip needless
    // work; senders still check the target again before calling it.
    std::lock_guard lock(m_requestLock);
    // Most requests have no queue: nothing to take hold of.
    if (includingQueue && !m_queue.expired() && dynamic_cast<ProgressDelegate*>(Glance(m_queue.lock()).get()))
        return true;
    return target == ProgressTarget::Upload ? !m_uploadProgressDelegate.expired()
                                            : !m_downloadProgressDelegate.expired();
}

void HTTPRequestReporter::sendProgress(const std::shared_ptr<HTTPRequest>& request, ProgressTarget target,
                                       ProgressMessage message) {
    // Nobody to tell: no trip to the main thread.
    if (!hasProgressTarget(target, true))
        return;
    // The targets are read again on the main thread: one cleared meanwhile
    // gets nothing. The request keeps this reporter alive until then.
    onMainThread([this, request, target, message = std::move(message)] {
        // The queue is told first, whichever target is meant, provided it is a ProgressDelegate.
        // With a summing queue and no download delegate, a Download message still goes out, once,
        // to the queue.
        if (std::shared_ptr<HTTPRequestDelegate> queue = lockedQueue()) {
            if (auto* summing = dynamic_cast<ProgressDelegate*>(queue.get()))
                message(*summing, *request);
        }
        // The accessor copies the weak reference under the lock, and lock() then keeps the
        // indicator alive for the call.
        std::shared_ptr<ProgressDelegate> indicator = target == ProgressTarget::Upload
                                                          ? uploadProgressDelegate().lock()
                                                          : downloadProgressDelegate().lock();
        if (indicator)
            message(*indicator, *request);
    });
}

void HTTPRequestReporter::updateProgressIndicator(const std::shared_ptr<HTTPRequest>& request,
                                                  ProgressTarget target, std::uint64_t progress,
                                                  std::uint64_t total) {
    // The queue is left out on purpose: setProgress carries one request's own fraction, while a
    // queue receives messages through sendProgress.
    if (!hasProgressTarget(target, false))
        return;
    // Held while the value is worked out and handed over, so reports from several requests take
    // turns. Called on the main thread, setProgress runs under this lock too; called from
    // elsewhere, it runs later without it.
    std::lock_guard guard(progressLock());
    const float value = ProgressDelegate::fraction(progress, total);
    onMainThread([this, request, target, value] {
        std::shared_ptr<ProgressDelegate> indicator = target == ProgressTarget::Upload
                                                          ? uploadProgressDelegate().lock()
                                                          : downloadProgressDelegate().lock();
        if (indicator)
            indicator->setProgress(value);
    });
}

void HTTPRequestReporter::bytesReceived(std::uint64_t amount, std::uint64_t total) {
    // The block itself travels to the main thread, unlike the targets in sendProgress, which are
    // read again there. A block replaced or cleared after this point is still called with this
    // amount.
    if (ProgressBlock received = block(&Blocks::bytesReceived))
        onMainThread([received, amount, total] { received(amount, total); });
}

void HTTPRequestReporter::bytesSent(std::uint64_t amount, std::uint64_t total) {
    if (ProgressBlock sent = block(&Blocks::bytesSent))
        onMainThread([sent, amount, total] { sent(amount, total); });
}

// The amount is signed, unlike the byte counts above, so the block must be ready for a negative
// change.
void HTTPRequestReporter::downloadSizeIncremented(std::int64_t amount) {
    if (SizeBlock incremented = block(&Blocks::downloadSizeIncremented))
        onMainThread([incremented, amount] { incremented(amount); });
}

void HTTPRequestReporter::uploadSizeIncremented(std::int64_t amount) {
    if (SizeBlock incremented = block(&Blocks::uploadSizeIncremented))
        onMainThread([incremented, amount] { incremented(amount); });
}

} // namespace lirvo
