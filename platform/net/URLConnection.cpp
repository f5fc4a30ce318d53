/*
 * Runs one HTTP request over a read stream on the main run loop and turns the stream's events into
 * delegate calls. start() builds the message and opens the stream, handle() passes on the head,
 * the body and the end, and finishWithError() reports a failure. Cancelling, ending, failing and
 * destruction all close the stream and call setRunning(false), which keeps the process-wide record
 * of running loads in step. The callbacks hold the connection weakly, so its owner must keep it
 * alive for the load to go on.
 */
#include "net/URLConnection.h"

#include "core/RunLoop.h"
#include "core/ThreadCheck.h"
#include "net/HttpMessage.h"
#include "net/HttpReadStream.h"

#include <atomic>
#include <mutex>

namespace net {

namespace {
std::atomic<int> g_running{0};
// The connections running, for the addresses they load.
std::mutex g_runningLock;
// Raw pointers: each stays valid because the destructor takes its connection out under
// g_runningLock before the members go.
std::vector<const URLConnection*> g_runningConnections;
} // namespace

int URLConnection::runningCount() {
    return g_running.load();
}

std::vector<std::string> URLConnection::runningURLs() {
    const std::lock_guard lock(g_runningLock);
    std::vector<std::string> urls;
    for (const URLConnection* connection : g_runningConnections)
        urls.push_back(connection->m_request.url);
    return urls;
}

// Repeated calls with the same value change nothing. A finished connection calls setRunning(false)
// again from its destructor, and the count must still drop by one only.
void URLConnection::setRunning(bool running) {
    if (running == m_running)
        return;
    m_running = running;
    {
        const std::lock_guard lock(g_runningLock);
        if (running)
            g_runningConnections.push_back(this);
        else
            std::erase(g_runningConnections, this);
    }
    g_running += running ? 1 : -1;
}

std::shared_ptr<URLConnection> URLConnection::create(URLRequest request,
                                                     std::weak_ptr<URLConnectionDelegate> delegate,
                                                     bool startImmediately) {
    auto connection = std::make_shared<URLConnection>(Private{}, std::move(request), std::move(delegate));
    // start() has to wait until the shared pointer exists, because weak_from_this() gives an empty
    // pointer inside the constructor.
    if (startImmediately)
        connection->start();
    return connection;
}

URLConnection::URLConnection(Private, URLRequest request, std::weak_ptr<URLConnectionDelegate> delegate)
    : m_request(std::move(request))
    , m_delegate(std::move(delegate)) {}

URLConnection::~URLConnection() {
    closeStream();
    setRunning(false);
}

void URLConnection::start() {
    core::ThreadCheck::assertMainThread();
    if (m_started || m_cancelled)
        return;
    m_started = true;
    setRunning(true);
    std::shared_ptr<HttpMessage> message =
        HttpMessage::createRequest(m_request.method, m_request.url, HttpMessage::kVersion1_1);
    bool fieldsOk = message != nullptr;
    if (message) {
        // The call stands before fieldsOk in the condition, so every field is still tried after
        // one has been refused.
        for (const auto& [name, value] : m_request.headerFields)
            fieldsOk = message->setHeaderField(name, value) && fieldsOk;
        message->setBody(m_request.body);
    }
    if (!fieldsOk) {
        // Reported on a later turn, as every answer of a connection is.
        std::weak_ptr<URLConnection> weak = weak_from_this();
        // The connection counts as running until that turn comes, and a cancel() before it
        // silences the report, since finishWithError() checks m_cancelled.
        core::RunLoop::main().perform([weak] {
            if (auto connection = weak.lock())
                connection->finishWithError(
                    core::Error{kErrorDomain, kBadURLCode, "unsupported URL", core::Value()});
        });
        return;
    }
    m_stream = HttpReadStream::create(message);
    std::weak_ptr<URLConnection> weak = weak_from_this();
    m_stream->setClient(StreamEvent::kHasBytesAvailable | StreamEvent::kErrorOccurred |
                            StreamEvent::kEndEncountered,
                        [weak](HttpReadStream&, unsigned events) {
                            if (auto connection = weak.lock())
                                connection->handle(events);
                        });
    m_stream->scheduleInRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    m_stream->open();
}

void URLConnection::cancel() {
    core::ThreadCheck::assertMainThread();
    m_cancelled = true;
    closeStream();
    setRunning(false);
}

void URLConnection::closeStream() {
    if (!m_stream)
        return;
    // Moving the pointer out empties m_stream at once, which is how handle() notices a close made
    // during a delegate call. The local copy keeps the stream alive through the calls below.
    std::shared_ptr<HttpReadStream> stream = std::move(m_stream);
    stream->setClient(StreamEvent::kNone, {});
    stream->unscheduleFromRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    stream->close();
}

void URLConnection::handle(unsigned events) {
    // The delegate may cancel or drop the connection from any call.
    std::shared_ptr<URLConnection> keep = shared_from_this();
    if (m_cancelled || m_finished || !m_stream)
        return;
    // The end counts here too, so a response without a body still reports its head. If the head is
    // not there yet, m_responded stays false and a later event tries again.
    if (!m_responded && (events & (StreamEvent::kHasBytesAvailable | StreamEvent::kEndEncountered))) {
        if (std::shared_ptr<HttpMessage> head = m_stream->responseHeader()) {
            m_responded = true;
            if (auto delegate = m_delegate.lock())
                delegate->connectionDidReceiveResponse(*this, *head);
            if (m_cancelled || !m_stream)
                return;
        }
    }
    if (events & StreamEvent::kHasBytesAvailable) {
        // Everything available is gathered first, so one event makes at most one data call. Bytes
        // are handled before an error or the end, so data that arrives in the same event as the
        // end is delivered first.
        core::Bytes piece;
        while (m_stream && m_stream->hasBytesAvailable()) {
            if (m_stream->readAppending(piece, m_stream->bytesAvailable()) <= 0)
                break;
        }
        if (!piece.empty()) {
            if (auto delegate = m_delegate.lock())
                delegate->connectionDidReceiveData(*this, piece);
            if (m_cancelled || !m_stream)
                return;
        }
    }
    if (events & StreamEvent::kErrorOccurred) {
        finishWithError(m_stream->streamError());
        return;
    }
    if (events & StreamEvent::kEndEncountered) {
        // The state is settled before the delegate is called, so a delegate that asks for
        // isFinished() or runningCount() already sees this load as over.
        m_finished = true;
        closeStream();
        setRunning(false);
        if (auto delegate = m_delegate.lock())
            delegate->connectionDidFinishLoading(*this);
    }
}

void URLConnection::finishWithError(const core::Error& error) {
    if (m_cancelled || m_finished)
        return;
    m_finished = true;
    closeStream();
    setRunning(false);
    if (auto delegate = m_delegate.lock())
        delegate->connectionDidFailWithError(*this, error);
}

} // namespace net
