/*
 * Shows a web page under a bar with a reload item, with a spinner laid over it while it first
 * loads. The registered factory copies the title and address into a new screen; viewDidLoad then
 * builds the bar, spinner and web view and loads the address, so both values must be set by then.
 * After that the web view's callbacks drive the screen: a request is checked for the hotel command
 * before it loads, and start, finish and failure all pass through showStopButton.
 */
#include "user/AppListActivityViewController.h"

#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Image.h"
#include "ui/SystemLook.h"
#include "user/InPageLink.h"
#include "web/WebView.h"

namespace lirvo {

std::shared_ptr<AppListActivityViewController> AppListActivityViewController::create() {
    return std::make_shared<AppListActivityViewController>();
}

void AppListActivityViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        // Entries with any other name are skipped, and a missing one leaves its member as it was
        // constructed.
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "title")
                screen->setTitle(entry.value.stringValue());
            else if (entry.name == "url")
                screen->setUrl(entry.value.stringValue());
        }
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

AppListActivityViewController::~AppListActivityViewController() = default;

void AppListActivityViewController::viewDidLoad() {
    buildPage(title(), true);
    navigationBar()->addRightItemWithImage(ui::Image::imageNamed(kReloadImage), weak_from_this(),
                                           "reloadWeiView",
                                           actionOf(&AppListActivityViewController::reloadWeiView));
    m_indicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    m_indicatorView->setCenter({160, ui::SystemLook::isSevenOrLater() ? 240.0 : 230.0});
    m_indicatorView->startAnimating();
    makeWebView(contentFrame());
    view()->addSubview(m_indicatorView); // above the page
    loadPage(m_url);
}

void AppListActivityViewController::reloadWeiView() {
    // Does nothing until viewDidLoad has made the web view.
    if (webView())
        webView()->reload();
}

void AppListActivityViewController::showStopButton(bool show) {
    // The spinner is null until viewDidLoad makes it.
    if (!m_indicatorView)
        return;
    if (show) {
        m_indicatorView->startAnimating();
        return;
    }
    m_indicatorView->stopAnimating();
    // Once off the screen it is not added again, so a later reload still calls startAnimating but
    // on a view that no longer shows.
    m_indicatorView->removeFromSuperview();
}

bool AppListActivityViewController::shouldStartLoadWithRequest(web::WebView& /*webView*/,
                                                               const web::WebRequest& request,
                                                               web::NavigationType /*type*/) {
    if (InPageLink::trustedCommand(request.url) == InPageLink::kOpenHotel) {
        openHotel(request.url);
        // False keeps the web view from following the link itself, so the page stays as it was
        // behind the hotel.
        return false;
    }
    return true;
}

void AppListActivityViewController::webViewDidStartLoad(web::WebView& /*webView*/) {
    showStopButton(true);
}

void AppListActivityViewController::webViewDidFinishLoad(web::WebView& webView) {
    showStopButton(false);
    WebPageViewController::webViewDidFinishLoad(webView);
}

void AppListActivityViewController::didFailLoadWithError(web::WebView& /*webView*/,
                                                         const core::Error& /*error*/) {
    showStopButton(false);
}

} // namespace lirvo
