#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace core {

// Runs an initialisation exactly once, however many threads ask at the same
// time; the others wait until it is done. An initialisation that throws
// counts as not done, and the next caller tries again.
class Once final {
public:
    template <typename Function> void call(Function&& function) {
        std::call_once(m_flag, [&] {
            std::forward<Function>(function)();
            m_done.store(true, std::memory_order_release);
        });
    }

    bool isDone() const { return m_done.load(std::memory_order_acquire); }

private:
    std::once_flag m_flag;
    std::atomic<bool> m_done{false};
};

} // namespace core
