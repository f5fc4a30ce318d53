/*
 * Loads a single help page in a web view and keeps a loading overlay over the screen from the
 * start of a load until it finishes or fails.
 */
#include "user/HelpCenterViewController.h"

#include "shell/LoadingAnimation.h"
#include "shell/ScreenFactory.h"
#include "user/InPageLink.h"

namespace lirvo {

std::shared_ptr<HelpCenterViewController> HelpCenterViewController::create() {
    return std::make_shared<HelpCenterViewController>();
}

void HelpCenterViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

HelpCenterViewController::~HelpCenterViewController() = default;

void HelpCenterViewController::viewDidLoad() {
    buildPage("帮助中心", true);
    makeWebView(contentFrame());
    loadPage(InPageLink::mobileWebHost() + kHelpPath);
}

void HelpCenterViewController::webViewDidStartLoad(web::WebView& /*webView*/) {
    loadingAnimation::startLoadingAnimation(*view());
}

void HelpCenterViewController::webViewDidFinishLoad(web::WebView& webView) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The base class still gets the event, once the overlay is gone.
    WebPageViewController::webViewDidFinishLoad(webView);
}

// Failure needs its own stop: without it the overlay would stay over the page. The error itself is
// not shown here.
void HelpCenterViewController::didFailLoadWithError(web::WebView& /*webView*/, const core::Error& /*error*/) {
    loadingAnimation::stopLoadingAnimation(*view());
}

} // namespace lirvo
