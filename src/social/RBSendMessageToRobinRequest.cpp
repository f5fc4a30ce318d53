/*
 * Extends the base request with a message and names the class that answers it, calling the base
 * version first when checking, storing and loading.
 */
#include "social/RBSendMessageToRobinRequest.h"

#include "social/RBSendMessageToRobinResponse.h"

namespace lirvo {

std::optional<std::string> RBSendMessageToRobinRequest::validate() const {
    if (auto failure = RBBaseRequest::validate())
        return failure;
    // Unlike an answer, a request has no status that would excuse a missing message.
    if (!message)
        return std::string("请求中的消息体不能为空");
    return message->validate();
}

std::string RBSendMessageToRobinRequest::associateResponseClass() const {
    return RBSendMessageToRobinResponse::kClassName;
}

// RobinSDK uses this to answer on Robin's behalf when the installed Robin cannot take the request.
std::shared_ptr<RBBaseResponse> RBSendMessageToRobinRequest::makeAssociatedResponse() const {
    return std::make_shared<RBSendMessageToRobinResponse>();
}

void RBSendMessageToRobinRequest::storeToDictionary(core::Value& dictionary) const {
    RBBaseRequest::storeToDictionary(dictionary);
    if (message)
        dictionary.set("message", RBMessageObject::dictionaryWithMessage(*message));
}

void RBSendMessageToRobinRequest::loadFromDictionary(const core::Value& dictionary) {
    RBBaseRequest::loadFromDictionary(dictionary);
    // Replaces the held message, with null if the dictionary has no readable one.
    message = RBMessageObject::messageWithDictionary(dictionary["message"]);
}

} // namespace lirvo
