/*
 * Runs the app from launch to crash: it builds the window, then answers the callbacks for
 * services, URLs, push messages and alerts. Launch is a fixed sequence in which later steps lean
 * on earlier ones, above all on the shared objects and the tabs. Service work comes back through
 * serviceFinished, requestFinished or checkVersionFinish, and alerts through one click handler
 * that tells them apart by tag. State that must outlive the process, such as the token, the launch
 * count, the declined version and the crash record, is kept in the user defaults.
 */
#include "shell/AppDelegate.h"

#include "analytics/UsageStats.h"
#include "connect/HeronOAuth.h"
#include "core/Digest.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/Thread.h"
#include "core/UserDefaults.h"
#include "core/ValueText.h"
#include "device/DeviceFacts.h"
#include "foundation/http/FormDataRequest.h"
#include "foundation/json/Json.h"
#include "service/Constants.h"
#include "service/CrashRecordReport.h"
#include "service/LactionService.h"
#include "service/LirvoVersionManager.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/SiftService.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/GuideView.h"
#include "shell/HomeTabBarController.h"
#include "shell/MyWindow.h"
#include "shell/ScreenFactory.h"
#include "social/FNApi.h"
#include "social/RobinSDK.h"
#include "social/ShareView.h"
#include "storage/CityObject.h"
#include "storage/DataFactory.h"
#include "storage/DataUpgrade.h"
#include "storage/HotelMessageModel.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileStorage.h"
#include "storage/LocalFileTool.h"
#include "storage/MengZhaoObject.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/UncaughtExceptionHandler.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

using core::Value;

namespace {

// The rating prompt of the launches that show one.
struct RatingPrompt {
    // Compared for equality with the count evaluateAlert reads, so a launch that has no row here
    // passes without a prompt.
    int launch;
    const char* message;
    const char* cancelTitle;
    const char* otherTitle;
};

constexpr RatingPrompt kRatingPrompts[] = {
    {3, "打败我们的不是天真,而是没有您的支持😊", "试试再说", "支持一下"},
    {8, "相识已久,用的好不好,客官您给个评价吧🌹", "继续观望", "赐个评价"},
    {13, "如今有一个评价的机会您再不珍惜,我们就摊上事儿了,摊上大事儿了!", "不再提醒", "鼓励一下"},
};

// The analytics, Robin and Finch keys: deployment values.
std::string usageStatsAppKey() {
    return core::Settings::string(UsageStats::kAppKeySetting, UsageStats::kDefaultAppKey);
}

// Compares the whole text before the first colon, in any letter case: "HTTPS:" passes, while
// "tel:" and "httpx:" do not. An address without a colon, the empty one included, is refused.
bool isWebAddress(const std::string& address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string scheme = address.substr(0, colon);
    return core::text::equalsIgnoringCase(scheme, "http") || core::text::equalsIgnoringCase(scheme, "https");
}

// Token threads of the whole process that have not ended yet.
std::atomic<std::size_t> gRunningTokenReports{0};

} // namespace

AppDelegate::~AppDelegate() {
    // The token threads use this object until they end.
    joinTokenThreads();
}

// The object has to be owned by a shared_ptr: self() and the weak references handed to callbacks
// are taken from that ownership.
std::shared_ptr<AppDelegate> AppDelegate::create() {
    return std::make_shared<AppDelegate>();
}

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

// Throws std::bad_weak_ptr when no shared_ptr owns the object, so it cannot be used from the
// constructor or the destructor.
std::shared_ptr<AppDelegate> AppDelegate::self() {
    return std::static_pointer_cast<AppDelegate>(shared_from_this());
}

