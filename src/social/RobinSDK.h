#pragma once

#include "core/Value.h"
#include "social/RobinSDKDelegate.h"
#include "social/RobinSDKRequestDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class RBAuthorizeWebView;
class RBBaseRequest;
class RBBaseResponse;
class RBDataTransferObject;
class RobinSDK3rdApp;

// The face of the Robin interface. The app registers its key at launch (the
// registration is also listed on the pasteboard "robinsdk_registed_apps"),
// hands Robin requests and responses over a transfer pasteboard and the URL
// "robinsdk://<type>?id=<id>&sdkversion=2.2", and takes Robin's answers from
// the URLs of its callback scheme "rb<key>://". When Robin is missing it
// offers the install; when Robin is too old, or the offer is declined, it
// answers this app itself through the app delegate's URL entry (-99, -4).
//
// Main thread only; the registered key, the debug switch, the user info of
// the requests sent and the install offer live for the process.
class RobinSDK final {
public:
    RobinSDK() = delete;

    static constexpr const char* kSDKVersion = "2.2";
    static constexpr const char* kRegisteredAppsPasteboardName = "robinsdk_registed_apps";
    static constexpr const char* kInstalledScheme = "larkrobin://"; // the Robin app is there
    static constexpr const char* kInterfaceScheme = "robinsdk://";  // and speaks this interface
    static constexpr const char* kWebAuthorizePath = "/oauth2/authorize";
    static constexpr const char* kRevokePath = "/oauth2/revokeoauth2";
    static constexpr const char* kInvitePath = "/2/direct_messages/invite";
    static constexpr double kRequestTimeOutSeconds = 5;
    static constexpr double kUnsupportedAnswerDelaySeconds = 0.5;

    // Deployment values: the app key the Robin app knows this app by, the
    // hash key sent with invitations and web authorisations, the Robin app's
    // bundle identifier (the source of the answers made on its behalf), its
    // download and store pages, and the vendor's hosts (with their scheme).
    static constexpr const char* kAppKeySetting = "RobinAppKey";
    static constexpr const char* kDefaultAppKey = "381920457";
    static constexpr const char* kHashKeySetting = "RobinHashKey";
    static constexpr const char* kDefaultHashKey = "7b3e90c1d45f28a6e0c9b71d24f8a3e5";
    static constexpr const char* kBundleIdSetting = "RobinBundleId";
    static constexpr const char* kDefaultBundleId = "com.robin.microblog";
    static constexpr const char* kDownloadPageSetting = "RobinAppDownloadPage";
    static constexpr const char* kDefaultDownloadPage = "http://m.robin.example/download/iphone";
    static constexpr const char* kStorePageSetting = "RobinAppStorePage";
    // An id below the first a store ever gave, so it can name no listing.
    static constexpr const char* kDefaultStorePage = "http://apps.example/cn/app/id100000001?mt=8";
    static constexpr const char* kOpenPlatformHostSetting = "RobinOpenPlatformHost";
    static constexpr const char* kDefaultOpenPlatformHost = "https://open.robin.example";
    static constexpr const char* kApiHostSetting = "RobinApiHost";
    static constexpr const char* kDefaultApiHost = "https://api.robin.example";
    static constexpr const char* kMobileApiHostSetting = "RobinMobileApiHost";
    static constexpr const char* kDefaultMobileApiHost = "http://m.api.robin.example";

    // ---- registration ----
    static bool registerApp(const std::optional<std::string>& appKey);
    // NO for no key; else keeps it and lists this app on the registered-apps board.
    static bool registerAppWithAppKey(const std::optional<std::string>& appKey);
    // Replaces the board's entry of the app's key (searched from the last),
    // or puts a new one in front.
    static bool registerAppWithApp(const RobinSDK3rdApp& app);
    static bool unregisterApp() { return true; }
    static const std::optional<std::string>& registeredAppKey();

    // ---- the Robin app ----
    static bool isRobinAppInstalled();
    static bool openRobinApp();
    static std::string getRobinAppInstallUrl();
    static std::string robinAppDownloadPage();
    static std::string robinAppBundleId();
    // "2.1" when Robin speaks this interface, "1.0" when it is only
    // installed, none when it is missing.
    static std::optional<std::string> getRobinAppSupportMaxSDKVersion();
    static std::string getSDKVersion() { return kSDKVersion; }
    static void enableDebugMode(bool enabled);
    static bool isDebugMode();
    static std::string hashKey();
    static std::string webAuthorizeHost();
    static std::string webAuthorizeURL();

    // ---- sending and receiving ----
    // From system 7 on, a request's userInfo is kept until its answer is read.
    static bool sendRequest(const std::shared_ptr<RBBaseRequest>& request);
    static bool sendResponse(const std::shared_ptr<RBBaseResponse>& response);
    static bool openAppWithTransferObject(const std::shared_ptr<RBDataTransferObject>& object);
    // YES when the URL was meant for this interface (it begins with the
    // callback scheme), also when nothing readable came with it; the delegate
    // is told only of objects that were read and passed their checks.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<RobinSDKDelegate>& delegate);
    // "rb<key>://", or "rb" without a key.
    static std::string callbackSchemePrefix();
    // Delivers a response to this app as if Robin had sent it: written to its
    // pasteboard, then, on a later turn of the main loop, handed to the app
    // delegate's URL entry with Robin's bundle identifier as source.
    static void directlySendResponseToCurrentApp(const std::shared_ptr<RBBaseResponse>& response);
    static void didReceiveUnSupportedRequest(const std::shared_ptr<RBBaseRequest>& request);
    static void didReceiveUnSupportedResponse(const std::shared_ptr<RBBaseResponse>& /*response*/) {}
    static void didReceiveAuthorizeResponse(const std::shared_ptr<RBBaseResponse>& response,
                                            RBAuthorizeWebView* webView);
    // The user info a request sent from system 7 on carried; the entry goes.
    static core::Value takeCachedRequestUserInfo(const std::string& requestID);

    // ---- the vendor's web API (answers reach the delegate on the main thread) ----
    static void logOutWithToken(const std::string& token, std::weak_ptr<RobinSDKRequestDelegate> delegate);
    static void inviteFriend(const std::string& text, const std::string& uid, const std::string& token,
                             std::weak_ptr<RobinSDKRequestDelegate> delegate);

    // ---- URL helpers ----
    // The value of a query name ("id" also finds "ID="), unescaped; none
    // when absent or not at the start of a parameter.
    static std::optional<std::string> queryValueWithName(const std::string& name,
                                                         const std::string& urlString);
    // The URL with the parameters added (values escaped as URL arguments,
    // in the dictionary's order) before its fragment; none for no URL.
    static std::optional<std::string> serializeURLString(const std::optional<std::string>& urlString,
                                                         const core::Value& params);
    // Pieces split at "&" and ";"; each "key=value" of exactly two parts, unescaped.
    static core::Value queryDictionaryOfURLQuery(const std::string& query);

    // Forgets the key, the debug switch, the cache and the offer.
    static void resetForTesting();
};

} // namespace lirvo
