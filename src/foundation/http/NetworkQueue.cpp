/*
 * Runs a group of HTTP requests on an operation queue that starts suspended, and passes what they
 * report on to one delegate through selectors. addOperation counts a request, ties it to the queue
 * and hands it to m_operations, and go() lets the requests run. As they finish or fail they call
 * back here, where countDown tracks how many are left and a count of zero sends the queue's own
 * finish message. Byte sums and totals are kept alongside for the two progress indicators. m_lock
 * guards delegates, selectors and user info, and is released before a delegate is called, so the
 * delegate may call the queue again.
 */
#include "foundation/http/NetworkQueue.h"

#include "core/RunLoop.h"
#include "foundation/http/AttemptToAddInvalidRequest.h"

namespace lirvo {

namespace {

// Runs the block on the main thread: at once when already there, else queued.
void queueOnMainThread(std::function<void()> block) {
    if (core::RunLoop::isMainThread())
        block();
    else
        core::RunLoop::performOnMain(std::move(block));
}

} // namespace

// Creation goes through make_shared because the queue hands out weak references to itself, which
// work only when a shared pointer owns it.
std::shared_ptr<NetworkQueue> NetworkQueue::queue() {
    return std::make_shared<NetworkQueue>(ConstructorKey{});
}

NetworkQueue::NetworkQueue(ConstructorKey) {
    m_operations.setMaxConcurrentOperationCount(kMaxConcurrentRequests);
    // Requests added before go() wait. That gives addOperation the chance to put a HEAD request in
    // front of each GET when progress is to be accurate.
    m_operations.setSuspended(true);
}

NetworkQueue::~NetworkQueue() {
    // Requests still running report nowhere once the queue is gone.
    for (const std::shared_ptr<core::Operation>& operation : m_operations.operations()) {
        if (auto request = std::dynamic_pointer_cast<HTTPRequest>(operation))
            request->setQueue({});
    }
}

// Copies the settings but none of the requests, and the new queue is suspended like any other.
std::shared_ptr<NetworkQueue> NetworkQueue::copy() const {
    std::shared_ptr<NetworkQueue> copy = queue();
    {
        std::lock_guard guard(m_lock);
        // Both locks are held together without risk of a deadlock, as no other thread knows the
        // new queue yet.
        std::lock_guard copyGuard(copy->m_lock);
        copy->m_delegate = m_delegate;
        copy->m_selectors = m_selectors;
        copy->m_uploadProgressDelegate = m_uploadProgressDelegate;
        copy->m_downloadProgressDelegate = m_downloadProgressDelegate;
        // The copy gets user info of its own, so that changing it does not alter the original's;
        // null stays null.
        copy->m_userInfo = m_userInfo.isNull() ? core::Value() : m_userInfo.mutableCopy();
    }
    copy->m_shouldCancelAllRequestsOnFailure = m_shouldCancelAllRequestsOnFailure.load();
    copy->m_showAccurateProgress = m_showAccurateProgress.load();
    return copy;
}

// ===================================================================
// Running
// ===================================================================

void NetworkQueue::go() {
    setSuspended(false);
}

void NetworkQueue::setSuspended(bool suspended) {
    m_operations.setSuspended(suspended);
}

bool NetworkQueue::isSuspended() const {
    return m_operations.isSuspended();
}

// Returns the queue to a suspended state without delegates. Requests are cancelled first, and the
// suspension comes last.
void NetworkQueue::reset() {
    cancelAllOperations();
    {
        std::lock_guard guard(m_lock);
        m_delegate.reset();
        m_uploadProgressDelegate.reset();
        m_downloadProgressDelegate.reset();
        // The redirect selector is carried over the reset. It stays silent until a new delegate is
        // set, because messages need both.
        RedirectSelector keptRedirect = std::move(m_selectors.willRedirect);
        m_selectors = Selectors{};
        m_selectors.willRedirect = std::move(keptRedirect);
    }
    setSuspended(true);
}

// Clears the progress sums but not m_requestsCount: cancelled requests report their failure one by
// one and are counted down there.
void NetworkQueue::cancelAllOperations() {
    m_bytesUploadedSoFar = 0;
    m_totalBytesToUpload = 0;
    m_bytesDownloadedSoFar = 0;
    m_totalBytesToDownload = 0;
    m_operations.cancelAllOperations();
}

// Takes HTTP requests only and throws for anything else before any count has changed. Everything
// the request needs from the queue is set before it is handed to m_operations, since a queue
// already running may start it at once.
void NetworkQueue::addOperation(std::shared_ptr<core::Operation> operation) {
    auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
    if (!request)
        throw AttemptToAddInvalidRequest();
    ++m_requestsCount;
    // The queue hears of the request from here on, so a body that cannot be
    // built below is reported to it (and counted down) like any failure.
    request->setQueue(weak_from_this());

    if (m_showAccurateProgress) {
        request->buildPostBody();
        // While the queue is suspended a GET gets a HEAD request to learn its size. The dependency
        // makes the GET wait for it, so after go() the size is in the total before the body
        // arrives. A GET added to a running queue gets no HEAD.
        if (request->requestMethod() == "GET" && isSuspended()) {
            std::shared_ptr<HTTPRequest> head = request->HEADRequest();
            addHEADOperation(head);
            request->addDependency(head);
            // The size comes from the HEAD request: the GET must not add it again.
            if (request->shouldResetDownloadProgress()) {
                // Since the request will no longer reset the indicator itself, the queue sets it
                // to zero here.
                resetProgressDelegate(Indicator::Download);
                request->setShouldResetDownloadProgress(false);
            }
        }
        request->buildPostBody();
        // Read after the body is built, because its length is not known earlier.
        m_totalBytesToUpload += request->postLength();
    } else {
        // Without accurate progress a request counts as one unit each way: four requests give a
        // total of 4, whatever their sizes.
        ++m_totalBytesToDownload;
        ++m_totalBytesToUpload;
    }
    // The upload has just been counted above. With the flag left on, startRequest would add the
    // same size to the total again.
    if (request->shouldResetUploadProgress()) {
        resetProgressDelegate(Indicator::Upload);
        request->setShouldResetUploadProgress(false);
    }
    request->setShowAccurateProgress(m_showAccurateProgress);
    request->setQueue(weak_from_this());
    m_operations.addOperation(request);
}

// Unlike addOperation it ignores other operations and leaves m_requestsCount alone, so a HEAD
// request added here is not one of those the queue waits for before it reports its end.
void NetworkQueue::addHEADOperation(std::shared_ptr<core::Operation> operation) {
    auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
    if (!request)
        return;
    request->setRequestMethod("HEAD");
    // A priority of their own lets the HEAD requests be ordered apart from the rest of the queue.
    request->setQueuePriority(kHEADRequestPriority);
    request->setShowAccurateProgress(true);
    request->setQueue(weak_from_this());
    m_operations.addOperation(request);
}

std::vector<std::shared_ptr<core::Operation>> NetworkQueue::operations() const {
    return m_operations.operations();
}

std::size_t NetworkQueue::operationCount() const {
    return m_operations.operationCount();
}

int NetworkQueue::maxConcurrentOperationCount() const {
    return m_operations.maxConcurrentOperationCount();
}

void NetworkQueue::setMaxConcurrentOperationCount(int count) {
    m_operations.setMaxConcurrentOperationCount(count);
}

// ===================================================================
// Delegate and messages
// ===================================================================

std::weak_ptr<HTTPRequestDelegate> NetworkQueue::delegate() const {
    std::lock_guard guard(m_lock);
    return m_delegate;
}

// The delegate is held weakly: the queue does not keep it alive, and messages stop once it is
// gone.
void NetworkQueue::setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate) {
    std::lock_guard guard(m_lock);
    m_delegate = std::move(delegate);
}

