/*
 * Runs a user's login and holds the resulting session for the host application. A login first
 * tries a hand-over to another application through OpenApi and falls back to a web login screen. A
 * started web login waits in m_loginDict under a serial, and the screen's outcome uses that serial
 * to find the delegate to tell. Plain requests share one slot, m_request, while API calls live in
 * m_apiRequests under their sequence numbers. The facade must be owned by a shared_ptr, because
 * timers, alerts, requests and login delegates are given weak references to it.
 */
#include "connect/HeronOAuth.h"

#include "connect/APIBase.h"
#include "connect/ConfigManager.h"
#include "connect/HRAPIRequest.h"
#include "connect/HRDataReport.h"
#include "connect/HROSDKJSON.h"
#include "connect/HROSDKReachability.h"
#include "connect/HRWebViewLoadJs.h"
#include "connect/HXAppidConvert.h"
#include "connect/HeronApiInterface.h"
#include "connect/HeronIncrAuthLogic.h"
#include "connect/HeronParams.h"
#include "connect/HeronRequest.h"
#include "connect/HrApiTool.h"
#include "connect/KiteApi.h"
#include "connect/KiteHosts.h"
#include "connect/OpenApi.h"
#include "connect/URLTools.h"
#include "core/BoundTo.h"
#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "core/Settings.h"
#include "core/Timer.h"
#include "ui/Application.h"

#include <mutex>

