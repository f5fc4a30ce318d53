#pragma once

#include "core/Bytes.h"
#include "core/NotificationCenter.h"
#include "core/Value.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "service/LirvoVersionManagerDelegate.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Responder.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {
class Thread;
}

namespace ui {
class ImageView;
struct UncaughtException;
} // namespace ui

namespace lirvo {

class AppNavigationController;
class CrashRecordReport;
class GuideView;
class HomeTabBarController;
class LactionService;
class MyLirvoObject;
class MyLirvoService;
class MyWindow;
class ShareView;
class SiftService;

// The application delegate: one instance for the whole process, made by the
// process entry and held by the application.
//
// At launch it makes the window and the splash, registers the outside
// interfaces, opens the local store, signs the saved user in again, loads or
// fetches the city list, reads the hint state, shows the first-run guide or
// builds the tabs, sends the previous run's crash record, fades the splash
// out over a second, installs the crash handler and runs the rating prompt.
// Each time the app becomes active it asks for a newer version; URLs handed
// over by other apps go to the Robin, Kite and Finch interfaces in turn.
//
// Push notifications: the device token goes to the service from a short
// background thread (once per token, until the service accepts it); the
// icon badge is cleared on the service whenever the app starts or comes to
// the foreground with one; a notification shows an alert while the app is
// active and acts at once when the user opened the app with it: a promotion
// page, a web page, or an order's detail (kept as a message in the local
// database). Nothing is acted on while "NotificationBool" is not "yes".
//
// Main thread only, like everything the application calls, but for the
// token report's own thread.
class AppDelegate final : public ui::Responder,
                          public ui::ApplicationDelegate,
                          public ServiceFailedWithErrorDelegate,
                          public ui::AlertViewDelegate,
                          public LirvoVersionManagerDelegate,
                          public HTTPRequestDelegate {
public:
    // ---- user defaults ----
    static constexpr const char* kAppFirstGOKey = "appFirstGO";
    static constexpr const char* kFirstRunValue = "appFirstGO";
    static constexpr const char* kGuideSeenValue = "appFirstGO1";
    static constexpr const char* kNotificationBoolKey = "NotificationBool";
    static constexpr const char* kLiuLiangBoolKey = "LiuLiangBool";
    static constexpr const char* kVersionsKey = "versions";
    static constexpr const char* kOpenNum2Key = "openNum2";
    static constexpr const char* kOpenNumKey = "openNum";
    static constexpr const char* kOpenNum1Key = "openNum1";
    static constexpr const char* kCrashRecordKey = "NSException";
    static constexpr const char* kTokenNoKey = "token_no";
    static constexpr const char* kDevNameKey = "dev_name";
    static constexpr const char* kTokenNoPostKey = "token_no_post";
    static constexpr const char* kTokenAcceptedValue = "SUCESS";
    // ---- files and keychain ----
    static constexpr const char* kSavExtension = "sav";
    static constexpr const char* kLoginInfoFile = "loginInfo";
    static constexpr const char* kCityListFile = "cityList";
    static constexpr const char* kMengZhaoFile = "MengZhao";
    static constexpr const char* kLoginServiceName = "loginService";
    // ---- alerts ----
    static constexpr int kPushAlertTag = 2222;
    static constexpr int kUpdateAlertTag = 2223;
    static constexpr int kRatingAlertTag = 2224;
    static constexpr const char* kUpdateLaterTitle = "稍后";
    static constexpr const char* kUpdateNowTitle = "现在更新";
    static constexpr const char* kRatingAlertTitle = "Lirvo订酒店";
    static constexpr int kRatingNeverAgain = 14;
    static constexpr const char* kPushCancelTitle = "取消";
    static constexpr const char* kPushCloseTitle = "关闭";
    static constexpr const char* kPushViewTitle = "查看";
    // ---- push requests ----
    static constexpr const char* kSaveDevicePath = "/utf-8/push/save_device.php";
    static constexpr const char* kClearBadgePath = "/utf-8/push/clear_badge.php";
    static constexpr const char* kClearBadgeApiTag = "clearBadgeApi";
    // ---- the splash and the share panel ----
    static constexpr double kSplashFadeSeconds = 1.0;
    static constexpr const char* kTallSplashImage = "splash_4.0.png";
    static constexpr const char* kSplashImage = "splash.png";

    AppDelegate() = default;
    ~AppDelegate() override;
    static std::shared_ptr<AppDelegate> create();
    // The application's delegate when it is this class, else null.
    static std::shared_ptr<AppDelegate> shared();

    // ---- launch ----
    bool didFinishLaunchingWithOptions(ui::Application& app, const core::Value& launchOptions) override;
    void usagestatsTrack();
    void onlineConfigCallBack(const core::Notification& notification);
    void startViewFirst();
    void removeGuideView();
    void startViewLater();
    void startupAnimationDone(const std::string& animationName, bool finished);

    // ---- services ----
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- life cycle and URLs ----
    void applicationDidBecomeActive(ui::Application& app) override;
    bool openURL(ui::Application& app, const std::string& url, const std::string& sourceApplication,
                 const core::Value& annotation) override;
    bool handleOpenURL(ui::Application& app, const std::string& url) override;
    // Robin, then Kite, then Finch; the first that takes the URL ends it.
    bool dispatchURL(const std::string& url);

    // ---- push notifications ----
    // Reports the token on a short thread of its own.
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app,
                                                          const core::Bytes& token) override;
    // Runs on the token thread: reports a new token, or one the service has
    // not accepted yet ("save_device").
    void registerDeviceToken(const core::Bytes& token);
    // Clears the icon badge on the service ("clear_badge").
    void clearBadgeRequest();
    // The replies of both push requests.
    void requestFinished(HTTPRequest& request) override;
    void requestFailed(HTTPRequest& request) override;
    void didReceiveRemoteNotification(ui::Application& app, const core::Value& userInfo) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    // The token as the service knows it: the bytes in lower-case hexadecimal.
    static std::string tokenText(const core::Bytes& token);
    // Waits for the token threads started so far (main thread).
    void joinTokenThreads();
    // Token threads that have not ended yet, in the whole process.
    static std::size_t runningTokenReports();