void NetworkQueue::setRequestDidStartSelector(RequestSelector selector) {
    std::lock_guard guard(m_lock);
    m_selectors.didStart = std::move(selector);
}

void NetworkQueue::setRequestDidReceiveResponseHeadersSelector(HeadersSelector selector) {
    std::lock_guard guard(m_lock);
    m_selectors.didReceiveResponseHeaders = std::move(selector);
}

void NetworkQueue::setRequestWillRedirectSelector(RedirectSelector selector) {
    std::lock_guard guard(m_lock);
    m_selectors.willRedirect = std::move(selector);
}

void NetworkQueue::setRequestDidFinishSelector(RequestSelector selector) {
    std::lock_guard guard(m_lock);
    m_selectors.didFinish = std::move(selector);
}

void NetworkQueue::setRequestDidFailSelector(RequestSelector selector) {
    std::lock_guard guard(m_lock);
    m_selectors.didFail = std::move(selector);
}

void NetworkQueue::setQueueDidFinishSelector(QueueSelector selector) {
    std::lock_guard guard(m_lock);
    m_selectors.queueDidFinish = std::move(selector);
}

core::Value NetworkQueue::userInfo() const {
    std::lock_guard guard(m_lock);
    return m_userInfo;
}

void NetworkQueue::setUserInfo(core::Value userInfo) {
    std::lock_guard guard(m_lock);
    m_userInfo = std::move(userInfo);
}

