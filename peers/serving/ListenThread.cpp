#include "serving/ListenThread.h"

#include "serving/AcceptedSockets.h"

#include <chrono>

namespace serving {

ListenThread::~ListenThread() {
    stop();
}

void ListenThread::start(httplib::Server& server, int port) {
    stop();
    m_server = &server;
    m_port = port;
    m_ended = false;
    {
        std::lock_guard lock(m_answeringMutex);
        m_answering.clear();
    }
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        beginAnswer(request.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([this](const httplib::Request&, const httplib::Response&) { endAnswer(); });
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
    // The listening socket is closed: no connection is accepted after this.
    // One the loop took just now is found here if its descriptor is already
    // open, and otherwise its worker sees the server stopped and closes it
    // before it reads. A worker that is answering reads no further request
    // after its answer either, for the same reason.
    AcceptedSockets::endReading(m_port, [this](int peerPort) { return !answering(peerPort); });
    m_thread.join();
    m_server = nullptr;
}

bool ListenThread::running() const {
    return m_thread.joinable() && !m_ended;
}

void ListenThread::beginAnswer(int peerPort) {
    std::lock_guard lock(m_answeringMutex);
    m_answering[std::this_thread::get_id()] = peerPort;
}

void ListenThread::endAnswer() {
    std::lock_guard lock(m_answeringMutex);
    m_answering.erase(std::this_thread::get_id());
}

bool ListenThread::answering(int peerPort) const {
    std::lock_guard lock(m_answeringMutex);
    for (const auto& [worker, port] : m_answering) {
        if (port == peerPort)
            return true;
    }
    return false;
}

} // namespace serving