    // ---- update offer, rating prompt ----
    void detectNewVersion();
    void checkVersionFinish(bool needUpdate, bool isEnforceUpdate, const std::string& updateUrl,
                            const std::string& updateMsg, const std::string& versions) override;
    void evaluateAlert();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // ---- crash record ----
    // The uncaught-exception handler: keeps the failure under "NSException"
    // for the next launch to send.
    static void uncaughtExceptionHandler(const ui::UncaughtException& exception);
    // The record the handler writes ({name, reason, str, username}).
    static core::Value crashRecord(const ui::UncaughtException& exception, const std::string& username);

    // ---- properties ----
    const std::shared_ptr<AppNavigationController>& navigationController() const {
        return m_navigationController;
    }
    const std::shared_ptr<HomeTabBarController>& tabbarController() const { return m_tabbarController; }
    const std::shared_ptr<MyWindow>& window() const { return m_window; }
    const std::shared_ptr<ShareView>& shareView() const { return m_shareView; }
    const std::shared_ptr<ui::ImageView>& topImage() const { return m_topImage; }
    const std::shared_ptr<GuideView>& guide() const { return m_guide; }
    const std::shared_ptr<MyLirvoService>& myLirvoService() const { return m_myLirvoService; }
    const std::shared_ptr<LactionService>& lactionService() const { return m_lactionService; }
    const std::shared_ptr<SiftService>& siftService() const { return m_siftService; }
    const std::shared_ptr<MyLirvoObject>& myLirvoObject() const { return m_myLirvoObject; }
    const std::string& url_Str() const { return m_url_Str; }
    void setUrl_Str(std::string url) { m_url_Str = std::move(url); }
    const core::Value& myMessage() const { return m_myMessage; }
    void setMyMessage(core::Value message) { m_myMessage = std::move(message); }
    const std::string& theNewVersionURLString() const { return m_theNewVersionURLString; }
    const std::string& updateVersion() const { return m_updateVersion; }

private:
    std::shared_ptr<AppDelegate> self();
    void restoreLogin();
    void loadCityList();
    void loadHintState();
    void decideFirstRun();
    void sendCrashRecord();
    void fadeOutSplash();
    // Opens an address the service sent, when it is a web address.
    static void openWebAddress(const std::string& address, const char* what);
    // Launch steps 20-21: the badge, and the notification the app was opened with.
    void clearBadgeAtLaunch(ui::Application& app);
    void actOnLaunchingNotification(const core::Value& launchOptions);
    // Clears the badge on the service when the icon shows one.
    void clearBadgeIfShown(ui::Application& app);
    static bool notificationsWanted();
    // What a notification asks for, by its type. `kind` goes to a promotion
    // page: 1 for a notification that launched the app, 2 otherwise.
    void actOnMessage(const core::Value& message, int kind);
    void showPushAlert(const core::Value& message);
    // The token report itself, on whichever thread: `delegate` hears the reply.
    void reportDeviceToken(const core::Bytes& token, const std::weak_ptr<HTTPRequestDelegate>& delegate);

    std::shared_ptr<AppNavigationController> m_navigationController;
    std::shared_ptr<HomeTabBarController> m_tabbarController;
    std::shared_ptr<MyLirvoService> m_myLirvoService;
    std::shared_ptr<MyLirvoObject> m_myLirvoObject;
    std::shared_ptr<LactionService> m_lactionService;
    std::shared_ptr<SiftService> m_siftService;
    // Sends the crash record and keeps it until the service accepted it.
    std::shared_ptr<CrashRecordReport> m_crashRecordReport;
    std::string m_url_Str;
    core::Value m_myMessage;
    std::shared_ptr<GuideView> m_guide;
    std::string m_theNewVersionURLString;
    std::string m_updateVersion;
    std::shared_ptr<ui::ImageView> m_topImage;
    std::shared_ptr<MyWindow> m_window;
    std::shared_ptr<ShareView> m_shareView;
    std::shared_ptr<core::NotificationObserver> m_onlineConfigObserver;
    // The token threads started; joined when the delegate goes.
    std::vector<std::shared_ptr<core::Thread>> m_tokenThreads;
    // Each push alert open with the notification it was shown for.
    std::vector<std::pair<std::weak_ptr<ui::AlertView>, core::Value>> m_pushAlerts;
};

} // namespace lirvo
