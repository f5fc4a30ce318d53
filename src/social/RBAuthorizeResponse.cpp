/*
 * Checks an authorise answer and moves its user, token and end date to and from a dictionary, with
 * the base class going first each time.
 */
#include "social/RBAuthorizeResponse.h"

namespace lirvo {

std::optional<std::string> RBAuthorizeResponse::validate() const {
    if (auto failure = RBBaseResponse::validate())
        return failure;
    // This test must stay before the field tests, or a cancelled or failed answer would be refused
    // for having no token.
    if (statusCode != kSuccess)
        return std::nullopt; // a failure answer carries no content
    if (!userID)
        return std::string("认证响应中的userID不能为空");
    if (!accessToken)
        return std::string("认证响应中的accessToken不能为空");
    if (!expirationDate)
        return std::string("认证响应中的expirationDate不能为空");
    return std::nullopt;
}

void RBAuthorizeResponse::storeToDictionary(core::Value& dictionary) const {
    RBBaseResponse::storeToDictionary(dictionary);
    if (userID)
        dictionary.set("userID", *userID);
    if (accessToken)
        dictionary.set("accessToken", *accessToken);
    if (expirationDate)
        dictionary.set("expirationDate", *expirationDate);
}

// A missing entry or one of another type leaves its field unset or as it was; expirationDate must
// be a date value, not a text.
void RBAuthorizeResponse::loadFromDictionary(const core::Value& dictionary) {
    RBBaseResponse::loadFromDictionary(dictionary);
    if (dictionary["userID"].isString())
        userID = dictionary["userID"].asString();
    if (dictionary["accessToken"].isString())
        accessToken = dictionary["accessToken"].asString();
    if (dictionary["expirationDate"].isDate())
        expirationDate = dictionary["expirationDate"].asDate();
}

} // namespace lirvo
