#pragma once

#include <httplib.h>

#include <atomic>
#include <thread>

namespace serving {

// A bound server's accept loop on a thread of its own. The socket listens
// from the bind on, so a client may connect as soon as start() returns: the
// connection waits in the backlog until the loop takes it, and nothing waits
// for the thread to get going. stop() is where the two meet: the library's
// stop() does nothing to a loop that has not begun, so it first waits for the
// loop to begin (or to have ended), then stops and joins it.
class ListenThread final {
public:
    ListenThread() = default;
    ~ListenThread();
    ListenThread(const ListenThread&) = delete;
    ListenThread& operator=(const ListenThread&) = delete;

    // Runs `server`'s accept loop; `server` lives until stop() has returned.
    void start(httplib::Server& server);
    // Ends the loop and joins the thread; nothing when it never started.
    void stop();
    // Started, and the loop has not ended.
    bool running() const;

private:
    httplib::Server* m_server{nullptr};
    std::thread m_thread;
    std::atomic<bool> m_ended{false}; // the loop has returned
};

} // namespace serving
