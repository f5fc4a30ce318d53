#include "serving/ListenThread.h"

#include <chrono>

namespace serving {

ListenThread::~ListenThread() {
    stop();
}

void ListenThread::start(httplib::Server& server) {
    stop();
    m_server = &server;
    m_ended = false;
    m_thread = std::thread([this, &server] {
        server.listen_after_bind();
        m_ended = true;
    });
}

void ListenThread::stop() {
    if (!m_thread.joinable())
        return;
    // At a run's end the loop began long ago; a server stopped right after it
    // started waits here for the thread's first steps.
    while (!m_server->is_running() && !m_ended)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    m_server->stop();
    m_thread.join();
    m_server = nullptr;
}

bool ListenThread::running() const {
    return m_thread.joinable() && !m_ended;
}

} // namespace serving
