/*
 * Stores and restores responses and reconnects each with the request it answers. After a response
 * is read from the pasteboard, its requestID is used to find the request's user info, on the
 * pasteboard or in the cache RobinSDK keeps. Removing a response also removes its request, so the
 * reading has to come first.
 */
#include "social/RBBaseResponse.h"

#include "social/RBAuthorizeResponse.h"
#include "social/RBBaseRequest.h"
#include "social/RBProvideMessageForRobinResponse.h"
#include "social/RBSendMessageToRobinResponse.h"
#include "social/RobinSDK.h"

#include <functional>
#include <map>

namespace lirvo {

void RBBaseResponse::storeToDictionary(core::Value& dictionary) const {
    RBDataTransferObject::storeToDictionary(dictionary);
    dictionary.set("responseID", responseID());
    if (requestID)
        dictionary.set("requestID", *requestID);
    dictionary.set("statusCode", core::Value(static_cast<long long>(statusCode)));
}

// Each key is optional here: one that is missing or of the wrong type leaves the present value, so
// a response without "statusCode" keeps the code it had.
void RBBaseResponse::loadFromDictionary(const core::Value& dictionary) {
    RBDataTransferObject::loadFromDictionary(dictionary);
    if (dictionary["responseID"].isString())
        setResponseID(dictionary["responseID"].asString());
    if (dictionary["requestID"].isString())
        requestID = dictionary["requestID"].asString();
    if (dictionary["statusCode"].isNumber())
        statusCode = dictionary["statusCode"].asInteger();
}

// Clears the whole exchange: the response's own entry, then the request entry with the matching
// ID, if there is one to name.
void RBBaseResponse::removeFromPasteboard() {
    RBDataTransferObject::removeFromPasteboard();
    if (requestID)
        removeFromPasteboardWithID(RBBaseRequest::kTransferType, *requestID);
}

std::shared_ptr<RBBaseResponse> RBBaseResponse::mappedObjectWithDictionary(const core::Value& dictionary) {
    using Factory = std::function<std::shared_ptr<RBBaseResponse>()>;
    static const std::map<std::string, Factory> kClasses = {
        {RBBaseResponse::kClassName, [] { return std::make_shared<RBBaseResponse>(); }},
        {RBAuthorizeResponse::kClassName, [] { return std::make_shared<RBAuthorizeResponse>(); }},
        {RBSendMessageToRobinResponse::kClassName,
         [] { return std::make_shared<RBSendMessageToRobinResponse>(); }},
        {RBProvideMessageForRobinResponse::kClassName,
         [] { return std::make_shared<RBProvideMessageForRobinResponse>(); }},
    };
    return mappedObject(kClasses, dictionary);
}

std::shared_ptr<RBBaseResponse> RBBaseResponse::objectFromPasteboardWithID(const std::string& responseID,
                                                                           const std::string& sdkVersion) {
    auto response = std::static_pointer_cast<RBBaseResponse>(readFromPasteboard(
        kTransferType, responseID, sdkVersion,
        [](const core::Value& dictionary) { return mappedObjectWithDictionary(dictionary); },
        [] { return std::make_shared<RBBaseResponse>(); }));
    // Without a requestID there is no request to look up, so the response goes back without user
    // info from one; a failed read returns null.
    if (!response || !response->requestID)
        return response;
    if (std::shared_ptr<RBBaseRequest> request =
            RBBaseRequest::objectFromPasteboardWithID(*response->requestID, sdkVersion)) {
        // The request on the pasteboard takes precedence. The cache is asked only when no request
        // was found and the private pasteboard is out of reach; if it is accessible but holds no
        // such request, requestUserInfo stays as it was.
        response->requestUserInfo = request->userInfo();
    } else if (!canAccessPrivatePasteboard()) {
        response->requestUserInfo = RobinSDK::takeCachedRequestUserInfo(*response->requestID);
    }
    return response;
}

} // namespace lirvo
