#pragma once

#include "connect/HRWebViewControllerDelegate.h"
#include "core/Error.h"
#include "ui/ViewController.h"
#include "web/WebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
}
namespace web {
class WebView;
}

namespace lirvo {

// The layer's web page screen: a web view filling the view with a grey
// spinner over it while a page loads. It asks its delegate about every
// navigation, keeps the last load error and reports it once when it closes
// (by doClose or by leaving the window). Main thread only.
class HRWebViewController final : public ui::ViewController, public web::WebViewDelegate {
public:
    static constexpr double kLoadTimeoutSeconds = 30;

    HRWebViewController();
    ~HRWebViewController() override;

    std::string className() const override { return "HRWebViewController"; }

    const std::string& webTitle() const { return m_webTitle; }
    void setWebTitle(std::string title);
    const std::string& requestURLStr() const { return m_requestURLStr; }
    void setRequestURLStr(std::string url) { m_requestURLStr = std::move(url); }
    void setDelegate(std::weak_ptr<HRWebViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    std::shared_ptr<HRWebViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    const std::optional<core::Error>& error() const { return m_error; }
    bool finished() const { return m_finished; }
    int loadCount() const { return m_loadCount; }
    const std::shared_ptr<web::WebView>& webview() const { return m_webview; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const { return m_activity; }

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    bool shouldAutorotate() const { return true; }

    // Loads `requestURLStr` into the web view (once the view is loaded).
    void loadURL();
    void stopLoad();
    // Reports the close (with the last error) and lets go of the delegate.
    void doClose();

    // ---- web view ----
    bool shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest& request,
                                    web::NavigationType type) override;
    void webViewDidStartLoad(web::WebView& webView) override;
    void webViewDidFinishLoad(web::WebView& webView) override;
    void didFailLoadWithError(web::WebView& webView, const core::Error& error) override;

private:
    void reportClose();

    int m_loadCount{0};
    std::shared_ptr<web::WebView> m_webview;
    std::shared_ptr<ui::ActivityIndicatorView> m_activity;
    std::string m_webTitle;
    std::string m_requestURLStr;
    std::optional<core::Error> m_error;
    std::weak_ptr<HRWebViewControllerDelegate> m_delegate;
    bool m_finished{false};
};

} // namespace lirvo
