#pragma once

#include "core/Bytes.h"
#include "core/Url.h"
#include "core/Value.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace lirvo {

class HTTPRequest;
class HTTPRequestDelegate;
class ProgressDelegate;

// Everything a request tells the outside, and who hears it: the delegate,
// the queue object, the upload and download progress delegates (all held
// weakly: one that is gone is never called), the six selectors and the
// twelve blocks. Messages are delivered on the main thread; whoever hops
// there reads the listeners again when the message runs, so listeners
// cleared meanwhile hear nothing.
//
// Locking: every listener, selector and block is guarded by the request
// lock of the request it reports for (handed in, owned by the request), so
// a change of listener waits for the request's current step. No listener is
// called with that lock held.
class HTTPRequestReporter final {
public:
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

    enum class Listener { Started, Headers, Redirected };
    enum class ProgressTarget { Upload, Download };
    using ProgressMessage = std::function<void(ProgressDelegate&, HTTPRequest&)>;

    // `requestLock` is the request's own; it must outlive the reporter.
    explicit HTTPRequestReporter(std::recursive_mutex& requestLock);
    // The blocks' last references go on the main thread.
    ~HTTPRequestReporter();
    HTTPRequestReporter(const HTTPRequestReporter&) = delete;
    HTTPRequestReporter& operator=(const HTTPRequestReporter&) = delete;

    // ---- listeners (any thread) ----
    std::weak_ptr<HTTPRequestDelegate> delegate() const;
    void setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate);
    std::weak_ptr<HTTPRequestDelegate> queue() const;
    void setQueue(std::weak_ptr<HTTPRequestDelegate> queue);
    std::weak_ptr<ProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate);
    std::weak_ptr<ProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::weak_ptr<ProgressDelegate> delegate);

    void setDidStartSelector(RequestSelector selector);
    void setDidReceiveResponseHeadersSelector(HeadersSelector selector);
    void setWillRedirectSelector(RedirectSelector selector);
    void setDidFinishSelector(RequestSelector selector);
    void setDidFailSelector(RequestSelector selector);
    void setDidReceiveDataSelector(DataSelector selector);

    void setStartedBlock(BasicBlock block);
    void setHeadersReceivedBlock(HeadersBlock block);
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

    // Nobody hears anything more: delegate, queue object and progress
    // delegates go, and the blocks are released on the main thread.
    void clearListeners();
    void releaseBlocksOnMainThread();
    // What a copy of the request takes: the delegate, both progress
    // delegates and the start, finish and fail selectors.
    void copyListenersTo(HTTPRequestReporter& copy) const;

    // ---- questions (any thread) ----
    // Whether anyone is there to hear a message that reports no outcome;
    // when nobody is, the trip to the main thread is saved.
    bool hasListener(Listener listener) const;
    // A data block, or a delegate with a data selector or the data interface.
    bool takesData() const;
    // A delegate with a redirect selector or the redirect interface, or else
    // a queue object with that interface that wants to confirm now.
    bool confirmsRedirects() const;
    // The one asked about credentials is the delegate, or the queue object
    // when there is none; it can be asked when it is an authentication
    // delegate that answers now, or when the matching block is set.
    bool asksForCredentials(bool proxy) const;

    // ---- messages (main thread): delegate, then block, then queue object ----
    void requestStarted(HTTPRequest& request);
    void requestRedirected(HTTPRequest& request);
    void requestReceivedResponseHeaders(HTTPRequest& request, const core::Value& headers);
    void requestWillRedirectToURL(HTTPRequest& request, const core::Url& url);
    void reportFinished(HTTPRequest& request);
    void reportFailure(HTTPRequest& request);
    void passOnReceivedData(HTTPRequest& request, const core::Bytes& data);
    // authenticationNeededForRequest / proxyAuthenticationNeededForRequest of
    // the one asked, else the block.
    void askForCredentials(HTTPRequest& request, bool proxy);

    // ---- progress (any thread; delivered on the main thread) ----
    // The message goes to the queue object (when it sums progress) and to
    // the target's progress delegate, both read again on the main thread.
    void sendProgress(const std::shared_ptr<HTTPRequest>& request, ProgressTarget target,
                      ProgressMessage message);
    // setProgress with progress / total on the target's progress delegate.
    void updateProgressIndicator(const std::shared_ptr<HTTPRequest>& request, ProgressTarget target,
                                 std::uint64_t progress, std::uint64_t total);
    void bytesReceived(std::uint64_t amount, std::uint64_t total);
    void bytesSent(std::uint64_t amount, std::uint64_t total);
    void downloadSizeIncremented(std::int64_t amount);
    void uploadSizeIncremented(std::int64_t amount);

    // Runs the block on the main thread: at once when already there, else
    // queued. From a thread running its loop (the network thread) the main
    // thread is woken once the callback now running returns, that is once
    // the request lock it holds is let go: woken earlier, the main thread
    // would mostly wait for that lock.
    static void onMainThread(std::function<void()> block);
    // Like onMainThread, for reports usually followed soon by another (a
    // request started, headers arrived): queued on the main thread without
    // waking it, so that the next report's wake-up carries both; it is woken
    // for this one at the latest kSoonReportWait later. Order is kept.
    static void onMainThreadSoon(std::function<void()> block);
    // How many blocks the two above have queued for the main thread so far:
    // what was queued after a given count runs after what was queued before.
    static std::uint64_t queuedCount();
    static constexpr std::chrono::microseconds kSoonReportWait{1000};
    // The engine's progress lock: progress bookkeeping and the end-of-download
    // file handling of every request (class-wide, recursive).
    static std::recursive_mutex& progressLock();

private:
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

    std::shared_ptr<HTTPRequestDelegate> lockedDelegate() const;
    std::shared_ptr<HTTPRequestDelegate> lockedQueue() const;
    bool hasProgressTarget(ProgressTarget target, bool includingQueue) const;
    template <class Block> Block block(Block Blocks::*field) const;
    template <class Block> void setBlock(Block Blocks::*field, Block block);

    std::recursive_mutex& m_requestLock; // the request's; guards every field below
    std::weak_ptr<HTTPRequestDelegate> m_delegate;
    std::weak_ptr<HTTPRequestDelegate> m_queue;
    std::weak_ptr<ProgressDelegate> m_uploadProgressDelegate;
    std::weak_ptr<ProgressDelegate> m_downloadProgressDelegate;
    Selectors m_selectors;
    Blocks m_blocks;
};

} // namespace lirvo
