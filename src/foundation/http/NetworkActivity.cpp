#include "foundation/http/NetworkActivity.h"

#include "core/Clock.h"
#include "core/RunLoop.h"
#include "core/Timer.h"

namespace lirvo {

namespace {

// Runs the block now when on the main thread, else queues it there without
// waiting. The main thread is woken once the sender's callback returns (at
// once by a sender whose loop is not running): the network thread reports
// from inside a request's callback, whose lock the main thread's next
// report of that request would wait for.
void onMainThread(std::function<void()> block) {
    if (core::RunLoop::isMainThread()) {
        block();
        return;
    }
    core::RunLoop::main().performSoon(std::move(block), std::chrono::microseconds(0));
}

} // namespace

NetworkActivity& NetworkActivity::shared() {
    // Never destroyed: the network thread may still report while the process exits.
    static NetworkActivity& activity = *new NetworkActivity();
    return activity;
}

void NetworkActivity::streamScheduled() {
    bool show = false;
    {
        std::lock_guard guard(m_lock);
        ++m_runningStreams;
        show = m_shouldUpdateIndicator;
    }
    if (show)
        showNetworkActivityIndicator();
}

void NetworkActivity::streamUnscheduled() {
    bool hide = false;
    {
        std::lock_guard guard(m_lock);
        if (m_runningStreams > 0)
            --m_runningStreams;
        hide = m_shouldUpdateIndicator && m_runningStreams == 0;
    }
    if (hide)
        onMainThread([] { NetworkActivity::shared().hideNetworkActivityIndicatorAfterDelay(); });
}

bool NetworkActivity::isNetworkInUse() const {
    std::lock_guard guard(m_lock);
    return m_runningStreams != 0;
}

std::size_t NetworkActivity::runningStreams() const {
    std::lock_guard guard(m_lock);
    return m_runningStreams;
}

void NetworkActivity::setShouldUpdateNetworkActivityIndicator(bool update) {
    std::lock_guard guard(m_lock);
    m_shouldUpdateIndicator = update;
}

bool NetworkActivity::shouldUpdateNetworkActivityIndicator() const {
    std::lock_guard guard(m_lock);
    return m_shouldUpdateIndicator;
}

void NetworkActivity::showNetworkActivityIndicator() {
    setVisible(true);
}

void NetworkActivity::hideNetworkActivityIndicator() {
    setVisible(false);
}

void NetworkActivity::hideNetworkActivityIndicatorAfterDelay() {
    core::Date due = core::Clock::now().addingTimeInterval(kHideDelaySeconds);
    if (m_hideTimer && m_hideTimer->isValid()) {
        m_hideTimer->setFireDate(due);
        return;
    }
    m_hideTimer = core::Timer::scheduledSingleShot(kHideDelaySeconds, [](core::Timer&) {
        NetworkActivity::shared().hideNetworkActivityIndicatorIfNeeeded();
    });
}

void NetworkActivity::hideNetworkActivityIndicatorIfNeeeded() {
    if (!isNetworkInUse())
        hideNetworkActivityIndicator();
}

void NetworkActivity::setIndicatorHandler(std::function<void(bool)> handler) {
    std::lock_guard guard(m_handlerLock);
    m_handler = handler ? std::make_shared<std::function<void(bool)>>(std::move(handler)) : nullptr;
}

void NetworkActivity::setVisible(bool visible) {
    if (m_visible.exchange(visible) == visible)
        return;
    std::shared_ptr<std::function<void(bool)>> handler;
    {
        std::lock_guard guard(m_handlerLock);
        handler = m_handler;
    }
    // The status bar belongs to the main thread; the stream that turns the
    // indicator on may be scheduled on any thread.
    if (handler)
        onMainThread([handler, visible] { (*handler)(visible); });
}

} // namespace lirvo
