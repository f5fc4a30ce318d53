#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace core {

class RunLoop;

// Something a run loop watches besides its timers and performs: a file
// descriptor, or a source that other code signals.
//
// A source belongs to at most one run loop at a time (it may be added there in
// several modes); its callback runs on that loop's thread, only while the loop
// runs in a mode where the source is added. The loop owns a scheduled source
// until it is removed from every mode or invalidated.
class RunLoopSource final : public std::enable_shared_from_this<RunLoopSource> {
    struct Private {};

public:
    using FdCallback = std::function<void(int fd, bool readable, bool writable)>;
    using SignalCallback = std::function<void()>;

    // Level-triggered: the callback runs on every turn of the loop while the
    // descriptor is ready for what is watched. A hang-up or error on the
    // descriptor is reported as ready for each watched direction, so the
    // reader or writer sees the failure. The descriptor stays the caller's:
    // remove the source before closing it.
    static std::shared_ptr<RunLoopSource> createForFd(int fd, bool readable, bool writable,
                                                      FdCallback callback);
    // Fires once per signal() (signals that arrive before it runs merge into
    // one call). An empty callback gives a source that only keeps a loop busy.
    static std::shared_ptr<RunLoopSource> createSignalled(SignalCallback callback);

    RunLoopSource(Private, int fd, bool readable, bool writable, FdCallback fdCallback,
                  SignalCallback signalCallback);
    RunLoopSource(const RunLoopSource&) = delete;
    RunLoopSource& operator=(const RunLoopSource&) = delete;

    // Thread-safe. Marks a signalled source pending and wakes its loop; a
    // signal while the source is not scheduled stays pending until it is.
    void signal();
    // Thread-safe. Changes what an fd source waits for.
    void setWatch(bool readable, bool writable);
    // Thread-safe. Removes the source from its loop; once this returns on the
    // loop's own thread the callback is never called again.
    void invalidate();
    bool isValid() const;
    bool isFdSource() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    friend class RunLoop;

    struct Watch {
        bool readable{false};
        bool writable{false};
    };

    bool attachTo(const std::shared_ptr<RunLoop>& loop);
    void detachFrom(const RunLoop* loop);
    Watch watch() const;
    bool isPending() const;
    // For the loop: clears the pending signal and returns the callback to run.
    std::shared_ptr<SignalCallback> takeSignal();
    std::shared_ptr<FdCallback> fdCallback() const;

    static constexpr std::uint8_t kWatchReadable = 1;
    static constexpr std::uint8_t kWatchWritable = 2;

    const int m_fd; // -1 for a signalled source; not owned
    mutable std::mutex m_lock;
    // Written under m_lock; read without it by the loop, which looks at every
    // source on every turn (a stale read is followed by a wake-up).
    std::atomic<bool> m_valid{true};
    std::atomic<bool> m_pending{false};
    std::atomic<std::uint8_t> m_watch{0};             // kWatchReadable | kWatchWritable
    std::shared_ptr<FdCallback> m_fdCallback;         // dropped on invalidate
    std::shared_ptr<SignalCallback> m_signalCallback; // dropped on invalidate
    std::weak_ptr<RunLoop> m_loop;                    // the loop that owns the source while scheduled
};

} // namespace core