// ===================================================================
// Launch
// ===================================================================

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& app, const core::Value& launchOptions) {
    // 1-2: no guide yet; badge, sound and alert notifications asked for.
    m_guide = nullptr;
    app.registerForRemoteNotificationTypes(ui::remoteNotificationType::kBadge |
                                           ui::remoteNotificationType::kSound |
                                           ui::remoteNotificationType::kAlert);
    // 3: usage analytics.
    usagestatsTrack();

    // 4-5: the window, and the splash for this screen (shown at step 17).
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    m_window = std::make_shared<MyWindow>(screen);
    m_window->setBackgroundColor(ui::Color::whiteColor());
    m_topImage = std::make_shared<ui::ImageView>(screen);
    m_topImage->setImage(
        ui::Image::imageNamed(ui::Screen::mainScreen().isTall() ? kTallSplashImage : kSplashImage));

    // 6-7: the Robin and Finch interfaces (answers ignored), the share panel below the screen.
    RobinSDK::registerApp(core::Settings::string(RobinSDK::kAppKeySetting, RobinSDK::kDefaultAppKey));
    FNApi::registerApp(core::Settings::string(FNApi::kAppIdSetting, FNApi::kDefaultAppId));
    // On a screen 480 high the panel starts at y = 480, just out of sight. dispatchURL hands it to
    // the Robin and Finch interfaces, so it is made before any URL is dispatched.
    m_shareView = std::make_shared<ShareView>(
        ui::Rect{0, screen.size.height, screen.size.width, ShareView::kPanelHeight});

    // 8-9: the local store, then the one-time carry-over of the old database.
    auto dataFactory = DataFactory::shardDataFactory();
    if (dataFactory->IsDataBase()) {
        dataFactory->CreateDataBase();
        dataFactory->CreateTable();
    }
    { DataUpgrade upgrade; }

    // 10: the shared state, in this order.
    LocalFileStorage::sharedLocalFileStorage();
    SiftObject::sharedSiftObject();
    // Has to be set before restoreLogin: the login reply is written through this pointer without a
    // null check.
    m_myLirvoObject = MyLirvoObject::sharedMyLirvoObject();
    SearchWord::sharedSearchWord();
    CityObject::sharedCityObject();
    MengZhaoObject::sharedMengZhaoObject();

    // 11-14.
    restoreLogin();
    loadCityList();
    loadHintState();
    // Puts either the guide or the tabs into the window. It comes before step 17, which lays the
    // splash above them, and before step 21, which may open a page in the tabs.
    decideFirstRun();

    // 15: defaults of the settings screen.
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // Written just where nothing is stored, so a choice the user made stays. Step 21 reads this
    // key and wants "yes": without the default, a notification that opens the app on its first run
    // would be ignored.
    if (defaults.object(kNotificationBoolKey).isNull())
        defaults.setString(kNotificationBoolKey, "yes");
    defaults.synchronize();
    if (defaults.object(kLiuLiangBoolKey).isNull())
        defaults.setString(kLiuLiangBoolKey, "no");
    defaults.synchronize();

    // 16: the previous run's crash record.
    sendCrashRecord();
    defaults.synchronize();

    // 17-19: the splash fades above whatever shows, the window shows, the crash handler.
    fadeOutSplash();
    m_window->makeKeyAndVisible();
    // From here on an uncaught exception leaves a record in the user defaults. The record of the
    // previous run was already handled in step 16, so the two do not meet under the one key.
    ui::UncaughtExceptionHandler::set(&AppDelegate::uncaughtExceptionHandler);

    // 20-21: the badge, and the notification the user opened the app with.
    clearBadgeAtLaunch(app);
    actOnLaunchingNotification(launchOptions);

    // 22: the rating prompt.
    evaluateAlert();
    return true;
}

// Crash reports of the analytics library are switched off before it starts; the app keeps its own
// record in uncaughtExceptionHandler.
void AppDelegate::usagestatsTrack() {
    UsageStats::setCrashReportEnabled(false);
    UsageStats::setLogEnabled(false);
    UsageStats::startWithAppkey(usageStatsAppKey(), 0, std::nullopt);
    UsageStats::updateOnlineConfig();
    // The observer holds a weak reference, so a notification that arrives after the delegate is
    // gone does nothing. The cast back is sound because the reference was taken from this very
    // object.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    m_onlineConfigObserver = core::NotificationCenter::defaultCenter().addObserver(
        UsageStats::kOnlineConfigDidFinishedNotification, nullptr,
        [weak](const core::Notification& notification) {
            if (auto alive = weak.lock())
                static_cast<AppDelegate&>(*alive).onlineConfigCallBack(notification);
        });
}

void AppDelegate::onlineConfigCallBack(const core::Notification& /*notification*/) {}

