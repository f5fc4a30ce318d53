#pragma once

#include <functional>

namespace core {
class RunLoop;
}

namespace lirvo {

// The one thread whose run loop carries the streams of every asynchronous
// request. It is made by the first caller that needs it, however many threads
// ask at once, and runs until the process ends; it is never stopped or
// replaced.
class NetworkThread final {
public:
    NetworkThread() = delete;

    // The network thread's loop, starting the thread on first use.
    static core::RunLoop& runLoop();
    // Runs the block on the network thread after the blocks handed over
    // before it; never waits.
    static void perform(std::function<void()> block);
    // Whether the calling thread is the network thread.
    static bool isCurrent();
    // How many network threads this process has started (0 or 1).
    static int threadsStarted();
};

} // namespace lirvo
