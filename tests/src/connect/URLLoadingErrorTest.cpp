/*
 * Follows each engine failure through two conversions: first into an NSURLErrorDomain error, then
 * into the SDK's "ret" number. A table gives the engine error with both expected results, so a
 * change in either step shows up under the name of its case.
 */
#include "connect/URLLoadingError.h"
#include "connect/HROpenSDKErrorUtil.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/StreamError.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

// The engine's failures as the URL-loading codes the layer's tables read,
// and the SDK code each ends in.
TEST(URLLoadingError, EngineFailuresBecomeURLLoadingCodes) {
    using net::StreamError;
    using net::StreamErrorKind;
    // Wraps a stream error inside a general connection failure. The outer code is the same for
    // every case built this way, so the converter has to look at the underlying error to tell them
    // apart.
    auto connection = [](core::Error underlying) {
        return HTTPRequestError::make(HTTPRequestError::kConnectionFailure, "A connection failure occurred",
                                      underlying);
    };
    struct Case {
        const char* name;
        core::Error engine;
        std::int64_t code;
        int sdk;
    };
    // A specific stream code refines its kind: a plain connection failure becomes -1004, but with
    // the host code it becomes -1003, and a plain TLS failure stays at -1200. Several codes share
    // one SDK number, for example -1200, -1201 and -1202 all end in 10. Too many redirects falls
    // to -1.
    const std::vector<Case> cases = {
        {"cancelled", HTTPRequestError::make(HTTPRequestError::kRequestCancelled, "cancelled"), -999, 1},
        {"timed out", HTTPRequestError::make(HTTPRequestError::kRequestTimedOut, "timed out"), -1001, 9},
        {"bad URL", HTTPRequestError::make(HTTPRequestError::kUnableToCreateRequest, "no URL"), -1000, 6},
        {"refused", connection(StreamError::make(StreamErrorKind::ConnectionFailure, "refused")), -1004, 5},
        {"host unknown",
         connection(StreamError::make(StreamErrorKind::ConnectionFailure, "no host",
                                      StreamError::kCannotFindHostCode)),
         -1003, 5},
        {"lost", connection(StreamError::make(StreamErrorKind::ConnectionLost, "lost")), -1005, 5},
        {"untrusted chain",
         connection(
             StreamError::make(StreamErrorKind::Tls, "chain", StreamError::kTlsCertificateChainInvalidCode)),
         -1202, 10},
        {"expired",
         connection(
             StreamError::make(StreamErrorKind::Tls, "expired", StreamError::kTlsCertificateExpiredCode)),
         -1201, 10},
        {"TLS protocol", connection(StreamError::make(StreamErrorKind::Tls, "protocol")), -1200, 10},
        {"too many redirects", HTTPRequestError::make(HTTPRequestError::kTooMuchRedirection, "redirects"), -1,
         1},
    };
    for (const Case& c : cases) {
        const core::Error error = url_loading_error::fromEngineError(c.engine);
        EXPECT_EQ(error.domain, "NSURLErrorDomain") << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_FALSE(error.message.empty()) << c.name;
        // The engine's own error is kept underneath, still in its own domain, so the detail
        // survives the conversion.
        EXPECT_EQ(error.userInfo["NSUnderlyingError"]["domain"].asString(), HTTPRequestError::kDomain)
            << c.name;
        // The second step is fed the converted error, not the engine's.
        EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorFromOSError(error)["ret"].asInteger(), c.sdk) << c.name;
    }
}

} // namespace
} // namespace lirvo