// Signs in with the name from the login file and the password from the keychain. Without either of
// them it ends quietly and the user stays signed out. The answer arrives later in serviceFinished.
void AppDelegate::restoreLogin() {
    Value loginInfo = LocalFileTool::loadMutableDictonaryFromFile(kLoginInfoFile, kSavExtension);
    // A missing or unreadable file is replaced by an empty dictionary, so the next launch finds a
    // dictionary without a name and stops at the check below.
    if (!loginInfo.isDictionary()) {
        LocalFileTool::saveMutableDictonaryToFile(Value::dictionary(), kLoginInfoFile, kSavExtension);
        return;
    }
    const Value& userName = loginInfo["userName"];
    if (!userName.isString())
        return;
    std::optional<std::string> password =
        KeychainUtils::getPasswordForUsername(userName.asString(), std::string(kLoginServiceName));
    if (!password)
        return;
    // Kept in a member because serviceFinished reads the reply from this same object once the
    // request is done.
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(std::shared_ptr<ServiceDelegate>(self()));
    m_myLirvoService->userLogin(Value::dictionary({{"mobile", userName}, {"password", Value(*password)}}));
}

// Takes the list from the file when it holds at least one city, and asks the service otherwise. A
// saved list therefore spares the request on later launches.
void AppDelegate::loadCityList() {
    m_lactionService = std::make_shared<LactionService>();
    m_lactionService->setDelegate(std::shared_ptr<ServiceDelegate>(self()));
    Value cities = LocalFileTool::loadMutableArrayFromFile(kCityListFile, kSavExtension);
    if (cities.isArray() && cities.size() > 0) {
        // The shared storage gets a mutable copy of its own, apart from the value read here.
        LocalFileStorage::sharedLocalFileStorage()->setCityList(cities.mutableCopy());
        return;
    }
    m_lactionService->getCityList();
}

void AppDelegate::loadHintState() {
    Value flags = LocalFileTool::loadMutableDictonaryFromFile(kMengZhaoFile, kSavExtension);
    // An older version kept four hints; only "4" and "5" are left.
    if (!flags.isDictionary() || flags.size() == 4) {
        // The file is rewritten at once with both hints false. The new dictionary has two entries,
        // so the size test above does not match it at the next launch and the flags are kept from
        // then on.
        flags = Value::dictionary({{"4", Value(false)}, {"5", Value(false)}});
        LocalFileTool::saveMutableDictonaryToFile(flags, kMengZhaoFile, kSavExtension);
    }
    auto shared = MengZhaoObject::sharedMengZhaoObject();
    shared->setMengZhao0(flags["4"].boolValue());
    shared->setMengZhao1(flags["5"].boolValue());
}

// Shows the guide when the key is missing or still holds "appFirstGO", and builds the tabs for any
// other value. Both guide branches store "appFirstGO1" while the guide is being shown, not when it
// is closed, so quitting in the middle of it does not bring it back.
void AppDelegate::decideFirstRun() {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    const Value firstGo = defaults.object(kAppFirstGOKey);
    if (firstGo.isNull()) {
        startViewFirst();
        defaults.setString(kAppFirstGOKey, kGuideSeenValue);
        defaults.synchronize();
    } else if (firstGo.isString() && firstGo.asString() == kFirstRunValue) {
        defaults.setString(kAppFirstGOKey, kGuideSeenValue);
        defaults.synchronize();
        startViewFirst();
    } else {
        startViewLater();
    }
}

// The report object is kept as long as a stored record is on its way, and its service is shared
// through siftService(). With nothing to send, it is dropped again at once.
void AppDelegate::sendCrashRecord() {
    m_crashRecordReport = CrashRecordReport::create();
    if (m_crashRecordReport->sendStoredRecord())
        m_siftService = m_crashRecordReport->siftService();
    else
        m_crashRecordReport = nullptr;
}

// Relies on the guide or the tabs being in the window already: the splash is added last and
// brought to the front, so it covers them while it fades.
void AppDelegate::fadeOutSplash() {
    m_window->addSubview(m_topImage);
    m_window->bringSubviewToFront(m_topImage.get());
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    ui::ViewAnimation::beginAnimations("");
    ui::ViewAnimation::setAnimationDuration(kSplashFadeSeconds);
    ui::ViewAnimation::setAnimationTransition(ui::AnimationTransition::None, *m_window, true);
    // The animation may end after the delegate is gone, hence the weak reference.
    ui::ViewAnimation::setAnimationDidStop(weak, [weak](const std::string& name, bool finished) {
        if (auto alive = weak.lock())
            static_cast<AppDelegate&>(*alive).startupAnimationDone(name, finished);
    });
    // Set between beginAnimations and commitAnimations, which is what makes the change run over
    // the set duration. Outside that pair the splash would vanish at once.
    m_topImage->setAlpha(0);
    ui::ViewAnimation::commitAnimations();
}

