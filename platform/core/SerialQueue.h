#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace core {

// Runs blocks one at a time, in the order they were submitted, on a thread of
// its own.
//
// sync() from a block that is running on this queue - directly, or through a
// chain of sync() calls on other queues that leads back here - would wait for
// itself forever: it is refused instead (false, logged, the block not run).
// Destroying the queue runs the blocks already submitted, then ends its
// thread (without waiting when a block of the queue itself destroys it).
class SerialQueue final {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> block);
    // Runs the block on the queue after what was submitted before it and
    // returns when it has run (true), or refuses a re-entrant call (false).
    bool sync(std::function<void()> block);
    // Whether the calling code runs in a block of this queue.
    bool isCurrent() const;
    const std::string& label() const { return m_label; }

    struct Held;   // the queues a running block occupies, for re-entry checks
    struct Shared; // what the queue's thread needs, kept alive by that thread

private:
    const std::string m_label;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace core
