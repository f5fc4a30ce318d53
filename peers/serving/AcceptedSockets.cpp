/*
 * Finds this process's TCP connections by walking its descriptor list in /proc and comparing the
 * port at each end, then shuts them down or polls them. The public methods differ in the match
 * they ask for and in what they do with the socket found; forEachAcceptedSocket does the walking,
 * checking and duplicating for them. No state is kept between calls, so each call sees the
 * descriptors open at that moment.
 */
#include "serving/AcceptedSockets.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace serving {

namespace {

int acceptedPortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    // Another family, such as a Unix stream socket, has no port; -1 makes acceptedEnds turn it
    // down.
    return -1;
}

// The two ports of a connected TCP socket; false for anything else.
bool acceptedEnds(int fd, int& localPort, int& peerPort) {
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localLength = sizeof local;
    socklen_t peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return false;
    localPort = acceptedPortOf(local);
    peerPort = acceptedPortOf(peer);
    return localPort > 0 && peerPort > 0;
}

// Calls `act` with a duplicate of each open socket whose ends `matches`, until
// it returns false; the number of sockets it was called with.
std::size_t forEachAcceptedSocket(const std::function<bool(int, int)>& matches,
                                  const std::function<bool(int)>& act) {
    DIR* directory = opendir("/proc/self/fd");
    if (directory == nullptr)
        return 0;
    std::size_t reached = 0;
    while (dirent* entry = readdir(directory)) {
        const int fd = std::atoi(entry->d_name);
        // "." and ".." become 0 through atoi and drop out here along with the standard streams;
        // the listing's own descriptor is passed over too.
        if (fd <= 2 || fd == dirfd(directory))
            continue;
        int localPort = 0;
        int peerPort = 0;
        if (!acceptedEnds(fd, localPort, peerPort) || !matches(localPort, peerPort))
            continue;
        // Checked again through our own descriptor: `fd` may have been closed
        // and given to another socket since.
        const int held = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (held < 0)
            continue;
        bool more = true;
        if (acceptedEnds(held, localPort, peerPort) && matches(localPort, peerPort)) {
            ++reached;
            more = act(held);
        }
        ::close(held);
        if (!more)
            break;
    }
    closedir(directory);
    return reached;
}

} // namespace

// `chosen` may be asked twice about one connection, before and after the duplicate is made, so its
// answer should not depend on how often it is called.
std::size_t AcceptedSockets::endReading(int port, const std::function<bool(int peerPort)>& chosen) {
    if (port <= 0)
        return 0;
    return forEachAcceptedSocket(
        [port, &chosen](int localPort, int peerPort) { return localPort == port && chosen(peerPort); },
        [](int socket) {
            ::shutdown(socket, SHUT_RD);
            return true;
        });
}

bool AcceptedSockets::hangUp(int port, int peerPort) {
    if (port <= 0 || peerPort <= 0)
        return false;
    return forEachAcceptedSocket(
               [port, peerPort](int localPort, int peer) { return localPort == port && peer == peerPort; },
               [](int socket) {
                   ::shutdown(socket, SHUT_RDWR);
                   // One connection at most has this pair of ports on the loopback address, so the
                   // walk stops at the first.
                   return false;
               }) > 0;
}

bool AcceptedSockets::peerLeft(int port, int peerPort) {
    if (port <= 0 || peerPort <= 0)
        return true;
    // Stays true when the walk finds no such connection, which is how one already closed here
    // counts as left.
    bool left = true;
    forEachAcceptedSocket(
        [port, peerPort](int localPort, int peer) { return localPort == port && peer == peerPort; },
        [&left](int socket) {
            pollfd watched{socket, POLLRDHUP, 0};
            // A timeout of 0 makes this a look, not a wait. Unread data does not count as leaving,
            // since POLLIN is not asked for; POLLHUP and POLLERR are reported unasked.
            left = ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
            return false;
        });
    return left;
}

} // namespace serving
