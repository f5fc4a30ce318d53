#pragma once

#include "connect/APIBaseDelegate.h"
#include "connect/APIBaseTarget.h"
#include "connect/HRAPIRequestFacade.h"
#include "connect/HRWebViewKitDelegate.h"
#include "connect/HeronLoginDelegate.h"
#include "connect/HeronParams.h"
#include "connect/HeronRequestDelegate.h"
#include "connect/HeronSessionDelegate.h"
#include "connect/HeronWebLoginKit.h"
#include "connect/OpenApiFacade.h"
#include "connect/setHeadImageDelegate.h"
#include "core/Date.h"
#include "core/Value.h"
#include "ui/AlertView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class NotificationObserver;
class Timer;
} // namespace core

namespace lirvo {

class APIBase;
class APIResponse;
class HRAPIRequest;
class HRAPIRequestDelegate;
class HeronUiHost;
class HROSDKReachability;
class HeronApiResp;
class HeronParams;
class HeronRequest;

// The Kite connect layer's front object. The host application makes one
// with its Kite connect app id and a session delegate; it registers the
// application with the rest of the layer, chooses how a user logs in (the
// Kite or Kitezone application through an app-to-app hand-over, else the
// vendor's login page in the layer's web screen), keeps the session (token,
// open id, expiry) in memory only, and reports to its delegates.
//
// The application delegate offers it every URL another app hands over
// (after the Robin interface, before the Finch interface) through the class
// operation HandleOpenURL: an app-to-app message of the Kite side, the Kite
// or Kitezone application's login or story reply, or what the facade takes.
// Main thread.
class HeronOAuth final : public OpenApiFacade,
                         public HeronWebLoginKit::Listener,
                         public HeronRequestDelegate,
                         public ui::AlertViewDelegate,
                         public HRAPIRequestFacade,
                         public APIBaseAuthorizingTarget,
                         public APIBaseDelegate,
                         public setHeadImageDelegate,
                         public HRWebViewKitDelegate,
                         public std::enable_shared_from_this<HeronOAuth> {
    struct Private {};

public:
    // The Kite connect application id: a deployment value; "heron" followed
    // by it is one of the application's URL schemes (Info.plist).
    static constexpr const char* kAppIdSetting = "KiteAppId";
    static constexpr const char* kDefaultAppId = "100392817";

    static constexpr const char* kAppLoginReportAction = "10786";
    static constexpr const char* kIncrAuthReportAction = "10788";
    // Reasons of heronFailedUpdate.
    static constexpr int kUpdateFailed = 1;
    static constexpr int kUpdateCancelled = 2;
    static constexpr int kUpdateNoNetwork = 3;
    static constexpr int kNoConnectionErrorCode = -1009;

    static constexpr const char* kConfigAlertTitle = "配置错误";
    static constexpr const char* kConfigAlertMessage = "应用工程配置错误，scheme没有配置，请参考SDK使用文档";
    static constexpr const char* kNetworkAlertTitle = "网络错误";
    static constexpr const char* kNetworkAlertMessage = "网络连接不可用。";
    static constexpr const char* kAlertButton = "我知道啦";

    // ---- incoming URLs (class operations) ----
    // Whether the layer consumed the URL.
    static bool HandleOpenURL(const std::string& url);
    // Whether the layer would consume it (nothing is read).
    static bool CanHandleOpenURL(const std::string& url);
    // Each URL offered to HandleOpenURL, as "HandleOpenURL: <url>" (the
    // launcher prints them).
    static std::vector<std::string> recordedCalls();
    // A fresh process: nothing recorded, the login registry empty.
    static void resetForTesting();

    // Passed on to the app-to-app message interface.
    static int sendRespMessageToHeronApp(const std::shared_ptr<HeronApiResp>& response);
    static std::optional<std::string> getHeronAppInstallUrl(std::int32_t platform);

    // ---- creation ----
    // initWithAppId:andDelegate: - an app id in neither accepted form gives
    // a facade without app id that registers nothing.
    static std::shared_ptr<HeronOAuth> initWithAppId(const std::optional<std::string>& appId,
                                                     std::weak_ptr<HeronSessionDelegate> delegate);
    explicit HeronOAuth(Private);
    ~HeronOAuth() override;
    HeronOAuth(const HeronOAuth&) = delete;
    HeronOAuth& operator=(const HeronOAuth&) = delete;

    std::shared_ptr<HeronSessionDelegate> sessionDelegate() const { return m_sessionDelegate.lock(); }
    // Stores the delegate (not owned) and registers again with the login registry.
    void setSessionDelegate(std::weak_ptr<HeronSessionDelegate> delegate);

    // ---- login ----
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);
    bool authorize(const std::vector<std::string>& permissions, const std::optional<std::string>& localAppId,
                   bool inSafari);
    // The login choice: the Kite or Kitezone application, else the web.
    bool authorizeWithPermissions(std::vector<std::string> permissions, const core::Value& extraParams,
                                  std::shared_ptr<HeronLoginDelegate> delegate, bool inSafari);
    // The web login start (the first flag has no effect).
    bool authorizeWithHeronAppAuthInSafari(bool inSafari, const std::vector<std::string>& permissions,
                                           const core::Value& extraParams,
                                           std::shared_ptr<HeronLoginDelegate> delegate);
    bool incrAuthWithPermissions(const std::vector<std::string>& permissions);
    bool reauthorizeWithPermissions(const std::vector<std::string>& permissions);
    // A token handed over by a page: the session takes it, and the open id
    // is fetched ("oauth2.0/m_me"); then heronDidLogin, or heronDidNotLogin
    // NO for an answer without keys.
    void heronDialogLogin(const std::string& token, core::Date expirationDate);
    // The open id answer: JSON, maybe wrapped as "callback( ... );".
    static core::Value meReply(const core::Bytes& data);
    // Clears the session; heronDidLogout goes to the session delegate when it
    // implements it, otherwise to `delegate` when that one does.
    void logout(const std::shared_ptr<HeronSessionDelegate>& delegate);