void AppDelegate::startupAnimationDone(const std::string& /*animationName*/, bool /*finished*/) {
    // A second call finds no splash and does nothing.
    if (!m_topImage)
        return;
    m_topImage->removeFromSuperview();
    m_topImage = nullptr;
}

// Leaves the tabs unbuilt: m_tabbarController stays null until removeGuideView, and code that
// opens pages in the tabs has to test for that.
void AppDelegate::startViewFirst() {
    m_guide = GuideView::initWithFrame(ui::Screen::mainScreen().bounds());
    m_guide->startGuideView();
    m_window->addSubview(m_guide);
    m_window->bringSubviewToFront(m_guide.get());
}

// Ends the guide and goes on to the tabs. The status bar is brought back first, and the tabs are
// built even when no guide is up.
void AppDelegate::removeGuideView() {
    ui::Application::shared().setStatusBarHidden(false, false);
    if (m_guide) {
        // The guide's own button calls this: it stays alive until the call returns.
        std::shared_ptr<GuideView> guide = std::move(m_guide);
        guide->removeFromSuperview();
    }
    startViewLater();
}

// Builds the screens from the inside out: four stacks go into the tab bar, the tab bar becomes the
// one child of the home controller, and that becomes the root of the outer stack. Each call builds
// a new set and adds another view to the window, so it is meant to run once per launch.
void AppDelegate::startViewLater() {
    ScreenFactory& screens = ScreenFactory::shared();
    // Makes one tab's stack around a screen created by name. The reference captures are sound
    // because the lambda is used just within this method.
    auto stack = [&](const char* rootName, int type) {
        auto navigation = std::make_shared<AppNavigationController>(screens.create(rootName));
        navigation->setAppNavType(type);
        navigation->setNavigationBarHidden(true);
        return std::static_pointer_cast<ui::ViewController>(navigation);
    };
    auto tabs = std::make_shared<AppTabBarController>();
    tabs->setViewControllers({stack("RootViewController", 2), stack("GuideViewController", 2),
                              stack("MyStoreViewController", 3), stack("UserInfoViewController", 2)});

    // From this assignment on, notifications can open their pages: actOnMessage tests this
    // pointer.
    m_tabbarController = std::make_shared<HomeTabBarController>();
    m_tabbarController->setViewControllers({tabs});

    m_navigationController = std::make_shared<AppNavigationController>(m_tabbarController);
    m_navigationController->setAppNavType(1);
    m_navigationController->setNavigationBarHidden(true);
    // The window gets no root view controller: the outer stack's view is its first subview.
    m_window->addSubview(m_navigationController->view());
}

// ===================================================================
// Services
// ===================================================================

void AppDelegate::serviceFinished(int handle) {
    // The handle says which service has finished, and its state says which of its requests it was.
    // A reply for another request, or one whose service is not held here, is left alone.
    if (handle == ServiceBase::kLactionServiceHandle) {
        if (!m_lactionService || m_lactionService->lactionServiceState() != LactionService::kCityList)
            return;
        const Value& cities = m_lactionService->city_arrs();
        // A list that cannot be kept is not used either: the next launch fetches again.
        if (cities.isArray() && LocalFileTool::saveMutableArrayToFile(cities, kCityListFile, kSavExtension))
            LocalFileStorage::sharedLocalFileStorage()->setCityList(cities);
        return;
    }
    if (handle == ServiceBase::kMyLirvoServiceHandle) {
        if (!m_myLirvoService || m_myLirvoService->myLirvoServiceState() != MyLirvoService::kUserLogin)
            return;
        // A null reply leaves the shared user object as it was.
        const Value& reply = m_myLirvoService->loginDictionary();
        if (!reply.isNull())
            m_myLirvoObject->fillFromLoginReply(reply);
    }
}

void AppDelegate::serviceFailed(int /*handle*/, const std::optional<core::Error>& /*error*/) {}

// ===================================================================
// Activation, URLs
// ===================================================================

