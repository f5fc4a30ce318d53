/*
 * Declares the request that carries a message to Robin, from its creation through checking to its
 * dictionary form and the answer that belongs to it.
 */
#pragma once

#include "social/RBBaseRequest.h"
#include "social/RBMessageObject.h"

namespace lirvo {

// Hands Robin a message to post.
class RBSendMessageToRobinRequest final : public RBBaseRequest {
public:
    static constexpr const char* kClassName = "RBSendMessageToRobinRequest";

    // Nothing is checked here; a null message is noticed by validate() when the request is sent.
    static std::shared_ptr<RBSendMessageToRobinRequest>
    requestWithMessage(std::shared_ptr<RBMessageObject> message) {
        auto request = std::make_shared<RBSendMessageToRobinRequest>();
        request->message = std::move(message);
        return request;
    }

    // Shared, not copied: a change made to the message before sending goes out with the request.
    std::shared_ptr<RBMessageObject> message;

    std::string className() const override { return kClassName; }
    bool canBeSent() const override { return true; }
    std::optional<std::string> validate() const override;
    std::string associateResponseClass() const override;
    std::shared_ptr<RBBaseResponse> makeAssociatedResponse() const override;
    void storeToDictionary(core::Value& dictionary) const override;
    void loadFromDictionary(const core::Value& dictionary) override;
};

} // namespace lirvo
