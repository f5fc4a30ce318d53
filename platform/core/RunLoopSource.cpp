/*
 * Keeps the state of one watched descriptor or one signalled source, and hands its callbacks to
 * the run loop instead of calling them here. Setters change that state under the source's lock,
 * then wake or notify the loop once the lock is released. The loop is known only through a weak
 * pointer that attachTo sets, so a change made while no loop is attached is just recorded.
 */
#include "core/RunLoopSource.h"

#include "core/Log.h"
#include "core/RunLoop.h"

namespace core {

RunLoopSource::RunLoopSource(Private, int fd, bool readable, bool writable, FdCallback fdCallback,
                             SignalCallback signalCallback)
    : m_fd(fd)
    , m_watch(static_cast<std::uint8_t>((readable ? kWatchReadable : 0) | (writable ? kWatchWritable : 0)))
    , m_fdCallback(fdCallback ? std::make_shared<FdCallback>(std::move(fdCallback)) : nullptr)
    , m_signalCallback(signalCallback ? std::make_shared<SignalCallback>(std::move(signalCallback))
                                      : nullptr) {}

std::shared_ptr<RunLoopSource> RunLoopSource::createForFd(int fd, bool readable, bool writable,
                                                          FdCallback callback) {
    if (fd < 0) {
        Log::line("RunLoopSource: a negative file descriptor cannot be watched");
        auto source = std::make_shared<RunLoopSource>(Private{}, -1, false, false, nullptr, nullptr);
        // Invalid from birth: attachTo refuses it, yet the caller still gets an object rather than
        // null.
        source->invalidate();
        return source;
    }
    return std::make_shared<RunLoopSource>(Private{}, fd, readable, writable, std::move(callback), nullptr);
}

std::shared_ptr<RunLoopSource> RunLoopSource::createSignalled(SignalCallback callback) {
    return std::make_shared<RunLoopSource>(Private{}, -1, false, false, nullptr, std::move(callback));
}

void RunLoopSource::signal() {
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard guard(m_lock);
        if (!m_valid || m_fd >= 0)
            return;
        m_pending = true;
        // The strong reference keeps the loop alive for the wake-up below, which runs without
        // m_lock.
        loop = m_loop.lock();
    }
    if (loop)
        loop->wakeUp();
}

void RunLoopSource::setWatch(bool readable, bool writable) {
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard guard(m_lock);
        m_watch.store(
            static_cast<std::uint8_t>((readable ? kWatchReadable : 0) | (writable ? kWatchWritable : 0)));
        loop = m_loop.lock();
    }
    if (loop)
        loop->wakeUp(); // the loop may be asleep in poll() on the old set
}

void RunLoopSource::invalidate() {
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<FdCallback> fdCallback;
    std::shared_ptr<SignalCallback> signalCallback;
    {
        std::lock_guard guard(m_lock);
        if (!m_valid)
            return;
        // Set first under the lock, so of several invalidate calls just one gets past the check
        // and reaches forgetSource.
        m_valid = false;
        m_pending = false;
        // Released outside the lock: a callback may own this source.
        fdCallback = std::move(m_fdCallback);
        signalCallback = std::move(m_signalCallback);
        loop = m_loop.lock();
        m_loop.reset();
    }
    if (loop)
        loop->forgetSource(this);
}

bool RunLoopSource::isValid() const {
    return m_valid.load();
}

bool RunLoopSource::attachTo(const std::shared_ptr<RunLoop>& loop) {
    std::lock_guard guard(m_lock);
    if (!m_valid)
        return false;
    auto current = m_loop.lock();
    // Attaching to the same loop again succeeds, which lets a source sit in several modes; a loop
    // that has been destroyed no longer counts as current.
    if (current && current != loop) {
        Log::line("RunLoopSource: already scheduled on another run loop; not added");
        return false;
    }
    m_loop = loop;
    return true;
}

void RunLoopSource::detachFrom(const RunLoop* loop) {
    std::lock_guard guard(m_lock);
    if (m_loop.lock().get() == loop)
        m_loop.reset();
}

RunLoopSource::Watch RunLoopSource::watch() const {
    const std::uint8_t watch = m_watch.load();
    return Watch{(watch & kWatchReadable) != 0, (watch & kWatchWritable) != 0};
}

bool RunLoopSource::isPending() const {
    return m_pending.load() && m_valid.load();
}

std::shared_ptr<RunLoopSource::SignalCallback> RunLoopSource::takeSignal() {
    std::lock_guard guard(m_lock);
    if (!m_valid || !m_pending)
        return nullptr;
    // Cleared before the callback runs, so a signal raised from inside the callback marks the
    // source pending again.
    m_pending = false;
    // Null means nothing was pending; a pointer to an empty function means a signal was consumed
    // with nothing to call, so test the function before invoking it.
    return m_signalCallback ? m_signalCallback : std::make_shared<SignalCallback>();
}

std::shared_ptr<RunLoopSource::FdCallback> RunLoopSource::fdCallback() const {
    std::lock_guard guard(m_lock);
    return m_valid ? m_fdCallback : nullptr;
}

} // namespace core
