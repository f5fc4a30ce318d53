#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"
#include "ui/Device.h"
#include "ui/Geometry.h"
#include "ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Window;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// Remote notification types, with the platform's values (badge, sound,
// alert = 7).
namespace remoteNotificationType {
constexpr unsigned kNone = 0;
constexpr unsigned kBadge = 1 << 0;
constexpr unsigned kSound = 1 << 1;
constexpr unsigned kAlert = 1 << 2;
} // namespace remoteNotificationType

class Application;

// What the application tells its delegate. Every entry does nothing (or
// answers false) unless overridden; an app delegate that also derives from
// Responder is the last link of the responder chain.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(Application& /*app*/, const core::Value& /*launchOptions*/) {
        return true;
    }
    virtual void applicationDidBecomeActive(Application& /*app*/) {}
    virtual void applicationWillResignActive(Application& /*app*/) {}
    virtual void applicationDidEnterBackground(Application& /*app*/) {}
    virtual void applicationWillEnterForeground(Application& /*app*/) {}
    virtual void applicationWillTerminate(Application& /*app*/) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& /*app*/,
                                                                  const core::Bytes& /*token*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application& /*app*/,
                                                                  const core::Error& /*error*/) {}
    virtual void didReceiveRemoteNotification(Application& /*app*/, const core::Value& /*userInfo*/) {}
    // A URL handed over by another application. The base hands it to
    // handleOpenURL, the older entry, so a delegate may override either.
    virtual bool openURL(Application& app, const std::string& url, const std::string& /*sourceApplication*/,
                         const core::Value& /*annotation*/) {
        return handleOpenURL(app, url);
    }
    virtual bool handleOpenURL(Application& /*app*/, const std::string& /*url*/) { return false; }
};

// One opening of a URL by the application (the system browser, the phone,
// another app): what was asked and what the system answered.
struct OpenedURL {
    std::string url;
    bool opened{false};
};

// The application object: life cycle, windows, icon badge, status bar,
// remote-notification registration, URL opening, system sounds. One per
// process, reached through shared(); tests reset it.
class Application final : public Responder {
public:
    // Launch option keys, the platform's names.
    static constexpr const char* kLaunchOptionsRemoteNotificationKey =
        "UIApplicationLaunchOptionsRemoteNotificationKey";
    static constexpr const char* kLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
    static constexpr const char* kLaunchOptionsSourceApplicationKey =
        "UIApplicationLaunchOptionsSourceApplicationKey";
    static constexpr unsigned kVibrateSoundId = 4095;
    // Life-cycle notifications, posted on the default center with the
    // application as sender, each right after the delegate heard of it.
    static constexpr const char* kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* kDidEnterBackgroundNotification =
        "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* kWillEnterForegroundNotification =
        "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* kWillTerminateNotification = "UIApplicationWillTerminateNotification";

    Application() = default;
    static Application& shared();
    // A fresh application object (tests); windows that still exist stay listed.
    static void resetForTesting();