    // ---- session ----
    bool isSessionValid() const;
    bool isOpenIdValid() const { return m_openId.has_value(); }
    std::string getOwnBaseUrl() const;

    std::optional<std::string> appId() const override { return m_appId; }
    std::optional<std::string> openId() const override { return m_openId; }
    // A value is registered with the Kite share interface too.
    void setOpenId(std::optional<std::string> openId) override;
    std::optional<std::string> accessToken() const override { return m_accessToken; }
    void setAccessToken(std::optional<std::string> token) override { m_accessToken = std::move(token); }
    std::optional<core::Date> expirationDate() const override { return m_expirationDate; }
    void setExpirationDate(std::optional<core::Date> date) override { m_expirationDate = date; }
    const std::optional<std::string>& encryToken() const { return m_encryToken; }
    // A value loads the vendor's page script with app id, open id and token.
    void setEncryToken(std::optional<std::string> token) override;
    const std::vector<std::string>& permissions() const { return m_permissions; }
    const std::optional<std::string>& localAppId() const { return m_localAppId; }
    const std::string& redirectURI() const { return m_redirectURI; }
    void setRedirectURI(std::string uri) { m_redirectURI = std::move(uri); }
    const std::optional<std::string>& userNick() const { return m_userNick; }
    bool userGetUserInfo() const { return m_userGetUserInfo; }
    void setUserGetUserInfo(bool value) { m_userGetUserInfo = value; }
    const std::shared_ptr<HeronWebLoginKit>& loginViewKit() const { return m_loginViewKit; }
    // Serials of the web logins waiting for their outcome.
    std::vector<std::string> pendingWebLogins() const;

    // ---- the facade's share of incoming URLs ----
    bool handleOpenURL(const std::string& url) override;
    bool oldCanhandleOpenURL(const std::string& url) override;

    // ---- the facade as login delegate of its own logins ----
    void heronDidLogin();
    void heronDidNotLogin(bool cancelled);
    void heronDidNotNetWork();
    void heronDidUpdate();
    void heronFailedUpdate(int reason);
    // Asked when an Open API answer lacks permissions (server code 100030).
    bool heronNeedPerformIncrAuth(const std::vector<std::string>& permissions) override;
    bool heronNeedPerformReAuth();

    // ---- the web login screen's outcome ----
    void loginViewKitDidSucceedLogin(HeronWebLoginKit& kit,
                                     const std::optional<std::string>& serial) override;
    void loginViewKitDidFailuredWithError(HeronWebLoginKit& kit, const std::optional<core::Error>& error,
                                          const std::optional<std::string>& serial) override;

    // ---- the open id request ----
    void requestDidLoadRawResponse(HeronRequest& request, const core::Bytes& data) override;

