#pragma once

#include "connect/HRWebViewControllerDelegate.h"
#include "connect/HRWebViewKitDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Window;
}

namespace lirvo {

class HRWebNavigationController;
class HRWebViewController;

// Shows a web page in a window of the layer's own: the window slides in from
// the left ("moveIntoFrame", 0.2 s) while every other ordinary window of the
// application moves one screen width to the right; a "关闭" button on the bar
// closes it. Closing slides it out to the left ("moveOutOfFrame", 0.3 s),
// brings the other windows back (those already off the screen when it opened
// stay off) and makes the remembered key window key again. One close runs at
// a time. The system's own windows (keyboard, alert overlays) never move.
//
// Make kits with std::make_shared (the page screen reports to the kit through
// a weak reference). A kit that goes away with its window up puts the other
// windows back and reports to nobody. Main thread only.
class HRWebViewKit : public HRWebViewControllerDelegate, public std::enable_shared_from_this<HRWebViewKit> {
public:
    static constexpr const char* kMoveIntoAnimation = "moveIntoFrame";
    static constexpr const char* kMoveOutAnimation = "moveOutOfFrame";
    static constexpr double kMoveIntoSeconds = 0.2;
    static constexpr double kMoveOutSeconds = 0.3;
    static constexpr const char* kCloseTitle = "关闭";

    HRWebViewKit() = default;
    ~HRWebViewKit() override;
    HRWebViewKit(const HRWebViewKit&) = delete;
    HRWebViewKit& operator=(const HRWebViewKit&) = delete;

    static std::shared_ptr<HRWebViewKit> initWithUrl(std::string url, std::string webTitle,
                                                     std::weak_ptr<HRWebViewKitDelegate> delegate);

    // Stores the three values and opens.
    bool openWithUrl(std::string url, std::string webTitle, std::weak_ptr<HRWebViewKitDelegate> delegate);
    // A new window with the page (any window of this kit closes first). YES.
    bool open();
    // A page screen for the caller to present, without a window of the kit's own.
    std::shared_ptr<HRWebViewController>
    getViewControllerWithUrl(std::string url, std::string webTitle,
                             std::weak_ptr<HRWebViewKitDelegate> delegate);
    // Loads the address into the page shown, or opens a window for it.
    void loadURL(std::string url, std::string webTitle, std::weak_ptr<HRWebViewKitDelegate> delegate);

    void onClickClose();
    void doClose();
    void doCloseWithNotAnimation();

    void MoveOtherWindowOutOfFrame();
    void MoveOhterWindowIntoFrame(bool animated);
    void MoveWindowOutOfFrame(bool animated);
    void MoveWindowIntoFrame();
    void animationFinished(const std::string& animationName, bool finished);
    void closeWindow();

    // ---- state ----
    const std::shared_ptr<HRWebViewController>& webViewController() const { return m_webViewController; }
    const std::shared_ptr<HRWebNavigationController>& navigationController() const { return m_navigation; }
    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    const std::shared_ptr<ui::Window>& keywindow() const { return m_keywindow; }
    const std::vector<std::shared_ptr<ui::Window>>& windowsArray() const { return m_windowsArray; }
    bool isClosing() const { return m_isClosing; }
    bool isStatusBarHidden() const { return m_isStatusBarHidden; }
    const std::string& requestUrl() const { return m_requestUrl; }
    const std::string& webTitle() const { return m_webTitle; }
    std::shared_ptr<HRWebViewKitDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HRWebViewKitDelegate> delegate) { m_delegate = std::move(delegate); }

    // ---- the page screen ----
    void webViewControllerDidCloseWithLastError(HRWebViewController& controller,
                                                const std::optional<core::Error>& error) override;
    void webViewControllerDidFailLoadWithError(HRWebViewController& controller,
                                               const core::Error& error) override;
    bool webViewControllerShouldStartLoadWithRequest(HRWebViewController& controller,
                                                     const web::WebRequest& request,
                                                     web::NavigationType type) override;
    bool
    webViewControllerShouldAutorotateToInterfaceOrientation(HRWebViewController& controller,
                                                            ui::InterfaceOrientation orientation) override;

private:
    void store(std::string url, std::string webTitle, std::weak_ptr<HRWebViewKitDelegate> delegate);
    std::shared_ptr<HRWebViewController> makeController();

    std::shared_ptr<HRWebViewController> m_webViewController;
    std::shared_ptr<HRWebNavigationController> m_navigation; // the window's root
    bool m_isStatusBarHidden{false};
    bool m_isClosing{false};
    std::string m_requestUrl;
    std::string m_webTitle;
    std::weak_ptr<HRWebViewKitDelegate> m_delegate;
    std::shared_ptr<ui::Window> m_window;
    std::vector<std::shared_ptr<ui::Window>> m_windowsArray;
    std::shared_ptr<ui::Window> m_keywindow;
};

} // namespace lirvo