void AppDelegate::applicationDidBecomeActive(ui::Application& /*app*/) {
    detectNewVersion();
}

bool AppDelegate::openURL(ui::Application& /*app*/, const std::string& url,
                          const std::string& /*sourceApplication*/, const core::Value& /*annotation*/) {
    return dispatchURL(url);
}

bool AppDelegate::handleOpenURL(ui::Application& /*app*/, const std::string& url) {
    return dispatchURL(url);
}

// The order matters because the first interface that takes the URL keeps the later ones from
// seeing it. The result is false when none of the three takes it.
bool AppDelegate::dispatchURL(const std::string& url) {
    if (RobinSDK::handleOpenURL(url, m_shareView))
        return true;
    if (HeronOAuth::HandleOpenURL(url))
        return true;
    return FNApi::handleOpenURL(url, m_shareView);
}

// ===================================================================
// Push notifications
// ===================================================================

std::string AppDelegate::tokenText(const core::Bytes& token) {
    // Two digits for each byte: the bytes 0x0A and 0xFF give "0aff".
    return core::Digest::hex(token.data(), token.size());
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& /*app*/,
                                                                   const core::Bytes& token) {
    // Earlier threads are short and never wait for this one: joining them
    // keeps the list short.
    joinTokenThreads();
    // Raised before the thread exists, so runningTokenReports() also counts a thread that has been
    // started but has not yet run.
    ++gRunningTokenReports;
    // Taken on the calling thread. Once the last owner is gone, shared_from_this() throws, yet the
    // token thread may still be running while the destructor waits for it.
    std::weak_ptr<HTTPRequestDelegate> delegate = std::static_pointer_cast<AppDelegate>(shared_from_this());
    // `this` outlives the thread: the destructor joins it.
    m_tokenThreads.push_back(core::Thread::create("DeviceToken", [this, token, delegate] {
        reportDeviceToken(token, delegate);
        --gRunningTokenReports;
    }));
}

void AppDelegate::registerDeviceToken(const core::Bytes& token) {
    reportDeviceToken(token, std::static_pointer_cast<AppDelegate>(shared_from_this()));
}

// Sends the token when it differs from the stored one, or when it is the same but not yet marked
// as accepted. It uses no data member of the object, so it can run on the token thread or on the
// caller's. The reply ends in requestFinished or requestFailed, which set or remove the mark.
void AppDelegate::reportDeviceToken(const core::Bytes& token,
                                    const std::weak_ptr<HTTPRequestDelegate>& delegate) {
    const std::string text = tokenText(token);
    const std::string model = device::DeviceFacts::model();
    core::UserDefaults& defaults = core::UserDefaults::standard();
    const Value stored = defaults.object(kTokenNoKey);
    // The model is stored together with the token, so dev_name is refreshed when the token changes
    // and not on its own.
    if (!stored.isString() || stored.asString() != text) {
        defaults.setString(kTokenNoKey, text);
        defaults.setString(kDevNameKey, model);
    } else if (core::textOrEmpty(defaults.object(kTokenNoPostKey)) == kTokenAcceptedValue) {
        return;
    }
    HTTPRequest::setShouldUpdateNetworkActivityIndicator(false);
    auto request = FormDataRequest::requestWithURL(Constants::apiHost() + kSaveDevicePath);
    request->setPostValue(Value(model), std::string("dev_name"));
    request->setPostValue(Value(text), std::string("dev_token"));
    request->setDelegate(delegate);
    request->startAsynchronous();
    defaults.synchronize();
}

// Blocks until each started thread has ended, then forgets them. It must not run on a token
// thread, which would wait for itself.
void AppDelegate::joinTokenThreads() {
    for (const auto& thread : m_tokenThreads)
        thread->join();
    m_tokenThreads.clear();
}

std::size_t AppDelegate::runningTokenReports() {
    return gRunningTokenReports.load();
}

void AppDelegate::clearBadgeRequest() {
    HTTPRequest::setShouldUpdateNetworkActivityIndicator(false);
    auto request = FormDataRequest::requestWithURL(Constants::apiHost() + kClearBadgePath);
    // No token reported yet: the field stays out and the service refuses the call.
    request->setPostValue(core::UserDefaults::standard().object(kTokenNoKey), std::string("dev_token"));
    request->setPostValue(Value(kClearBadgeApiTag), std::string("apitag"));
    // The request itself says which call it was: the replies are told apart
    // by it, not by what the service wrote back.
    request->setUserInfo(Value::dictionary({{"apitag", Value(kClearBadgeApiTag)}}));
    request->setDelegate(std::static_pointer_cast<AppDelegate>(shared_from_this()));
    request->startAsynchronous();
}

