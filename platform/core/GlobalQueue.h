#pragma once

#include <cstddef>
#include <functional>

namespace core {

// The system's shared background queues, one per priority (the address-book
// read, the photo enumeration and the device-token upload use them). A block
// handed to one runs on a worker thread, concurrently with others, in no
// promised order; work for the main thread goes back with
// RunLoop::performOnMain.
//
// Tests hold the queues instead (holdForTesting(true)): blocks handed over
// from any thread then wait until the test runs them on its own thread with
// runHeldWork, one at a time in the order they came, blocks handed over by
// those blocks included, so background work runs to its end in a known
// order. Any thread.
class GlobalQueue final {
public:
    enum class Priority { High = 2, Default = 0, Low = -2, Background = -32768 };

    // Lives for the whole process.
    static GlobalQueue& get(Priority priority = Priority::Default);

    void async(std::function<void()> block);
    Priority priority() const { return m_priority; }

    // Blocks until every block handed to any global queue so far, and
    // whatever those hand over, has run (not from such a block).
    static void waitUntilIdle();

    // While held, blocks wait for runHeldWork instead of running; letting go
    // hands what still waits to the worker threads.
    static void holdForTesting(bool hold);
    static bool isHeld();
    // Runs the held blocks on the calling thread, oldest first, until none
    // is left (blocks they hand over included). Returns how many ran.
    static std::size_t runHeldWork();
    static std::size_t heldCount();
    // Drops the held blocks unrun (a test that ends with work left over).
    static std::size_t discardHeldWork();

    GlobalQueue(const GlobalQueue&) = delete;
    GlobalQueue& operator=(const GlobalQueue&) = delete;

private:
    explicit GlobalQueue(Priority priority);
    void start(std::function<void()> block);

    Priority m_priority;
};

} // namespace core
