#pragma once

#include "social/RBBaseResponse.h"

namespace lirvo {

// Robin's answer to a message this app handed it.
class RBSendMessageToRobinResponse final : public RBBaseResponse {
public:
    static constexpr const char* kClassName = "RBSendMessageToRobinResponse";

    std::string className() const override { return kClassName; }
    bool canBeReceived() const override { return true; }
};

} // namespace lirvo