namespace {

// Both push requests report to the same delegate. Just the badge request carries this tag in its
// user info, so a request without it is taken for a token report.
bool isBadgeRequest(const HTTPRequest& request) {
    return core::textOrEmpty(request.userInfo()["apitag"]) == AppDelegate::kClearBadgeApiTag;
}

} // namespace

void AppDelegate::requestFinished(HTTPRequest& request) {
    // A badge reply says nothing about the token.
    if (isBadgeRequest(request))
        return;
    const std::optional<SharedBytes> body = request.responseData();
    // A reply without a body becomes a null value and is treated below like a refusal.
    const Value reply = body ? json::JSONValue(core::stringFromBytes(*body)) : Value();
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // Status "1" marks the token as accepted, and reportDeviceToken then stays silent for the same
    // token. With another status the mark is removed, so the next registration sends it again.
    if (core::textOrEmpty(reply["status"]) == "1")
        defaults.setString(kTokenNoPostKey, kTokenAcceptedValue);
    else
        defaults.removeObject(kTokenNoPostKey);
}

void AppDelegate::requestFailed(HTTPRequest& request) {
    // A token report that did not arrive is made again with the next registration.
    if (!isBadgeRequest(request))
        core::UserDefaults::standard().removeObject(kTokenNoPostKey);
}

// A missing value, or one that is not a string, counts as no. The launch stores "yes" where
// nothing was set.
bool AppDelegate::notificationsWanted() {
    const Value wanted = core::UserDefaults::standard().object(kNotificationBoolKey);
    return wanted.isString() && wanted.asString() == "yes";
}

// Without a number on the icon no request is sent, so coming to the foreground again costs nothing
// once the badge is gone.
void AppDelegate::clearBadgeIfShown(ui::Application& app) {
    if (app.applicationIconBadgeNumber() < 1)
        return;
    clearBadgeRequest();
    app.setApplicationIconBadgeNumber(-1);
}

void AppDelegate::clearBadgeAtLaunch(ui::Application& app) {
    clearBadgeIfShown(app);
}

void AppDelegate::applicationWillEnterForeground(ui::Application& app) {
    clearBadgeIfShown(app);
}

// Runs late in the launch so that the tabs are there, unless the guide is showing. A launch
// without a notification has no alert text and ends here.
void AppDelegate::actOnLaunchingNotification(const core::Value& launchOptions) {
    if (!notificationsWanted())
        return;
    m_myMessage = launchOptions[ui::Application::kLaunchOptionsRemoteNotificationKey]["aps"];
    if (!m_myMessage["alert"].isNull())
        actOnMessage(m_myMessage, 1);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& app, const core::Value& userInfo) {
    if (!notificationsWanted())
        return;
    m_myMessage = userInfo["aps"];
    // When the app is not active the message is acted on without asking, as long as it has alert
    // text. When it is active the user is asked first, through showPushAlert.
    if (app.applicationState() != ui::ApplicationState::Active) {
        // The user opened the app with it.
        if (!m_myMessage["alert"].isNull())
            actOnMessage(m_myMessage, 2);
        return;
    }
    // Order messages ("3") and unknown types wait for the message centre.
    const std::string type = core::textOrEmpty(m_myMessage["type"]);
    if (type != "0" && type != "1" && type != "2")
        return;
    showPushAlert(m_myMessage);
    clearBadgeRequest();
    app.setApplicationIconBadgeNumber(-1);
}

void AppDelegate::showPushAlert(const core::Value& message) {
    // The order alert differs from the others just in the title of its cancel button.
    const bool order = core::textOrEmpty(message["type"]) == "2";
    auto alert = ui::AlertView::create(
        std::string(), core::textOrEmpty(message["alert"]), std::shared_ptr<ui::AlertViewDelegate>(self()),
        std::string(order ? kPushCloseTitle : kPushCancelTitle), {kPushViewTitle});
    // The click handler chooses its branch by this tag, so it is set before the alert is shown.
    alert->setTag(kPushAlertTag);
    // Alerts that are gone take their notification with them.
    std::erase_if(m_pushAlerts, [](const auto& entry) { return entry.first.expired(); });
    // The list holds the alert weakly and the message by value. Several alerts can be open at a
    // time and each click still finds its own message, while m_myMessage holds just the latest.
    m_pushAlerts.emplace_back(alert, message);
    alert->show();
}

