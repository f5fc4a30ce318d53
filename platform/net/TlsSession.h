#pragma once

#include "core/Error.h"
#include "net/ClientIdentity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct ssl_st SSL;

namespace net {

// How one connection's TLS is set up.
struct TlsOptions {
    // Off only for a stream that asked for it: the chain and the host name
    // then go unchecked for that stream alone.
    bool validatesCertificateChain{true};
    // The name the certificate must carry (and the SNI name unless it is an
    // IP address). Never empty: a session without one is refused.
    std::string peerName;
    // Presented when the server asks for a client certificate; may be null.
    std::shared_ptr<ClientIdentity> identity;
};

// TLS over a non-blocking socket. Every call returns at once, saying whether
// it finished or needs the socket readable or writable first. OpenSSL with
// the system's CA store and TLS 1.2 at least; the host name (or IP address)
// is checked on every connection that validates. A close without close_notify
// ends the stream like a socket's end: the HTTP framing decides whether the
// response was whole.
class TlsSession final {
public:
    enum class Io { Done, WantRead, WantWrite, Closed, Failed };

    // Null (and *error) when the session cannot be set up.
    static std::unique_ptr<TlsSession> create(int fd, const TlsOptions& options, core::Error* error);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    Io handshake();
    Io read(std::uint8_t* buffer, std::size_t length, std::size_t& count);
    Io write(const std::uint8_t* bytes, std::size_t length, std::size_t& count);
    // Decrypted bytes waiting inside the session: readable although the socket may not be.
    bool hasBufferedBytes() const;
    // Sends close_notify, best effort.
    void shutdown();
    // Set when a call returned Failed: a TLS-kind error, or the retryable
    // kinds when the connection itself broke.
    const core::Error& error() const { return m_error; }

private:
    TlsSession() = default;
    Io classify(int result, bool handshaking);

    SSL* m_ssl{nullptr}; // owned
    bool m_validates{true};
    core::Error m_error;
};

} // namespace net
