/*
 * Runs the client side of TLS over a caller's socket and translates OpenSSL's results into Io
 * values and stream errors. create fixes the peer name, verification and client identity before
 * any byte is sent. handshake, read and write each make one OpenSSL call and pass anything but
 * success to classify, which tells waiting, closing and failing apart and fills m_error. Repeat
 * handshake until Done before reading or writing: OpenSSL would otherwise run it inside those
 * calls, and its failures would be classified as ordinary I/O.
 */
#include "net/TlsSession.h"

#include "net/StreamError.h"
#include "net/TlsTrust.h"

#include <arpa/inet.h>
#include <cerrno>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace net {

namespace {

// Only peeks at the thread's error queue, so callers take the text first and clear the queue
// afterwards. An empty queue gives an empty text.
std::string openSslText() {
    unsigned long code = ERR_peek_last_error();
    char text[256] = {};
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    return text;
}

bool isIpAddress(const std::string& host) {
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

} // namespace

std::unique_ptr<TlsSession> TlsSession::create(int fd, const TlsOptions& options, core::Error* error) {
    std::unique_ptr<TlsSession> session(new TlsSession());
    session->m_validates = options.validatesCertificateChain;
    session->m_ssl = TlsTrust::newClientConnection();
    // Returning null also drops the unique_ptr, whose destructor frees the half-made SSL object.
    auto failed = [&](const std::string& what) {
        if (error)
            *error = StreamError::make(StreamErrorKind::Tls, what + ": " + openSslText());
        ERR_clear_error();
        return nullptr;
    };
    const std::string& name = options.peerName;
    // An empty name would turn the host-name check off without a word.
    if (name.empty()) {
        if (error)
            *error = StreamError::make(StreamErrorKind::Tls, "TLS session has no peer name to check");
        return nullptr;
    }
    if (!session->m_ssl || SSL_set_fd(session->m_ssl, fd) != 1)
        return failed("TLS session cannot be made");
    bool ipAddress = isIpAddress(name);
    // SNI carries host names only, so an IP address is not sent.
    if (!ipAddress)
        SSL_set_tlsext_host_name(session->m_ssl, name.c_str());
    if (options.validatesCertificateChain) {
        SSL_set_verify(session->m_ssl, SSL_VERIFY_PEER, nullptr);
        // The parameters belong to the SSL object and are not freed here. The flag refuses
        // wildcards for part of a label, such as "w*.example.com"; "*.example.com" still matches.
        X509_VERIFY_PARAM* param = SSL_get0_param(session->m_ssl);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // An address is compared with the certificate's IP entries, a host name with its DNS
        // names. The check runs during the handshake as part of verification, so a mismatch shows
        // up in SSL_get_verify_result.
        int ok = ipAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str())
                           : X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size());
        if (ok != 1)
            return failed("TLS peer name cannot be checked");
    } else {
        SSL_set_verify(session->m_ssl, SSL_VERIFY_NONE, nullptr);
    }
    if (options.identity) {
        // The certificate goes in first, so that OpenSSL can check the private key against it.
        if (SSL_use_certificate(session->m_ssl, options.identity->certificate()) != 1 ||
            SSL_use_PrivateKey(session->m_ssl, options.identity->privateKey()) != 1)
            return failed("client identity cannot be used");
        // add1 takes a reference of its own, so the identity keeps owning its chain.
        for (X509* extra : options.identity->chain())
            SSL_add1_chain_cert(session->m_ssl, extra);
    }
    SSL_set_connect_state(session->m_ssl);
    return session;
}

TlsSession::~TlsSession() {
    // SSL_set_fd leaves the descriptor with the caller: freeing the session does not close the
    // socket.
    if (m_ssl)
        SSL_free(m_ssl);
}