// Type "0" opens a promotion page inside the app, "1" hands a web address to the system, and "2"
// and "3" show an order and keep it as a message. Other types do nothing.
void AppDelegate::actOnMessage(const core::Value& message, int kind) {
    const std::string type = core::textOrEmpty(message["type"]);
    if (type == "0") {
        m_url_Str = core::textOrEmpty(message["url"]);
        // An empty address ends here without a log line; an address with another scheme is logged
        // below.
        if (m_url_Str.empty())
            return;
        // The service names the page: only a web page is shown in the app.
        if (!isWebAddress(m_url_Str)) {
            core::Log::line("the promotion address is not a web address and is not opened");
            return;
        }
        // While the guide is up there are no tabs and the page is not opened, but the address
        // stays readable through url_Str().
        if (m_tabbarController)
            m_tabbarController->openActivityView(kind, m_url_Str);
    } else if (type == "1") {
        openWebAddress(core::textOrEmpty(message["url"]), "notification");
    } else if (type == "2" || type == "3") {
        const std::string orderId = core::textOrEmpty(message["orderid"]);
        // Until the guide is closed there are no tabs to show the order over.
        if (m_tabbarController)
            m_tabbarController->openOrderDetail(orderId);
        // Stored whether or not the order could be shown, so an order message that arrives during
        // the guide is still kept. An order alert the user cancels does not get here and leaves no
        // record.
        HotelMessageModel record;
        record.title = core::textOrEmpty(message["title"]);
        record.orderid = orderId;
        record.timer = core::textOrEmpty(message["timer1"]);
        DataFactory::shardDataFactory()->insertToDB(record, DataFactory::kHotelMessage);
    }
}

// ===================================================================
// Update offer
// ===================================================================

void AppDelegate::detectNewVersion() {
    // The answer comes back in checkVersionFinish. As this runs at each activation, an offer that
    // was not declined can show up again.
    std::shared_ptr<LirvoVersionManagerDelegate> delegate = self();
    LirvoVersionManager::shared(delegate)->checkVersionUpdate();
}

void AppDelegate::checkVersionFinish(bool needUpdate, bool isEnforceUpdate, const std::string& updateUrl,
                                     const std::string& updateMsg, const std::string& versions) {
    if (!needUpdate)
        return;
    // Compared as numbers, as the versions were always compared: "2.10" is 2.1.
    const Value declined = core::UserDefaults::standard().object(kVersionsKey);
    const float offered = core::text::floatValue(versions);
    // With nothing declined the bound is 0, so a version above 0 is offered. After 2.3 was
    // declined, 2.3 gives 2.3 > 2.3 and stays silent, while 2.4 is offered.
    const float stored = declined.isNull() ? 0.0f : core::text::floatValue(declined.stringValue());
    if (!(offered > stored))
        return;
    // Kept for the click handler, which gets just the alert and a button index: the address is
    // opened on acceptance, the version stored on refusal.
    m_theNewVersionURLString = updateUrl;
    m_updateVersion = versions;
    std::optional<std::string> cancel;
    if (!isEnforceUpdate)
        cancel = kUpdateLaterTitle;
    auto alert =
        ui::AlertView::create("发现新版本" + versions, updateMsg,
                              std::shared_ptr<ui::AlertViewDelegate>(self()), cancel, {kUpdateNowTitle});
    alert->setTag(kUpdateAlertTag);
    alert->show();
}

// ===================================================================
// Rating prompt
// ===================================================================

