#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace core {
class Timer;
}

namespace lirvo {

// How many read streams of the process are scheduled, and the status-bar
// network activity indicator that follows that count: on with the first
// scheduled stream, off half a second after the last one is unscheduled (so
// back-to-back requests do not make it flicker). Process wide.
class NetworkActivity final {
public:
    static constexpr double kHideDelaySeconds = 0.5;

    static NetworkActivity& shared();

    // A read stream was scheduled: counts it and, when the indicator is
    // updated at all, shows it at once (on the calling thread).
    void streamScheduled();
    // A read stream was unscheduled: when that was the last one, asks the
    // main thread to hide the indicator after the delay.
    void streamUnscheduled();
    bool isNetworkInUse() const;
    std::size_t runningStreams() const;

    // Whether scheduling and unscheduling touch the indicator at all; the
    // count changes either way.
    void setShouldUpdateNetworkActivityIndicator(bool update);
    bool shouldUpdateNetworkActivityIndicator() const;

    void showNetworkActivityIndicator();
    void hideNetworkActivityIndicator();
    // Main thread: hides the indicator kHideDelaySeconds from now unless a
    // stream is scheduled again by then.
    void hideNetworkActivityIndicatorAfterDelay();
    void hideNetworkActivityIndicatorIfNeeeded();

    bool isIndicatorVisible() const { return m_visible.load(); }
    // Where the indicator is shown: the application shell hands the state on
    // to the status bar. Called on the main thread whenever the state changes.
    void setIndicatorHandler(std::function<void(bool visible)> handler);

private:
    void setVisible(bool visible);

    mutable std::mutex m_lock; // the count and the flag
    std::size_t m_runningStreams{0};
    bool m_shouldUpdateIndicator{true};
    std::atomic<bool> m_visible{false};
    // The one pending hide check, on the main loop; main thread only. Later
    // requests move it on rather than adding timers of their own.
    std::shared_ptr<core::Timer> m_hideTimer;
    std::mutex m_handlerLock;
    std::shared_ptr<std::function<void(bool)>> m_handler; // called on the main thread
};

} // namespace lirvo
