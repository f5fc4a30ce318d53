/*
 * Builds the engine's errors and recognises its network failures. The plain make sets domain, code
 * and text, and the other builders all go through it.
 */
#include "foundation/http/HTTPRequestError.h"

#include "net/StreamError.h"

namespace lirvo::HTTPRequestError {

core::Error make(std::int64_t code, std::string description) {
    core::Error error;
    error.domain = kDomain;
    error.code = code;
    error.message = std::move(description);
    // The text is kept both as the message and under the description key, so readers of either
    // find it.
    error.userInfo = core::Value::dictionary({{net::StreamError::kDescriptionKey, error.message}});
    return error;
}

core::Error make(std::int64_t code, std::string description, const core::Error& underlying) {
    return net::StreamError::withUnderlying(make(code, std::move(description)), underlying);
}

bool isConnectionFailureOrTimeOut(const core::Error& error) {
    // The domain is compared too, because the codes 1 and 2 can mean something else in another
    // domain.
    return error.domain == kDomain && (error.code == kConnectionFailure || error.code == kRequestTimedOut);
}

core::Error responseTooLarge(std::uint64_t limit) {
    return make(kResponseTooLarge, "The response body is larger than the " + std::to_string(limit) +
                                       " bytes the request may hold in memory");
}

core::Error inflatedTooLarge(std::uint64_t limit) {
    return make(kResponseTooLarge, "The response body inflates to more than the " + std::to_string(limit) +
                                       " bytes the request may inflate");
}

} // namespace lirvo::HTTPRequestError
