#pragma once

#include "connect/HRUiViewControllerPro.h"
#include "connect/setHeadImageDelegate.h"
#include "shell/ScreenValues.h"
#include "ui/Image.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace core {
class NotificationObserver;
class Timer;
} // namespace core

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class ImageView;
class Label;
class ScrollView;
class Toolbar;
class View;
} // namespace ui

namespace lirvo {

class APIResponse;
class DestRectView;
class UINotifyView;

// The connect layer's full-screen screen for setting the user's Kite head
// picture: the picture on a black zoomable surface under a square frame,
// dimmed bands above (the nickname with the Kite icon) and below (a toolbar:
// "取消", the hint "移动和缩放", "选取"). "选取" cuts the square's content out
// (at most 640 x 640 pixels) and hands it to the delegate (the facade), which
// uploads it; the answer comes back through setViewControllerResponse and
// shows as a toast: on success the delegate hears didCancelled about 1.1 s
// later, on failure the screen stays with "重试". Every step is counted by
// the layer's usage report with the screen's app id.
//
// The UI host makes it by class name, sets "fileName", "nick", "delegate"
// (a std::weak_ptr<setHeadImageDelegate>) and "appId", shows it and hands
// over picture and nickname a moment later (setImage, setNick).
//
// Main thread only. Everything it starts (timers, toasts, the observer of
// the application's return) holds it weakly: a screen that is gone hears
// nothing and tells its delegate nothing.
class SetHeadImageViewController final : public ui::ViewController,
                                         public ui::ScrollViewDelegate,
                                         public HRUiViewControllerPro {
public:
    static constexpr const char* kClassName = "SetHeadImageViewController";
    static constexpr const char* kDefaultFileName = "kitePic";

    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kSelectTitle = "选取";
    static constexpr const char* kRetryTitle = "重试";
    static constexpr const char* kHintText = "移动和缩放";
    static constexpr const char* kNetworkErrorText = "网络有问题，检查一下网络再重试:)";
    static constexpr const char* kSuccessText = "设置成功";
    static constexpr const char* kSetErrorText = "设置出错了，请重新登录再尝试下呢:)";

    // Pictures: what is kept unscaled, the side a larger one is scaled to,
    // the side of the square on the screen, the largest cut-out.
    static constexpr double kMaxPictureArea = 2048.0 * 2048.0; // pixels
    static constexpr double kMaxPictureSide = 2048;            // pixels
    static constexpr double kDisplaySide = 320;                // points
    static constexpr double kCutSide = 318;                    // points: the square inside its 1-point frame
    static constexpr double kMaxCutSide = 640;                 // pixels
    static constexpr unsigned kNickLimit = 24;                 // units: 1 per Latin-1 character, 2 per other
    static constexpr double kToastHoldSeconds = 1.0;
    static constexpr double kToastFadeSeconds = 0.5;
    static constexpr double kToastEndSeconds = 1.1; // when the screen takes its toast away
    static constexpr double kCutDelaySeconds = 0.01;
    static constexpr double kIndicatorCenterY = 240;    // points
    static constexpr int kSupportedOrientationMask = 2; // portrait only

    // The usage report's actions.
    static constexpr const char* kActionDragged = "10654";
    static constexpr const char* kActionSelected = "10655";
    static constexpr const char* kActionCancelled = "10656";
    static constexpr const char* kActionRetried = "10657";
    static constexpr const char* kActionSetDone = "10658";
    static constexpr const char* kActionSetFailed = "10660";

    static std::shared_ptr<SetHeadImageViewController> create();
    // With the values the UI host sets ("fileName", "nick", "delegate", "appId").
    static std::shared_ptr<SetHeadImageViewController> create(const ScreenValues& values);
    static void registerScreen();

    SetHeadImageViewController();
    ~SetHeadImageViewController() override;

    // ---- what the UI host sets ----
    const std::optional<std::string>& nick() const { return m_nick; }
    // Cut to 24 units ("…" at the end when cut) and shown beside the Kite
    // icon, the pair centred; nullopt clears it.
    void setNick(std::optional<std::string> nick);
    void setNick(const std::string& nick) override { setNick(std::optional<std::string>(nick)); }
    bool hasNick() const override { return m_nick && !m_nick->empty(); }
    std::shared_ptr<setHeadImageDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<setHeadImageDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string fileName) { m_fileName = std::move(fileName); }
    const std::optional<std::string>& appId() const { return m_appId; }
    void setAppId(std::optional<std::string> appId) { m_appId = std::move(appId); }
    // The picture: larger than 2048 x 2048 pixels in all it is scaled so that
    // its longer side is 2048; then shown, centred in the square.
    void setImage(ui::ImagePtr image) override;
    const ui::ImagePtr& image() const { return m_image; }

    // ---- HRUiViewControllerPro ----
    // A dictionary whose "nick" is a non-empty text sets the nickname.
    bool setViewControllerData(const core::Value& data) override;
    // The upload's answer (nullptr: NO).
    bool setViewControllerResponse(const std::shared_ptr<APIResponse>& response) override;
    void setUserHeadPicResponse(const std::shared_ptr<APIResponse>& response);