    // ---- the call table and plain requests ----
    // Keeps a sent call in the table under its sequence number; answers the key.
    std::string keepAPIRequest(std::shared_ptr<APIBase> call);
    // A request of its own (the one plain request in flight): "format" json,
    // the app id, and the token and open id while valid, are added to `params`.
    std::shared_ptr<HeronRequest> openUrl(const std::string& url, HeronParams& params,
                                          const std::string& httpMethod,
                                          std::weak_ptr<HeronRequestDelegate> delegate);
    // To the Open API base + the method name; without "method" in `params`, none.
    std::shared_ptr<HeronRequest> requestWithParams(HeronParams& params,
                                                    std::weak_ptr<HeronRequestDelegate> delegate);
    std::shared_ptr<HeronRequest> requestWithMethodName(const std::string& methodName, HeronParams& params,
                                                        const std::string& httpMethod,
                                                        std::weak_ptr<HeronRequestDelegate> delegate);
    // To the Open API base + "oauth2.0/" + the graph path (GET unless told).
    std::shared_ptr<HeronRequest> requestWithGraphPath(const std::string& graphPath,
                                                       std::weak_ptr<HeronRequestDelegate> delegate);
    std::shared_ptr<HeronRequest> requestWithGraphPath(const std::string& graphPath, HeronParams& params,
                                                       std::weak_ptr<HeronRequestDelegate> delegate);
    std::shared_ptr<HeronRequest> requestWithGraphPath(const std::string& graphPath, HeronParams& params,
                                                       const std::string& httpMethod,
                                                       std::weak_ptr<HeronRequestDelegate> delegate);
    const std::shared_ptr<HeronRequest>& request() const { return m_request; }

    // ---- network watch of a web login ----
    bool StartNotifyNetWork();
    void StopNotifyNetWork();
    void onTimer();
    void reachabilityChanged();

    // ---- helpers ----
    static core::Value parseURLParams(const std::string& query);
    static core::Value JSONValue(const std::optional<std::string>& text);
    static std::optional<std::string>
    stringByHROSDKReplacingHtmlEscapes(const std::optional<std::string>& text);
    static std::optional<std::string> encrytoken() { return std::nullopt; }
    static std::string mainWebHost();

    // ==== Open API (HeronOAuthOpenApi.cpp) ====
    // Each operation answers YES when the call was sent, NO without a valid
    // session and open id (nothing is sent, no answer follows). The answer
    // goes to the session delegate's operation of the same name.
    static constexpr std::int64_t kMaxHeadPicturePoints = 3264 * 2448;
    static constexpr std::size_t kMaxPngBytes = 102400;
    static constexpr double kHeadPictureJpegQuality = 0.5;
    static constexpr const char* kDefaultPictureName = "kitePic";
    static constexpr const char* kPictureTooLargeMessage = "设置头像图片过大, 需要小于(3264 * 2448)";
    static constexpr const char* kStoryWindowTitle = "分享";
    static constexpr const char* kStoryPagePath = "/open/mobile/sendstory/sdk_sendstory_v1.3.html";
    static constexpr const char* kStoryFailedTitle = "分享失败";
    static constexpr const char* kStoryNoTitleMessage = "标题不能为空";
    static constexpr const char* kStoryFriendsReportAction = "10784";
    static constexpr double kCloseWindowDelay = 0.1; // seconds

    bool getUserInfo();
    bool getListAlbum();
    bool getListPhotoWithParams(const HeronParams& params);
    bool addShareWithParams(const HeronParams& params);
    bool uploadPicWithParams(const HeronParams& params);
    bool addAlbumWithParams(const HeronParams& params);
    bool addOneBlogWithParams(const HeronParams& params);
    bool checkPageFansWithParams(const HeronParams& params);
    bool addTopicWithParams(const HeronParams& params);
    bool getVipInfo();
    bool getVipRichInfo();
    bool matchNickTips(const HeronParams& params);
    bool getIntimateFriends(const HeronParams& params);
    // Answers of getUserInfo: to the session delegate, or (while the head
    // picture flow asked for the nick) the nick to the picture screen.
    void getUserInfoResponse(const std::shared_ptr<APIResponse>& response);
    void getUserInfoNotUserResponse(const std::shared_ptr<APIResponse>& response);

