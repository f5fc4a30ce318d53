#pragma once

#include "social/RBDataTransferObject.h"
#include "social/RobinSDKRequestDelegate.h"

#include <memory>
#include <string>

namespace lirvo {

class RBBaseResponse;

// A request to the other app; its identity is its requestID. Each request
// class names the response class that answers it.
class RBBaseRequest : public RBDataTransferObject {
public:
    static constexpr const char* kClassName = "RBBaseRequest";
    static constexpr const char* kTransferType = "request";

    std::string className() const override { return kClassName; }
    std::optional<std::string> transferType() const override { return std::string(kTransferType); }

    const std::string& requestID() const { return objectID(); }
    void setRequestID(std::string requestID) { setObjectID(std::move(requestID)); }
    // Not owned.
    std::weak_ptr<RobinSDKRequestDelegate> delegate;

    // The class of the answer, and a new answer of that class.
    virtual std::string associateResponseClass() const;
    virtual std::shared_ptr<RBBaseResponse> makeAssociatedResponse() const;
    // The response is of the associated class, and both have no app or equal apps.
    bool canAssociateWithResponse(const RBBaseResponse& response) const;

    void storeToDictionary(core::Value& dictionary) const override;
    void loadFromDictionary(const core::Value& dictionary) override;

    static std::string pasteboardNameWithID(const std::string& requestID) {
        return RBDataTransferObject::pasteboardNameWithID(kTransferType, requestID);
    }
    // A request of the class "__class" names, loaded; none for another name.
    static std::shared_ptr<RBBaseRequest> mappedObjectWithDictionary(const core::Value& dictionary);
    static std::shared_ptr<RBBaseRequest> objectFromPasteboardWithID(const std::string& requestID,
                                                                     const std::string& sdkVersion);
};

} // namespace lirvo
