/*
 * Writes a key into a web page's local storage by way of a temporary web view. loadJS puts its
 * three values in the shared instance and adds a view with that instance as delegate; from there
 * the delegate callbacks do the work, running the script as a load is about to start and removing
 * the view once one finishes. The script is built anew from the instance's fields each time, with
 * every value going through scriptLiteral.
 */
#include "connect/HRWebViewLoadJs.h"

#include "connect/KiteHosts.h"
#include "core/Hex.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web/WebView.h"

#include <cstdio>

namespace lirvo {

namespace {

std::shared_ptr<HRWebViewLoadJs>& instance() {
    static std::shared_ptr<HRWebViewLoadJs> shared;
    return shared;
}

} // namespace

std::shared_ptr<HRWebViewLoadJs> HRWebViewLoadJs::getInstance() {
    if (!instance())
        instance() = std::make_shared<HRWebViewLoadJs>();
    return instance();
}

void HRWebViewLoadJs::clear() {
    instance().reset();
}

void HRWebViewLoadJs::loadJS(const std::optional<std::string>& appId,
                             const std::optional<std::string>& openId,
                             const std::optional<std::string>& key) {
    if (!appId || !openId || !key)
        return;
    std::shared_ptr<HRWebViewLoadJs> self = getInstance();
    // Stored before the window is looked up, so the new values replace the earlier ones even when
    // there is no key window and nothing loads. A view still loading from an earlier call on the
    // same instance picks them up too.
    self->m_appId = *appId;
    self->m_openId = *openId;
    self->m_key = *key;

    std::shared_ptr<ui::Window> window = ui::Application::shared().keyWindow();
    if (!window)
        return;
    // The root view controller's view is the window's first subview.
    std::shared_ptr<ui::View> parent = window->subviews().empty() ? window : window->subviews().front();
    auto webView = std::make_shared<web::WebView>(ui::Rect{});
    // Set before loadRequest so that the first load already asks the delegate, which is where the
    // script runs.
    webView->setDelegate(self);
    parent->addSubview(webView);
    webView->loadRequest(web::WebRequest{KiteHosts::staticWebHost() + "/"});
}

std::string HRWebViewLoadJs::documentDomain() {
    std::string host = KiteHosts::staticWebHost();
    if (const std::size_t scheme = host.find("://"); scheme != std::string::npos)
        host.erase(0, scheme + 3);
    if (const std::size_t end = host.find_first_of("/:?#"); end != std::string::npos)
        host.erase(end);
    return host;
}

std::string HRWebViewLoadJs::scriptLiteral(const std::string& text) {
    std::string out = "\"";
    auto escape = [&out](unsigned code) { out += "\\u" + core::Hex::digits(code, 4); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up cannot turn negative and be caught by the c <
        // 0x20 test.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '<':
        case '>':
        case '&':
        case '\'':
            escape(c);
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                escape(c);
            } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                        static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
                // Line and paragraph separators end a line in older script engines.
                escape(static_cast<unsigned char>(text[i + 2]) == 0xa8 ? 0x2028 : 0x2029);
                // Together with the loop's own step this passes all three bytes of the separator.
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += "\"";
    return out;
}

std::string HRWebViewLoadJs::storageScript() const {
    return "(function(){if(!window.localStorage){return;}"
           "try{document.domain=" +
           scriptLiteral(documentDomain()) + ";window.localStorage.setItem(" +
           scriptLiteral(m_openId + "_" + m_appId) + ",encodeURIComponent(" + scriptLiteral(m_key) +
           "));}catch(e){alert(e.message);}})();";
}

bool HRWebViewLoadJs::shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest&,
                                                 web::NavigationType) {
    webView.stringByEvaluatingJavaScriptFromString(storageScript());
    return true;
}

void HRWebViewLoadJs::webViewDidFinishLoad(web::WebView& webView) {
    webView.removeFromSuperview();
}

} // namespace lirvo
