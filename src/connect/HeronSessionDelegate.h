#pragma once

#include "connect/HeronApiInterfaceDelegate.h"
#include "connect/HeronLoginDelegate.h"

#include "core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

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

    // Whether heronDidLogout is implemented (a logout tells the caller's
    // delegate when the session's own does not listen).
    virtual bool implementsHeronDidLogout() const { return false; }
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

    // ---- Open API answers (each call's one answer) ----
    virtual void getUserInfoResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void getListAlbumResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void getListPhotoResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void addShareResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void uploadPicResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void addAlbumResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void addOneBlogResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void checkPageFansResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void addTopicResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void getVipInfoResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void getVipRichInfoResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void matchNickTipsResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void getIntimateFriendsResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void setUserHeadpicResponse(const std::shared_ptr<APIResponse>& /*response*/) {}
    // Upload progress of a call, with the call's user data.
    virtual void heronOAuthDidSendBodyData(HeronOAuth& /*facade*/, std::int64_t /*bytesWritten*/,
                                           std::int64_t /*totalBytesWritten*/,
                                           std::int64_t /*totalBytesExpectedToWrite*/,
                                           const core::Value& /*userData*/) {}
    // The layer's head-picture screen is done; the layer closes its window.
    virtual void
    heronOAuthDoCloseViewController(HeronOAuth& /*facade*/,
                                    const std::shared_ptr<ui::ViewController>& /*viewController*/) {}
};

} // namespace lirvo
