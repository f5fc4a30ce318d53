#pragma once

#include "core/OperationQueue.h"
#include "core/Url.h"
#include "core/Value.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestAuthenticationDelegate.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/HTTPRequestRedirectDelegate.h"
#include "foundation/http/ProgressDelegate.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace lirvo {

// A queue of HTTP requests that tells one delegate about all of them: each
// request's start, response headers, redirect, finish and failure under
// messages the caller chooses, and the moment the last one is over. It can
// cancel everything on the first failure, and sums the progress of its
// requests for one upload and one download indicator.
//
// A request added here names the queue as its queue object, so it reports
// to the queue as well as to its own delegate. The queue runs at most 4
// requests at once on an operation queue of the platform, and starts
// suspended: nothing runs until go(). With showAccurateProgress a GET added
// while the queue is still suspended is preceded by a HEAD request that
// learns its size, so the download total is known before the bodies come.
//
// Delegate and indicators are held weakly. Every message arrives on the main
// thread; configure the queue there. When the queue goes, its requests
// forget it and report to it no more.
class NetworkQueue final : public HTTPRequestDelegate,
                           public HTTPRequestRedirectDelegate,
                           public HTTPRequestAuthenticationDelegate,
                           public ProgressDelegate,
                           public std::enable_shared_from_this<NetworkQueue> {
    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };

public:
    static constexpr int kMaxConcurrentRequests = 4;
    // Above the platform's highest named priority, so size questions go first.
    static constexpr int kHEADRequestPriority = 10;

    // Messages sent to the delegate under the names the caller chose: each is
    // a call on the delegate. An unset one is not sent.
    using RequestSelector = HTTPRequest::RequestSelector;
    using HeadersSelector = HTTPRequest::HeadersSelector;
    using RedirectSelector = HTTPRequest::RedirectSelector;
    using QueueSelector = std::function<void(HTTPRequestDelegate&, NetworkQueue&)>;

    static std::shared_ptr<NetworkQueue> queue();
    explicit NetworkQueue(ConstructorKey);
    ~NetworkQueue() override;
    NetworkQueue(const NetworkQueue&) = delete;
    NetworkQueue& operator=(const NetworkQueue&) = delete;

    // A new, suspended queue with this one's delegate, selectors, indicators,
    // switches and a copy of its user info; no requests.
    std::shared_ptr<NetworkQueue> copy() const;

    // ---- running ----
    // Starts the queue (it is made suspended).
    void go();
    void setSuspended(bool suspended);
    bool isSuspended() const;
    // Cancels everything, forgets the delegate, the indicators and every
    // selector but the redirect one, and suspends the queue.
    void reset();
    // Sets the four progress sums to 0, then cancels every request.
    void cancelAllOperations();
    // Adds a request. Raises AttemptToAddInvalidRequest for any other operation.
    void addOperation(std::shared_ptr<core::Operation> operation);
    // Adds a request as a size question for another: method "HEAD", priority
    // 10, accurate progress. Anything but a request is ignored.
    void addHEADOperation(std::shared_ptr<core::Operation> operation);
    std::vector<std::shared_ptr<core::Operation>> operations() const;
    std::size_t operationCount() const;
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    // ---- delegate and messages ----
    std::weak_ptr<HTTPRequestDelegate> delegate() const;
    void setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate);
    void setRequestDidStartSelector(RequestSelector selector);
    void setRequestDidReceiveResponseHeadersSelector(HeadersSelector selector);
    // Set, and while the delegate is there, the queue confirms its requests'
    // redirects: the delegate continues each one (HTTPRequest::redirectToURL).
    void setRequestWillRedirectSelector(RedirectSelector selector);
    void setRequestDidFinishSelector(RequestSelector selector);
    void setRequestDidFailSelector(RequestSelector selector);
    // Sent when the count of requests falls to 0.
    void setQueueDidFinishSelector(QueueSelector selector);

    // ---- progress ----
    std::weak_ptr<ProgressDelegate> uploadProgressDelegate() const;
    // Also sets the new indicator to 0.
    void setUploadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate);
    std::weak_ptr<ProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate);
    std::uint64_t bytesUploadedSoFar() const { return m_bytesUploadedSoFar.load(); }
    void setBytesUploadedSoFar(std::uint64_t bytes) { m_bytesUploadedSoFar = bytes; }
    std::uint64_t totalBytesToUpload() const { return m_totalBytesToUpload.load(); }
    void setTotalBytesToUpload(std::uint64_t bytes) { m_totalBytesToUpload = bytes; }
    std::uint64_t bytesDownloadedSoFar() const { return m_bytesDownloadedSoFar.load(); }
    void setBytesDownloadedSoFar(std::uint64_t bytes) { m_bytesDownloadedSoFar = bytes; }
    std::uint64_t totalBytesToDownload() const { return m_totalBytesToDownload.load(); }
    void setTotalBytesToDownload(std::uint64_t bytes) { m_totalBytesToDownload = bytes; }
    // Byte-exact progress; without it each request counts as one unit.
    bool showAccurateProgress() const { return m_showAccurateProgress.load(); }
    void setShowAccurateProgress(bool show) { m_showAccurateProgress = show; }

    // ---- state ----
    bool shouldCancelAllRequestsOnFailure() const { return m_shouldCancelAllRequestsOnFailure.load(); }
    void setShouldCancelAllRequestsOnFailure(bool cancel) { m_shouldCancelAllRequestsOnFailure = cancel; }
    // Requests added and not yet finished or failed.
    int requestsCount() const { return m_requestsCount.load(); }
    core::Value userInfo() const;
    void setUserInfo(core::Value userInfo);

    // ---- what the requests send (main thread) ----
    void requestStarted(HTTPRequest& request) override;
    void requestDidReceiveResponseHeaders(HTTPRequest& request, const core::Value& headers) override;
    void requestWillRedirectToURL(HTTPRequest& request, const core::Url& url) override;
    void requestFinished(HTTPRequest& request) override;
    void requestFailed(HTTPRequest& request) override;
    // Asked on the request's thread: true only with a redirect selector and a delegate.
    bool wantsToConfirmRedirects() const override;
    // Passed on to the delegate when it answers such questions.
    void authenticationNeededForRequest(HTTPRequest& request) override;
    void proxyAuthenticationNeededForRequest(HTTPRequest& request) override;
    bool answersAuthentication() const override;
    bool answersProxyAuthentication() const override;
    void requestDidReceiveBytes(HTTPRequest& request, std::int64_t bytes) override;
    void requestDidSendBytes(HTTPRequest& request, std::int64_t bytes) override;
    void requestIncrementDownloadSizeBy(HTTPRequest& request, std::int64_t bytes) override;
    void requestIncrementUploadSizeBy(HTTPRequest& request, std::int64_t bytes) override;