void AppDelegate::evaluateAlert() {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    for (const char* older : {kOpenNumKey, kOpenNum1Key}) {
        if (!defaults.object(older).isNull())
            defaults.removeObject(older);
    }
    // The key holds the number of the coming launch. The first launch finds nothing, counts as 1
    // and stores "2"; the second reads 2 and stores "3"; the third reads 3 and shows the first
    // prompt.
    if (defaults.object(kOpenNum2Key).isNull()) {
        defaults.setString(kOpenNum2Key, "2");
        defaults.synchronize();
        return;
    }
    const int n = static_cast<int>(defaults.integerForKey(kOpenNum2Key));
    // Past the last prompt the count is no longer raised. It rests at 14, reached either by launch
    // 13 or by accepting a prompt.
    if (n > 13)
        return;
    for (const RatingPrompt& prompt : kRatingPrompts) {
        if (prompt.launch != n)
            continue;
        auto alert = ui::AlertView::create(kRatingAlertTitle, prompt.message,
                                           std::shared_ptr<ui::AlertViewDelegate>(self()),
                                           std::string(prompt.cancelTitle), {prompt.otherTitle});
        alert->setTag(kRatingAlertTag);
        alert->show();
    }
    // Raised after the prompt is put up, whatever the user answers. The answer comes later, so an
    // acceptance overwrites this value.
    defaults.setString(kOpenNum2Key, core::text::format("%d", n + 1));
    defaults.synchronize();
}

// Serves the three kinds of alert made in this class; an alert with another tag is ignored.
void AppDelegate::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    const bool cancel = buttonIndex == alert.cancelButtonIndex();
    core::UserDefaults& defaults = core::UserDefaults::standard();
    switch (alert.tag()) {
    case kUpdateAlertTag:
        if (cancel) {
            defaults.removeObject(kVersionsKey);
            // checkVersionFinish compares later offers with this value, so the declined version
            // and lower ones are not offered again.
            defaults.setString(kVersionsKey, m_updateVersion);
            defaults.synchronize();
        } else {
            openWebAddress(m_theNewVersionURLString, "update");
        }
        break;
    case kRatingAlertTag:
        if (!cancel) {
            // Stores 14, which evaluateAlert takes as finished: accepting at launch 3 replaces the
            // 4 just stored and cancels the prompts for 8 and 13. A refusal leaves the count
            // alone, so the next prompt still comes.
            defaults.setString(kOpenNum2Key, core::text::format("%d", kRatingNeverAgain));
            defaults.synchronize();
            ui::Application::shared().openURL(LirvoVersionManager::storePageAddress());
        }
        break;
    case kPushAlertTag: {
        // The alert acts on the notification it was shown for, not on a later one.
        Value message;
        for (auto it = m_pushAlerts.begin(); it != m_pushAlerts.end(); ++it) {
            if (it->first.lock().get() == &alert) {
                // Copied out before the entry is erased, because the erase destroys the stored
                // message and makes the iterator unusable. The break then leaves the loop, not the
                // switch.
                message = it->second;
                m_pushAlerts.erase(it);
                break;
            }
        }
        // The entry is gone by now for a cancelled alert too. A null message means that no open
        // entry matched the alert, and nothing is done.
        if (!cancel && !message.isNull())
            actOnMessage(message, 2);
        break;
    }
    default:
        break;
    }
}

void AppDelegate::openWebAddress(const std::string& address, const char* what) {
    // The address comes from the service: only a web page is opened, never
    // another app or a local file through a scheme of its choosing.
    if (!isWebAddress(address)) {
        core::Log::line(std::string("the ") + what + " address is not a web address and is not opened");
        return;
    }
    ui::Application::shared().openURL(address);
}

// ===================================================================
// Crash record
// ===================================================================

core::Value AppDelegate::crashRecord(const ui::UncaughtException& exception, const std::string& username) {
    // The stack becomes one string with a line break after each symbol, so two symbols give two
    // lines and an empty list gives an empty string.
    std::string stack;
    for (const std::string& symbol : exception.callStackSymbols)
        stack += symbol + "\n";
    return Value::dictionary({
        {"name", Value(exception.name)},
        {"reason", Value(exception.reason)},
        {"str", Value(stack)},
        {"username", Value(username)},
    });
}

// Static, as it is called without a delegate; the user name comes from the shared object instead.
// A new record replaces one still stored under the key.
void AppDelegate::uncaughtExceptionHandler(const ui::UncaughtException& exception) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    defaults.setObject(kCrashRecordKey,
                       crashRecord(exception, MyLirvoObject::sharedMyLirvoObject()->username()));
    // Written out at once, since the process may end as soon as the handler returns and no later
    // synchronize can be counted on.
    defaults.synchronize();
}

} // namespace lirvo
