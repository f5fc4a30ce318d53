#pragma once

#include "social/RBBaseRequest.h"

namespace lirvo {

// Robin asks this app for a message to post; answered by a
// RBProvideMessageForRobinResponse.
class RBProvideMessageForRobinRequest final : public RBBaseRequest {
public:
    static constexpr const char* kClassName = "RBProvideMessageForRobinRequest";

    std::string className() const override { return kClassName; }
    bool canBeReceived() const override { return true; }
    std::string associateResponseClass() const override;
    std::shared_ptr<RBBaseResponse> makeAssociatedResponse() const override;
};

} // namespace lirvo
