/*
 * Logs the user in through an embedded web page or an external browser, and hands the outcome to
 * the login delegate. openWithExtraParams loads the authorize page, and the navigation hook picks
 * the redirect, a cancel or a request for a browser out of the page's URLs. The browser path files
 * a random key under m_serial in m_loginDict, and handleOpenURL needs that entry to accept the
 * reply and decode its token. A token from the web page is only stored by the hook;
 * webViewKitDidFinishedWithError reports it. m_isUseSafari tells that callback to leave the
 * reporting to the browser path.
 */
#include "connect/HRLoginViewKit.h"

#include "connect/HROSDKJSONWriter.h"
#include "connect/HRWebViewController.h"
#include "connect/HeronParams.h"
#include "connect/HeronRequest.h"
#include "connect/HrApiTool.h"
#include "connect/KiteHosts.h"
#include "connect/URLExtend.h"
#include "connect/URLTools.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "device/DeviceFacts.h"
#include "ui/Application.h"
#include "web/WebView.h"

#include <cstdio>
#include <regex>

namespace lirvo {

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The separator goes in once there is text before it: "a" and "b" give "a,b", while an empty first
// item adds nothing, not even a separator.
std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty())
            out += separator;
        out += item;
    }
    return out;
}

// "a://b" -> "b"; anything else as it is.
std::string cutScheme(const std::string& redirect) {
    const std::size_t mark = redirect.find("://");
    return mark == std::string::npos ? redirect : redirect.substr(mark + 3);
}

// Absent, not a dictionary and an empty dictionary all count as no entries, which lets the
// redirect handling go on from the fragment to the query.
bool hasEntries(const std::optional<core::Value>& params) {
    return params && params->isDictionary() && params->size() > 0;
}

} // namespace

HRLoginViewKit::~HRLoginViewKit() = default;

// Needs a kit already owned by a shared_ptr, which is why create() sets the delegate after
// make_shared and not in a constructor. The weak pointer keeps the kit from owning itself.
std::weak_ptr<HRWebViewKitDelegate> HRLoginViewKit::selfDelegate() {
    return std::static_pointer_cast<HRLoginViewKit>(shared_from_this());
}

std::shared_ptr<HRLoginViewKit> HRLoginViewKit::create() {
    auto kit = std::make_shared<HRLoginViewKit>();
    kit->setDelegate(kit->selfDelegate());
    return kit;
}

std::shared_ptr<HRLoginViewKit>
HRLoginViewKit::initWithAppId(std::string appId, std::optional<std::string> redirectURI,
                              std::vector<std::string> permissions,
                              std::weak_ptr<HRLoginViewDelegate> loginDelegate) {
    auto kit = create();
    kit->setAuthorData(std::move(appId), std::move(redirectURI), std::move(permissions));
    kit->m_loginDelegate = std::move(loginDelegate);
    kit->m_loginCount = 0;
    return kit;
}

void HRLoginViewKit::setAuthorData(std::string appId, std::optional<std::string> redirectURI,
                                   std::vector<std::string> permissions) {
    m_appId = std::move(appId);
    m_redirectURI = std::move(redirectURI);
    m_permissions = std::move(permissions);
}

// The app id, the serial, the login delegate and the pending browser logins stay; the token goes
// through cleanUp.
void HRLoginViewKit::clearData() {
    cleanUp();
    m_errorUrl.reset();
    m_newloginDelegate.reset();
    m_permissions.clear();
    m_redirectURI.reset();
}

// A token and date left from an earlier login would make webViewKitDidFinishedWithError report
// success for the next one.
void HRLoginViewKit::cleanUp() {
    m_accessToken.reset();
    m_openId.reset();
    m_expirationDate.reset();
}

bool HRLoginViewKit::openWithAppId(std::string appId, std::optional<std::string> redirectURI,
                                   std::vector<std::string> permissions,
                                   std::weak_ptr<HRLoginViewDelegate> loginDelegate) {
    setAuthorData(std::move(appId), std::move(redirectURI), std::move(permissions));
    m_loginDelegate = std::move(loginDelegate);
    return open();
}

bool HRLoginViewKit::open() {
    return openWithExtraParams(std::nullopt);
}

std::string HRLoginViewKit::redirectHost() const {
    return cutScheme(m_redirectURI && !m_redirectURI->empty() ? *m_redirectURI
                                                              : KiteHosts::mainWebHostName());
}

