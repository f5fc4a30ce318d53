#pragma once

#include "core/Value.h"
#include "ui/Device.h"
#include "ui/View.h"
#include "web/WebViewDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace core {
class NotificationObserver;
}
namespace ui {
class ActivityIndicatorView;
class Button;
} // namespace ui
namespace web {
class WebView;
}

namespace lirvo {

class RBAuthorizeRequest;

// The web authorisation an authorise request falls back to when the Robin
// app is missing or too old: a dimmed layer over the key window with the
// vendor's authorisation page in a framed web view and a close button. Every
// page the web view is about to load is read for the result ("#" fragment
// first, then the query): a token finishes with 0, an error with -3, the
// close button with -1; the answer reaches this app through the Robin
// interface as if Robin had sent it. The vendor's cookies are cleared when
// the view shows and when it goes, so no sign-in carries over.
//
// Made and shown by the Robin interface, which keeps no reference: the view
// lives while it lies in the window. Main thread only.
class RBAuthorizeWebView final : public ui::View, public web::WebViewDelegate {
public:
    static constexpr const char* kCloseImage = "RobinSDK.bundle/images/close.png";
    static constexpr double kPadFactor = 0.6; // of the application frame, on a pad
    // What the text behind a "#" or "?" is put behind, so it reads as a query.
    static constexpr const char* kPlaceholderAddress = "http://robinsdk.placeholder/?";
    static constexpr double kPopInFirstSeconds = 0.2; // to 1.1
    static constexpr double kPopInThenSeconds = 0.15; // to 0.9, then to 1

    static std::shared_ptr<RBAuthorizeWebView> create(std::shared_ptr<RBAuthorizeRequest> request);
    explicit RBAuthorizeWebView(std::shared_ptr<RBAuthorizeRequest> request); // use create
    ~RBAuthorizeWebView() override;

    std::string className() const override { return "RBAuthorizeWebView"; }

    // Clears the host's cookies, lays out, presents with the pop-in, then loads the page.
    void show();
    // Clears the cookies again, stops watching and loading, and goes.
    void hide();
    void closeButtonPressed();
    // Builds the response and hands it to the Robin interface, which hides this view.
    void authorizeDidFinishWithResponseCode(std::int64_t code, const core::Value& info);

    // ---- the web view's delegate ----
    bool shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest& request,
                                    web::NavigationType type) override;
    void webViewDidFinishLoad(web::WebView& webView) override;
    void didFailLoadWithError(web::WebView& webView, const core::Error& error) override;

    void drawRect(const ui::Rect& rect) override;

    // The authorisation page's address with its parameters.
    std::string authorizeURLString() const;
    // None when `split` does not occur; else the text behind its last
    // occurrence behind kPlaceholderAddress.
    static std::optional<std::string> fixedUrlStringFromURL(const std::string& url, const std::string& split);
    // Removes every cookie the shared storage holds for the vendor's open-platform host.
    static void clearAuthorizeHostCookies();

    const std::shared_ptr<RBAuthorizeRequest>& authorizeRequest() const { return m_request; }
    const std::shared_ptr<web::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<ui::Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<ui::View>& modalBackgroundView() const { return m_modalBackgroundView; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    ui::DeviceOrientation previousOrientation() const { return m_previousOrientation; }

private:
    void build();
    void sizeToFitOrientation(bool applyRotation);
    void orientationDidChange();
    void popIn(double duration, double scale, std::function<void()> next);
    void loadAuthorizePage();
    std::shared_ptr<RBAuthorizeWebView> self();

    std::shared_ptr<RBAuthorizeRequest> m_request;
    std::shared_ptr<web::WebView> m_webView;
    std::shared_ptr<ui::Button> m_closeButton;
    std::shared_ptr<ui::View> m_modalBackgroundView;
    std::shared_ptr<ui::ActivityIndicatorView> m_indicatorView;
    ui::DeviceOrientation m_previousOrientation{ui::DeviceOrientation::Unknown};
    std::shared_ptr<core::NotificationObserver> m_orientationObserver;
};

} // namespace lirvo