TlsSession::Io TlsSession::classify(int result, bool handshaking) {
    int reason = SSL_get_error(m_ssl, result);
    // Saved at once, because the calls below may change errno.
    int savedErrno = errno;
    switch (reason) {
    case SSL_ERROR_WANT_READ:
        return Io::WantRead;
    case SSL_ERROR_WANT_WRITE:
        return Io::WantWrite;
    case SSL_ERROR_ZERO_RETURN:
        // A close_notify is a normal end only after the handshake; during it, the code below
        // reports a failure.
        if (handshaking)
            break;
        return Io::Closed;
    case SSL_ERROR_SYSCALL:
        if (!handshaking) {
            ERR_clear_error();
            // The callers set errno to 0 before the OpenSSL call, so 0 here means that no system
            // error was reported, and the stream counts as closed.
            if (savedErrno == 0)
                return Io::Closed;
            // All three outcomes are retryable kinds; a reset (ECONNRESET), for example, becomes
            // ConnectionLost.
            if (savedErrno == EPIPE)
                m_error = StreamError::make(StreamErrorKind::BrokenPipe, "broken pipe");
            else if (savedErrno == ENOTCONN)
                m_error = StreamError::make(StreamErrorKind::SocketNotConnected, "socket is not connected");
            else
                m_error =
                    StreamError::make(StreamErrorKind::ConnectionLost, "the network connection was lost");
            return Io::Failed;
        }
        break;
    default:
        break;
    }
    std::int64_t code = StreamError::kTlsProtocolCode;
    std::string message;
    long verify = SSL_get_verify_result(m_ssl);
    // The verification result is looked at first because it names the cause better than OpenSSL's
    // general text. Without validation it may still hold an error that did not stop the handshake,
    // hence the m_validates test.
    if (handshaking && m_validates && verify != X509_V_OK) {
        message = std::string("certificate not trusted: ") + X509_verify_cert_error_string(verify);
        code = verify == X509_V_ERR_CERT_HAS_EXPIRED ? StreamError::kTlsCertificateExpiredCode
                                                     : StreamError::kTlsCertificateChainInvalidCode;
    } else if (handshaking && (reason == SSL_ERROR_SYSCALL || reason == SSL_ERROR_ZERO_RETURN)) {
        message = "the server closed the connection during the TLS handshake";
        code = StreamError::kTlsHandshakeClosedCode;
    } else {
        message = "TLS failure: " + openSslText();
    }
    ERR_clear_error();
    m_error = StreamError::make(StreamErrorKind::Tls, message, code);
    return Io::Failed;
}

TlsSession::Io TlsSession::handshake() {
    // SSL_get_error also looks at the thread's error queue, so an entry left by another session
    // would make classify misjudge this call. read and write clear it for the same reason.
    ERR_clear_error();
    errno = 0;
    int result = SSL_do_handshake(m_ssl);
    if (result == 1)
        return Io::Done;
    return classify(result, true);
}

// count stays 0 unless the result is Done, and Done may mean fewer bytes than length.
TlsSession::Io TlsSession::read(std::uint8_t* buffer, std::size_t length, std::size_t& count) {
    count = 0;
    ERR_clear_error();
    errno = 0;
    std::size_t n = 0;
    int result = SSL_read_ex(m_ssl, buffer, length, &n);
    if (result == 1) {
        count = n;
        return Io::Done;
    }
    return classify(result, false);
}

// After WantRead or WantWrite nothing counts as written. By default OpenSSL expects the retry to
// pass the same buffer and length, and fails it otherwise.
TlsSession::Io TlsSession::write(const std::uint8_t* bytes, std::size_t length, std::size_t& count) {
    count = 0;
    ERR_clear_error();
    errno = 0;
    std::size_t n = 0;
    int result = SSL_write_ex(m_ssl, bytes, length, &n);
    if (result == 1) {
        count = n;
        return Io::Done;
    }
    return classify(result, false);
}

bool TlsSession::hasBufferedBytes() const {
    // Reading 4 KB of a 16 KB record leaves 12 KB here that polling the socket will not report, so
    // check this before waiting.
    return SSL_pending(m_ssl) > 0;
}

void TlsSession::shutdown() {
    ERR_clear_error();
    // A single call does not wait for the peer's close_notify, and its result is ignored. The
    // queue is cleared afterwards so that a failure here does not colour a later call on this
    // thread.
    SSL_shutdown(m_ssl);
    ERR_clear_error();
}

} // namespace net
