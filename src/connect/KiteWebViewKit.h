#pragma once

#include "connect/HRWebViewKitDelegate.h"
#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {
class Timer;
}

namespace lirvo {

class HRWebViewKit;
class HeronUiHost;
class KiteApiMessage;

// The vendor's web share page, used for a link share when Kite is missing or
// too old, and the return from it: the page opens
// "heron<app id>://<callback host>/...?#action=shareToKite&result=..." and
// that URL reads back as Kite's answer to the share (a type-6 message).
//
// The share page may also be shown in the layer's own web window
// (`webViewKit`, made by the UI host with this kit as its delegate): a return
// URL loaded there closes the window.
class KiteWebViewKit final : public HRWebViewKitDelegate,
                             public std::enable_shared_from_this<KiteWebViewKit> {
public:
    static constexpr const char* kReturnSeparator = "?#";

    static KiteWebViewKit& instance();
    static std::shared_ptr<KiteWebViewKit> sharedInstance();
    // A fresh process's kit (tests).
    static void resetForTesting();

    // Has the UI host's web window show `url`, with this kit as the window's
    // delegate, and keeps the window's host as `webViewKit`. False without a
    // UI host or an app id.
    bool loadWebViewKit(const std::string& url, const std::string& title);
    const std::shared_ptr<HRWebViewKit>& webViewKit() const { return m_webViewKit; }
    const std::shared_ptr<core::Timer>& timer() const { return m_timer; }
    void setTimer(std::shared_ptr<core::Timer> timer) { m_timer = std::move(timer); }
    // Drops the timer (invalidated), then opens the web window on the main
    // thread, waiting for it.
    void openWebKit();

    // ---- the web window's delegate ----
    // Every load goes on; a share return closes the window (on the main
    // thread, waiting), and a completed one writes its response to the log.
    bool webViewKitShouldStartLoadWithRequest(HRWebViewKit& kit, const web::WebRequest& request,
                                              web::NavigationType type) override;
    void webViewKitDidFinishedWithError(HRWebViewKit& kit, const std::optional<core::Error>& error) override;
    void webViewKitDidLoadWithContentError(HRWebViewKit& kit, const core::Error& error) override;
    void webViewKitDidLoadWithNetworkError(HRWebViewKit& kit, const core::Error& error) override;

    // The send result: 0 when the page was opened in the browser.
    int shareToFriend(const std::shared_ptr<KiteApiMessage>& message);

    static bool canHanleOpenUrlFromSafari(const std::optional<std::string>& url);
    static std::shared_ptr<KiteApiMessage> messageWithSafariUrl(const std::optional<std::string>& url);
    static std::optional<core::Value> JSONValue(const std::optional<std::string>& text);
    // The text after the first separator split at "&" and each part at "=";
    // parts of exactly two pieces with a non-empty key, percent-unescaped.
    static core::Value dictionaryByParseUrlFromSeparator(std::string_view text, std::string_view separator);

private:
    std::shared_ptr<HeronUiHost> m_host;
    std::shared_ptr<HRWebViewKit> m_webViewKit;
    std::shared_ptr<core::Timer> m_timer;
};

} // namespace lirvo
