#pragma once

#include "core/Error.h"

#include <cstdint>

namespace lirvo {

// The HTTP engine's failures as the URL-loading errors the Kite connect
// layer's tables read (domain "NSURLErrorDomain"): cancelled -999, timed
// out -1001, cannot find host -1003, cannot connect -1004, connection lost
// -1005, not connected -1009, bad URL -1000, cannot parse the reply -1017,
// secure connection failed -1200, certificate expired -1201, certificate
// not trusted (also a wrong host name) -1202, anything else -1 (unknown).
// The engine's own error travels in the user info under "NSUnderlyingError".
namespace url_loading_error {

inline constexpr const char* kDomain = "NSURLErrorDomain";
inline constexpr std::int64_t kUnknown = -1;
inline constexpr std::int64_t kCancelled = -999;
inline constexpr std::int64_t kBadURL = -1000;
inline constexpr std::int64_t kTimedOut = -1001;
inline constexpr std::int64_t kCannotFindHost = -1003;
inline constexpr std::int64_t kCannotConnectToHost = -1004;
inline constexpr std::int64_t kNetworkConnectionLost = -1005;
inline constexpr std::int64_t kNotConnectedToInternet = -1009;
inline constexpr std::int64_t kCannotParseResponse = -1017;
inline constexpr std::int64_t kSecureConnectionFailed = -1200;
inline constexpr std::int64_t kServerCertificateHasBadDate = -1201;
inline constexpr std::int64_t kServerCertificateUntrusted = -1202;

core::Error fromEngineError(const core::Error& engineError);

} // namespace url_loading_error

} // namespace lirvo
