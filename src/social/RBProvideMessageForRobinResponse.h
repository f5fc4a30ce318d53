/*
 * Declares the answer that carries a message to Robin; its overrides add that message to the base
 * class's checks and dictionary form.
 */
#pragma once

#include "social/RBBaseResponse.h"
#include "social/RBMessageObject.h"

namespace lirvo {

// This app's answer to Robin's request for a message.
class RBProvideMessageForRobinResponse final : public RBBaseResponse {
public:
    static constexpr const char* kClassName = "RBProvideMessageForRobinResponse";

    // The status keeps its default of kSuccess, so a null message is accepted here but refused by
    // validate() when sending.
    static std::shared_ptr<RBProvideMessageForRobinResponse>
    responseWithMessage(std::shared_ptr<RBMessageObject> message) {
        auto response = std::make_shared<RBProvideMessageForRobinResponse>();
        response->message = std::move(message);
        return response;
    }

    std::shared_ptr<RBMessageObject> message;

    std::string className() const override { return kClassName; }
    // canBeReceived() keeps its inherited false, so such an answer arriving here is refused.
    bool canBeSent() const override { return true; }
    std::optional<std::string> validate() const override;
    void storeToDictionary(core::Value& dictionary) const override;
    void loadFromDictionary(const core::Value& dictionary) override;
};

} // namespace lirvo