core::Value HRLoginViewKit::baseQuery(const std::string& redirectUri) const {
    return core::Value::dictionary({
        {"response_type", core::Value("token")},
        {"client_id", core::Value(m_appId)},
        {"redirect_uri", core::Value(redirectUri)},
        {"display", core::Value("mobile")},
        {"state", core::Value("test")},
        {"switch", core::Value("1")},
    });
}

// The order decides who wins on an equal key: extra parameters replace the SDK info and the base
// query, and the permissions replace a "scope" given in the extras. An empty permission list
// leaves such a "scope" alone.
void HRLoginViewKit::addExtras(core::Value& query, const std::optional<core::Value>& extraParams) const {
    const core::Value info = HrApiTool::SDKInfo();
    for (const auto& [key, value] : info.entries())
        query.set(key, value);
    if (extraParams && extraParams->isDictionary())
        for (const auto& [key, value] : extraParams->entries())
            query.set(key, value);
    if (!m_permissions.empty())
        query.set("scope", core::Value(join(m_permissions, ",")));
}

bool HRLoginViewKit::openWithExtraParams(const std::optional<core::Value>& extraParams) {
    // From here the web screen reports the outcome, so a flag left by an earlier browser login
    // must not silence webViewKitDidFinishedWithError.
    m_isUseSafari = false;
    if (m_appId.empty()) {
        m_isBrowserError = false;
        return false;
    }
    core::Value query = baseQuery("auth://" + redirectHost());
    // The flag is set when the page's request for a browser could not be met. It is used up here,
    // so one failure marks one authorize URL.
    if (m_isBrowserError) {
        query.set("browser_error", core::Value("1"));
        m_isBrowserError = false;
    }
    addExtras(query, extraParams);
    // The URL is kept because the navigation hook recognises the authorize page by comparing with
    // it exactly.
    m_authorizeUrl = generateUrlString(KiteHosts::openAPIBase() + kAuthorizePath, query);
    loadURL(m_authorizeUrl, "", selfDelegate());
    return true;
}

bool HRLoginViewKit::openWithSafari() {
    return openWithSafariAndExtraParams(std::nullopt);
}

// YES means that a browser was opened; the login's outcome arrives later through handleOpenURL.
bool HRLoginViewKit::openWithSafariAndExtraParams(const std::optional<core::Value>& extraParams) {
    if (m_appId.empty())
        return false;
    if (!m_loginDict)
        m_loginDict.emplace();
    // The key travels as "token_key" and is also kept under the serial, since handleOpenURL
    // decodes the token with it. Opening again under the same serial replaces the earlier key.
    const std::string key = HrApiTool::random16Str();
    if (m_serial.empty())
        return false;
    (*m_loginDict)[m_serial] = BrowserLogin{key, m_newloginDelegate};

    core::Value query = baseQuery("heron" + m_appId + "://" + redirectHost());
    query.set("browser", core::Value("1"));
    char millis[32];
    // Milliseconds since 1970, so 1.5 seconds would be "1500". An unsigned 64-bit number has at
    // most 20 digits, which fits the buffer.
    std::snprintf(millis, sizeof millis, "%llu",
                  static_cast<unsigned long long>(core::Clock::now().timeIntervalSince1970() * 1000));
    query.set("b_time", core::Value(std::string(millis)));
    query.set("token_key", core::Value(key));
    query.set("serial", core::Value(m_serial));
    addExtras(query, extraParams);

    if (!HrApiTool::isRegistSchemeInfoPlistFile("heron" + m_appId) ||
        !device::DeviceFacts::isMultitaskingSupported())
        return false;
    // Set once more after addExtras, so that a "redirect_uri" among the extras cannot send the
    // reply to a URL that canHandleOpenURL would turn down.
    query.set("redirect_uri", core::Value(getOwnBaseUrl()));
    HeronParams params;
    for (const auto& [name, value] : query.entries())
        params.set(name, value);
    const std::string url = HeronRequest::serializeURL(KiteHosts::openAPIBase() + kAuthorizePath, params);

    ui::Application& app = ui::Application::shared();
    if (isNewKiteBrowserInstall())
        m_isUseSafari = app.openURL(std::string(kNewBrowserScheme) + "url=" + url);
    // The Kite kit's own check (a float reading of the version) of its vendor's old browser.
    if (isOldKiteBrowserInstall() && HrApiTool::systemVersion() >= kOldBrowserSystem)
        m_isUseSafari = app.openURL(std::string(kOldBrowserScheme) + "url=" + url);
    // The plain URL goes to the system only when no vendor browser took the login.
    if (m_isUseSafari)
        return true;
    if (!app.canOpenURL(url)) {
        m_isUseSafari = false;
        return false;
    }
    m_isUseSafari = app.openURL(url);
    return m_isUseSafari;
}

