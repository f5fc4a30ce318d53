#pragma once

#include "social/FNApiDelegate.h"
#include "social/RobinSDKDelegate.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/View.h"
#include "ui/ViewController.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {
class NotificationObserver;
}

namespace lirvo {

class FNMediaMessage;
class ShareButton;
class ShareViewDelegate;

// The share panel: a strip of 246 points titled "想告诉谁" with six channel
// buttons (Robin, Finch friend, Finch moments, Kite, SMS, e-mail). A screen
// sets what to share (title, content, link, image), lays the panel over its
// view and slides it in; a press on a channel hands the values to that
// channel. The panel never moves itself: the cancel button only tells the
// delegate (closePicker), which slides it out.
//
// One panel lives for the whole run: the application delegate makes it at
// launch just below the screen and hands it to every screen that shares. It
// is also the receiver of the Robin and Finch answers that come back through
// the application's URL entry, which it shows as alerts.
//
// The delegate and the root view controller (which presents the SMS and mail
// composers) are held weakly: a screen that has gone is neither kept alive
// by the panel nor told anything. Main thread only.
class ShareView final : public ui::View,
                        public RobinSDKDelegate,
                        public FNApiDelegate,
                        public ui::AlertViewDelegate {
public:
    static constexpr double kPanelHeight = 246;      // points
    static constexpr double kBackgroundHeight = 225; // points
    static constexpr int kChannelCount = 6;
    static constexpr const char* kTitle = "想告诉谁";

    enum Channel { kRobin = 0, kFinchFriend = 1, kFinchMoments = 2, kKite = 3, kSMS = 4, kEmail = 5 };

    // Texts of the panel's alerts.
    static constexpr const char* kRobinMissing = "您没有安装客户端！";
    static constexpr const char* kFinchMissing = "未安装雀信";
    static constexpr const char* kRobinFailed = "分享失败";
    static constexpr const char* kFinchFailed = "发送失败！";
    static constexpr const char* kAuthorizeTitle = "认证结果";
    static constexpr const char* kFromFinchTitle = "消息来自雀信";
    static constexpr const char* kSendResultTitle = "发送结果";
    // The Kite send results' alerts.
    static constexpr const char* kKiteAlertTitle = "提示";
    static constexpr const char* kKiteAlertButton = "取消";
    static constexpr const char* kKiteSendFailed = "发送失败";
    static constexpr const char* kKiteMissing = "未安装手机Kite";
    static constexpr const char* kKiteUnsupported = "API接口不支持";
    static constexpr const char* kKiteBadParameters = "发送参数错误";
    static constexpr const char* kKiteNotRegistered = "App未注册";
    static constexpr float kKiteImageQuality = 1.0F;

    explicit ShareView(const ui::Rect& frame);
    static std::shared_ptr<ShareView> create(const ui::Rect& frame) {
        return std::make_shared<ShareView>(frame);
    }

    // ---- what a screen shares ----
    std::shared_ptr<ShareViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ShareViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ui::ViewController> rootViewController() const { return m_rootViewController.lock(); }
    void setRootViewController(std::weak_ptr<ui::ViewController> screen) {
        m_rootViewController = std::move(screen);
    }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& content() const { return m_content; }
    void setContent(std::string content) { m_content = std::move(content); }
    // Empty selects the text forms of Finch.
    const std::string& link() const { return m_link; }
    void setLink(std::string link) { m_link = std::move(link); }
    const ui::ImagePtr& image() const { return m_image; }
    void setImage(ui::ImagePtr image) { m_image = std::move(image); }

    // ---- the buttons ----
    // The delegate hears closePicker.
    void cancelButtonClicked();
    // Shares through the button's channel; an index past the last does nothing.
    void shareButtonClicked(const ShareButton& button);
    void shareThroughChannel(int index);
    const std::shared_ptr<ui::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<ShareButton>& shareButton(int index) const {
        return m_buttons.at(static_cast<std::size_t>(index));
    }

    // ---- Kite ----
    // The alert of a Kite send result: none for 0, 7 and unknown codes.
    void handleSendResult(int code);
    // The panel's registrations for the bridge's login notifications (two: made once).
    std::size_t kiteLoginSubscriptions() const { return m_kiteLoginObservers.size(); }

    // ---- answers of Robin and Finch ----
    void didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& request) override;
    void didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) override;
    void onReq(const std::shared_ptr<BaseReq>& request) override;
    void onResp(const std::shared_ptr<BaseResp>& response) override;
    void onShowMediaMessage(const std::shared_ptr<FNMediaMessage>& message);
    void viewContent(const std::shared_ptr<FNMediaMessage>& message);

    // ---- the Finch target and the further Finch messages ----
    // 0 a chat with a friend, 1 the moments timeline.
    int scene() const { return m_scene; }
    void changeScene(int scene) { m_scene = scene; }
    // "F", the local time as "yyMMddHHmmssSSSSSS" and five random digits.
    static std::string randIdentifier();
    // Fixed messages to the Finch target of `scene` (send forms) or as the
    // answer to the Finch app's request for content (answer forms).
    void sendImageContent();
    void sendNewsContent();
    void sendMusicContent();
    void sendVideoContent();
    void sendAppContent();
    void sendNonGifContent();
    void sendGifContent();
    void sendTextContent(const std::string& text);
    void RespImageContent();
    void RespNewsContent();
    void RespMusicContent();
    void RespVideoContent();
    void RespAppContent();
    void RespNonGifContent();
    void RespGifContent();
    void RespTextContent(const std::string& text);
    void RespEmoticonContent();
    void onSentTextMessage(bool sent);
    void onSentMediaMessage(bool sent);

private:
    void shareToRobin();
    void shareToFinch(int scene);
    // The Kite bridge made first, then the news (with a link) or text message sent.
    void shareToKite();
    void shareBySMS();
    void shareByEmail();
    void alert(const std::optional<std::string>& title, const std::string& message, const std::string& button,
               bool panelAsDelegate);
    std::shared_ptr<ui::AlertViewDelegate> selfAsAlertDelegate();
    void sendMedia(const std::shared_ptr<FNMediaMessage>& message);
    void respondMedia(const std::shared_ptr<FNMediaMessage>& message);

    std::weak_ptr<ShareViewDelegate> m_delegate;
    std::weak_ptr<ui::ViewController> m_rootViewController;
    std::string m_title;
    std::string m_content;
    std::string m_link;
    ui::ImagePtr m_image;
    int m_scene{0};
    std::shared_ptr<ui::Button> m_cancelButton;
    std::array<std::shared_ptr<ShareButton>, kChannelCount> m_buttons;
    const void* m_kiteBridge{nullptr}; // identity of the bridge subscribed to
    std::vector<std::shared_ptr<core::NotificationObserver>> m_kiteLoginObservers;
};

} // namespace lirvo