    // Head picture: "pic" (a picture of at most 3264 x 2448 points) and
    // "filename"; the layer's picture screen is shown in its own window, or
    // handed to the caller through `viewController`.
    bool setUserHeadpic(const HeronParams& params);
    bool setUserHeadpic(const HeronParams& params, std::shared_ptr<ui::ViewController>* viewController);
    void setUserHeadpicResponse(const std::shared_ptr<APIResponse>& response);
    std::int32_t didFinishedSetUserLocalPic(ui::ViewController& screen, ui::ImagePtr image,
                                            const std::string& fileName) override;
    void didCancelled(std::int32_t seq) override;
    void onTimerCloseTcWindow();

    // A story to friends (open ids): the vendor's page in the layer's web
    // window, or the Kitezone application from its level 2.
    bool sendStory(const core::Value& params, const core::Value& friendList);
    bool checkSendStoryParam(const core::Value& params, const core::Value& friendList);
    bool webViewKitShouldStartLoadWithRequest(HRWebViewKit& kit, const web::WebRequest& request,
                                              web::NavigationType type) override;

    // Cgi request objects.
    std::shared_ptr<HRAPIRequest> cgiRequestWithURL(const std::string& url, const std::string& method,
                                                    const HeronParams& params,
                                                    std::weak_ptr<HRAPIRequestDelegate> callback);
    bool sendAPIRequest(const std::shared_ptr<HRAPIRequest>& request,
                        std::weak_ptr<HRAPIRequestDelegate> callback);
    void onCGIRequestDidResponse(const std::shared_ptr<APIResponse>& response);
    // Cancels the first call carrying this user data (a null value matches none).
    bool cancel(const core::Value& userData);
    // The call under the key loses its target and delegate, is cancelled and forgotten.
    void cancelWithRequestKey(const std::string& requestKey) override;
    // The call's cgi request object loses its key and its link to the
    // facade, and the call is forgotten.
    void deleteAPIRequestBySeq(const std::string& key) override;
    void apiBaseDidSendBodyData(APIBase& api, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                std::int64_t totalBytesExpectedToWrite) override;

    // The calls in flight, under the decimal text of their sequence numbers.
    const std::map<std::string, std::shared_ptr<APIBase>>& apiRequests() const { return m_apiRequests; }
    const std::shared_ptr<HeronUiHost>& hrUiKit() const { return m_hrUiKit; }

private:
    using Answer = void (HeronSessionDelegate::*)(const std::shared_ptr<APIResponse>&);
    bool openApiCall(const std::string& path, const std::string& method, const HeronParams& params,
                     Answer answer, bool converted, bool reported, bool progress);
    std::shared_ptr<APIBase>
    sendCall(const std::string& path, const std::string& method, HeronParams params,
             std::function<void(HeronOAuth&, const std::shared_ptr<APIResponse>&)> handler, bool progress);
    void answerCall(const std::shared_ptr<APIResponse>& response, Answer answer, bool converted);
    bool setUserHeadpicShowing(const HeronParams& params,
                               std::shared_ptr<ui::ViewController>* viewController);
    bool ensureUiHost();

    std::shared_ptr<HeronUiHost> m_hrUiKit;
    std::shared_ptr<core::Timer> m_closeTimer;
    // ==== end of Open API ====

private:
    bool hostReachable() const;
    void showNetworkAlert();

    std::optional<std::string> m_appId;
    std::weak_ptr<HeronSessionDelegate> m_sessionDelegate;
    std::optional<std::string> m_accessToken;
    std::optional<std::string> m_openId;
    std::optional<core::Date> m_expirationDate;
    std::vector<std::string> m_permissions;
    std::optional<std::string> m_localAppId;
    std::string m_redirectURI;
    std::optional<std::string> m_encryToken;
    std::optional<std::string> m_userNick;
    bool m_userGetUserInfo{true};
    std::shared_ptr<HeronWebLoginKit> m_loginViewKit;
    std::map<std::string, std::shared_ptr<HeronLoginDelegate>> m_loginDict;
    std::shared_ptr<HeronRequest> m_request;
    std::map<std::string, std::shared_ptr<APIBase>> m_apiRequests;
    std::shared_ptr<HROSDKReachability> m_reachHost;
    std::shared_ptr<core::Timer> m_timer;
    std::shared_ptr<core::NotificationObserver> m_reachObserver;
};

} // namespace lirvo
