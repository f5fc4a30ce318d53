#pragma once

#include "connect/HeronApiInterfaceDelegate.h"
#include "connect/HeronLoginDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class APIResponse;
class HeronOAuth;

// The owner of a Kite connect session: hears every login outcome, the
// app-to-app requests and the session's updates. Every operation is
// optional: the defaults do nothing, and the questions answer none ("not
// implemented").
class HeronSessionDelegate : public HeronLoginDelegate, public HeronApiInterfaceDelegate {
public:
    ~HeronSessionDelegate() override = default;

    virtual void heronDidLogout() {}
    virtual std::optional<bool> heronNeedPerformIncrAuth(HeronOAuth& /*facade*/,
                                                         const std::vector<std::string>& /*permissions*/) {
        return std::nullopt;
    }
    virtual std::optional<bool> heronNeedPerformReAuth(HeronOAuth& /*facade*/) { return std::nullopt; }
    // Whether heronDidUpdate is implemented (the incremental question relies on it).
    virtual bool implementsHeronDidUpdate() const { return false; }
    virtual void heronDidUpdate(HeronOAuth& /*facade*/) {}
    // 1 the login failed, 2 the user cancelled, 3 no network.
    virtual void heronFailedUpdate(int /*reason*/) {}
    // The Kitezone application's answer to a story.
    virtual void sendStoryResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
};

} // namespace lirvo
