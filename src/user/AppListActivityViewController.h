#pragma once

#include "user/WebPageViewController.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
}

namespace lirvo {

// An activity's page (the home banner, an activity push, the message
// centre's activities): the address it is given under a bar with its title
// and a reload item, a grey spinner seen during the first load only. Its one
// in-page command is "jump=1", which opens the hotel (from the mobile web
// host only; see `InPageLink`).
class AppListActivityViewController final : public WebPageViewController {
public:
    static constexpr const char* kClassName = "AppListActivityViewController";
    static constexpr const char* kReloadImage = "roald_nav.png";

    static std::shared_ptr<AppListActivityViewController> create();
    static void registerScreen();

    AppListActivityViewController() = default;
    ~AppListActivityViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // The page's title is the screen's own (setTitle), shown in the bar.
    void setUrl(std::string url) { m_url = std::move(url); }
    const std::string& url() const { return m_url; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }

    // The reload item.
    void reloadWeiView();
    // YES starts the spinner; NO stops it and takes it off the screen.
    void showStopButton(bool show);

    bool shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest& request,
                                    web::NavigationType type) override;
    void webViewDidStartLoad(web::WebView& webView) override;
    void webViewDidFinishLoad(web::WebView& webView) override;
    void didFailLoadWithError(web::WebView& webView, const core::Error& error) override;

private:
    std::string m_url;
    std::shared_ptr<ui::ActivityIndicatorView> m_indicatorView;
};

} // namespace lirvo
