#pragma once

#include "web/WebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// Stores the login layer's enciphered token in the local storage of the
// vendor's static web pages: each loadJS() puts a hidden (zero-frame) web
// view on the key window's root view, loads the static host's root page and,
// before every load it starts, hands it the storage script; the view removes
// itself after its first finished load.
//
// The open id and the key come from another application's pasteboard
// record: both enter the script only as JSON string literals (with "<", ">",
// "&", "'", U+2028 and U+2029 escaped), so no value can change the script.
//
// One shared instance, made on first use and dropped by clear(); a view
// still loading then reports to nobody. Main thread only.
class HRWebViewLoadJs final : public web::WebViewDelegate,
                              public std::enable_shared_from_this<HRWebViewLoadJs> {
public:
    static std::shared_ptr<HRWebViewLoadJs> getInstance();
    static void clear();

    // Nothing unless all three are present.
    static void loadJS(const std::optional<std::string>& appId, const std::optional<std::string>& openId,
                       const std::optional<std::string>& key);

    // The script run before each load: the storage key "<open id>_<app id>"
    // gets the URI-component encoding of the key.
    std::string storageScript() const;
    // `text` as a JSON string literal that is also safe inside a page.
    static std::string scriptLiteral(const std::string& text);
    // The host part of the static web host setting (the document domain).
    static std::string documentDomain();

    // ---- WebViewDelegate ----
    bool shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest& request,
                                    web::NavigationType type) override;
    void webViewDidFinishLoad(web::WebView& webView) override;

private:
    std::string m_appId;
    std::string m_openId;
    std::string m_key;
};

} // namespace lirvo