    // ---- the user's steps ----
    void cancelBtnClick();
    void selectBtnClick();
    // The cut, a moment after "选取".
    void onTimer();
    void showNotify(ui::ImagePtr image, std::string text);
    void removeNotifyView();
    void onTimerNotifyView();
    // The application is active again.
    void onClickApp();

    // ---- helpers ----
    // Cut to `limit` units (1 per UTF-16 character below 256, 2 per other):
    // unchanged when it fits, else the characters before the last one that
    // fits, then "…". A character pair outside the basic plane is never split.
    static std::optional<std::string>
    stringByHROSDKTruncateWithDotAtLimit(unsigned limit, const std::optional<std::string>& text);
    // The shorter side becomes 320 points, the proportions kept.
    static ui::Size ajustDisplaySize(ui::Size size);
    // The picture drawn into a new bitmap of `size` pixels (scale 1).
    static ui::ImagePtr imageWithImage(const ui::ImagePtr& image, ui::Size size);
    // The picture's pixels inside `rect` (in the picture's points), as a new
    // picture; the part outside the bitmap is left out. nullptr when nothing
    // of the rectangle lies on it, or the picture has no pixels.
    static ui::ImagePtr getSubImage(const ui::ImagePtr& image, const ui::Rect& rect);
    void resetImage();

    // ---- ScrollViewDelegate ----
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- ViewController ----
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // Acts as a cancel tap.
    void didReceiveMemoryWarning() override;
    std::string className() const override { return kClassName; }

    // ---- what is on the screen (for tests) ----
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::ImageView>& headImageView() const { return m_headImageView; }
    const std::shared_ptr<ui::View>& topView() const { return m_topView; }
    const std::shared_ptr<ui::View>& bottomView() const { return m_bottomView; }
    const std::shared_ptr<DestRectView>& destRectView() const { return m_destRectView; }
    const std::shared_ptr<ui::ImageView>& kiteIconView() const { return m_kiteIconView; }
    const std::shared_ptr<ui::Label>& nickLabel() const { return m_nickLabel; }
    const std::shared_ptr<ui::Toolbar>& toolbar() const { return m_toolbar; }
    const std::shared_ptr<ui::BarButtonItem>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<ui::BarButtonItem>& selectButton() const { return m_selectButton; }
    const std::shared_ptr<ui::Label>& hintLabel() const { return m_hintLabel; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return m_activityView; }
    const std::shared_ptr<UINotifyView>& notifyView() const { return m_notify; }
    const std::shared_ptr<core::Timer>& timer() const { return m_timer; }
    std::int32_t seq() const { return m_seq; }
    bool isCancelled() const { return m_isCancelled; }
    bool isSetUserPic() const { return m_isSetUserPic; }

private:
    std::weak_ptr<SetHeadImageViewController> weakSelf();
    void layoutNick();
    void setSelectButton(const std::string& title, bool enabled);
    void setSelectEnabled(bool enabled);
    void showActivityIndicator();
    void stopActivityIndicator();
    // Replaces `timer` (the one before is called off).
    void startTimer(double seconds, void (SetHeadImageViewController::*method)());
    void dropTimer();
    // Takes a showing toast off the screen and forgets it.
    void stopNotifyView();
    // The cut-out of the square, or of the picture's middle (the fallback).
    ui::ImagePtr cutSquare() const;
    ui::ImagePtr cutMiddle() const;
    std::int32_t askDelegate(const ui::ImagePtr& cut);
    void report(const char* action) const;
    void reportTimed(const char* action) const;

    std::optional<std::string> m_nick;
    std::weak_ptr<setHeadImageDelegate> m_delegate; // not owned
    std::string m_fileName;
    std::optional<std::string> m_appId;
    ui::ImagePtr m_image;

    // Subviews of the screen's view (owned by it; kept here to reach them).
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::ImageView> m_headImageView;
    std::shared_ptr<ui::View> m_topView;
    std::shared_ptr<ui::View> m_bottomView;
    std::shared_ptr<DestRectView> m_destRectView;
    std::shared_ptr<ui::ImageView> m_kiteIconView;
    std::shared_ptr<ui::Label> m_nickLabel;
    std::shared_ptr<ui::Toolbar> m_toolbar;
    std::shared_ptr<ui::BarButtonItem> m_cancelButton;
    std::shared_ptr<ui::BarButtonItem> m_selectButton;
    std::shared_ptr<ui::Label> m_hintLabel;
    std::shared_ptr<ui::ActivityIndicatorView> m_activityView;
    std::shared_ptr<UINotifyView> m_notify;

    std::shared_ptr<core::Timer> m_timer; // invalidated when replaced and when the screen goes
    std::shared_ptr<core::NotificationObserver> m_becameActiveObserver;

    bool m_isCancelled{false};
    bool m_isSetUserPic{false};
    bool m_lastStatusBarHidden{false};
    std::int32_t m_seq{-1};
    double m_enterTime{0}; // seconds since 1970
    double m_clickTime{0}; // seconds since 1970
};

} // namespace lirvo
