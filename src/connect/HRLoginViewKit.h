#pragma once

#include "connect/HRLoginViewDelegate.h"
#include "connect/HRWebViewKit.h"
#include "connect/HRWebViewKitDelegate.h"
#include "core/Date.h"
#include "core/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The login delegate a web login waits for (defined with the facade); the
// kit only keeps it beside the serial of a browser login.
class HeronLoginDelegate;

// The web login: shows the vendor's authorisation page in the layer's web
// screen, watches every navigation, takes the token from the final redirect
// ("auth://<redirect host>#access_token=…&openid=…&expires_in=…", or the
// same after "?"), and tells the facade when the screen has gone. The page
// may send the user to a browser (the Kite browser, else the system's); the
// browser's answer comes back as a URL to the application whose token is
// coded with a one-time key the kit keeps per serial.
//
// One kit serves the facade for its whole life. Make it with create() or
// initWithAppId(). Main thread only.
class HRLoginViewKit final : public HRWebViewKit, public HRWebViewKitDelegate {
public:
    static constexpr const char* kAuthorizePath = "oauth2.0/m_authorize";
    static constexpr std::uint32_t kMaxAuthorizeLoads = 21; // in a row; the next is refused
    static constexpr const char* kNewBrowserScheme = "mkitebrowser://";
    static constexpr const char* kOldBrowserScheme = "mkbrowser://";
    static constexpr float kOldBrowserSystem = 6.0F;
    static constexpr const char* kErrorPageTitle = "错误";
    static constexpr const char* kTokenKey = "token_key";
    static constexpr const char* kNewLoginDelegateKey = "newLoginDel";

    // One browser login in flight.
    struct BrowserLogin {
        std::optional<std::string> tokenKey; // "token_key"
        std::weak_ptr<HeronLoginDelegate> newLoginDel;
    };

    HRLoginViewKit() = default;
    ~HRLoginViewKit() override;

    // init: its own delegate, flags NO.
    static std::shared_ptr<HRLoginViewKit> create();
    static std::shared_ptr<HRLoginViewKit> initWithAppId(std::string appId,
                                                         std::optional<std::string> redirectURI,
                                                         std::vector<std::string> permissions,
                                                         std::weak_ptr<HRLoginViewDelegate> loginDelegate);

    void setAuthorData(std::string appId, std::optional<std::string> redirectURI,
                       std::vector<std::string> permissions);
    // Token, open id, error page, expiry, login delegate, permissions and redirect.
    void clearData();
    // Token, open id and expiry.
    void cleanUp();

    bool openWithAppId(std::string appId, std::optional<std::string> redirectURI,
                       std::vector<std::string> permissions,
                       std::weak_ptr<HRLoginViewDelegate> loginDelegate);
    // The authorisation page in the layer's web screen; NO only without an app id.
    bool open();
    bool openWithExtraParams(const std::optional<core::Value>& extraParams);
    // The login in a browser; whether one was opened.
    bool openWithSafari();
    bool openWithSafariAndExtraParams(const std::optional<core::Value>& extraParams);
    static bool isNewKiteBrowserInstall();
    static bool isOldKiteBrowserInstall();
    // "heron<app id>://<redirect host>".
    std::string getOwnBaseUrl() const;
    // The URL, "?" and the pairs "key=value" (values escaped) joined by "&".
    static std::string generateUrlString(const std::string& url, const std::optional<core::Value>& params);
    // `cleanUp`, then the page with this kit as delegate.
    bool openWithUrl(std::string url, std::string webTitle);

    // ---- the browser's answer ----
    bool canHandleOpenURL(const std::string& url) const;
    bool handleOpenURL(const std::string& url);
    // "a=1&b=%E4" as a dictionary; none when there is no part at all.
    static std::optional<core::Value> parseURLParams(const std::string& text);
    // Runs the script in the page, then closes the screen.
    void doJsFun(const std::string& script);
    // A reply's "cb": only a plain name or a dotted path of names may run.
    static bool isPlainCallbackName(const std::string& name);

