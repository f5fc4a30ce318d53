/*
 * Shows one web page and passes its events to a weakly held delegate. Loading the view builds the
 * web view and the spinner, then starts the page; the web view's callbacks drive the spinner, the
 * title and the stored error. Closing goes through reportClose, after which the screen has no
 * delegate until a new one is set.
 */
#include "connect/HRWebViewController.h"

#include "connect/CertificateTrust.h"
#include "core/Url.h"
#include "ui/ActivityIndicatorView.h"
#include "web/WebView.h"

namespace lirvo {

HRWebViewController::HRWebViewController() = default;

// The web view is shared and may outlive this screen, so its delegate is cleared here.
HRWebViewController::~HRWebViewController() {
    if (m_webview)
        m_webview->setDelegate({});
}

void HRWebViewController::setWebTitle(std::string title) {
    m_webTitle = std::move(title);
    setTitle(m_webTitle);
}

void HRWebViewController::viewDidLoad() {
    m_loadCount = 0;
    const ui::Rect bounds = view()->bounds();
    m_webview = std::make_shared<web::WebView>(bounds);
    m_webview->setAutoresizingMask(ui::autoresizing::kFlexibleLeftMargin | ui::autoresizing::kFlexibleWidth |
                                   ui::autoresizing::kFlexibleRightMargin |
                                   ui::autoresizing::kFlexibleTopMargin | ui::autoresizing::kFlexibleHeight |
                                   ui::autoresizing::kFlexibleBottomMargin);
    // Set before loadURL below, so that the first navigation is already put to
    // shouldStartLoadWithRequest. The screen must be owned by a shared_ptr by now.
    m_webview->setDelegate(std::static_pointer_cast<HRWebViewController>(shared_from_this()));
    view()->addSubview(m_webview);
    m_activity = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    m_activity->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    m_activity->setHidesWhenStopped(true);
    m_webview->addSubview(m_activity);
    // Asked once for the page's host; the answer is always no and changes nothing.
    std::optional<std::string> host;
    if (auto url = core::Url::parse(m_requestURLStr))
        host = url->host();
    (void)certificate_trust::allowsAnyHTTPSCertificateForHost(host);
    loadURL();
}

// Does nothing before viewDidLoad has made the web view; the stored address is then loaded from
// there.
void HRWebViewController::loadURL() {
    if (!m_webview)
        return;
    m_webview->loadRequest(web::WebRequest{m_requestURLStr});
}

void HRWebViewController::stopLoad() {
    if (m_webview)
        m_webview->stopLoading();
}

void HRWebViewController::doClose() {
    m_loadCount = 0;
    m_finished = true;
    reportClose();
}

void HRWebViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    reportClose();
}

// The delegate is cleared before it is called, so when doClose leads on to viewDidDisappear the
// second call finds none. The local shared_ptr keeps the delegate alive during the call.
void HRWebViewController::reportClose() {
    auto delegate = m_delegate.lock();
    m_delegate.reset();
    if (delegate)
        delegate->webViewControllerDidCloseWithLastError(*this, m_error);
}

bool HRWebViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    if (auto delegate = m_delegate.lock())
        return delegate->webViewControllerShouldAutorotateToInterfaceOrientation(*this, orientation);
    return true;
}

bool HRWebViewController::shouldStartLoadWithRequest(web::WebView&, const web::WebRequest& request,
                                                     web::NavigationType type) {
    if (auto delegate = m_delegate.lock())
        return delegate->webViewControllerShouldStartLoadWithRequest(*this, request, type);
    return true;
}

void HRWebViewController::webViewDidStartLoad(web::WebView&) {
    // Counts starts only: neither a finished nor a failed load lowers it.
    ++m_loadCount;
    if (m_activity)
        m_activity->startAnimating();
}

void HRWebViewController::webViewDidFinishLoad(web::WebView& webView) {
    if (m_activity)
        m_activity->stopAnimating();
    // A title from the caller or an earlier page stays; only an empty one is filled from the page.
    if (m_webTitle.empty())
        setWebTitle(webView.stringByEvaluatingJavaScriptFromString(web::WebView::kTitleScript));
}

void HRWebViewController::didFailLoadWithError(web::WebView&, const core::Error& error) {
    if (m_activity)
        m_activity->stopAnimating();
    // Stored before the delegate is told, so a delegate that closes the screen from this callback
    // gets this error in the close report.
    m_error = error;
    if (auto delegate = m_delegate.lock())
        delegate->webViewControllerDidFailLoadWithError(*this, error);
}

} // namespace lirvo
