#pragma once

#include "user/WebPageViewController.h"

#include <memory>

namespace lirvo {

// "帮助中心": the mobile web site's help page ("/helper/index.php"), its
// links followed as ordinary pages, the loading overlay shown while a page
// loads.
class HelpCenterViewController final : public WebPageViewController {
public:
    static constexpr const char* kClassName = "HelpCenterViewController";
    static constexpr const char* kHelpPath = "/helper/index.php";

    static std::shared_ptr<HelpCenterViewController> create();
    static void registerScreen();

    ~HelpCenterViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    void webViewDidStartLoad(web::WebView& webView) override;
    void webViewDidFinishLoad(web::WebView& webView) override;
    void didFailLoadWithError(web::WebView& webView, const core::Error& error) override;
};

} // namespace lirvo
