#pragma once

#include "user/MenuPageViewController.h"
#include "web/WebViewDelegate.h"

#include <memory>
#include <string>

namespace web {
class WebView;
}

namespace lirvo {

// A page of the service's mobile web site in a web view. When a page has
// loaded, the script "document.body.scrollHeight;" gives the height of the
// web view's scroll content. The "jump=1" link of a page (see `InPageLink`)
// opens the hotel it describes on the hotel detail screen for today and
// tomorrow.
//
// The web view's delegate is this page (held weakly): once the page is gone,
// nothing of a load still running calls it.
class WebPageViewController : public MenuPageViewController, public web::WebViewDelegate {
public:
    ~WebPageViewController() override;

    const std::shared_ptr<web::WebView>& webView() const { return m_webView; }

    void webViewDidFinishLoad(web::WebView& webView) override;

protected:
    WebPageViewController() = default;

    // The web view at the frame, on the page's view, this page its delegate.
    void makeWebView(const ui::Rect& frame);
    // A plain request for the address.
    void loadPage(const std::string& url);
    // Pushes the hotel detail screen for the hotel of the "jump=1" link.
    void openHotel(const std::string& url);

private:
    std::shared_ptr<web::WebView> m_webView;
};

} // namespace lirvo
