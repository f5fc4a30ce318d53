#pragma once

#include "core/Value.h"
#include "ui/Image.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
}
namespace ui {
class ViewController;
class Window;
} // namespace ui

namespace lirvo {

class APIResponse;
class HRLoginViewKit;
class HRWebViewController;
class HRWebViewKit;
class HRWebViewKitDelegate;

// The host of the layer's own screens: the head-picture screen in a window of
// its own (the application's other windows moved aside meanwhile) and a web
// screen host it keeps for pages. The head-picture screen is made by class
// name ("SetHeadImageViewController") through the screen factory, and gets
// its picture and nick a moment after it is shown. Main thread only.
class HRUiKit final : public std::enable_shared_from_this<HRUiKit> {
public:
    static constexpr const char* kHeadImageScreen = "SetHeadImageViewController";
    static constexpr const char* kDefaultFileName = "kitePic";
    static constexpr double kWindowPictureDelay = 0.01; // seconds
    static constexpr double kScreenPictureDelay = 0.1;  // seconds
    static constexpr const char* kShowAction = "10653";
    static constexpr const char* kCloseWithNickAction = "10659";
    static constexpr const char* kCloseWithoutNickAction = "10661";

    explicit HRUiKit(std::string appId);
    ~HRUiKit();
    HRUiKit(const HRUiKit&) = delete;
    HRUiKit& operator=(const HRUiKit&) = delete;

    static std::shared_ptr<HRUiKit> initWithAppId(std::string appId);

    // NO without a picture or while a window is up.
    bool popSetHeadImageViewWnd(std::any delegate, ui::ImagePtr image, std::optional<std::string> fileName,
                                std::optional<std::string> userNick);
    // The same screen without a window (the previous one dropped); nullptr without a picture.
    std::shared_ptr<ui::ViewController> getHeadImageViewController(std::any delegate, ui::ImagePtr image,
                                                                   std::optional<std::string> fileName,
                                                                   std::optional<std::string> userNick);
    void onTimerSetPic(const core::Value& nick, ui::ImagePtr image);

    bool popWebViewWnd(std::string url, std::string webTitle, std::weak_ptr<HRWebViewKitDelegate> delegate);
    std::shared_ptr<HRWebViewController> getWebViewController(std::string url, std::string webTitle,
                                                              std::weak_ptr<HRWebViewKitDelegate> delegate);
    // Kept for callers of the old login screen: nil and YES, nothing else.
    std::shared_ptr<ui::ViewController> getLoginViewController() { return nullptr; }
    bool popLoginWnd() { return true; }

    bool setViewControllerData(const std::optional<core::Value>& data);
    bool setViewControllerResponse(const std::shared_ptr<APIResponse>& response);

    void doClose();
    void MoveOtherWindowOutOfFrame();
    void MoveOhterWindowIntoFrame();
    void closeWindow();

    // ---- state ----
    const std::string& appId() const { return m_appId; }
    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    const std::shared_ptr<ui::Window>& keywindow() const { return m_keywindow; }
    const std::vector<std::shared_ptr<ui::Window>>& windowsArray() const { return m_windowsArray; }
    const std::shared_ptr<ui::ViewController>& rootViewController() const { return m_root; }
    const std::shared_ptr<ui::ViewController>& headImageViewController() const { return m_headImage; }
    const std::shared_ptr<HRWebViewKit>& webViewKit() const { return m_webViewKit; }
    const std::shared_ptr<HRLoginViewKit>& loginViewKit() const { return m_loginViewKit; }
    bool hasTimer() const { return m_timer != nullptr; }

private:
    std::shared_ptr<ui::ViewController> makeHeadImageScreen(std::any delegate,
                                                            const std::optional<std::string>& fileName,
                                                            const std::optional<std::string>& userNick);
    void scheduleSetPic(double seconds, ui::ImagePtr image, const std::optional<std::string>& nick);

    std::string m_appId;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::Window> m_keywindow;
    std::shared_ptr<core::Timer> m_timer;
    std::vector<std::shared_ptr<ui::Window>> m_windowsArray;
    std::shared_ptr<ui::ViewController> m_root; // the window's screen
    std::shared_ptr<ui::ViewController> m_headImage;
    std::shared_ptr<HRWebViewKit> m_webViewKit;
    std::shared_ptr<HRLoginViewKit> m_loginViewKit;
};

} // namespace lirvo
