#pragma once

#include "core/Error.h"

#include <cstdint>
#include <string>

namespace lirvo {

// The error domain and codes every failure of the HTTP engine carries.
namespace HTTPRequestError {
inline constexpr const char* kDomain = "HTTPRequestErrorDomain";
inline constexpr std::int64_t kConnectionFailure = 1;
inline constexpr std::int64_t kRequestTimedOut = 2;
inline constexpr std::int64_t kAuthentication = 3;
inline constexpr std::int64_t kRequestCancelled = 4;
inline constexpr std::int64_t kUnableToCreateRequest = 5;
inline constexpr std::int64_t kInternalErrorWhileBuildingRequest = 6;
inline constexpr std::int64_t kInternalErrorWhileApplyingCredentials = 7;
inline constexpr std::int64_t kFileManagement = 8;
inline constexpr std::int64_t kTooMuchRedirection = 9;
inline constexpr std::int64_t kUnhandledException = 10;
inline constexpr std::int64_t kCompression = 11;
// A response body past what the request may hold in memory (raw or inflated).
inline constexpr std::int64_t kResponseTooLarge = 12;

// An error of the engine's domain with its text as the localized description.
core::Error make(std::int64_t code, std::string description);
// The same with an underlying error attached.
core::Error make(std::int64_t code, std::string description, const core::Error& underlying);

// A connection failure (1) or a time-out (2): the engine's own failures of the network, which the
// services tell the user of themselves.
bool isConnectionFailureOrTimeOut(const core::Error& error);

// What a failed request tells of its delivery (whether it went out whole, whether a reply began)
// is recorded on the connection failures and time-outs of a request that had its connection, where
// the service layer's decision alone reads it (foundation/deliveryrecord, read by
// foundation/delivery's RequestDelivery), never in the error's userInfo.

// The code 12 error for a body that would pass `limit` bytes in memory.
core::Error responseTooLarge(std::uint64_t limit);
// The code 12 error for a body that would inflate past `limit` bytes outside memory.
core::Error inflatedTooLarge(std::uint64_t limit);
} // namespace HTTPRequestError

} // namespace lirvo
