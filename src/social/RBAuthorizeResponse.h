#pragma once

#include "core/Date.h"
#include "social/RBBaseResponse.h"

namespace lirvo {

// The answer to an authorise request: the user, the token and when it ends.
class RBAuthorizeResponse final : public RBBaseResponse {
public:
    static constexpr const char* kClassName = "RBAuthorizeResponse";

    std::optional<std::string> userID;
    std::optional<std::string> accessToken;
    std::optional<core::Date> expirationDate;

    std::string className() const override { return kClassName; }
    bool canBeReceived() const override { return true; }
    std::optional<std::string> validate() const override;
    void storeToDictionary(core::Value& dictionary) const override;
    void loadFromDictionary(const core::Value& dictionary) override;
};

} // namespace lirvo
