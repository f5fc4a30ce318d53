// The booking stand-in as the client's connections meet it, over plain
// sockets on the loopback (no outside tool, nothing of the app's engine):
//
//   BM_BookingKeptAliveRequest        one connection kept alive, one request
//                                     after another: the time of a request
//   BM_BookingFreshConnectionRequest  a new connection per request (connect,
//                                     ask with "Connection: close", read the
//                                     reply, close): the time of a request
//   BM_BookingKeptAliveClients        `clients` connections kept alive, each
//                                     on its own thread asking `requests`
//                                     times in a row, all at once. Counters:
//                                     requests_per_s, p50_ms, p99_ms, max_ms
//                                     (a request's time from its write to its
//                                     reply's last byte, reconnecting
//                                     included when the server closed the
//                                     connection), and rss_growth_b_per_req,
//                                     the growth of this process's resident
//                                     size over the measured requests
//                                     divided by their number (each client
//                                     first asks `requests` / 4 times, so
//                                     the server's bounded records are full
//                                     before the measuring starts)
//
// Every request is the version check, a small reply from the data alone.
// A reply that is not a 200 fails the benchmark.

#include "booking/BookingServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTarget = "/v20/AppCheckUpdate.php?version=9.9.9";

std::string requestText(bool close) {
    return std::string("GET ") + kTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n" +
           (close ? "Connection: close\r\n" : "") + "\r\n";
}

// The stand-in, started once for the whole run.
booking::BookingServer& server() {
    static booking::BookingServer* running = [] {
        auto* made = new booking::BookingServer();
        std::string error;
        if (!made->start(&error)) {
            std::fprintf(stderr, "the booking stand-in cannot start: %s\n", error.c_str());
            std::abort();
        }
        return made;
    }();
    return *running;
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// One client connection with blocking reads and writes.
class Connection {
public:
    explicit Connection(int port)
        : m_port(port) {}
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connect() {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close();
            return false;
        }
        m_buffer.clear();
        return true;
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool isOpen() const { return m_fd >= 0; }

    // Sends the request and reads its reply; false on any failure or a
    // status other than 200. `closed` tells whether the server ends the
    // connection after this reply.
    bool ask(const std::string& request, bool* closed) {
        if (!sendAll(request))
            return false;
        std::size_t headEnd = std::string::npos;
        while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!receive())
                return false;
        }
        const std::string_view head(m_buffer.data(), headEnd);
        const bool ok = head.starts_with("HTTP/1.1 200");
        std::size_t length = 0;
        *closed = false;
        std::size_t at = head.find("\r\n");
        while (at != std::string_view::npos && at < head.size()) {
            const std::size_t next = head.find("\r\n", at + 2);
            const std::string_view line =
                head.substr(at + 2, (next == std::string_view::npos ? head.size() : next) - at - 2);
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                const std::string_view name = line.substr(0, colon);
                std::string_view value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ')
                    value.remove_prefix(1);
                if (equalsIgnoringCase(name, "Content-Length"))
                    length = std::strtoul(std::string(value).c_str(), nullptr, 10);
                else if (equalsIgnoringCase(name, "Connection") && equalsIgnoringCase(value, "close"))
                    *closed = true;
            }
            at = next;
        }
        const std::size_t total = headEnd + 4 + length;
        while (m_buffer.size() < total) {
            if (!receive())
                return false;
        }
        m_buffer.erase(0, total);
        return ok;
    }

private:
    bool sendAll(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool receive() {
        char chunk[16384];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int m_port;
    int m_fd{-1};
    std::string m_buffer;
};

// Asks once on a kept connection, connecting again when the server ended
// it (after its reply, or while it lay idle); false when that fails too.
bool askKept(Connection& connection, const std::string& request) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connection.isOpen() && !connection.connect())
            return false;
        bool closed = false;
        const bool ok = connection.ask(request, &closed);
        if (closed || !ok)
            connection.close();
        if (ok)
            return true;
    }
    return false;
}

void BM_BookingKeptAliveRequest(benchmark::State& state) {
    Connection connection(server().port());
    const std::string request = requestText(false);
    for (auto _ : state) {
        if (!askKept(connection, request)) {
            state.SkipWithError("a request failed");
            break;
        }
    }
}
BENCHMARK(BM_BookingKeptAliveRequest)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

void BM_BookingFreshConnectionRequest(benchmark::State& state) {
    const std::string request = requestText(true);
    for (auto _ : state) {
        Connection connection(server().port());
        bool closed = false;
        if (!connection.connect() || !connection.ask(request, &closed)) {
            state.SkipWithError("a request failed");
            break;
        }
    }
}
BENCHMARK(BM_BookingFreshConnectionRequest)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

void BM_BookingKeptAliveClients(benchmark::State& state) {
    const auto clients = static_cast<int>(state.range(0));
    const auto requests = static_cast<int>(state.range(1));
    const int warmUp = std::max(1, requests / 4);
    const std::string request = requestText(false);
    const int port = server().port();
    for (auto _ : state) {
        std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
        std::atomic<int> failures{0};
        // Warm-up done by everyone, then the main thread notes the size, then all go.
        std::barrier warmedUp(clients + 1);
        std::barrier go(clients + 1);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                Connection connection(port);
                for (int i = 0; i < warmUp; ++i) {
                    if (!askKept(connection, request))
                        ++failures;
                }
                warmedUp.arrive_and_wait();
                go.arrive_and_wait();
                auto& mine = times[static_cast<std::size_t>(c)];
                mine.reserve(static_cast<std::size_t>(requests));
                for (int i = 0; i < requests; ++i) {
                    const auto start = Clock::now();
                    if (!askKept(connection, request))
                        ++failures;
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
            });
        }
        warmedUp.arrive_and_wait();
        const long before = residentBytes();
        const auto start = Clock::now();
        go.arrive_and_wait();
        for (auto& thread : threads)
            thread.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long after = residentBytes();
        state.SetIterationTime(seconds);
        if (failures > 0) {
            state.SkipWithError("requests failed");
            break;
        }
        std::vector<double> all;
        for (const auto& mine : times)
            all.insert(all.end(), mine.begin(), mine.end());
        std::sort(all.begin(), all.end());
        const double count = static_cast<double>(all.size());
        auto quantile = [&](double q) {
            return all[std::min(all.size() - 1, static_cast<std::size_t>(q * count))];
        };
        state.counters["requests_per_s"] = count / seconds;
        state.counters["p50_ms"] = quantile(0.50);
        state.counters["p99_ms"] = quantile(0.99);
        state.counters["max_ms"] = all.back();
        state.counters["rss_growth_b_per_req"] = static_cast<double>(after - before) / count;
    }
}
BENCHMARK(BM_BookingKeptAliveClients)
    ->ArgNames({"clients", "requests"})
    ->Args({100, 200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
