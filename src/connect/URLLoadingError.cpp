/*
 * Translates an HTTP engine error into the URL-loading domain. fromEngineError picks the code from
 * the engine's own code, and for a connection failure asks codeOfStreamError to look at the stream
 * error beneath it. textFor then supplies the message for that code, and the engine error is
 * attached to the result.
 */
#include "connect/URLLoadingError.h"

#include "foundation/http/HTTPRequestError.h"
#include "net/StreamError.h"

#include <string>

namespace lirvo::url_loading_error {

namespace {

std::int64_t codeOfStreamError(const core::Error& stream) {
    using net::StreamError;
    // Only status codes inside the TLS range are sorted here; an OSStatus outside it matches no
    // later test and ends as kUnknown.
    if (stream.domain == StreamError::kOSStatusDomain && stream.code >= StreamError::kTlsFirstCode &&
        stream.code <= StreamError::kTlsLastCode) {
        switch (stream.code) {
        case StreamError::kTlsCertificateChainInvalidCode:
        case StreamError::kTlsBadCertificateCode:
        case StreamError::kTlsUnknownRootCode:
        case -9813: // no root certificate
            return kServerCertificateUntrusted;
        case StreamError::kTlsCertificateExpiredCode:
            return kServerCertificateHasBadDate;
        // Any other TLS failure, such as a failed handshake, is reported without blaming the
        // certificate.
        default:
            return kSecureConnectionFailed;
        }
    }
    if (stream.domain == StreamError::kNetworkDomain) {
        switch (stream.code) {
        // These codes are handed on unchanged, so their numbers must agree with the constants in
        // this namespace for textFor and the callers to recognise them.
        case StreamError::kTimedOutCode:
        case StreamError::kCannotFindHostCode:
        case StreamError::kCannotConnectToHostCode:
        case StreamError::kConnectionLostCode:
        case StreamError::kCannotParseResponseCode:
            return stream.code;
        default:
            return kCannotConnectToHost;
        }
    }
    if (stream.domain == StreamError::kPosixDomain)
        return kNetworkConnectionLost; // the socket went away under the exchange
    return kUnknown;
}

std::string textFor(std::int64_t code, const std::string& fallback) {
    switch (code) {
    case kCancelled:
        return "cancelled";
    case kTimedOut:
        return "The request timed out.";
    case kCannotFindHost:
        return "A server with the specified hostname could not be found.";
    case kCannotConnectToHost:
        return "Could not connect to the server.";
    case kNetworkConnectionLost:
        return "The network connection was lost.";
    case kServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    case kServerCertificateHasBadDate:
        return "The certificate for this server has expired.";
    case kSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case kBadURL:
        return "unsupported URL";
    // Codes without a text of their own, such as kCannotParseResponse, show the engine's message,
    // or "unknown error" if that is empty.
    default:
        return fallback.empty() ? "unknown error" : fallback;
    }
}

} // namespace

core::Error fromEngineError(const core::Error& engineError) {
    // Stays in force for an error from any domain other than the engine's.
    std::int64_t code = kUnknown;
    if (engineError.domain == HTTPRequestError::kDomain) {
        switch (engineError.code) {
        case HTTPRequestError::kRequestCancelled:
            code = kCancelled;
            break;
        case HTTPRequestError::kRequestTimedOut:
            code = kTimedOut;
            break;
        case HTTPRequestError::kUnableToCreateRequest:
            code = kBadURL;
            break;
        case HTTPRequestError::kConnectionFailure:
            // An expired certificate beneath the failure gives -1201, for example, while a
            // connection failure with nothing beneath it gives -1004.
            code = net::StreamError::hasUnderlying(engineError)
                       ? codeOfStreamError(net::StreamError::underlying(engineError))
                       : kCannotConnectToHost;
            break;
        default:
            code = kUnknown;
            break;
        }
    }
    core::Error error;
    error.domain = kDomain;
    error.code = code;
    error.message = textFor(code, engineError.message);
    error.userInfo = core::Value::dictionary({{"NSLocalizedDescription", error.message}});
    // Several causes fold into one code above, so the engine error goes along to keep the detail.
    error.userInfo.set("NSUnderlyingError", net::StreamError::toValue(engineError));
    return error;
}

} // namespace lirvo::url_loading_error
