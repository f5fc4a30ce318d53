#pragma once

#include "shell/TabIconSource.h"
#include "social/ShareViewDelegate.h"
#include "user/WebPageViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
}

namespace lirvo {

class ShareView;

// The guide tab's root: the mobile web site's topics page, full screen
// under the status bar, without a bar. Its links command the app (from the
// mobile web host only; see `InPageLink`): "jump=1" opens a hotel, "jump=0"
// hides the tab bar and "jump=2" shows it (both pages still load), "jump=3"
// shares the link's "title", "content" and "link" on the app's share panel,
// which slides in over a dark mask; a tap on the mask closes it.
class GuideViewController final : public WebPageViewController,
                                  public TabIconSource,
                                  public ShareViewDelegate {
public:
    static constexpr const char* kClassName = "GuideViewController";
    static constexpr const char* kIconImageName = "menu_guide.png";
    static constexpr const char* kTopicPath = "/topic/index_bak.php?os=%d";
    static constexpr const char* kShareImage = "share_default_114.png";
    static constexpr double kShareSeconds = 0.2;
    static constexpr double kPanelRise = 226; // points above the bottom

    static std::shared_ptr<GuideViewController> create();
    static void registerScreen();

    GuideViewController() = default;
    ~GuideViewController() override;

    std::string className() const override { return kClassName; }
    std::string iconImageName() const override { return kIconImageName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The topics page's address on the mobile web host.
    static std::string topicAddress();

    // Slides the share panel in with the three texts.
    void share(const std::string& title, const std::string& content, const std::string& link);
    // Slides it out again (the mask's tap, the panel's cancel).
    void closeMaskView();
    void closePicker(ShareView& panel) override;
    // The extra pan recognizer's action, which does nothing.
    void handelPan22() {}

    const std::shared_ptr<ui::Button>& maskView() const { return m_maskView; }
    const std::shared_ptr<ShareView>& shareView() const { return m_shareView; }

    bool shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest& request,
                                    web::NavigationType type) override;

private:
    void post(const char* name);

    std::shared_ptr<ui::Button> m_maskView; // made on the first share
    std::shared_ptr<ShareView> m_shareView; // the app's panel, kept while this screen lives
};

} // namespace lirvo