private:
    struct Selectors {
        RequestSelector didStart;
        HeadersSelector didReceiveResponseHeaders;
        RedirectSelector willRedirect;
        RequestSelector didFinish;
        RequestSelector didFail;
        QueueSelector queueDidFinish;
    };
    enum class Indicator { Upload, Download };

    std::shared_ptr<HTTPRequestDelegate> lockedDelegate() const;
    Selectors selectors() const;
    // The request finished or failed: one fewer in flight; the delegate hears
    // of the queue's end when it was the last.
    int countDown();
    void sendQueueDidFinish();
    // Sets the indicator to 0, on the main thread; the indicator is read again there.
    void resetProgressDelegate(Indicator indicator);
    void updateProgressIndicator(Indicator indicator, std::uint64_t progress, std::uint64_t total);
    std::weak_ptr<ProgressDelegate> indicator(Indicator which) const;

    core::OperationQueue m_operations{"NetworkQueue"};

    // Guards the delegate, the selectors, the indicators and the user info:
    // requests ask about redirects and authentication from their own thread.
    mutable std::mutex m_lock;
    std::weak_ptr<HTTPRequestDelegate> m_delegate;
    Selectors m_selectors;
    std::weak_ptr<ProgressDelegate> m_uploadProgressDelegate;
    std::weak_ptr<ProgressDelegate> m_downloadProgressDelegate;
    core::Value m_userInfo;

    std::atomic<std::uint64_t> m_bytesUploadedSoFar{0};
    std::atomic<std::uint64_t> m_totalBytesToUpload{0};
    std::atomic<std::uint64_t> m_bytesDownloadedSoFar{0};
    std::atomic<std::uint64_t> m_totalBytesToDownload{0};
    std::atomic<bool> m_shouldCancelAllRequestsOnFailure{true};
    std::atomic<bool> m_showAccurateProgress{false};
    std::atomic<int> m_requestsCount{0};
};

} // namespace lirvo
