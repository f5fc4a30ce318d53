/*
 * Wraps loopback TCP sockets for tests, on plain descriptors. The functions that open a listening
 * or connected socket hand it to the caller to close, while the sending, relaying and waiting ones
 * leave the descriptors they are given open. Waits are polls cut into short slices where a stop
 * flag must be noticed, or measured against one fixed deadline where a time limit applies.
 */
#include "support/TestSockets.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace support::sockets {

int closedLoopbackPort() {
    // The socket stays bound, never listening, for the whole process: a connection to its port is
    // refused, and the system hands the port to no other socket (a port merely let go may be taken
    // at once by a server of another test, or become the source port of a connection to itself).
    static const int port = [] {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, so bind picks a free one and getsockname reads
        // it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

int listenOnLoopback(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // Once listen succeeds, the system completes connections by itself, so a client can connect
    // before anyone calls accept.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // Written only on success; after a failure the caller's variable keeps its old value.
    port = ntohs(address.sin_port);
    return fd;
}

int connectToLoopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Sends small writes at once instead of holding them back until earlier data is acknowledged.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Compares the text exactly, with no name lookup, so "LOCALHOST" does not match.
bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

bool sendAll(int fd, const void* data, std::size_t length) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could end the whole test process.
        ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // send may take only part of the data, so the loop goes on from the first unsent byte.
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

void relay(int a, int b, const std::atomic<bool>& stop) {
    char buffer[16384];
    while (!stop.load()) {
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        // The 50 ms limit bounds how long a set stop flag goes unnoticed while both sides are
        // silent.
        int ready = ::poll(fds, 2, 50);
        if (ready < 0 && errno != EINTR)
            return;
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a hang-up or error also leads to recv, which
            // reports it and ends the relay.
            if (fds[i].revents == 0)
                continue;
            ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            // With two entries, 1 - i is the other side: what arrives on 0 goes to 1, and the
            // reverse.
            if (!sendAll(fds[1 - i].fd, buffer, static_cast<std::size_t>(n)))
                return;
        }
    }
}

namespace {

// Waits for bytes (or the end) on `fd` until `deadline`; false when it passed.
bool socketsWaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        // Worked out afresh each round, so an interrupted poll does not extend the wait. Less than
        // a millisecond left rounds down to 0 and counts as passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true; // the read that follows reports it
    }
}

std::chrono::steady_clock::time_point socketsDeadlineIn(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

} // namespace

int readResponseStatus(int fd, double seconds) {
    // One deadline covers all the reads, so a peer sending a byte at a time cannot stretch the
    // wait.
    const auto deadline = socketsDeadlineIn(seconds);
    std::string received;
    std::size_t wanted = std::string::npos; // head and body, once the head is in
    while (wanted == std::string::npos || received.size() < wanted) {
        if (!socketsWaitReadable(fd, deadline))
            return 0;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        received.append(buffer, static_cast<std::size_t>(n));
        // Searches everything received so far, since the blank line may be split between two
        // reads.
        const std::size_t headEnd = received.find("\r\n\r\n");
        if (wanted != std::string::npos || headEnd == std::string::npos)
            continue;
        std::string head = received.substr(0, headEnd);
        // Header names are case-insensitive, so the copy is lowered before the search; the
        // received bytes stay as they came.
        for (char& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t length = head.find("\r\ncontent-length:");
        if (length == std::string::npos)
            return 0; // only bodies with a length are read here
        // 17 is the length of the searched text, line break and colon included, and strtoull skips
        // the space after it. With the head ending at 60 and a length of 5, wanted is 60 + 4 + 5 =
        // 69 bytes.
        wanted = headEnd + 4 + std::strtoull(head.c_str() + length + 17, nullptr, 10);
    }
    // "HTTP/1.1 200 OK"
    const std::size_t space = received.find(' ');
    return space == std::string::npos ? 0 : std::atoi(received.c_str() + space + 1);
}

bool waitForPeerClose(int fd, double seconds) {
    const auto deadline = socketsDeadlineIn(seconds);
    while (socketsWaitReadable(fd, deadline)) {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // An interrupted or not-ready read is no close and waits again; other errors, such as a
        // reset, count as one.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
    return false;
}

void answerOnce(int listener, const std::string& reply, const std::atomic<bool>& done) {
    int fd = -1;
    while (!done.load()) {
        pollfd waiting{listener, POLLIN, 0};
        // Waking every 20 ms lets the loop see `done` even if no client ever connects.
        if (::poll(&waiting, 1, 20) > 0) {
            fd = ::accept(listener, nullptr, nullptr);
            break;
        }
    }
    if (fd < 0)
        return;
    // Ending only the sending side lets the client read the reply to its end. Closing with unread
    // input could reset the connection and lose the reply, hence the draining first.
    sendAll(fd, reply.data(), reply.size());
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
    ::close(fd);
}

} // namespace support::sockets
