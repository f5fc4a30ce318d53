/*
 * Connects this app with the Robin app: registers the app key, sends requests and answers, and
 * takes in the URLs that come back. Sending leads to openAppWithTransferObject(), which validates,
 * writes the pasteboard and picks a route by the Robin version found: Robin itself, a web page, a
 * locally made answer or an install offer. Receiving starts in handleOpenURL(), which reads the
 * object the URL names, validates it and informs the delegate. Both share one process-wide state,
 * so a key must be registered before sending. The rest calls the vendor's web API and handles URL
 * queries.
 */
#include "social/RobinSDK.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "core/Settings.h"
#include "core/ThreadCheck.h"
#include "core/Url.h"
#include "device/Pasteboard.h"
#include "foundation/http/HTTPRequest.h"
#include "social/InstallRobinAppAlert.h"
#include "social/RBAuthorizeRequest.h"
#include "social/RBAuthorizeWebView.h"
#include "social/RBBaseRequest.h"
#include "social/RBBaseResponse.h"
#include "social/RobinSDK3rdApp.h"
#include "social/URLArguments.h"
#include "ui/Application.h"
#include "ui/DelayedPerform.h"

#include <cctype>
#include <map>

namespace lirvo {

namespace {

struct RobinSDKState {
    // Empty until registerAppWithAppKey() is called; while empty, openAppWithTransferObject()
    // refuses to send.
    std::optional<std::string> appKey;
    bool debug{false};
    // Used from system 7 on, where the answer overwrites the request on the general pasteboard.
    std::map<std::string, core::Value> requestUserInfo; // request identity -> its userInfo
    // Held here so that the offer outlives the call that shows it; made once and then reused.
    std::shared_ptr<InstallRobinAppAlert> installOffer;
};

// A function-local static is built on first use, whatever the start-up order. It has no lock; the
// sending and receiving entry points assert the main thread instead.
RobinSDKState& robinState() {
    static RobinSDKState values;
    return values;
}

void debugLog(const std::string& line) {
    if (robinState().debug)
        core::Log::line(line);
}

std::string lower(std::string text) {
    // Changes bytes one for one, so a position found in the result is valid in the original too;
    // queryValueWithName() relies on that.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text of a parameter value as it goes into a URL.
std::string valueText(const core::Value& value) {
    // Values that are not text, such as numbers, go in as their description.
    return value.isString() ? value.asString() : value.description();
}

// A GET to the vendor's web API: each value escaped as a URL argument, the
// pairs in the order given, a 5-second time-out and no local cache. The
// answer reaches the delegate on the main thread, where the engine delivers.
void sendGet(const std::string& host, const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& query,
             std::weak_ptr<RobinSDKRequestDelegate> delegate) {
    // The first pair is joined with "?" and later ones with "&": a=1 and b=2 give "?a=1&b=2". Only
    // the values are escaped, so the names must already be fit for a URL.
    std::string url = host + path;
    for (std::size_t i = 0; i < query.size(); ++i)
        url += (i ? "&" : "?") + query[i].first + "=" +
               url_arguments::url_stringByEscapingForURLArgument(query[i].second);
    std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(std::string_view(url));
    request->setTimeOutSeconds(RobinSDK::kRequestTimeOutSeconds);
    // The request stores the blocks below; a strong reference inside them would make it keep
    // itself alive.
    std::weak_ptr<HTTPRequest> weakRequest = request;
    auto finished = [weakRequest, delegate] {
        std::shared_ptr<HTTPRequest> done = weakRequest.lock();
        if (!done)
            return;
        const std::optional<std::string> body = done->responseString();
        core::Log::line("Response: " + body.value_or("(null)"));
        // A receiver that has gone away meanwhile is simply not told.
        if (auto receiver = delegate.lock())
            receiver->didReceiveRobinSDKResponse(body, done->error());
    };
    // One block serves success and failure; the delegate tells them apart by the error passed
    // along.
    request->setCompletionBlock(finished);
    request->setFailedBlock(finished);
    request->startAsynchronous();
}

} // namespace

// ===================================================================
// Registration
// ===================================================================

bool RobinSDK::registerApp(const std::optional<std::string>& appKey) {
    return registerAppWithAppKey(appKey);
}

bool RobinSDK::registerAppWithAppKey(const std::optional<std::string>& appKey) {
    if (!appKey) {
        debugLog("RobinSDK registerApp error : appKey不能为空");
        return false;
    }
    // Stored before the pasteboard is touched and kept even if that step returns false, so sending
    // depends on the key alone.
    robinState().appKey = appKey;
    return registerAppWithApp(*RobinSDK3rdApp::currentApp());
}

// Enters the app in a shared list, one item per app key. The named pasteboard is asked for
// directly, not through RBDataTransferObject::pasteboardWithName(), so the list does not move to
// the general one from system 7 on.
bool RobinSDK::registerAppWithApp(const RobinSDK3rdApp& app) {
    core::ThreadCheck::assertMainThread();
    if (!app.appKey)
        return false;
    std::shared_ptr<device::Pasteboard> board =
        device::Pasteboard::pasteboardWithName(kRegisteredAppsPasteboardName, true);
    std::optional<core::Bytes> entry = RBDataTransferObject::archive(RobinSDK3rdApp::dictionaryWithApp(app));
    if (!board || !entry)
        return false;
    board->setPersistent(true);
    std::vector<device::PasteboardItem> items = board->items();
    bool replaced = false;
    // Counts down with an unsigned index: three items give 2, 1, 0, and an empty list skips the
    // loop. An item belongs to this app when the type of its first entry is the app key.
    for (std::size_t i = items.size(); i-- > 0;) {
        if (!items[i].empty() && items[i].front().first == *app.appKey) {
            items[i] = {{*app.appKey, *entry}};
            replaced = true;
            break;
        }
    }
    // A new app goes to the front; the items of other apps are kept in their order.
    if (!replaced)
        items.insert(items.begin(), device::PasteboardItem{{*app.appKey, *entry}});
    board->setItems(std::move(items));
    return true;
}

const std::optional<std::string>& RobinSDK::registeredAppKey() {
    return robinState().appKey;
}

// ===================================================================
// The Robin app
// ===================================================================

bool RobinSDK::isRobinAppInstalled() {
    return ui::Application::shared().canOpenURL(kInstalledScheme);
}

bool RobinSDK::openRobinApp() {
    return ui::Application::shared().openURL(kInstalledScheme);
}

// Looked up at each call, with the built-in page as the fallback.
std::string RobinSDK::getRobinAppInstallUrl() {
    return core::Settings::string(kStorePageSetting, kDefaultStorePage);
}

std::string RobinSDK::robinAppDownloadPage() {
    return core::Settings::string(kDownloadPageSetting, kDefaultDownloadPage);
}

std::string RobinSDK::robinAppBundleId() {
    return core::Settings::string(kBundleIdSetting, kDefaultBundleId);
}

// Robin is not asked for its version; it is inferred from the URL schemes that can be opened. The
// interface scheme is tried first, because a Robin that takes it may answer to the plain scheme as
// well and would then pass for "1.0".
std::optional<std::string> RobinSDK::getRobinAppSupportMaxSDKVersion() {
    if (ui::Application::shared().canOpenURL(kInterfaceScheme))
        return std::string("2.1");
    if (isRobinAppInstalled())
        return std::string("1.0");
    return std::nullopt;
}

void RobinSDK::enableDebugMode(bool enabled) {
    robinState().debug = enabled;
}

bool RobinSDK::isDebugMode() {
    return robinState().debug;
}

std::string RobinSDK::hashKey() {
    return core::Settings::string(kHashKeySetting, kDefaultHashKey);
}

std::string RobinSDK::webAuthorizeHost() {
    return core::Settings::string(kOpenPlatformHostSetting, kDefaultOpenPlatformHost);
}

std::string RobinSDK::webAuthorizeURL() {
    return webAuthorizeHost() + kWebAuthorizePath;
}

// ===================================================================
// Sending
// ===================================================================

bool RobinSDK::sendRequest(const std::shared_ptr<RBBaseRequest>& request) {
    if (!request)
        return false;
    // Kept before sending, since the answer will replace this request on the general pasteboard.
    // Below system 7 the request has its own pasteboard and its user info can be read back from
    // there.
    if (!RBDataTransferObject::canAccessPrivatePasteboard() && !request->heldUserInfo().isNull())
        robinState().requestUserInfo[request->requestID()] = request->heldUserInfo();
    request->app = RobinSDK3rdApp::currentApp();
    return openAppWithTransferObject(request);
}

bool RobinSDK::sendResponse(const std::shared_ptr<RBBaseResponse>& response) {
    if (!response)
        return false;
    response->app = RobinSDK3rdApp::currentApp();
    return openAppWithTransferObject(response);
}

// Checks come first, then the pasteboard, then the route. The result tells whether the object was
// passed on to some route, not whether Robin accepted it; that is learned from the answer.
bool RobinSDK::openAppWithTransferObject(const std::shared_ptr<RBDataTransferObject>& object) {
    core::ThreadCheck::assertMainThread();
    if (!object)
        return false;
    const std::string name = object->className();
    if (!robinState().appKey) {
        debugLog("RobinSDK send " + name +
                 " error : 尚未注册第三方应用，请先调用 [RobinSDK registerApp:] 方法注册");
        return false;
    }
    if (std::optional<std::string> failure = object->validateBeforeSend()) {
        debugLog("RobinSDK send " + name + " error : " + *failure);
        return false;
    }
    // sendRequest() and sendResponse() fill this in; the test is for objects handed over directly.
    if (!object->app) {
        debugLog("RobinSDK send " + name + " error : object.app 不能为空");
        return false;
    }
    // Must precede the opening of Robin: the URL carries only the identity, and Robin looks for
    // the content on the pasteboard.
    if (!object->writeToPasteboard())
        return false;
    // A null result is the type test: request is null for an answer, and authorize is null for all
    // but an authorisation.
    auto request = std::dynamic_pointer_cast<RBBaseRequest>(object);
    auto authorize = std::dynamic_pointer_cast<RBAuthorizeRequest>(object);
    // Authorisation is the one request with a way around a missing or old Robin, which is why it
    // is tested first in both cases below.
    auto authorizeOnTheWeb = [&] {
        RBAuthorizeWebView::create(authorize)->show();
        return true;
    };
    const std::optional<std::string> version = getRobinAppSupportMaxSDKVersion();
    // With the values returned above this means "2.1", a Robin that takes the interface scheme.
    if (version && *version != "1.0") {
        debugLog("RobinSDK sending " + name + " bundleID=(" + object->app->bundleID.value_or("(null)") + ")");
        return ui::Application::shared().openURL(object->openRobinAppScheme());
    }
    if (version) {
        debugLog("RobinSDK 当前知更客户端不支持新版RobinSDK");
        if (authorize)
            return authorizeOnTheWeb();
        if (request) {
            // Robin cannot answer, so the answer is made here. It carries the request's identity,
            // and the app learns of the refusal in the same way as of a real answer.
            std::shared_ptr<RBBaseResponse> response = request->makeAssociatedResponse();
            response->statusCode = RBBaseResponse::kUnsupported;
            response->requestID = request->requestID();
            directlySendResponseToCurrentApp(response);
        }
        return true;
    }
    debugLog("RobinSDK send " + name + " : 尚未安装知更客户端程序");
    if (authorize)
        return authorizeOnTheWeb();
    // Callers that clear this flag get false and no question to the user.
    if (!object->shouldOpenRobinAppInstallPageIfNotInstalled)
        return false;
    debugLog("RobinSDK 将询问是否打开知更客户端程序的安装页面");
    if (!robinState().installOffer)
        robinState().installOffer = std::make_shared<InstallRobinAppAlert>();
    robinState().installOffer->alertWithTransferObject(object);
    return true;
}

// Until a key is registered the bare prefix is returned, and handleOpenURL() then matches on that
// alone.
std::string RobinSDK::callbackSchemePrefix() {
    if (!robinState().appKey)
        return RobinSDK3rdApp::kCallbackSchemePrefix;
    return RobinSDK3rdApp::callbackSchemeWithAppKey(*robinState().appKey);
}

// Plays Robin's part: the answer goes onto the pasteboard and the app's own delegate gets the URL
// form that handleOpenURL() takes. validateBeforeSend() is left out on purpose of direction:
// answers such as RBSendMessageToRobinResponse may only be received, and it would refuse them.
void RobinSDK::directlySendResponseToCurrentApp(const std::shared_ptr<RBBaseResponse>& response) {
    core::ThreadCheck::assertMainThread();
    if (!response)
        return;
    response->app = RobinSDK3rdApp::currentApp();
    if (!response->writeToPasteboard())
        return;
    const std::string url = response->open3rdAppSchemeWithAppKey(response->app->appKey.value_or(""));
    const std::string source = robinAppBundleId();
    // Deferred to the run loop, so the sending call returns before its answer arrives. URL and
    // source are copied into the block because the locals are gone by then.
    core::RunLoop::main().perform([url, source] {
        ui::Application& app = ui::Application::shared();
        if (std::shared_ptr<ui::ApplicationDelegate> delegate = app.delegate())
            delegate->openURL(app, url, source, core::Value());
    });
}

void RobinSDK::didReceiveUnSupportedRequest(const std::shared_ptr<RBBaseRequest>& request) {
    if (!request)
        return;
    auto response = std::make_shared<RBBaseResponse>();
    response->statusCode = RBBaseResponse::kUnsupported;
    response->app = request->app;
    ui::DelayedPerform::performAfterDelay(std::weak_ptr<const void>(response),
                                          "didReceiveUnSupportedRequest:", kUnsupportedAnswerDelaySeconds,
                                          [response] { openAppWithTransferObject(response); });
}

void RobinSDK::didReceiveAuthorizeResponse(const std::shared_ptr<RBBaseResponse>& response,
                                           RBAuthorizeWebView* webView) {
    // The view goes before the answer is delivered; null is allowed when no view is involved.
    if (webView)
        webView->hide();
    directlySendResponseToCurrentApp(response);
}

// Hands out an entry once: a second call with the same identity gets an empty value, as does an
// unknown one.
core::Value RobinSDK::takeCachedRequestUserInfo(const std::string& requestID) {
    auto found = robinState().requestUserInfo.find(requestID);
    if (found == robinState().requestUserInfo.end())
        return {};
    // Copied first, because erasing destroys the stored value.
    core::Value userInfo = found->second;
    robinState().requestUserInfo.erase(found);
    return userInfo;
}

// ===================================================================
// Receiving
// ===================================================================

bool RobinSDK::handleOpenURL(const std::string& url, const std::shared_ptr<RobinSDKDelegate>& delegate) {
    core::ThreadCheck::assertMainThread();
    debugLog("RobinSDK handleOpenURL " + url);
    // rfind with position 0 tests the start of the text alone and does not search further.
    if (url.rfind(callbackSchemePrefix(), 0) != 0)
        return false;
    const std::optional<std::string> id = queryValueWithName("id", url);
    const std::string version = queryValueWithName("sdkversion", url).value_or("2.1");
    if (!id)
        return true;
    const std::optional<core::Url> parsed = core::Url::parse(url);
    const std::string host = parsed ? parsed->host() : std::string();
    if (host == RBBaseRequest::kTransferType) {
        std::shared_ptr<RBBaseRequest> request = RBBaseRequest::objectFromPasteboardWithID(*id, version);
        if (!request)
            return true;
        // A request that fails the checks does not reach the delegate.
        if (std::optional<std::string> failure = request->validateAfterReceive()) {
            debugLog("RobinSDK didReceiveUnSupportedRequest error : " + *failure + " (" +
                     request->className() + ")");
            didReceiveUnSupportedRequest(request);
        } else {
            debugLog("RobinSDK didReceiveRobinRequest " + request->className());
            if (delegate)
                delegate->didReceiveRobinRequest(request);
        }
        // The request's pasteboard stays, since the user info for the answer is read from it
        // later; removing the answer removes it as well.
        return true;
    }
    if (host == RBBaseResponse::kTransferType) {
        std::shared_ptr<RBBaseResponse> response = RBBaseResponse::objectFromPasteboardWithID(*id, version);
        if (!response)
            return true;
        if (std::optional<std::string> failure = response->validateAfterReceive()) {
            debugLog("RobinSDK didReceiveUnSupportedResponse error : " + *failure + " (" +
                     response->className() + ")");
            didReceiveUnSupportedResponse(response);
        } else {
            debugLog("RobinSDK didReceiveRobinResponse " + response->className());
            if (delegate)
                delegate->didReceiveRobinResponse(response);
        }
        // Comes after the delegate call, because userInfo() may still read from the pasteboard
        // during it. Answers that failed the checks are cleared away too.
        response->removeFromPasteboard();
        return true;
    }
    return true;
}

// ===================================================================
// The vendor's web API
// ===================================================================

void RobinSDK::logOutWithToken(const std::string& token, std::weak_ptr<RobinSDKRequestDelegate> delegate) {
    sendGet(core::Settings::string(kApiHostSetting, kDefaultApiHost), kRevokePath, {{"access_token", token}},
            std::move(delegate));
}

void RobinSDK::inviteFriend(const std::string& text, const std::string& uid, const std::string& token,
                            std::weak_ptr<RobinSDKRequestDelegate> delegate) {
    // Sent under two names below; without a registered key both are empty.
    const std::string key = robinState().appKey.value_or("");
    // The path only: the query holds the user's access token.
    core::Log::line(std::string("RobinSDK invite ") + kInvitePath);
    sendGet(core::Settings::string(kMobileApiHostSetting, kDefaultMobileApiHost), kInvitePath,
            {{"text", text},
             {"uid", uid},
             {"access_token", token},
             {"appkey", key},
             {"source", key},
             {"package", core::Bundle::identifier()},
             {"sign", hashKey()}},
            std::move(delegate));
}

// ===================================================================
// URL helpers
// ===================================================================

std::optional<std::string> RobinSDK::queryValueWithName(const std::string& name,
                                                        const std::string& urlString) {
    std::string key = name;
    // The name may be given with or without its "=".
    if (key.empty() || key.back() != '=')
        key += '=';
    // Upper and lower case are treated alike, but the value is cut from the original text and
    // keeps its case.
    const std::size_t at = lower(urlString).find(lower(key));
    if (at == std::string::npos)
        return std::nullopt;
    // The name has to begin a parameter: in "?uid=5" the "id=" follows a "u", so asking for "id"
    // gives none.
    if (at > 0) {
        const char before = urlString[at - 1];
        if (before != '?' && before != '&' && before != '#')
            return std::nullopt;
    }
    const std::size_t start = at + key.size();
    const std::size_t end = urlString.find_first_of("&#", start);
    return core::Url::percentUnescape(std::string_view(urlString).substr(
        start, end == std::string::npos ? std::string::npos : end - start));
}

std::optional<std::string> RobinSDK::serializeURLString(const std::optional<std::string>& urlString,
                                                        const core::Value& params) {
    if (!urlString)
        return std::nullopt;
    std::string base = *urlString;
    std::optional<std::string> fragment;
    // Parameters belong before the fragment, so it is cut off here and put back at the end:
    // "page?x=1#top" with y=2 becomes "page?x=1&y=2#top".
    if (const std::size_t hash = base.find('#'); hash != std::string::npos) {
        fragment = base.substr(hash + 1);
        base.resize(hash);
    }
    base += base.find('?') != std::string::npos ? "&" : "?";
    bool first = true;
    if (params.isDictionary()) {
        for (const auto& [key, value] : params.entries()) {
            base += (first ? "" : "&") + key + "=" +
                    url_arguments::url_stringByEscapingForURLArgument(valueText(value));
            first = false;
        }
    }
    if (fragment)
        base += "#" + *fragment;
    return base;
}

core::Value RobinSDK::queryDictionaryOfURLQuery(const std::string& query) {
    core::Value dictionary = core::Value::dictionary();
    std::size_t start = 0;
    // The "<=" lets the piece after a trailing separator be looked at too; start then moves past
    // the end and the loop stops. An empty query gives one empty piece and so an empty dictionary.
    while (start <= query.size()) {
        std::size_t end = query.find_first_of("&;", start);
        if (end == std::string::npos)
            end = query.size();
        const std::string piece = query.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        // Takes pieces with exactly one "=": of "a=1;b&c=2=3" only a=1 is kept.
        if (equals != std::string::npos && piece.find('=', equals + 1) == std::string::npos) {
            std::optional<std::string> key = core::Url::percentUnescape(piece.substr(0, equals));
            std::optional<std::string> value = core::Url::percentUnescape(piece.substr(equals + 1));
            // A pair whose name or value cannot be unescaped is left out; a repeated name keeps
            // its last value.
            if (key && value)
                dictionary.set(*key, *value);
        }
        start = end + 1;
    }
    return dictionary;
}

void RobinSDK::resetForTesting() {
    // Drops the key, the debug flag, the kept user infos and the install offer together, so a new
    // field in the state is reset without a change here.
    robinState() = RobinSDKState{};
}

} // namespace lirvo