// Gives a strong reference that keeps the delegate alive for the length of one message, or null
// when it no longer exists.
std::shared_ptr<HTTPRequestDelegate> NetworkQueue::lockedDelegate() const {
    std::lock_guard guard(m_lock);
    return m_delegate.lock();
}

// Returns a copy, so a selector runs without m_lock held and may itself replace the selectors. A
// message already on its way still uses the old one.
NetworkQueue::Selectors NetworkQueue::selectors() const {
    std::lock_guard guard(m_lock);
    return m_selectors;
}

// ===================================================================
// What the requests send
// ===================================================================

void NetworkQueue::requestStarted(HTTPRequest& request) {
    RequestSelector selector = selectors().didStart;
    std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate();
    if (selector && delegate)
        selector(*delegate, request);
}

void NetworkQueue::requestDidReceiveResponseHeaders(HTTPRequest& request, const core::Value& headers) {
    HeadersSelector selector = selectors().didReceiveResponseHeaders;
    std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate();
    if (selector && delegate)
        selector(*delegate, request, headers);
}

void NetworkQueue::requestWillRedirectToURL(HTTPRequest& request, const core::Url& url) {
    RedirectSelector selector = selectors().willRedirect;
    std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate();
    if (selector && delegate)
        selector(*delegate, request, url);
}

// Tests the same two conditions as requestWillRedirectToURL, so a request hears yes only if there
// was somebody to ask at that moment.
bool NetworkQueue::wantsToConfirmRedirects() const {
    std::lock_guard guard(m_lock);
    return m_selectors.willRedirect && !m_delegate.expired();
}

void NetworkQueue::requestFinished(HTTPRequest& request) {
    // The number is taken before the delegate is called. If the delegate adds a request while
    // hearing of the last one, the queue's finish message is still sent for the batch that ended.
    int remaining = countDown();
    RequestSelector selector = selectors().didFinish;
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate(); selector && delegate)
        selector(*delegate, request);
    if (remaining == 0)
        sendQueueDidFinish();
}

void NetworkQueue::requestFailed(HTTPRequest& request) {
    // Kept alive to the end: the delegate may let go of the queue meanwhile.
    std::shared_ptr<NetworkQueue> keepAlive = shared_from_this();
    // With three requests and cancelling on failure, the first failure leaves 2 and cancels the
    // others. Their own failures bring the count to 1 and then 0, and the finish message goes out
    // once.
    int remaining = countDown();
    RequestSelector selector = selectors().didFail;
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate(); selector && delegate)
        selector(*delegate, request);
    if (remaining == 0)
        sendQueueDidFinish();
    // The others fail in turn, each reporting its own cancellation.
    if (m_shouldCancelAllRequestsOnFailure && m_requestsCount.load() > 0)
        cancelAllOperations();
}

// Decrements and reads in one atomic step, so when two requests end at the same time only one of
// them sees zero.
int NetworkQueue::countDown() {
    return --m_requestsCount;
}

void NetworkQueue::sendQueueDidFinish() {
    QueueSelector selector = selectors().queueDidFinish;
    if (std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate(); selector && delegate)
        selector(*delegate, *this);
}

void NetworkQueue::authenticationNeededForRequest(HTTPRequest& request) {
    std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate();
    // The cast yields null both for a missing delegate and for one that does not implement the
    // authentication interface, and then nothing is sent.
    if (auto* answering = dynamic_cast<HTTPRequestAuthenticationDelegate*>(delegate.get()))
        answering->authenticationNeededForRequest(request);
}

void NetworkQueue::proxyAuthenticationNeededForRequest(HTTPRequest& request) {
    std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate();
    if (auto* answering = dynamic_cast<HTTPRequestAuthenticationDelegate*>(delegate.get()))
        answering->proxyAuthenticationNeededForRequest(request);
}

