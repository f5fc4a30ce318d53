#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace core {

class RunLoop;

// A named thread with its own run loop. The kernel keeps the first 15 bytes
// of the name (what debuggers and the thread check show).
//
// With a body the thread runs the body (which may run its loop) and ends when
// the body returns. Without one it runs its run loop for as long as the
// process lives, unless quit() ends it. Dropping the last reference to a
// Thread that is still running leaves the thread running on its own.
class Thread final {
    struct Private {};

public:
    static std::shared_ptr<Thread> create(std::string name, std::function<void()> body = {});

    Thread(Private, std::string name);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    const std::string& name() const { return m_name; }
    // The thread's loop; it exists by the time create() returns and stays
    // usable (performs queue up unrun) after the thread ends.
    RunLoop& runLoop() { return *m_loop; }
    // Waits for the thread to end. Refused (logged) on the thread itself.
    void join();
    // Ends a thread without a body: its loop stops and the thread returns.
    void quit();
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    const std::string m_name;
    std::shared_ptr<RunLoop> m_loop; // shared with the thread itself
    std::shared_ptr<std::atomic<bool>> m_quit{std::make_shared<std::atomic<bool>>(false)};
    std::thread m_thread;
};

} // namespace core
