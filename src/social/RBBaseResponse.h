#pragma once

#include "social/RBDataTransferObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// An answer; its identity is its responseID, requestID names the request
// answered and requestUserInfo is that request's userInfo, filled on
// receipt. A status other than 0 carries no content and skips the content
// checks.
class RBBaseResponse : public RBDataTransferObject {
public:
    static constexpr const char* kClassName = "RBBaseResponse";
    static constexpr const char* kTransferType = "response";

    // Status codes.
    static constexpr std::int64_t kSuccess = 0;
    static constexpr std::int64_t kUserCancel = -1;        // the web authorisation was closed
    static constexpr std::int64_t kAuthorizeFailed = -3;   // the web authorisation page reported an error
    static constexpr std::int64_t kUserCancelInstall = -4; // the offer to install Robin was declined
    static constexpr std::int64_t kUnsupported = -99;      // Robin too old, or the object not taken

    std::string className() const override { return kClassName; }
    std::optional<std::string> transferType() const override { return std::string(kTransferType); }

    const std::string& responseID() const { return objectID(); }
    void setResponseID(std::string responseID) { setObjectID(std::move(responseID)); }
    std::optional<std::string> requestID;
    std::int64_t statusCode{kSuccess};
    core::Value requestUserInfo;

    void storeToDictionary(core::Value& dictionary) const override;
    void loadFromDictionary(const core::Value& dictionary) override;
    // Also removes the pasteboard of the request it answers.
    void removeFromPasteboard() override;

    static std::string pasteboardNameWithID(const std::string& responseID) {
        return RBDataTransferObject::pasteboardNameWithID(kTransferType, responseID);
    }
    static std::shared_ptr<RBBaseResponse> mappedObjectWithDictionary(const core::Value& dictionary);
    // Also fills requestUserInfo: from the request's own pasteboard, else
    // (system 7 on) from the cache of sent requests, whose entry goes.
    static std::shared_ptr<RBBaseResponse> objectFromPasteboardWithID(const std::string& responseID,
                                                                      const std::string& sdkVersion);
};

} // namespace lirvo