// False without a delegate, or with one that lacks the authentication interface; otherwise the
// delegate decides. The strong reference keeps the cast pointer valid during the call.
bool NetworkQueue::answersAuthentication() const {
    std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate();
    auto* answering = dynamic_cast<HTTPRequestAuthenticationDelegate*>(delegate.get());
    return answering && answering->answersAuthentication();
}

bool NetworkQueue::answersProxyAuthentication() const {
    std::shared_ptr<HTTPRequestDelegate> delegate = lockedDelegate();
    auto* answering = dynamic_cast<HTTPRequestAuthenticationDelegate*>(delegate.get());
    return answering && answering->answersProxyAuthentication();
}

// ===================================================================
// Progress
// ===================================================================

// Amounts are signed (an upload that starts again takes back what it had
// sent); the sums wrap as unsigned numbers do, so adding a negative amount
// subtracts it.
void NetworkQueue::requestDidReceiveBytes(HTTPRequest&, std::int64_t bytes) {
    // With 100 bytes so far, an amount of -30 converts to a huge unsigned number and the sum wraps
    // round to 70. The compound assignment returns this call's own result, so a report from
    // another thread cannot slip in between adding and reading.
    std::uint64_t sum = m_bytesDownloadedSoFar += static_cast<std::uint64_t>(bytes);
    updateProgressIndicator(Indicator::Download, sum, m_totalBytesToDownload.load());
}

void NetworkQueue::requestDidSendBytes(HTTPRequest&, std::int64_t bytes) {
    std::uint64_t sum = m_bytesUploadedSoFar += static_cast<std::uint64_t>(bytes);
    updateProgressIndicator(Indicator::Upload, sum, m_totalBytesToUpload.load());
}

// Raises only the total and leaves the indicator alone; the new total shows with the next bytes
// received.
void NetworkQueue::requestIncrementDownloadSizeBy(HTTPRequest&, std::int64_t bytes) {
    m_totalBytesToDownload += static_cast<std::uint64_t>(bytes);
}

void NetworkQueue::requestIncrementUploadSizeBy(HTTPRequest&, std::int64_t bytes) {
    m_totalBytesToUpload += static_cast<std::uint64_t>(bytes);
}

std::weak_ptr<ProgressDelegate> NetworkQueue::uploadProgressDelegate() const {
    std::lock_guard guard(m_lock);
    return m_uploadProgressDelegate;
}

// The inner scope releases m_lock before the reset. On the main thread the reset runs at once and
// reads the delegate under the same lock, so holding it here would lock it twice.
void NetworkQueue::setUploadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate) {
    {
        std::lock_guard guard(m_lock);
        m_uploadProgressDelegate = std::move(delegate);
    }
    resetProgressDelegate(Indicator::Upload);
}

std::weak_ptr<ProgressDelegate> NetworkQueue::downloadProgressDelegate() const {
    std::lock_guard guard(m_lock);
    return m_downloadProgressDelegate;
}

void NetworkQueue::setDownloadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate) {
    {
        std::lock_guard guard(m_lock);
        m_downloadProgressDelegate = std::move(delegate);
    }
    resetProgressDelegate(Indicator::Download);
}

std::weak_ptr<ProgressDelegate> NetworkQueue::indicator(Indicator which) const {
    return which == Indicator::Upload ? uploadProgressDelegate() : downloadProgressDelegate();
}

// The queued block holds the queue weakly and looks the delegate up when it runs. It therefore
// sets to zero whichever indicator is current by then, and does nothing if the queue or the
// indicator is gone.
void NetworkQueue::resetProgressDelegate(Indicator which) {
    std::weak_ptr<NetworkQueue> weakSelf = weak_from_this();
    queueOnMainThread([weakSelf, which] {
        std::shared_ptr<NetworkQueue> self = weakSelf.lock();
        if (std::shared_ptr<ProgressDelegate> indicator = self ? self->indicator(which).lock() : nullptr)
            indicator->setProgress(0);
    });
}

// Sets the indicator on the calling thread, without the hop to the main thread that
// resetProgressDelegate makes.
void NetworkQueue::updateProgressIndicator(Indicator which, std::uint64_t progress, std::uint64_t total) {
    std::shared_ptr<ProgressDelegate> shown = indicator(which).lock();
    if (!shown)
        return;
    shown->setProgress(ProgressDelegate::fraction(progress, total));
}

} // namespace lirvo
