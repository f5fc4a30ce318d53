#pragma once

#include "core/Error.h"
#include "net/TlsSession.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace net {

// Where a connection leads and how it was set up. A kept-alive connection is
// only handed to a stream that would have made the very same one, so a
// connection set up without certificate checks never serves a stream that
// wants them.
struct ConnectionEndpoint {
    std::string scheme;
    std::string host;
    int port{0};
    std::string proxy; // "" direct, else "http:host:port", "socks:host:port"
    bool validatesCertificateChain{true};
    const void* identity{nullptr}; // the client identity object, compared by address

    bool operator==(const ConnectionEndpoint&) const = default;
};

// One TCP connection, plain or TLS, non-blocking. The stream that uses it
// drives it; when a response leaves it reusable it waits in the pool for the
// next stream with the same id. The socket closes when the last owner lets go.
class HttpConnection final {
public:
    enum class Io { Done, WantRead, WantWrite, Closed, Failed };

    explicit HttpConnection(ConnectionEndpoint endpoint);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Host names to addresses, in the resolver's order; empty (and *error) on failure.
    static std::vector<sockaddr_storage> resolve(const std::string& host, int port, core::Error* error);

    // Starts a non-blocking connect to the first address that takes one.
    bool beginConnect(std::vector<sockaddr_storage> addresses, core::Error* error);
    // After the socket became writable: Done, WantWrite, or Failed (having
    // tried every address).
    Io continueConnect();
    // TLS on the connected socket.
    bool beginTls(const TlsOptions& options, core::Error* error);
    Io continueHandshake();

    Io read(std::uint8_t* buffer, std::size_t length, std::size_t& count);
    Io write(const std::uint8_t* bytes, std::size_t length, std::size_t& count);
    // TLS has decrypted bytes the socket will not announce.
    bool hasBufferedBytes() const { return m_tls && m_tls->hasBufferedBytes(); }
    // How many bytes a plain connection's socket holds for reading now; none
    // when that cannot be told (TLS, whose records are not the bytes read).
    std::optional<std::size_t> bytesWaiting() const;
    // Whether anything waits to be read, the server's close included, without
    // taking it: between responses, a connection with pending input is not fit
    // to carry the next one.
    bool hasPendingInput() const;
    void close();

    int fd() const { return m_fd; }
    bool isTls() const { return m_tls != nullptr; }
    bool isOpen() const { return m_fd >= 0; }
    const ConnectionEndpoint& endpoint() const { return m_endpoint; }
    const core::Error& error() const { return m_error; }

    // Which stream uses the connection now (0 while it waits in the pool);
    // written under the pool's lock.
    std::uint64_t owner{0};
    // Responses carried so far.
    int responsesCarried{0};

private:
    bool connectNext();

    ConnectionEndpoint m_endpoint;
    int m_fd{-1}; // owned
    std::unique_ptr<TlsSession> m_tls;
    std::vector<sockaddr_storage> m_addresses;
    std::size_t m_nextAddress{0};
    core::Error m_error;
};

} // namespace net
