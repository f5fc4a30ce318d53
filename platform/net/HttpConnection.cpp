/*
 * Drives one non-blocking TCP connection, with TLS on top if wanted, in steps that tell the caller
 * what to wait for. The order is resolve, beginConnect, continueConnect until Done, then beginTls
 * and continueHandshake for TLS, then read and write, and close at the end. WantRead or WantWrite
 * means to call again when the socket is ready; a step that fails after resolve leaves its reason
 * in m_error. resolve differs from the rest: it blocks its thread in getaddrinfo.
 */
#include "net/HttpConnection.h"

#include "core/RunLoop.h"
#include "net/ReservedHostNames.h"
#include "net/StreamError.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

// Writing to a socket the peer has closed must come back as EPIPE, not kill
// the process; TLS writes go through write(2), where MSG_NOSIGNAL cannot be given.
void ignoreBrokenPipeSignal() {
    // The setting is process-wide. Doing it once means that a handler installed later is not
    // overwritten by the next connection.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

core::Error errorForErrno(int code, const std::string& context) {
    switch (code) {
    case EPIPE:
        return StreamError::make(StreamErrorKind::BrokenPipe, context + ": broken pipe");
    case ENOTCONN:
        return StreamError::make(StreamErrorKind::SocketNotConnected, context + ": socket is not connected");
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
        return StreamError::make(StreamErrorKind::ConnectionLost,
                                 context + ": the network connection was lost");
    default:
        return StreamError::make(StreamErrorKind::ConnectionFailure, context + ": " + std::strerror(code),
                                 StreamError::kCannotConnectToHostCode);
    }
}

HttpConnection::Io fromTls(TlsSession::Io io) {
    switch (io) {
    case TlsSession::Io::Done:
        return HttpConnection::Io::Done;
    case TlsSession::Io::WantRead:
        return HttpConnection::Io::WantRead;
    case TlsSession::Io::WantWrite:
        return HttpConnection::Io::WantWrite;
    case TlsSession::Io::Closed:
        return HttpConnection::Io::Closed;
    case TlsSession::Io::Failed:
        break;
    }
    return HttpConnection::Io::Failed;
}

} // namespace

HttpConnection::HttpConnection(ConnectionEndpoint endpoint)
    : m_endpoint(std::move(endpoint)) {
    ignoreBrokenPipeSignal();
}

HttpConnection::~HttpConnection() {
    close();
}

