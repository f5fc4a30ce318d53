/*
 * Ties the request to its answer class.
 */
#include "social/RBProvideMessageForRobinRequest.h"

#include "social/RBProvideMessageForRobinResponse.h"

namespace lirvo {

std::string RBProvideMessageForRobinRequest::associateResponseClass() const {
    return RBProvideMessageForRobinResponse::kClassName;
}

// Builds a new answer on each call; status and requestID are left for the caller to set.
std::shared_ptr<RBBaseResponse> RBProvideMessageForRobinRequest::makeAssociatedResponse() const {
    return std::make_shared<RBProvideMessageForRobinResponse>();
}

} // namespace lirvo
