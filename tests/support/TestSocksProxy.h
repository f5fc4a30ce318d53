#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

// A SOCKS5 proxy on 127.0.0.1 and a free port (no authentication, CONNECT
// only) that tunnels to loopback ports and refuses anything else. Records
// the "host:port" each client asked for.
class TestSocksProxy final {
public:
    TestSocksProxy();
    ~TestSocksProxy();
    TestSocksProxy(const TestSocksProxy&) = delete;
    TestSocksProxy& operator=(const TestSocksProxy&) = delete;

    std::uint16_t port() const { return m_port; }
    int acceptedConnections() const { return m_accepted.load(); }
    std::vector<std::string> requestedTargets() const;

private:
    void acceptLoop();
    void serve(int fd);

    int m_listenFd{-1}; // owned
    std::uint16_t m_port{0};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::vector<int> m_fds; // client sockets being served; owned by their threads
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

} // namespace support