// Returns the host's addresses in the resolver's order, which is the order connectNext tries them
// in. A failure gives an empty result with the reason in error, if one was passed; reserved names
// fail before any lookup starts.
std::vector<sockaddr_storage> HttpConnection::resolve(const std::string& host, int port, core::Error* error) {
    if (ReservedHostNames::neverResolves(host)) {
        if (error)
            *error = StreamError::make(StreamErrorKind::ConnectionFailure,
                                       "cannot find host " + host + ": a reserved name",
                                       StreamError::kCannotFindHostCode);
        return {};
    }
    // A lookup may keep this thread for a while: reports sent to wait for
    // company go now instead.
    core::RunLoop::wakeOwedNow();
    addrinfo hints{};
    // Both IPv4 and IPv6 are asked for, and AI_ADDRCONFIG leaves out a family this machine has no
    // address for. The SOCK_STREAM hint avoids repeated entries for one address, one per socket
    // type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    std::vector<sockaddr_storage> addresses;
    if (rc != 0) {
        if (error)
            *error = StreamError::make(StreamErrorKind::ConnectionFailure,
                                       "cannot find host " + host + ": " + ::gai_strerror(rc),
                                       StreamError::kCannotFindHostCode);
        return addresses;
    }
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        // sockaddr_storage is large enough for either family, and the copy lets the resolver's
        // list be freed before the addresses are used.
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool HttpConnection::beginConnect(std::vector<sockaddr_storage> addresses, core::Error* error) {
    m_addresses = std::move(addresses);
    m_nextAddress = 0;
    if (!connectNext()) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

// Starts a connect to the next untried address. True means it is under way or already done, both
// of which continueConnect settles; an address that fails at once is skipped. False means the list
// is used up and m_fd is -1.
bool HttpConnection::connectNext() {
    while (m_nextAddress < m_addresses.size()) {
        const sockaddr_storage& address = m_addresses[m_nextAddress++];
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            m_error = errorForErrno(errno, "cannot make a socket");
            continue;
        }
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        socklen_t length = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EINPROGRESS)
            return true;
        m_error = StreamError::make(StreamErrorKind::ConnectionFailure,
                                    std::string("cannot connect to ") + m_endpoint.host + ": " +
                                        std::strerror(errno),
                                    StreamError::kCannotConnectToHostCode);
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // An error kept from an attempt tells more than this one, which serves an empty list.
    if (m_error.domain.empty())
        m_error = StreamError::make(StreamErrorKind::ConnectionFailure, "no address to connect to",
                                    StreamError::kCannotConnectToHostCode);
    return false;
}

// Call this once the socket is writable, because SO_ERROR is also 0 while the connect is pending.
// On failure the next address is tried on a new socket, so after WantWrite the caller must wait on
// the current descriptor, not a remembered one. If the first of two addresses refuses, the result
// is WantWrite; if the second refuses too, it is Failed.
HttpConnection::Io HttpConnection::continueConnect() {
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
        failure = errno;
    if (failure == 0)
        return Io::Done;
    if (failure == EINPROGRESS || failure == EALREADY)
        return Io::WantWrite;
    m_error =
        StreamError::make(StreamErrorKind::ConnectionFailure,
                          std::string("cannot connect to ") + m_endpoint.host + ": " + std::strerror(failure),
                          StreamError::kCannotConnectToHostCode);
    return connectNext() ? Io::WantWrite : Io::Failed;
}

// Needs a connected m_fd. Once the session exists, read and write go through it instead of the
// bare socket.
bool HttpConnection::beginTls(const TlsOptions& options, core::Error* error) {
    m_tls = TlsSession::create(m_fd, options, &m_error);
    if (!m_tls) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

// A peer that closes before the handshake ends is a failure, not an orderly end, so Closed becomes
// Failed with the session's error.
HttpConnection::Io HttpConnection::continueHandshake() {
    TlsSession::Io result = m_tls->handshake();
    if (result == TlsSession::Io::Failed || result == TlsSession::Io::Closed) {
        m_error = m_tls->error();
        return Io::Failed;
    }
    return fromTls(result);
}

// Tells whether an idle connection has become unfit for another request. The peek leaves the byte
// in the socket, and only "would block" counts as quiet and still open.
bool HttpConnection::hasPendingInput() const {
    if (m_fd < 0)
        return false;
    if (hasBufferedBytes())
        return true;
    char byte = 0;
    ssize_t n = 0;
    do {
        n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // Bytes, the close (0), or an error: all of them end the connection's use.
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

// On a plain socket length must be above zero: recv returns 0 for an empty buffer, which would
// read as the peer's close.
HttpConnection::Io HttpConnection::read(std::uint8_t* buffer, std::size_t length, std::size_t& count) {
    count = 0;
    if (m_fd < 0) {
        m_error = StreamError::make(StreamErrorKind::SocketNotConnected, "socket is not connected");
        return Io::Failed;
    }
    if (m_tls) {
        TlsSession::Io result = m_tls->read(buffer, length, count);
        if (result == TlsSession::Io::Failed)
            m_error = m_tls->error();
        return fromTls(result);
    }
    ssize_t n = 0;
    do {
        n = ::recv(m_fd, buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        count = static_cast<std::size_t>(n);
        return Io::Done;
    }
    if (n == 0)
        return Io::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return Io::WantRead;
    m_error = errorForErrno(errno, "read failed");
    return Io::Failed;
}

// With TLS the socket's count would be of encrypted bytes, so no number is given.
std::optional<std::size_t> HttpConnection::bytesWaiting() const {
    int waiting = 0;
    if (m_tls || m_fd < 0 || ::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting < 0)
        return std::nullopt;
    return static_cast<std::size_t>(waiting);
}

// May take fewer bytes than given: if count is 40 of 100, the caller sends the other 60 later.
HttpConnection::Io HttpConnection::write(const std::uint8_t* bytes, std::size_t length, std::size_t& count) {
    count = 0;
    if (m_fd < 0) {
        m_error = StreamError::make(StreamErrorKind::SocketNotConnected, "socket is not connected");
        return Io::Failed;
    }
    if (m_tls) {
        TlsSession::Io result = m_tls->write(bytes, length, count);
        if (result == TlsSession::Io::Failed)
            m_error = m_tls->error();
        // Matches the plain path, where a closed peer shows up as EPIPE.
        if (result == TlsSession::Io::Closed) {
            m_error = StreamError::make(StreamErrorKind::BrokenPipe, "write failed: broken pipe");
            return Io::Failed;
        }
        return fromTls(result);
    }
    ssize_t n = 0;
    do {
        n = ::send(m_fd, bytes, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        count = static_cast<std::size_t>(n);
        return Io::Done;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return Io::WantWrite;
    m_error = errorForErrno(errno, "write failed");
    return Io::Failed;
}

// Drops the session before the descriptor it was created on. With m_fd at -1 a second call, such
// as the destructor's, does nothing.
void HttpConnection::close() {
    if (m_tls)
        m_tls.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace net
