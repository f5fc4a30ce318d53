/*
 * Extends the base answer with a message, calling the base version first in each method.
 */
#include "social/RBProvideMessageForRobinResponse.h"

namespace lirvo {

std::optional<std::string> RBProvideMessageForRobinResponse::validate() const {
    if (auto failure = RBBaseResponse::validate())
        return failure;
    // Tested before the message, so that a refusal can be sent without one.
    if (statusCode != kSuccess)
        return std::nullopt; // a failure answer carries no content
    if (!message)
        return std::string("响应中的消息体不能为空");
    return message->validate();
}

void RBProvideMessageForRobinResponse::storeToDictionary(core::Value& dictionary) const {
    RBBaseResponse::storeToDictionary(dictionary);
    if (message)
        dictionary.set("message", RBMessageObject::dictionaryWithMessage(*message));
}

void RBProvideMessageForRobinResponse::loadFromDictionary(const core::Value& dictionary) {
    RBBaseResponse::loadFromDictionary(dictionary);
    // A missing or unreadable message leaves the field null, which validate() accepts only with a
    // status other than 0.
    message = RBMessageObject::messageWithDictionary(dictionary["message"]);
}

} // namespace lirvo
