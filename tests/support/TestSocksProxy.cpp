/*
 * Runs a small SOCKS5 proxy with one accept thread and one thread per client. Each client thread
 * reads the greeting and the request, records the target, answers, and then relays bytes until a
 * side closes or the proxy stops. The mutex guards the targets, client sockets and threads that
 * these threads share with the test and the destructor.
 */
#include "support/TestSocksProxy.h"

#include "support/TestSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

namespace {

// TCP may deliver a message in pieces, so this loops until the full length is in; a length of 0
// succeeds without reading.
bool receiveExactly(int fd, void* data, std::size_t length) {
    char* bytes = static_cast<char*>(data);
    while (length > 0) {
        ssize_t n = ::recv(fd, bytes, length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

TestSocksProxy::TestSocksProxy() {
    m_listenFd = sockets::listenOnLoopback(m_port);
    if (m_listenFd < 0)
        throw std::runtime_error("test proxy cannot listen on 127.0.0.1");
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

TestSocksProxy::~TestSocksProxy() {
    // The order matters: the flag and the shutdown end the accept loop, and joining it first means
    // no client or thread is added afterwards.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Wakes threads blocked reading from their client; closing the descriptors stays their
        // job.
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
        // The threads are joined outside the lock, because each one takes the mutex in finish()
        // and would otherwise deadlock with this join.
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
    ::close(m_listenFd);
}

std::vector<std::string> TestSocksProxy::requestedTargets() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_targets;
}

void TestSocksProxy::acceptLoop() {
    while (!m_stopping.load()) {
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        ++m_accepted;
        // Held over both additions, so a client thread cannot remove its descriptor before the
        // thread is stored.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_fds.push_back(fd);
        m_threads.emplace_back([this, fd] { serve(fd); });
    }
}

void TestSocksProxy::serve(int fd) {
    auto finish = [&] {
        // Removing and closing under one lock keeps the destructor from shutting down a number
        // already reused by another socket.
        std::lock_guard<std::mutex> guard(m_mutex);
        std::erase(m_fds, fd);
        ::close(fd);
    };
    unsigned char greeting[2];
    if (!receiveExactly(fd, greeting, 2) || greeting[0] != 5)
        return finish();
    // The offered methods are read only to reach the request behind them; the answer is 0, no
    // authentication, whatever they are.
    std::vector<unsigned char> methods(greeting[1]);
    if (!receiveExactly(fd, methods.data(), methods.size()))
        return finish();
    unsigned char choice[2] = {5, 0};
    sockets::sendAll(fd, choice, 2);

    unsigned char request[4];
    if (!receiveExactly(fd, request, 4) || request[0] != 5 || request[1] != 1)
        return finish();
    std::string host;
    if (request[3] == 1) {
        unsigned char ip[4];
        if (!receiveExactly(fd, ip, 4))
            return finish();
        host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
               std::to_string(ip[3]);
    } else if (request[3] == 3) {
        unsigned char length = 0;
        if (!receiveExactly(fd, &length, 1))
            return finish();
        host.resize(length);
        if (!receiveExactly(fd, host.data(), length))
            return finish();
    } else {
        return finish();
    }
    unsigned char portBytes[2];
    if (!receiveExactly(fd, portBytes, 2))
        return finish();
    // The port comes high byte first: 31 and 144 give 31 * 256 + 144 = 8080.
    int port = portBytes[0] << 8 | portBytes[1];
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Recorded before the loopback check, so refused targets are listed too.
        m_targets.push_back(host + ":" + std::to_string(port));
    }
    int upstream =
        sockets::isLoopbackHost(host) ? sockets::connectToLoopback(static_cast<std::uint16_t>(port)) : -1;
    unsigned char reply[10] = {5, static_cast<unsigned char>(upstream < 0 ? 2 : 0), 0, 1, 0, 0, 0, 0, 0, 0};
    sockets::sendAll(fd, reply, sizeof reply);
    if (upstream >= 0) {
        sockets::relay(fd, upstream, m_stopping);
        ::close(upstream);
    }
    finish();
}

} // namespace support
