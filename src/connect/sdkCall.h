#pragma once

#include "connect/HeronSessionDelegate.h"
#include "ui/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo {

class APIResponse;
class HeronOAuth;

// The application's Kite login bridge: one per process, made on first use
// (safe from any thread), owning the one login facade and acting as its
// session delegate. Every callback of the facade becomes a notification on
// the default centre with the bridge as sender, so any screen can listen
// without being the delegate. The application itself starts no Kite login.
// The bridge is kept under a lock; its facade is made on the main thread.
//
// The facade is made with the Kite connect app id of the settings ("KiteAppId").
// Callbacks arrive on the main thread and post there.
class sdkCall final : public HeronSessionDelegate, public std::enable_shared_from_this<sdkCall> {
    struct Private {};

public:
    // Login notifications (no user info).
    static constexpr const char* kLoginSuccessed = "loginSuccessed";
    static constexpr const char* kLoginFailed = "loginFailed";
    // The layer asks to close one of its screens: {"oauth": the facade's app
    // id, "UIViewController": the screen's class name}.
    static constexpr const char* kCloseWnd = "kCloseWnd";
    // The key of an Open API answer in its notification's user info.
    static constexpr const char* kResponseKey = "kResponse";

    static constexpr const char* kInvalidTokenTitle = "api调用失败";
    static constexpr const char* kInvalidTokenMessage = "可能授权已过期，请重新获取";
    static constexpr const char* kInvalidTokenButton = "OK";

    explicit sdkCall(Private);
    ~sdkCall() override;
    sdkCall(const sdkCall&) = delete;
    sdkCall& operator=(const sdkCall&) = delete;

    // The bridge, made (with its facade) on the first call. Any thread; off
    // the main thread a first call waits for the main thread to make it.
    static std::shared_ptr<sdkCall> getinstance();
    // The bridge if one was made; nothing is made.
    static std::shared_ptr<sdkCall> existing();
    // Forgets the bridge: the next getinstance makes a new one with a new facade.
    static void resetSDK();
    // How many bridges this process made (the launcher prints it).
    static int madeCount();
    // The Kite connect app id the bridge's facade is made with.
    static std::string appId();
    static void showInvalidTokenOrOpenIDMessage();

    const std::shared_ptr<HeronOAuth>& oauth() const { return m_oauth; }
    // Never set.
    const std::optional<std::vector<std::string>>& permissons() const { return m_permissons; }
    std::vector<ui::ImagePtr>& photos() { return m_photos; }
    std::vector<ui::ImagePtr>& thumbPhotos() { return m_thumbPhotos; }

    // The answers of the Open API and the notification each posts, in the order of the facade's table.
    static const std::vector<std::pair<std::string, std::string>>& answerNotifications();

    // ---- the facade's session delegate ----
    void heronDidLogin() override;
    void heronDidNotLogin(bool cancelled) override;
    void heronDidNotNetWork() override;
    std::optional<std::vector<std::string>>
    getAuthorizedPermissions(const std::vector<std::string>& permissions,
                             const core::Value& extraParams) override;
    std::optional<bool> heronNeedPerformIncrAuth(HeronOAuth& facade,
                                                 const std::vector<std::string>& permissions) override;
    std::optional<bool> heronNeedPerformReAuth(HeronOAuth& facade) override;
    void heronOAuthDoCloseViewController(HeronOAuth& facade,
                                         const std::shared_ptr<ui::ViewController>& screen) override;

    // Open API answers: each posts its notification with {"kResponse": the answer's fields}.
    void getUserInfoResponse(const std::shared_ptr<APIResponse>& response) override;
    void getListAlbumResponse(const std::shared_ptr<APIResponse>& response) override;
    void getListPhotoResponse(const std::shared_ptr<APIResponse>& response) override;
    void checkPageFansResponse(const std::shared_ptr<APIResponse>& response) override;
    void addShareResponse(const std::shared_ptr<APIResponse>& response) override;
    void addAlbumResponse(const std::shared_ptr<APIResponse>& response) override;
    void uploadPicResponse(const std::shared_ptr<APIResponse>& response) override;
    void addOneBlogResponse(const std::shared_ptr<APIResponse>& response) override;
    void addTopicResponse(const std::shared_ptr<APIResponse>& response) override;
    void setUserHeadpicResponse(const std::shared_ptr<APIResponse>& response) override;
    void getVipInfoResponse(const std::shared_ptr<APIResponse>& response) override;
    void getVipRichInfoResponse(const std::shared_ptr<APIResponse>& response) override;
    void matchNickTipsResponse(const std::shared_ptr<APIResponse>& response) override;
    void getIntimateFriendsResponse(const std::shared_ptr<APIResponse>& response) override;
    void sendStoryResponse(const std::shared_ptr<APIResponse>& response) override;

    // The fields of an answer as its notification carries them.
    static core::Value responseFields(const std::shared_ptr<APIResponse>& response);

private:
    void post(const std::string& name, core::Value userInfo = {});
    void postAnswer(const char* callback, const std::shared_ptr<APIResponse>& response);

    std::shared_ptr<HeronOAuth> m_oauth;
    std::optional<std::vector<std::string>> m_permissons;
    std::vector<ui::ImagePtr> m_photos;
    std::vector<ui::ImagePtr> m_thumbPhotos;
};

} // namespace lirvo