bool HRLoginViewKit::isNewKiteBrowserInstall() {
    return ui::Application::shared().canOpenURL(kNewBrowserScheme);
}

bool HRLoginViewKit::isOldKiteBrowserInstall() {
    return ui::Application::shared().canOpenURL(kOldBrowserScheme);
}

std::string HRLoginViewKit::getOwnBaseUrl() const {
    return "heron" + m_appId + "://" + redirectHost();
}

// Values are encoded, keys go in as they are: a=1 and b=2 append "?a=1&b=2". Without a dictionary
// the URL comes back unchanged; an empty dictionary still adds the "?".
std::string HRLoginViewKit::generateUrlString(const std::string& url,
                                              const std::optional<core::Value>& params) {
    if (!params || !params->isDictionary())
        return url;
    std::string query;
    for (const auto& [key, value] : params->entries()) {
        if (!query.empty())
            query += "&";
        query += key + "=" + url_extend::stringByEncodeUrl(value.stringValue());
    }
    return url + "?" + query;
}

bool HRLoginViewKit::openWithUrl(std::string url, std::string webTitle) {
    cleanUp();
    return HRWebViewKit::openWithUrl(std::move(url), std::move(webTitle), selfDelegate());
}

// ---- the browser's answer ----

bool HRLoginViewKit::canHandleOpenURL(const std::string& url) const {
    // Both forms are compared as prefixes, so a path, query or fragment may follow. The second
    // form is the redirect that the browser login sends out.
    const std::string callback = "heron" + m_appId + "://" + KiteHosts::authCallbackHostName();
    return url.starts_with(callback) || url.starts_with(getOwnBaseUrl());
}

std::optional<core::Value> HRLoginViewKit::parseURLParams(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return URLTools::parseQueryParams(text);
}

// handleOpenURL puts the name unquoted into a script, so the whole text must be a dotted
// identifier: "a.b" and "$cb1" pass, "f()", "1a" and an empty name do not.
bool HRLoginViewKit::isPlainCallbackName(const std::string& name) {
    static const std::regex kPlainName("[A-Za-z_$][A-Za-z0-9_$.]*");
    return std::regex_match(name, kPlainName);
}

// The script needs the web view, so it runs before the close. The close happens even when there is
// no view to run it in.
void HRLoginViewKit::doJsFun(const std::string& script) {
    if (std::shared_ptr<HRWebViewController> controller = webViewController())
        if (const std::shared_ptr<web::WebView>& view = controller->webview())
            view->stringByEvaluatingJavaScriptFromString(script);
    doClose();
}