    // ---- delegate and life cycle (driven by the launcher and ui::test) ----
    // Held strongly, as the launcher made it and nothing else keeps it.
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    ApplicationState applicationState() const { return m_state; }
    // didFinishLaunching with the options, then active (didBecomeActive).
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const core::Value& launchOptions = {});
    void resignActive();
    void becomeActive();
    void enterBackground(); // resigns active first when needed
    void enterForeground(); // willEnterForeground, then active
    void terminate();
    void receiveRemoteNotification(const core::Value& userInfo);
    // What the phone does with a notification: an active app hears it at
    // once; otherwise the user's tap on it opens the app, which comes to the
    // foreground (will-enter-foreground when it was in the background),
    // hears the notification while still inactive, then becomes active.
    // `whileInactive` runs just before it becomes active (a driver settles
    // the app's work there, so what becoming active starts meets it done).
    void deliverRemoteNotification(const core::Value& userInfo,
                                   const std::function<void()>& whileInactive = {});
    void registerDeviceToken(const core::Bytes& token);
    void failToRegisterForRemoteNotifications(const core::Error& error);
    // A URL another application handed over. In the background the
    // application first comes back: will-enter-foreground, then the URL,
    // then did-become-active, as the phone does it.
    bool openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                                const core::Value& annotation = {});

    // ---- state the app sets ----
    std::int64_t applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(std::int64_t number) { m_badge = number; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    Rect statusBarFrame() const;
    // The interface orientation the status bar shows (portrait, upside down,
    // landscape left or right, numbered as the device's). The screens stay
    // upright: only a test or the launcher turns it.
    DeviceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
    void setStatusBarOrientation(DeviceOrientation orientation) { m_statusBarOrientation = orientation; }
    // Seconds the status bar takes to turn by 90 degrees.
    static constexpr double kStatusBarOrientationAnimationDuration = 0.3;
    double statusBarOrientationAnimationDuration() const { return kStatusBarOrientationAnimationDuration; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivity = visible; }

    // Remote notifications: the types asked for; the answer comes through
    // registerDeviceToken or failToRegister (the test driver gives it).
    void registerForRemoteNotificationTypes(unsigned types);
    unsigned requestedRemoteNotificationTypes() const { return m_requestedTypes; }
    std::size_t remoteNotificationRegistrations() const { return m_registrations; }

    // ---- windows ----
    std::vector<std::shared_ptr<Window>> windows() const;
    // The same, in the order they lie on the screen, back to front: by
    // window level, then by Window::orderSequence.
    std::vector<std::shared_ptr<Window>> windowsBackToFront() const;
    std::shared_ptr<Window> keyWindow() const;
    // Called by windows themselves; the list outlives every application object.
    static void registerWindow(Window* window);
    static void unregisterWindow(Window* window);
    static void setKeyWindow(Window* window);

    // ---- URLs ----
    // Asks the system to open a URL; every request is logged with the
    // answer. The system opens http, https, tel, sms, mailto and the store
    // schemes unless a test says otherwise with setCanOpenScheme (which wins
    // over everything else), or the phone's applications answer instead
    // (setURLOpeningSystem).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setCanOpenScheme(const std::string& scheme, bool canOpen);
    const std::vector<OpenedURL>& openedURLs() const { return m_openedURLs; }

    // The phone's side of URL opening, for the process: the installed
    // applications answer canOpenURL and take the URLs openURL hands over.
    // The kit knows nothing of them; the phone's world fills this in. Empty
    // functions bring back the built-in list of system schemes.
    struct URLOpeningSystem {
        std::function<bool(const std::string& url)> canOpenURL;
        std::function<bool(const std::string& url)> openURL;
    };
    static void setURLOpeningSystem(URLOpeningSystem system);

    // ---- sounds ----
    void playSystemSound(unsigned soundId);
    std::size_t vibrationCount() const { return m_vibrations; }
    const std::vector<unsigned>& playedSounds() const { return m_sounds; }

    // ---- events ----
    // A motion (shake) goes to the first responder when it is in the key
    // window, else to the key window, and up the responder chain from there.
    void sendMotionEvent(const Event& event, bool began);

    Responder* nextResponder() const override;

private:
    // From the background to inactive, telling the delegate.
    void leaveBackground();

    std::shared_ptr<ApplicationDelegate> m_delegate;
    ApplicationState m_state{ApplicationState::Inactive};
    std::int64_t m_badge{0};
    bool m_statusBarHidden{false};
    DeviceOrientation m_statusBarOrientation{DeviceOrientation::Portrait};
    bool m_networkActivity{false};
    unsigned m_requestedTypes{0};
    std::size_t m_registrations{0};
    std::vector<OpenedURL> m_openedURLs;
    std::map<std::string, bool> m_openableSchemes;
    std::size_t m_vibrations{0};
    std::vector<unsigned> m_sounds;
};

} // namespace ui
