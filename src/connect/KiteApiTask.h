#pragma once

#include <atomic>
#include <memory>

namespace lirvo {

class KiteApiMessage;

// A preview task of the Kite share: completes a link payload, then sends the
// message again. One task runs at a time: it claims the process-wide slot
// with an atomic compare-and-swap and frees it when it is destroyed. A task
// that finds the slot taken sends its message at once, without the picture.
// Main thread only (posted there).
class KiteApiTask : public std::enable_shared_from_this<KiteApiTask> {
public:
    explicit KiteApiTask(std::shared_ptr<KiteApiMessage> message);
    virtual ~KiteApiTask();
    KiteApiTask(const KiteApiTask&) = delete;
    KiteApiTask& operator=(const KiteApiTask&) = delete;

    // Runs internalMain on the main thread's next turn.
    void postOnMainThread();
    void internalMain();
    virtual void main() = 0;
    virtual void cancel() {}
    virtual void onTimeout() {}
    // Sends the message again (once) and ends the task.
    void resendShareMessage();

    const std::shared_ptr<KiteApiMessage>& urlMsg() const { return m_message; }
    static bool slotTaken() { return s_running.load() != nullptr; }

protected:
    bool finished() const { return m_finished; }
    // Keeps the task alive until it ends.
    void keepAlive();

private:
    static std::atomic<KiteApiTask*> s_running;
    std::shared_ptr<KiteApiMessage> m_message;
    bool m_finished{false};
};

} // namespace lirvo
