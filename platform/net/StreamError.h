#pragma once

#include "core/Error.h"
#include "core/Value.h"

#include <cstdint>
#include <string>

namespace net {

// What went wrong on a stream, by meaning. The first three are what a
// kept-alive connection the server had already dropped gives the next
// request; they are also what a server that closes or resets a connection
// after reading a request gives, so by themselves they do not show that the
// request went unseen. The HTTP engine sends a request again once, on a new
// connection, only when it ran on a reused connection, no byte of a reply
// had arrived and the request may be sent twice. A TLS failure and any other
// connection failure are final.
enum class StreamErrorKind {
    SocketNotConnected,
    BrokenPipe,
    ConnectionLost,
    Tls,
    ConnectionFailure,
};

// Stream errors carry the platform's domains and codes, so callers that test
// "POSIX 57 / 32", "network -1005" or "secure transport -9800...-9818" keep
// working unchanged.
class StreamError final {
public:
    static constexpr const char* kPosixDomain = "NSPOSIXErrorDomain";
    static constexpr const char* kNetworkDomain = "kCFErrorDomainCFNetwork";
    static constexpr const char* kOSStatusDomain = "NSOSStatusErrorDomain";
    // Key of an underlying error inside userInfo (the error as a dictionary, see toValue).
    static constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";
    static constexpr const char* kDescriptionKey = "NSLocalizedDescription";

    static constexpr std::int64_t kSocketNotConnectedCode = 57; // POSIX ENOTCONN as the platform numbers it
    static constexpr std::int64_t kBrokenPipeCode = 32;         // POSIX EPIPE
    static constexpr std::int64_t kConnectionLostCode = -1005;
    static constexpr std::int64_t kTimedOutCode = -1001;
    static constexpr std::int64_t kCannotFindHostCode = -1003;
    static constexpr std::int64_t kCannotConnectToHostCode = -1004;
    static constexpr std::int64_t kCannotParseResponseCode = -1017;
    static constexpr std::int64_t kBodyStreamFailedCode = -1021;
    static constexpr std::int64_t kProxyFailedCode = -1200;

    // Secure-transport statuses (range -9818 ... -9800).
    static constexpr std::int64_t kTlsProtocolCode = -9800;
    static constexpr std::int64_t kTlsHandshakeClosedCode = -9806;
    static constexpr std::int64_t kTlsCertificateChainInvalidCode = -9807; // also a host-name mismatch
    static constexpr std::int64_t kTlsBadCertificateCode = -9808;
    static constexpr std::int64_t kTlsUnknownRootCode = -9812;
    static constexpr std::int64_t kTlsCertificateExpiredCode = -9814;
    static constexpr std::int64_t kTlsFirstCode = -9818;
    static constexpr std::int64_t kTlsLastCode = -9800;

    // Builds an error of the given kind; `code` overrides the kind's default
    // code where a more precise one is known (for example the TLS status).
    static core::Error make(StreamErrorKind kind, std::string message, std::int64_t code = 0);
    // A file or system-call failure: the POSIX domain with this machine's errno
    // value and the system's text after `context`.
    static core::Error posix(int errnoValue, const std::string& context);
    static StreamErrorKind kindOf(const core::Error& error);
    // One of the first three kinds: the connection failed under the exchange.
    static bool isRetryable(const core::Error& error);

    // An error as a dictionary value (domain, code, message, userInfo) so that
    // it can sit in another error's userInfo, and back.
    static core::Value toValue(const core::Error& error);
    static core::Error fromValue(const core::Value& value);
    // The error with `underlying` attached under kUnderlyingErrorKey.
    static core::Error withUnderlying(core::Error error, const core::Error& underlying);
    static bool hasUnderlying(const core::Error& error);
    static core::Error underlying(const core::Error& error);
};

} // namespace net