// Takes a browser's reply. NO means that the URL is not this kit's, no browser login is pending,
// or the serial matches none; YES means that the reply was used up, whether it brought a token or
// an error.
bool HRLoginViewKit::handleOpenURL(const std::string& url) {
    if (!canHandleOpenURL(url) || !m_loginDict || m_loginDict->empty())
        return false;
    // Closing the screen or calling the delegate may release the last outside reference, and
    // members are still used after that.
    auto keep = shared_from_this();
    // The fragment, or the query when there is no fragment.
    std::string text;
    if (const std::size_t hash = url.find('#'); hash != std::string::npos)
        text = url.substr(hash + 1);
    else if (const std::size_t mark = url.find('?'); mark != std::string::npos)
        text = url.substr(mark + 1);
    std::optional<core::Value> params = parseURLParams(text);
    if (!params || !params->isDictionary())
        return false;
    // Only the parameter names are logged, as the values include the access token.
    std::vector<std::string> keys;
    for (const auto& [name, value] : params->entries())
        keys.push_back(name);
    core::Log::line("Kite browser login reply with " + join(keys, ", "));

    const std::string serial = params->get("serial").stringValue();
    const bool known = params->get("serial").isString() && m_loginDict->count(serial) > 0;
    const core::Value& cb = params->get("cb");
    // With a usable callback the page gets the whole reply as JSON and doJsFun closes the screen
    // afterwards. Otherwise the screen closes at once, also for an unknown serial.
    if (cb.isString() && known && isPlainCallbackName(cb.asString())) {
        HROSDKJSONWriter writer;
        const std::string script =
            cb.asString() + "(" + writer.stringWithFragment(*params).value_or("") + ")";
        // The weak pointer lets the queued script lapse if the kit is gone by the time it runs.
        std::weak_ptr<HRWebViewKit> weak = weak_from_this();
        core::RunLoop::main().perform([weak, script] {
            if (auto kit = std::static_pointer_cast<HRLoginViewKit>(weak.lock()))
                kit->doJsFun(script);
        });
    } else {
        doClose();
    }

    if (!known)
        return false;
    auto entry = m_loginDict->find(serial);
    if (!entry->second.tokenKey)
        return false;
    // The key is copied first because erasing destroys the entry. With the entry gone, a second
    // reply under the same serial is refused.
    const std::string key = *entry->second.tokenKey;
    m_loginDict->erase(entry);

    const core::Value& token = params->get("access_token");
    if (token.isString() && !key.empty()) {
        m_accessToken = HrApiTool::decodeAccessToken(token.asString(), key);
        if (params->get("openid").isString())
            m_openId = params->get("openid").asString();
        // A lifetime in seconds: 7200 sets the expiry two hours from now, and 0 leaves the date as
        // it was.
        const long long seconds = params->get("expires_in").longLongValue();
        if (seconds != 0)
            m_expirationDate = core::Clock::now().addingTimeInterval(static_cast<double>(seconds));
        if (!m_accessToken || m_accessToken->empty() || !m_expirationDate)
            return true;
        reportSuccess(serial);
        return true;
    }
    const core::Value& error = params->get("error");
    // The new login files a fresh key under m_serial. That works because the answered entry was
    // erased above, not after this call.
    if (error.isString() && error.asString() == "service_disabled_use_browser") {
        openWithSafari();
        return true;
    }
    // An "error_code", or an error other than "access_denied", is reported as an empty Error.
    // "access_denied" alone, or no error at all, is reported without one, which the delegate reads
    // as a cancel.
    if (params->contains("error_code") || (error.isString() && error.asString() != "access_denied"))
        reportFailure(core::Error{"", 0, "", {}}, serial);
    else
        reportFailure(std::nullopt, serial);
    return true;
}

void HRLoginViewKit::reportFailure(const std::optional<core::Error>& error, const std::string& serial) {
    if (auto delegate = m_loginDelegate.lock())
        delegate->loginViewKitDidFailuredWithError(*this, error, serial);
}

void HRLoginViewKit::reportSuccess(const std::string& serial) {
    if (auto delegate = m_loginDelegate.lock())
        delegate->loginViewKitDidSucceedLogin(*this, serial);
}

// ---- its own web screen ----

