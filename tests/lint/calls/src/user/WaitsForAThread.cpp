// Planted for the system-call check (never part of the build): a thread that can be asked to stop,
// whose stop state the standard library's own inline code waits on with syscall (a futex). That
// call is the library's, not the file's: left alone.
#include <thread>

int plantedJoinedThread() {
    int value = 0;
    std::jthread worker([&value](std::stop_token stop) { value = stop.stop_requested() ? 0 : 1; });
    worker.join();
    return value;
}
