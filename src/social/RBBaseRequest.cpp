/*
 * Gives requests their default answer class, their dictionary form and their way back from the
 * pasteboard. A read from the pasteboard goes through mappedObjectWithDictionary, whose table
 * turns a class name into a new request object. The request's identity is the transfer object's
 * ID, stored under the additional key "requestID".
 */
#include "social/RBBaseRequest.h"

#include "social/RBAuthorizeRequest.h"
#include "social/RBBaseResponse.h"
#include "social/RBProvideMessageForRobinRequest.h"
#include "social/RBSendMessageToRobinRequest.h"

#include <functional>
#include <map>

namespace lirvo {

std::string RBBaseRequest::associateResponseClass() const {
    return RBBaseResponse::kClassName;
}

std::shared_ptr<RBBaseResponse> RBBaseRequest::makeAssociatedResponse() const {
    return std::make_shared<RBBaseResponse>();
}

// Class names are compared as text, so a response whose class reports another name does not match,
// even if it derives from the associated class.
bool RBBaseRequest::canAssociateWithResponse(const RBBaseResponse& response) const {
    return response.className() == associateResponseClass() && RobinSDK3rdApp::same(app, response.app);
}

void RBBaseRequest::storeToDictionary(core::Value& dictionary) const {
    RBDataTransferObject::storeToDictionary(dictionary);
    dictionary.set("requestID", requestID());
}

// A dictionary without a text "requestID" leaves the ID as the base class loaded it.
void RBBaseRequest::loadFromDictionary(const core::Value& dictionary) {
    RBDataTransferObject::loadFromDictionary(dictionary);
    if (dictionary["requestID"].isString())
        setRequestID(dictionary["requestID"].asString());
}

std::shared_ptr<RBBaseRequest> RBBaseRequest::mappedObjectWithDictionary(const core::Value& dictionary) {
    using Factory = std::function<std::shared_ptr<RBBaseRequest>()>;
    // A new request class has to be added here to be restored from its dictionary.
    static const std::map<std::string, Factory> kClasses = {
        {RBBaseRequest::kClassName, [] { return std::make_shared<RBBaseRequest>(); }},
        {RBAuthorizeRequest::kClassName, [] { return std::make_shared<RBAuthorizeRequest>(); }},
        {RBSendMessageToRobinRequest::kClassName,
         [] { return std::make_shared<RBSendMessageToRobinRequest>(); }},
        {RBProvideMessageForRobinRequest::kClassName,
         [] { return std::make_shared<RBProvideMessageForRobinRequest>(); }},
    };
    return mappedObject(kClasses, dictionary);
}

// Both functions passed here create RBBaseRequest objects or subclasses of it; the unchecked cast
// of the result relies on that.
std::shared_ptr<RBBaseRequest> RBBaseRequest::objectFromPasteboardWithID(const std::string& requestID,
                                                                         const std::string& sdkVersion) {
    return std::static_pointer_cast<RBBaseRequest>(readFromPasteboard(
        kTransferType, requestID, sdkVersion,
        [](const core::Value& dictionary) { return mappedObjectWithDictionary(dictionary); },
        [] { return std::make_shared<RBBaseRequest>(); }));
}

} // namespace lirvo