    // ---- state ----
    bool isUseSafari() const { return m_isUseSafari; }
    bool isBrowserError() const { return m_isBrowserError; }
    void setIsBrowserError(bool value) { m_isBrowserError = value; }
    bool isUserCancel() const { return m_isUserCancel; }
    std::uint32_t loginCount() const { return m_loginCount; }
    const std::optional<std::string>& accessToken() const { return m_accessToken; }
    const std::optional<std::string>& openId() const { return m_openId; }
    const std::optional<core::Date>& expirationDate() const { return m_expirationDate; }
    const std::string& appId() const { return m_appId; }
    const std::optional<std::string>& redirectURI() const { return m_redirectURI; }
    const std::vector<std::string>& permissions() const { return m_permissions; }
    std::shared_ptr<HRLoginViewDelegate> loginDelegate() const { return m_loginDelegate.lock(); }
    void setLoginDelegate(std::weak_ptr<HRLoginViewDelegate> delegate) {
        m_loginDelegate = std::move(delegate);
    }
    std::shared_ptr<HeronLoginDelegate> newloginDelegate() const { return m_newloginDelegate.lock(); }
    void setNewloginDelegate(std::weak_ptr<HeronLoginDelegate> delegate) {
        m_newloginDelegate = std::move(delegate);
    }
    const std::string& serial() const { return m_serial; }
    void setSerial(std::string serial) { m_serial = std::move(serial); }
    const std::optional<std::string>& errorUrl() const { return m_errorUrl; }
    // Browser logins in flight by serial; none until the first.
    std::optional<std::map<std::string, BrowserLogin>>& loginDict() { return m_loginDict; }
    const std::optional<core::Value>& extraParams() const { return m_extraParams; }
    void setExtraParams(std::optional<core::Value> params) { m_extraParams = std::move(params); }
    // The authorisation URL of the last in-app page.
    const std::string& authorizeUrl() const { return m_authorizeUrl; }

    // ---- its own web screen ----
    void webViewKitDidFinishedWithError(HRWebViewKit& kit, const std::optional<core::Error>& error) override;
    void webViewKitDidLoadWithContentError(HRWebViewKit& kit, const core::Error& error) override;
    void webViewKitDidLoadWithNetworkError(HRWebViewKit& kit, const core::Error& error) override;
    bool webViewKitShouldStartLoadWithRequest(HRWebViewKit& kit, const web::WebRequest& request,
                                              web::NavigationType type) override;
    bool webViewKitShouldAutorotateToInterfaceOrientation(HRWebViewKit& kit,
                                                          ui::InterfaceOrientation orientation) override;

private:
    std::string redirectHost() const;
    core::Value baseQuery(const std::string& redirectUri) const;
    void addExtras(core::Value& query, const std::optional<core::Value>& extraParams) const;
    std::weak_ptr<HRWebViewKitDelegate> selfDelegate();
    void reportFailure(const std::optional<core::Error>& error, const std::string& serial);
    void reportSuccess(const std::string& serial);
    bool handleBrowserRequest(const std::string& url);

    bool m_isUseSafari{false};
    bool m_isBrowserError{false};
    bool m_isUserCancel{false};
    std::uint32_t m_loginCount{0};
    std::optional<std::string> m_accessToken;
    std::optional<std::string> m_openId;
    std::optional<core::Date> m_expirationDate;
    std::string m_appId;
    std::optional<std::string> m_redirectURI;
    std::vector<std::string> m_permissions;
    std::weak_ptr<HRLoginViewDelegate> m_loginDelegate;
    std::weak_ptr<HeronLoginDelegate> m_newloginDelegate;
    std::string m_serial;
    std::optional<std::string> m_errorUrl;
    std::optional<std::map<std::string, BrowserLogin>> m_loginDict;
    std::optional<core::Value> m_extraParams;
    std::string m_authorizeUrl;
};

} // namespace lirvo
