#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace serving {

// A bound server's accept loop on a thread of its own. The socket listens
// from the bind on, so a client may connect as soon as start() returns: the
// connection waits in the backlog until the loop takes it, and nothing waits
// for the thread to get going. stop() is where the two meet: the library's
// stop() does nothing to a loop that has not begun, so it first waits for the
// loop to begin (or to have ended), then stops and joins it.
//
// The stop does not wait for the clients either. The library's worker stays
// on a kept-alive connection until the client hangs up or the keep-alive time
// (seconds) runs out, so once the loop takes no more connections the stop
// ends the reading side of every accepted connection that waits for its next
// request: its worker returns at once. A request being answered (a held one
// too, once its stand-in lets it go) is answered whole, and its connection
// ends after it; one that arrives just as the stop comes may go unanswered.
// To tell the two apart, start() takes the server's pre-routing handler and
// logger (the library calls the logger once an answer is written).
class ListenThread final {
public:
    ListenThread() = default;
    ~ListenThread();
    ListenThread(const ListenThread&) = delete;
    ListenThread& operator=(const ListenThread&) = delete;

    // Runs `server`'s accept loop; `server`, bound to `port`, lives until
    // stop() has returned.
    void start(httplib::Server& server, int port);
    // Ends the loop and the connections it accepted, and joins the thread
    // (and with it the workers); nothing when it never started.
    void stop();
    // Started, and the loop has not ended.
    bool running() const;

private:
    // A worker took in a request from the client at `peerPort` / wrote its answer.
    void beginAnswer(int peerPort);
    void endAnswer();
    bool answering(int peerPort) const;

    httplib::Server* m_server{nullptr};
    int m_port{0};
    std::thread m_thread;
    std::atomic<bool> m_ended{false}; // the loop has returned
    mutable std::mutex m_answeringMutex;
    // The client port each worker answers now. By worker, so an answer the
    // client never took (no logger call) is forgotten at its worker's next one.
    std::map<std::thread::id, int> m_answering;
};

} // namespace serving