bool HRLoginViewKit::webViewKitShouldStartLoadWithRequest(HRWebViewKit&, const web::WebRequest& request,
                                                          web::NavigationType) {
    // m_loginCount counts authorize loads and fallbacks, so a page that keeps coming back is
    // stopped at the limit. The count then starts again from zero.
    if (m_loginCount >= kMaxAuthorizeLoads) {
        m_loginCount = 0;
        return false;
    }
    const std::string& url = request.url;
    if (url.empty())
        return false;
    if (url == m_authorizeUrl) {
        ++m_loginCount;
        return true;
    }
    auto keep = shared_from_this();
    // This is the redirect_uri given to the web login. It is a signal and not a page, so it is
    // never loaded; its token is stored here and reported by webViewKitDidFinishedWithError.
    if (contains(url, "auth://" + redirectHost())) {
        if (contains(url, "access_token")) {
            std::optional<core::Value> params;
            if (const std::size_t hash = url.find('#'); hash != std::string::npos)
                params = parseURLParams(url.substr(hash + 1));
            // The query is the second choice and ends before a "#": "?a=1#b" gives "a=1". Without
            // a "#" the computed length is huge, and substr stops at the end of the text.
            if (!hasEntries(params))
                if (const std::size_t mark = url.find('?'); mark != std::string::npos)
                    params = parseURLParams(url.substr(mark + 1, url.find('#', mark) - mark - 1));
            if (hasEntries(params)) {
                if (params->get("access_token").isString())
                    m_accessToken = params->get("access_token").asString();
                if (params->get("openid").isString())
                    m_openId = params->get("openid").asString();
                m_expirationDate = core::Clock::now().addingTimeInterval(
                    static_cast<double>(params->get("expires_in").longLongValue()));
            }
        }
        doClose();
        m_loginCount = 0;
        return false;
    }
    // A browser-style reply can also turn up inside the web screen. It takes the same path as one
    // from outside, and its load is refused whatever handleOpenURL answers.
    if (contains(url, "heron" + m_appId + "://" + KiteHosts::authCallbackHostName() + "/")) {
        handleOpenURL(url);
        m_loginCount = 0;
        return false;
    }
    // Both flags are set before the close, so that the finish callback neither stays silent for a
    // browser login nor passes on an error: the delegate sees a plain cancel.
    if (url == "heron" + m_appId + "://cancel") {
        m_isUseSafari = false;
        m_isUserCancel = true;
        m_loginCount = 0;
        doClose();
        return false;
    }
    if (!contains(url, "auth://browser"))
        return true;

    // The page asks for a browser.
    const std::size_t mark = url.find('?');
    const std::optional<core::Value> query =
        mark == std::string::npos ? std::nullopt : parseURLParams(url.substr(mark + 1));
    // A named value gives the reference something to bind to when the URL has no query, so the
    // lookups below need no separate case.
    const core::Value empty;
    const core::Value& asked = query ? *query : empty;
    if (contains(url, "redir") && asked.get("redir").isString())
        m_errorUrl = asked.get("redir").asString();
    // The choices are tried in order: an external browser, then the web login again if
    // "fall_to_wv" is "1", then the page named by "redir". If none applies, the load goes on.
    if (openWithSafariAndExtraParams(m_extraParams)) {
        m_loginCount = 0;
        return true;
    }
    if (asked.get("fall_to_wv").stringValue() == "1") {
        m_isBrowserError = true;
        // The fallback counts here, and the reloaded authorize page counts again when the hook
        // sees it, so repeated fallbacks reach kMaxAuthorizeLoads sooner.
        ++m_loginCount;
        openWithExtraParams(m_extraParams);
        return false;
    }
    if (m_errorUrl && !m_errorUrl->empty()) {
        loadURL(*m_errorUrl, kErrorPageTitle, selfDelegate());
        ++m_loginCount;
        return false;
    }
    return true;
}

void HRLoginViewKit::webViewKitDidFinishedWithError(HRWebViewKit&, const std::optional<core::Error>& error) {
    auto keep = shared_from_this();
    // The date only has to be present; it is not compared with the current time.
    const bool haveToken = m_accessToken && !m_accessToken->empty() && m_expirationDate;
    if (!haveToken) {
        // The browser login is still open and handleOpenURL will report it, so the closing web
        // screen says nothing.
        if (m_isUseSafari)
            return;
        std::optional<core::Error> reported = error;
        // The cancel mark serves one outcome and is cleared, so a later failure keeps its error.
        if (m_isUserCancel) {
            m_isUserCancel = false;
            reported.reset();
        }
        reportFailure(reported, m_serial);
    } else {
        // handleOpenURL has already reported a browser token, so the flag is cleared and no second
        // success goes out.
        if (m_isUseSafari) {
            m_isUseSafari = false;
            return;
        }
        reportSuccess(m_serial);
    }
    doClose();
}

void HRLoginViewKit::webViewKitDidLoadWithContentError(HRWebViewKit&, const core::Error&) {}

// During a browser login a network error in the web screen does not decide the outcome, so it is
// dropped.
void HRLoginViewKit::webViewKitDidLoadWithNetworkError(HRWebViewKit&, const core::Error& error) {
    if (!m_isUseSafari)
        reportFailure(error, m_serial);
}

bool HRLoginViewKit::webViewKitShouldAutorotateToInterfaceOrientation(HRWebViewKit&,
                                                                      ui::InterfaceOrientation) {
    return true;
}

} // namespace lirvo
