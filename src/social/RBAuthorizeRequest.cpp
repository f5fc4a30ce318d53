/*
 * Checks an authorise request and moves its two fields to and from a dictionary. In validate,
 * store and load alike the base class goes first, then this class handles redirectURI and scope.
 * The response pair at the middle must keep naming and building the same class.
 */
#include "social/RBAuthorizeRequest.h"

#include "core/Text.h"
#include "social/RBAuthorizeResponse.h"

namespace lirvo {

std::optional<std::string> RBAuthorizeRequest::validate() const {
    if (auto failure = RBBaseRequest::validate())
        return failure;
    // redirectURI is required and may have up to 1024 units: 1024 passes, 1025 fails.
    if (!redirectURI || core::text::utf16Length(*redirectURI) > kMaxRedirectURILength)
        return std::string("认证请求中的redirectURI不能为空且长度小于1K");
    if (scope && core::text::utf16Length(*scope) > kMaxScopeLength)
        return std::string("认证请求中的scope长度小于1K");
    return std::nullopt;
}

std::string RBAuthorizeRequest::associateResponseClass() const {
    return RBAuthorizeResponse::kClassName;
}

std::shared_ptr<RBBaseResponse> RBAuthorizeRequest::makeAssociatedResponse() const {
    return std::make_shared<RBAuthorizeResponse>();
}

void RBAuthorizeRequest::storeToDictionary(core::Value& dictionary) const {
    RBBaseRequest::storeToDictionary(dictionary);
    if (redirectURI)
        dictionary.set("redirectURI", *redirectURI);
    if (scope)
        dictionary.set("scope", *scope);
}

// An entry that is missing or not a string leaves the field as it was.
void RBAuthorizeRequest::loadFromDictionary(const core::Value& dictionary) {
    RBBaseRequest::loadFromDictionary(dictionary);
    if (dictionary["redirectURI"].isString())
        redirectURI = dictionary["redirectURI"].asString();
    if (dictionary["scope"].isString())
        scope = dictionary["scope"].asString();
}

} // namespace lirvo
