/*
 * Declares the request that starts an authorisation: where to return to and which scope to ask
 * for. Its kClassName is what className() reports, and its answer is an RBAuthorizeResponse.
 */
#pragma once

#include "social/RBBaseRequest.h"

namespace lirvo {

// Asks Robin (or, without it, the web authorisation) for an access token.
class RBAuthorizeRequest final : public RBBaseRequest {
public:
    static constexpr const char* kClassName = "RBAuthorizeRequest";
    static constexpr std::size_t kMaxRedirectURILength = 1024; // UTF-16 units
    // Counted in UTF-16 units as well; a scope of exactly 1024 is allowed, and an absent one is
    // not measured.
    static constexpr std::size_t kMaxScopeLength = 1024;

    std::optional<std::string> redirectURI;
    std::optional<std::string> scope;

    std::string className() const override { return kClassName; }
    bool canBeSent() const override { return true; }
    std::optional<std::string> validate() const override;
    std::string associateResponseClass() const override;
    std::shared_ptr<RBBaseResponse> makeAssociatedResponse() const override;
    void storeToDictionary(core::Value& dictionary) const override;
    void loadFromDictionary(const core::Value& dictionary) override;
};

} // namespace lirvo
