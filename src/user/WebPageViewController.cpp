/*
 * Gives derived pages a web view, loads addresses into it and refits its scroll content after each
 * load; makeWebView has to run before loadPage, which does nothing while no web view exists.
 */
#include "user/WebPageViewController.h"

#include "core/Text.h"
#include "shell/MyCalendar.h"
#include "shell/ScreenFactory.h"
#include "user/InPageLink.h"
#include "web/WebView.h"

namespace lirvo {

WebPageViewController::~WebPageViewController() {
    if (m_webView) {
        // Cleared before the stop, so that stopping a load cannot call back into a page being
        // destroyed.
        m_webView->setDelegate({});
        m_webView->stopLoading();
    }
}

void WebPageViewController::makeWebView(const ui::Rect& frame) {
    m_webView = std::make_shared<web::WebView>(frame);
    // shared_from_this needs a shared_ptr that already owns the page, so this cannot run from a
    // constructor.
    m_webView->setDelegate(std::dynamic_pointer_cast<web::WebViewDelegate>(shared_from_this()));
    view()->addSubview(m_webView);
}

void WebPageViewController::loadPage(const std::string& url) {
    if (m_webView)
        m_webView->loadRequest(web::WebRequest{url});
}

void WebPageViewController::webViewDidFinishLoad(web::WebView& webView) {
    const std::string answer =
        webView.stringByEvaluatingJavaScriptFromString(web::WebView::kScrollHeightScript);
    const int height = core::text::intValue(answer);
    // Only the height follows the script's answer: "1200" in a view 320 wide gives content of 320
    // by 1200.
    webView.scrollView().setContentSize({webView.frame().size.width, static_cast<double>(height)});
}

void WebPageViewController::openHotel(const std::string& url) {
    std::shared_ptr<HotelItem> item = InPageLink::hotelFromQuery(InPageLink::queryValues(url));
    const std::string description =
        "<HotelItem " + item->hotelId.stringValue() + " " + item->hotelName.stringValue() + ">";
    // Both dates come from the phone's calendar, not from the link, and make a one-night stay.
    push(ScreenFactory::shared().create("HotelDetailViewController",
                                        ScreenValues()
                                            .set("startTime", MyCalendar::getTodayDate("yyyy-MM-dd"))
                                            .set("endTime", MyCalendar::getTomorrowDate("yyyy-MM-dd"))
                                            .setObject("hotelItem", item, description)));
}

} // namespace lirvo