namespace lirvo {

namespace {

struct OAuthCallRecord {
    std::mutex lock;
    std::vector<std::string> calls; // guarded by lock
};

OAuthCallRecord& record() {
    static OAuthCallRecord* r = new OAuthCallRecord; // never destroyed: calls may come while statics go away
    return *r;
}

// The facade waiting for its own login: the registry and the web login hold
// this, never the facade itself, so a pending login does not keep it alive.
class OwnLogin final : public HeronLoginDelegate {
public:
    // Each callback below locks the weak reference for the length of the call, so the facade
    // cannot be destroyed halfway through it. Once the facade is gone the outcome is dropped
    // silently.
    explicit OwnLogin(std::weak_ptr<HeronOAuth> facade)
        : m_facade(std::move(facade)) {}
    void heronDidLogin() override {
        if (auto facade = m_facade.lock())
            facade->heronDidLogin();
    }
    void heronDidNotLogin(bool cancelled) override {
        if (auto facade = m_facade.lock())
            facade->heronDidNotLogin(cancelled);
    }
    void heronDidNotNetWork() override {
        if (auto facade = m_facade.lock())
            facade->heronDidNotNetWork();
    }

private:
    std::weak_ptr<HeronOAuth> m_facade;
};

// Replaces in place, left to right. The search resumes after the inserted text, so a replacement
// that contains `from` is not replaced again and cannot loop. `from` must not be empty: an empty
// pattern matches at each position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// ===================================================================
// Incoming URLs
// ===================================================================

bool HeronOAuth::HandleOpenURL(const std::string& url) {
    {
        // The guard covers the push only. The mutex is not recursive, so routing the URL while
        // holding it would deadlock if a delegate called recordedCalls() from its callback. The
        // URL is recorded before its handling, so refused URLs are in the list too.
        std::lock_guard guard(record().lock);
        record().calls.push_back("HandleOpenURL: " + url);
    }
    return OpenApi::handleOpenURL(url);
}

// Unlike HandleOpenURL this leaves no entry in the record. The second check runs only when the
// first one declines.
bool HeronOAuth::CanHandleOpenURL(const std::string& url) {
    return HeronApiInterface::canOpenURL(url) || OpenApi::canHandleOpenURL(url);
}

int HeronOAuth::sendRespMessageToHeronApp(const std::shared_ptr<HeronApiResp>& response) {
    return HeronApiInterface::sendRespMessageToHeronApp(response);
}

std::optional<std::string> HeronOAuth::getHeronAppInstallUrl(std::int32_t platform) {
    return HeronApiInterface::getHeronAppInstallUrl(platform);
}

std::vector<std::string> HeronOAuth::recordedCalls() {
    // The return value is copied while the guard is still held, so the caller gets a snapshot that
    // later calls do not change.
    std::lock_guard guard(record().lock);
    return record().calls;
}

void HeronOAuth::resetForTesting() {
    {
        std::lock_guard guard(record().lock);
        record().calls.clear();
    }
    OpenApi::resetForTesting();
}

// The web login screen has the first claim on a URL, if one has been made; what it declines goes
// to the app-to-app message interface. The session delegate passed there is null when the
// application has released it.
bool HeronOAuth::handleOpenURL(const std::string& url) {
    if (m_loginViewKit && m_loginViewKit->handleOpenURL(url))
        return true;
    return HeronApiInterface::handleOpenURL(url, sessionDelegate());
}

bool HeronOAuth::oldCanhandleOpenURL(const std::string& url) {
    return m_loginViewKit && m_loginViewKit->canHandleOpenURL(url);
}

// ===================================================================
// Creation
// ===================================================================

HeronOAuth::HeronOAuth(Private) {}

// Order matters here: m_appId has to be set before setSessionDelegate(), which registers with
// OpenApi only when there is an app id. When the conversion refuses the id, the bare facade is
// returned rather than null, so callers tell the two apart by appId().
std::shared_ptr<HeronOAuth> HeronOAuth::initWithAppId(const std::optional<std::string>& appId,
                                                      std::weak_ptr<HeronSessionDelegate> delegate) {
    // Private can be named only inside the class, so outside code cannot construct a facade
    // directly, yet make_shared can still reach the public constructor. This keeps facades made
    // here under a shared_ptr, which weak_from_this() and shared_from_this() rely on.
    auto facade = std::make_shared<HeronOAuth>(Private{});
    HXAppidConvert convert;
    if (!convert.InitWithAppId(appId))
        return facade;
    facade->m_appId = convert.GetConnectionAppId();
    facade->setSessionDelegate(delegate);
    facade->m_redirectURI = mainWebHost();
    facade->m_userGetUserInfo = true;
    OpenApi::registerApp(*facade->m_appId, delegate, facade);
    KiteApi::registerKiteConnectAppId(facade->m_appId);
    if (auto plugin = convert.GetMKiteAppId())
        KiteApi::registerPluginWithId(*plugin);
    // The configuration gets the id as the caller wrote it, not the converted m_appId. It is set
    // before requestConfig() so that the request is made with the id in place.
    ConfigManager::GetInstance().setAppid(appId);
    ConfigManager::GetInstance().requestConfig();
    HRDataReport::mhaStart(appId.value_or(""));
    return facade;
}

HeronOAuth::~HeronOAuth() {
    StopNotifyNetWork();
    if (m_request)
        m_request->cancel();
    // Every call still in the table is stopped and forgotten: none answers later.
    std::vector<std::string> keys;
    // The keys are copied first because deleteAPIRequestBySeq() erases from the map, which would
    // invalidate the iterator of a loop running over it. The loop below looks each key up again,
    // so an entry that vanished during an earlier cancel() is simply skipped.
    for (const auto& [key, call] : m_apiRequests)
        keys.push_back(key);
    for (const std::string& key : keys) {
        if (auto entry = m_apiRequests.find(key); entry != m_apiRequests.end() && entry->second)
            entry->second->cancel();
        deleteAPIRequestBySeq(key);
    }
    // A newer facade that registered since stays registered.
    if (m_appId && !OpenApi::registeredFacade())
        OpenApi::clearParam();
    HRWebViewLoadJs::clear();
}

// The delegate is copied into the member first and moved only into the registration. Without an
// app id it is just stored.
void HeronOAuth::setSessionDelegate(std::weak_ptr<HeronSessionDelegate> delegate) {
    m_sessionDelegate = delegate;
    if (m_appId)
        OpenApi::registerApp(*m_appId, std::move(delegate), weak_from_this());
}

std::string HeronOAuth::mainWebHost() {
    // The web login's redirect host and the host the network watch looks at.
    return KiteHosts::mainWebHostName();
}

// ===================================================================
// Session
// ===================================================================

void HeronOAuth::setOpenId(std::optional<std::string> openId) {
    // Clearing the open id changes this facade only; nothing is sent to KiteApi for an empty
    // value.
    m_openId = std::move(openId);
    if (m_openId)
        KiteApi::registerKiteConnectOpenId(m_openId);
}

void HeronOAuth::setEncryToken(std::optional<std::string> token) {
    m_encryToken = std::move(token);
    // The script is loaded with the app id and open id held at this moment, so set the open id
    // first. A later setOpenId() does not load it again.
    if (m_encryToken)
        HRWebViewLoadJs::loadJS(m_appId, m_openId, m_encryToken);
}

bool HeronOAuth::isSessionValid() const {
    // An expiry equal to the current time already counts as expired. A token without an expiry
    // date is not valid either.
    return m_accessToken && m_expirationDate && *m_expirationDate > core::Clock::now();
}

std::string HeronOAuth::getOwnBaseUrl() const {
    return "heron" + m_appId.value_or("(null)") + "://" + m_redirectURI;
}

std::vector<std::string> HeronOAuth::pendingWebLogins() const {
    std::vector<std::string> serials;
    // Serials come out in the map's text order, not in numeric or starting order: "10" is listed
    // before "9".
    for (const auto& [serial, delegate] : m_loginDict)
        serials.push_back(serial);
    return serials;
}

void HeronOAuth::heronDialogLogin(const std::string& token, core::Date expirationDate) {
    m_accessToken = token;
    m_expirationDate = expirationDate;
    HeronParams params;
    // The token is put in explicitly because openUrl() adds it only while the session is valid.
    // With an expiry date already past, the request still carries the token from here.
    params.set("access_token", core::Value(token));
    // The answer comes back to requestDidLoadRawResponse(). The request takes the single m_request
    // slot, so another plain request started before the answer cancels this one.
    requestWithGraphPath("m_me", params, weak_from_this());
}

// For the 27 characters of callback( {"openid":"A"} ); the code takes substr(10, 14), which is
// exactly the 14-character object. At the minimum of 13 characters nothing remains between the
// wrapper parts, and an empty text goes to the parser.
core::Value HeronOAuth::meReply(const core::Bytes& data) {
    std::string text(data.begin(), data.end());
    // "callback( {...} );": the wrapper is 10 characters before the object and 3 after it; a
    // shorter text has no room for it and is read as it stands.
    if (text.rfind("callback", 0) == 0 && text.size() >= 13)
        text = text.substr(10, text.size() - 13);
    return JSONValue(text);
}

void HeronOAuth::requestDidLoadRawResponse(HeronRequest& /*request*/, const core::Bytes& data) {
    // Text that does not parse comes back as a null value, so it takes the same branch as an empty
    // object: heronDidNotLogin(false), with the stored open id left as it was. The session
    // delegate is called directly here, not through this class's heronDidLogin(), so no account is
    // reported.
    const core::Value reply = meReply(data);
    if (reply.isDictionary() && !reply.empty()) {
        setOpenId(reply.get("openid").isString() ? std::optional<std::string>(reply.get("openid").asString())
                                                 : std::nullopt);
        if (auto session = sessionDelegate())
            session->heronDidLogin();
    } else if (auto session = sessionDelegate()) {
        session->heronDidNotLogin(false);
    }
}

// The session is cleared before a delegate is told, so a delegate that asks isSessionValid() in
// its callback gets false. Requests in flight and waiting web logins are not touched.
void HeronOAuth::logout(const std::shared_ptr<HeronSessionDelegate>& delegate) {
    m_accessToken.reset();
    m_openId.reset();
    m_expirationDate.reset();
    m_permissions.clear();
    if (auto session = sessionDelegate(); session && session->implementsHeronDidLogout())
        session->heronDidLogout();
    else if (delegate && delegate->implementsHeronDidLogout())
        delegate->heronDidLogout();
}

// ===================================================================
// Login
// ===================================================================

bool HeronOAuth::authorize(const std::vector<std::string>& permissions, bool inSafari) {
    return authorize(permissions, std::nullopt, inSafari);
}

bool HeronOAuth::authorize(const std::vector<std::string>& permissions,
                           const std::optional<std::string>& localAppId, bool inSafari) {
    // These fields describe the login being attempted and are written before its outcome is known;
    // a failed login does not restore the earlier values.
    m_localAppId = localAppId;
    m_permissions = permissions;
    m_userNick.reset();
    return authorizeWithPermissions(m_permissions, core::Value(),
                                    std::make_shared<OwnLogin>(weak_from_this()), inSafari);
}

// The result says whether a login was started, not whether the user logged in; the outcome arrives
// later through the delegate. The permissions are taken by value because the delegate may replace
// the whole list before either route sees it.
bool HeronOAuth::authorizeWithPermissions(std::vector<std::string> permissions,
                                          const core::Value& extraParams,
                                          std::shared_ptr<HeronLoginDelegate> delegate, bool inSafari) {
    if (delegate)
        if (auto replacement = delegate->getAuthorizedPermissions(permissions, extraParams))
            permissions = std::move(*replacement);

    bool firstCall = false;
    const core::Value& schema =
        ConfigManager::GetInstance().config()[ConfigManager::kCommonSSOKitezoneSchema];
    if (schema.isString() && ui::Application::shared().canOpenURL(schema.asString() + "://sdk"))
        firstCall = true;

    // The delegate is passed without a move because the web route below still needs it when this
    // hand-over is refused.
    if (OpenApi::authorizeWithPermission(permissions, delegate, firstCall)) {
        HRDataReport::reportData(0, core::Value(kAppLoginReportAction), m_appId);
        return true;
    }
    // The report action set by incrAuthWithPermissions() belongs to the application route, so it
    // is removed before going on to the web. Other delegate types fail the cast and are left
    // alone.
    if (auto incremental = std::dynamic_pointer_cast<HeronIncrAuthLogic>(delegate))
        incremental->setReportAction(std::nullopt);
    return authorizeWithHeronAppAuthInSafari(inSafari, permissions, extraParams, std::move(delegate));
}

// The checks run from cheapest to most visible: URL scheme, network, screen, and only then opening
// the page. A missing scheme is shown to the user as an alert and is not reported to the delegate.
bool HeronOAuth::authorizeWithHeronAppAuthInSafari(bool /*inSafari*/,
                                                   const std::vector<std::string>& permissions,
                                                   const core::Value& extraParams,
                                                   std::shared_ptr<HeronLoginDelegate> delegate) {
    if (!HrApiTool::isRegistSchemeInfoPlistFile("heron" + m_appId.value_or(""))) {
        ui::AlertView::create(kConfigAlertTitle, kConfigAlertMessage, weak_from_this(), kAlertButton)->show();
        return false;
    }
    if (!StartNotifyNetWork()) {
        if (delegate)
            delegate->heronDidNotNetWork();
        return false;
    }
    if (m_loginViewKit) {
        // An existing screen is reused for the next login, so what the previous one left must be
        // cleared before the new app data is set. Otherwise the registered maker builds the screen
        // with this facade as its listener.
        m_loginViewKit->clearData();
        m_loginViewKit->setAuthorData(m_appId.value_or(""), m_redirectURI, permissions);
    } else if (const auto& maker = HeronWebLoginKit::maker()) {
        m_loginViewKit = maker(m_appId.value_or(""), m_redirectURI, permissions,
                               std::static_pointer_cast<HeronWebLoginKit::Listener>(shared_from_this()));
    }
    if (!m_loginViewKit) {
        // No web login screen in this build: nothing to show.
        StopNotifyNetWork();
        return false;
    }
    // The serial links the screen's later outcome to this login. It is set before opening, so the
    // screen already holds it when it runs.
    const std::string serial = std::to_string(APIBase::getApiBaseSeq());
    m_loginViewKit->setSerial(serial);
    m_loginViewKit->setNewloginDelegate(delegate);
    m_loginViewKit->setExtraParams(extraParams);
    const bool opened = m_loginViewKit->openWithExtraParams(extraParams);
    // The login becomes pending only once the screen has opened; a failed opening leaves no entry
    // that would wait for an outcome.
    if (opened && delegate)
        m_loginDict[serial] = std::move(delegate);
    return opened;
}

// Needs a non-empty token but does not check its expiry. Unlike reauthorizeWithPermissions() it
// leaves m_permissions unchanged; the extra permissions travel only with this login.
bool HeronOAuth::incrAuthWithPermissions(const std::vector<std::string>& permissions) {
    if (permissions.empty() || !m_accessToken || m_accessToken->empty())
        return false;
    auto logic = std::make_shared<HeronIncrAuthLogic>(weak_from_this());
    logic->setReportAction(std::string(kIncrAuthReportAction));
    core::Value extra = core::Value::dictionary();
    extra.set("isadd", core::Value("1"));
    extra.set("access_token", core::Value(*m_accessToken));
    return authorizeWithPermissions(permissions, extra, logic, false);
}

bool HeronOAuth::reauthorizeWithPermissions(const std::vector<std::string>& permissions) {
    m_permissions = permissions;
    m_userNick.reset();
    return authorizeWithPermissions(permissions, core::Value(),
                                    std::make_shared<HeronIncrAuthLogic>(weak_from_this()), false);
}

// ===================================================================
// Outcomes
// ===================================================================

void HeronOAuth::heronDidLogin() {
    if (auto session = sessionDelegate())
        session->heronDidLogin();
    // The open id is read after the session delegate has run, so a delegate that logs out in its
    // callback prevents the account report.
    if (m_openId && !m_openId->empty())
        HRDataReport::mhaSetAccount(*m_openId);
}

void HeronOAuth::heronDidNotLogin(bool cancelled) {
    if (auto session = sessionDelegate())
        session->heronDidNotLogin(cancelled);
}

void HeronOAuth::heronDidNotNetWork() {
    if (auto session = sessionDelegate())
        session->heronDidNotNetWork();
}

void HeronOAuth::heronDidUpdate() {
    if (auto session = sessionDelegate())
        session->heronDidUpdate(*this);
}

void HeronOAuth::heronFailedUpdate(int reason) {
    if (auto session = sessionDelegate())
        session->heronFailedUpdate(reason);
}

// The answer defaults to true: for an empty list, without a session delegate, for a delegate that
// does not implement heronDidUpdate, and for one that gives no answer. Only an explicit false from
// the delegate turns it off.
bool HeronOAuth::heronNeedPerformIncrAuth(const std::vector<std::string>& permissions) {
    auto session = sessionDelegate();
    if (permissions.empty() || !session || !session->implementsHeronDidUpdate())
        return true;
    return session->heronNeedPerformIncrAuth(*this, permissions).value_or(true);
}

bool HeronOAuth::heronNeedPerformReAuth() {
    auto session = sessionDelegate();
    if (!session || !session->implementsHeronDidUpdate())
        return true;
    return session->heronNeedPerformReAuth(*this).value_or(true);
}

void HeronOAuth::loginViewKitDidSucceedLogin(HeronWebLoginKit& kit,
                                             const std::optional<std::string>& serial) {
    StopNotifyNetWork();
    // An outcome from a screen other than the current one is ignored, and the waiting entry stays
    // in the table.
    if (!serial || &kit != m_loginViewKit.get())
        return;
    auto entry = m_loginDict.find(*serial);
    if (entry == m_loginDict.end())
        return;
    // The local copy keeps the delegate alive once its entry is erased. Erasing before the
    // callback means a repeated outcome with the same serial finds nothing, and the delegate may
    // start a new login from inside its callback.
    std::shared_ptr<HeronLoginDelegate> delegate = entry->second;
    m_loginDict.erase(entry);
    // Token, expiry and open id are stored before the delegate hears of the login, so its callback
    // already sees the complete session.
    m_accessToken = kit.accessToken();
    m_expirationDate = kit.expirationDate();
    const std::optional<std::string> openId = kit.openId();
    if (openId && !openId->empty()) {
        setOpenId(openId);
        delegate->heronDidLogin();
    }
}

void HeronOAuth::loginViewKitDidFailuredWithError(HeronWebLoginKit& kit,
                                                  const std::optional<core::Error>& error,
                                                  const std::optional<std::string>& serial) {
    StopNotifyNetWork();
    if (!serial)
        return;
    auto entry = m_loginDict.find(*serial);
    if (entry == m_loginDict.end())
        return;
    std::shared_ptr<HeronLoginDelegate> delegate = entry->second; // alive to the end of this handling
    m_loginDict.erase(entry);
    // Here the entry is removed before the screen is compared, in contrast to the success path. A
    // failure from a replaced screen therefore ends the waiting login without a callback.
    if (&kit != m_loginViewKit.get())
        return;
    // No error object means the user cancelled, reported as true. The no-connection code gives
    // heronDidNotNetWork() and an alert, and other errors give heronDidNotLogin(false).
    if (!error) {
        delegate->heronDidNotLogin(true);
    } else if (error->code == kNoConnectionErrorCode) {
        delegate->heronDidNotNetWork();
        showNetworkAlert();
    } else {
        delegate->heronDidNotLogin(false);
    }
}

// ===================================================================
// The call table and plain requests
// ===================================================================

std::string HeronOAuth::keepAPIRequest(std::shared_ptr<APIBase> call) {
    if (!call)
        return {};
    // The key is made before the call is moved into the table, since the pointer is empty
    // afterwards. A call with a number already in use replaces the earlier entry; a null call
    // gives an empty key and no entry.
    std::string key = std::to_string(call->seq());
    m_apiRequests[key] = std::move(call);
    return key;
}

void HeronOAuth::deleteAPIRequestBySeq(const std::string& key) {
    auto entry = m_apiRequests.find(key);
    if (entry == m_apiRequests.end())
        return;
    // Moving the call out keeps it alive after the erase, so its cgi request can still be
    // unlinked. An unknown key was already turned away above, which lets callers delete the same
    // key twice.
    std::shared_ptr<APIBase> call = std::move(entry->second);
    m_apiRequests.erase(entry);
    if (call && call->cgiRequest()) {
        call->cgiRequest()->setRequestKey(std::nullopt);
        call->cgiRequest()->setHeronOAuth({});
    }
}

void HeronOAuth::cancelWithRequestKey(const std::string& key) {
    auto entry = m_apiRequests.find(key);
    if (entry == m_apiRequests.end())
        return;
    if (std::shared_ptr<APIBase> call = entry->second) {
        // Target and delegate are detached before cancel(), so whatever the cancellation reports
        // cannot reach them. The local pointer keeps the call alive even if its entry disappears
        // meanwhile, and the deletion below then does nothing.
        call->setTarget({});
        call->setDelegate({});
        call->cancel();
    }
    deleteAPIRequestBySeq(key);
}

// Writes into the caller's params, so the added keys remain there after the call. A token the
// caller set is overwritten when the session is valid and kept when it is not.
std::shared_ptr<HeronRequest> HeronOAuth::openUrl(const std::string& url, HeronParams& params,
                                                  const std::string& httpMethod,
                                                  std::weak_ptr<HeronRequestDelegate> delegate) {
    params.set("format", core::Value("json"));
    params.set("oauth_consumer_key", m_appId ? core::Value(*m_appId) : core::Value());
    if (isSessionValid())
        params.set("access_token", core::Value(*m_accessToken));
    if (isOpenIdValid())
        params.set("openid", core::Value(*m_openId));
    // The previous plain request is cancelled before its slot is reused, even if its caller still
    // holds the returned pointer.
    if (m_request)
        m_request->cancel();
    m_request = HeronRequest::getRequestWithParams(params, httpMethod, std::move(delegate), url);
    m_request->connect();
    return m_request;
}

std::shared_ptr<HeronRequest> HeronOAuth::requestWithParams(HeronParams& params,
                                                            std::weak_ptr<HeronRequestDelegate> delegate) {
    // The method name becomes part of the URL path, so it is taken out of the parameters. When it
    // is missing or not text, params stay unchanged and null is returned.
    const core::Value method = params.value("method");
    if (!method.isString())
        return nullptr;
    params.remove("method");
    return requestWithMethodName(method.asString(), params, "GET", std::move(delegate));
}

std::shared_ptr<HeronRequest>
HeronOAuth::requestWithMethodName(const std::string& methodName, HeronParams& params,
                                  const std::string& httpMethod,
                                  std::weak_ptr<HeronRequestDelegate> delegate) {
    return openUrl(KiteHosts::openAPIBase() + methodName, params, httpMethod, std::move(delegate));
}

std::shared_ptr<HeronRequest> HeronOAuth::requestWithGraphPath(const std::string& graphPath,
                                                               std::weak_ptr<HeronRequestDelegate> delegate) {
    HeronParams params;
    return requestWithGraphPath(graphPath, params, "GET", std::move(delegate));
}

std::shared_ptr<HeronRequest> HeronOAuth::requestWithGraphPath(const std::string& graphPath,
                                                               HeronParams& params,
                                                               std::weak_ptr<HeronRequestDelegate> delegate) {
    return requestWithGraphPath(graphPath, params, "GET", std::move(delegate));
}

std::shared_ptr<HeronRequest> HeronOAuth::requestWithGraphPath(const std::string& graphPath,
                                                               HeronParams& params,
                                                               const std::string& httpMethod,
                                                               std::weak_ptr<HeronRequestDelegate> delegate) {
    // The path "m_me" becomes the API base followed by "oauth2.0/m_me". The base is joined without
    // a separator, so it has to end with a slash itself.
    return openUrl(KiteHosts::openAPIBase() + "oauth2.0/" + graphPath, params, httpMethod,
                   std::move(delegate));
}

// ===================================================================
// Network watch
// ===================================================================

bool HeronOAuth::hostReachable() const {
    // Without a watched host the answer is false as well. That is why onTimer() and
    // reachabilityChanged() test m_reachHost first: otherwise a missing host would be shown as a
    // network failure.
    return m_reachHost && m_reachHost->currentReachabilityStatus() != NotReachable;
}

void HeronOAuth::showNetworkAlert() {
    ui::AlertView::create(kNetworkAlertTitle, kNetworkAlertMessage, weak_from_this(), kAlertButton)->show();
}

bool HeronOAuth::StartNotifyNetWork() {
    // Ending an earlier watch first prevents two timers or two observers from running for the same
    // facade.
    StopNotifyNetWork();
    m_reachHost = HROSDKReachability::reachabilityWithHostName(mainWebHost());
    // The session delegate is told at once when the host cannot be reached, and neither timer nor
    // observer is created.
    if (!hostReachable()) {
        if (auto session = sessionDelegate())
            session->heronDidNotNetWork();
        return false;
    }
    // Timer and observer are bound to a weak reference, so a running watch does not keep the
    // facade alive. The observer is tied to this one reachability object and does not react to
    // changes of others.
    std::weak_ptr<HeronOAuth> weak = weak_from_this();
    m_timer = core::Timer::scheduledRepeating(1.0, core::boundTo(weak)(&HeronOAuth::onTimer));
    m_reachObserver = core::NotificationCenter::defaultCenter().addObserver(
        kHROSDKReachabilityChangedNotification, m_reachHost.get(),
        core::boundTo(weak)(&HeronOAuth::reachabilityChanged));
    return m_reachHost->startNotifier();
}

// Can be called at any point, also twice in a row or with no watch running, since both members are
// tested and then emptied. Starting a watch, a login's outcome and the destructor rely on that.
void HeronOAuth::StopNotifyNetWork() {
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    if (m_reachObserver)
        core::NotificationCenter::defaultCenter().removeObserver(m_reachObserver);
    m_reachObserver.reset();
}

void HeronOAuth::onTimer() {
    if (m_reachHost && !hostReachable())
        showNetworkAlert();
}

void HeronOAuth::reachabilityChanged() {
    if (m_reachHost && !hostReachable()) {
        // The watch ends before the alert is shown, so the repeating timer does not raise further
        // alerts for the same loss. The login itself goes on waiting in m_loginDict.
        StopNotifyNetWork();
        showNetworkAlert();
    }
}

// ===================================================================
// Helpers
// ===================================================================

core::Value HeronOAuth::parseURLParams(const std::string& query) {
    return URLTools::parseQueryParams(query);
}

// Absent text and text that does not parse both give a null value, so callers test the type of the
// result instead of handling an error.
core::Value HeronOAuth::JSONValue(const std::optional<std::string>& text) {
    if (!text)
        return {};
    HROSDKJSON parser;
    return parser.objectWithString(std::string_view(*text)).value_or(core::Value());
}

std::optional<std::string>
HeronOAuth::stringByHROSDKReplacingHtmlEscapes(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::string result = *text;
    // The two-character sequence backslash and n must be replaced before "&#92;" is decoded. The
    // input &#92;n thus ends as a backslash followed by n; in the opposite order it would turn
    // into a line break.
    replaceAll(result, "\\n", "\n");
    replaceAll(result, "&#92;", "\\");
    replaceAll(result, "&#39;", "'");
    replaceAll(result, "&quot;", "\"");
    replaceAll(result, "&lt;", "<");
    replaceAll(result, "&gt;", ">");
    return result;
}

} // namespace lirvo
