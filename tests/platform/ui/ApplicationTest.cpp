/*
 * Puts the application object and its surroundings through what the system would do to them:
 * launch, background, pushes, URLs, shakes, failures and screen changes. Test helpers play the
 * system, and the tests compare what a recording delegate, notification observers or the helpers'
 * own logs saw, mostly in exact order. The application, screen, device and notification centre are
 * shared objects, so a change made through one call is seen by all later ones in the test. The
 * fixture supplies a window that is already key, and several tests depend on taking that role from
 * it or giving it back.
 */
#include "platform/ui/KitTest.h"

#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Screen.h"
#include "ui/UncaughtExceptionHandler.h"
#include "uitest/AppEvents.h"
#include "uitest/Environment.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Touches.h"

#include <cstdio>
#include <stdexcept>
#include <thread>

using namespace ui;

namespace {

using ApplicationTest = KitTest;

// Writes every callback into one log, so the order between different kinds of callback can be
// checked too. It is also a Responder, which lets it stand at the end of the responder chain and
// hear motion events nobody stopped earlier.
class AppDelegate : public ApplicationDelegate, public Responder {
public:
    bool didFinishLaunchingWithOptions(Application&, const core::Value& options) override {
        // The lookups may run on missing keys: a launch without options is logged as "launch
        // (null)".
        log.push_back(
            "launch " +
            options["UIApplicationLaunchOptionsRemoteNotificationKey"]["aps"]["type"].description());
        return true;
    }
    void applicationDidBecomeActive(Application&) override { log.push_back("active"); }
    void applicationWillResignActive(Application&) override { log.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { log.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { log.push_back("terminate"); }
    void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const core::Bytes& token) override {
        log.push_back("token " + std::to_string(token.size()));
    }
    void didReceiveRemoteNotification(Application& app, const core::Value& info) override {
        // The state is logged as its number, 0 for active and 1 for inactive, to show at which
        // point of a transition the push came in.
        log.push_back("push " + info["aps"]["alert"].description() + " state " +
                      std::to_string(static_cast<int>(app.applicationState())));
    }
    bool handleOpenURL(Application&, const std::string& url) override {
        log.push_back("url " + url);
        // True only when the URL starts with "robinsdk", since a search from position 0 backwards
        // can match nowhere else. The URL is logged first, so refused ones show up as well.
        return url.rfind("robinsdk", 0) == 0;
    }
    void motionBegan(EventSubtype, const Event&) override { log.push_back("delegate motion"); }
    std::vector<std::string> log;
};

TEST_F(ApplicationTest, LifeCycleReachesTheDelegateInOrder) {
    // The recorder has to exist before the launch, or it would miss the first "did become active"
    // notice.
    test::NotificationRecorder notices;
    auto delegate = std::make_shared<AppDelegate>();
    // The nesting mirrors the path the delegate reads, key, then "aps", then "type", which gives
    // "launch 2".
    core::Value options = core::Value::dictionary(
        {{Application::kLaunchOptionsRemoteNotificationKey,
          core::Value::dictionary({{"aps", core::Value::dictionary({{"type", "2"}})}})}});
    EXPECT_TRUE(test::launch(delegate, options));
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Active);
    test::receiveRemoteNotification(
        core::Value::dictionary({{"aps", core::Value::dictionary({{"alert", "订单已确认"}})}}));
    // One call makes two steps, resign and then background. The way back also has two, foreground
    // and then active.
    test::enterBackground();
    test::enterBackground(); // already there: nothing
    test::enterForeground();
    test::deliverDeviceToken(core::Bytes(32, 0xab));
    test::terminate();
    // The app is active when it is terminated, and no resign or background step is put in before
    // "terminate".
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"launch 2", "active", "push 订单已确认 state 0", "resign",
                                        "background", "foreground", "active", "token 32", "terminate"}));
    EXPECT_EQ(notices.names(), (std::vector<std::string>{"UIApplicationDidBecomeActiveNotification",
                                                         "UIApplicationWillResignActiveNotification",
                                                         "UIApplicationDidEnterBackgroundNotification",
                                                         "UIApplicationWillEnterForegroundNotification",
                                                         "UIApplicationDidBecomeActiveNotification",
                                                         "UIApplicationWillTerminateNotification"}));
    EXPECT_EQ(notices.notifications().front().sender, &Application::shared());
}

// A notification reaches an active app at once; from the background the
// user's tap on it brings the app forward, and the app hears it while still
// inactive, before it becomes active.
TEST_F(ApplicationTest, ATappedNotificationOpensTheAppFromTheBackground) {
    auto delegate = std::make_shared<AppDelegate>();
    EXPECT_TRUE(test::launch(delegate));
    auto push = [](const char* alert) {
        return core::Value::dictionary({{"aps", core::Value::dictionary({{"alert", alert}})}});
    };
    test::deliverRemoteNotification(push("a"));
    test::enterBackground();
    // Arriving in the background, this push gives "foreground", then "push b state 1", then
    // "active": the app is already forward but still inactive when it hears it.
    test::deliverRemoteNotification(push("b"));
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Active);
    // The app is now inactive without having gone to the background, so the next push brings no
    // "foreground" entry, only the push in state 1 and then "active".
    test::resignActive();
    test::deliverRemoteNotification(push("c"));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"launch (null)", "active", "push a state 0", "resign",
                                                       "background", "foreground", "push b state 1", "active",
                                                       "resign", "push c state 1", "active"}));
}

TEST_F(ApplicationTest, HandedOverURLsReachTheOlderEntryByDefault) {
    auto delegate = std::make_shared<AppDelegate>();
    test::launch(delegate);
    // The delegate overrides only the form that takes no source application, so the second
    // argument leaves no trace in its log. The result of the call is the delegate's own answer.
    EXPECT_TRUE(test::openURLFromApplication("robinsdk://answer?x=1", "com.robin.app"));
    EXPECT_FALSE(test::openURLFromApplication("unknown://x", "com.other"));
    EXPECT_EQ(delegate->log.back(), "url unknown://x");
}

TEST_F(ApplicationTest, OpeningURLsIsLoggedWithTheSystemsAnswer) {
    auto& app = Application::shared();
    EXPECT_TRUE(app.openURL("http://m.lirvo.example/activity"));
    // The space after the colon does not matter here; the scheme before it is what gets the URL
    // accepted.
    EXPECT_TRUE(app.openURL("tel: 4000000000"));
    EXPECT_FALSE(app.openURL("mkiteapi://share")) << "no such app is installed";
    app.setCanOpenScheme("mkiteapi", true);
    // The scheme was registered in lower case and still matches, so case is ignored in the
    // comparison.
    EXPECT_TRUE(app.openURL("MKITEAPI://share"));
    app.setCanOpenScheme("http", false);
    EXPECT_FALSE(app.canOpenURL("http://x"));
    EXPECT_FALSE(app.openURL("no scheme"));
    const auto& opened = test::openedURLs();
    // The five entries are the five openURL calls, refused ones included, even the one without a
    // scheme. Asking canOpenURL adds none. Entry 2 is the share URL before its scheme was allowed,
    // entry 3 the same after.
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[0].url, "http://m.lirvo.example/activity");
    EXPECT_FALSE(opened[2].opened);
    EXPECT_TRUE(opened[3].opened);
}

TEST_F(ApplicationTest, BadgeStatusBarSoundsAndRegistrationAreKept) {
    auto& app = Application::shared();
    app.setApplicationIconBadgeNumber(-1);
    // A negative badge number is kept as given and not raised to 0.
    EXPECT_EQ(app.applicationIconBadgeNumber(), -1);
    app.registerForRemoteNotificationTypes(remoteNotificationType::kBadge | remoteNotificationType::kSound |
                                           remoteNotificationType::kAlert);
    // Badge, sound and alert are separate bits, 1, 2 and 4, so all three together make 7.
    EXPECT_EQ(app.requestedRemoteNotificationTypes(), 7u);
    app.playSystemSound(Application::kVibrateSoundId);
    app.playSystemSound(1007);
    // Two sounds were played, but only the vibration id counts as a vibration.
    EXPECT_EQ(test::vibrations(), 1u);
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());

    // The visible status bar takes 20 points off the top: y starts at 20 and the height is 480 -
    // 20 = 460. Once it is hidden, the frame is the whole screen and the bar's own frame is empty.
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), (Rect{0, 20, 320, 460}));
    app.setStatusBarHidden(true);
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(app.statusBarFrame(), Rect{});
}

// The app's window turns shakes into one notice per shake for whoever watches.
class ShakeWindow : public Window {
public:
    void motionBegan(EventSubtype motion, const Event& event) override {
        if (event.type() == EventType::Motion && motion == EventSubtype::MotionShake && m_isEnd) {
            // The flag is cleared before the post, so a begin that reached the window while
            // observers are still being called would not post again.
            m_isEnd = false;
            core::NotificationCenter::defaultCenter().post("CPDeviceShaken", this);
        }
    }
    // Any end opens the gate for the next shake, whatever its subtype. Without it, only the first
    // shake would ever be posted.
    void motionEnded(EventSubtype, const Event&) override { m_isEnd = true; }

private:
    bool m_isEnd{true};
};

TEST_F(ApplicationTest, AShakeReachesTheKeyWindowsObservers) {
    auto shakeWindow = std::make_shared<ShakeWindow>();
    auto& center = core::NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    // The sender is compared by address, which proves that the notice came from this very window.
    auto home = center.addObserver("CPDeviceShaken", nullptr, [&](const core::Notification& n) {
        seen.push_back(n.sender == shakeWindow.get() ? "home screen" : "?");
    });
    auto other = center.addObserver("CPDeviceShaken", nullptr,
                                    [&](const core::Notification&) { seen.push_back("second observer"); });
    // The fixture's window is still key and gets this shake, so nothing is posted.
    test::shake();
    EXPECT_TRUE(seen.empty()) << "the window is not key yet";

    shakeWindow->makeKeyAndVisible();
    test::shake();
    EXPECT_EQ(seen, (std::vector<std::string>{"home screen", "second observer"}));

    // A long shake reported as several begins before one end is one shake.
    seen.clear();
    // The first begin posts and closes the gate, and the second finds it closed. One post to two
    // observers makes the 2 entries expected below.
    test::motionBegan();
    test::motionBegan();
    test::motionEnded();
    EXPECT_EQ(seen.size(), 2u);

    // An observer that stops watching hears nothing more; the other still does.
    seen.clear();
    // Removal goes by the token that addObserver returned, so the other observer of the same name
    // is untouched.
    center.removeObserver(home);
    test::shake();
    EXPECT_EQ(seen, (std::vector<std::string>{"second observer"}));

    // Another window made key takes the shakes away.
    window->makeKeyWindow();
    seen.clear();
    test::shake();
    EXPECT_TRUE(seen.empty());
}

class FirstResponderView : public View {
public:
    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(EventSubtype motion, const Event& event) override {
        ++motions;
        // Without this call the shake would end at the view, and the delegate would hear nothing.
        View::motionBegan(motion, event); // and on up the chain
    }
    int motions{0};
};

TEST_F(ApplicationTest, AShakeGoesToTheFirstResponderAndUpTheChainToTheAppDelegate) {
    auto delegate = std::make_shared<AppDelegate>();
    test::launch(delegate);
    auto field = std::make_shared<FirstResponderView>();
    window->addSubview(field);
    // Motion events start at the first responder, so the view has to take that role before the
    // shake is sent.
    ASSERT_TRUE(field->becomeFirstResponder());
    test::shake();
    EXPECT_EQ(field->motions, 1);
    EXPECT_EQ(delegate->log.back(), "delegate motion");
}

TEST_F(ApplicationTest, WindowsAreListedAndOneIsKey) {
    auto second = std::make_shared<Window>();
    EXPECT_TRUE(second->isHidden()) << "windows start hidden";
    {
        auto windows = Application::shared().windows(); // holds them while it lives
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(windows[0], window);
    }
    EXPECT_EQ(Application::shared().keyWindow(), window);
    second->makeKeyAndVisible();
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(window->isKeyWindow());
    // The window list taken above must be gone by now: it shares ownership, and with it alive the
    // window would outlast this reset and still be counted.
    second.reset();
    EXPECT_EQ(Application::shared().windows().size(), 1u);
    // Losing the key window leaves none. The window that was key before does not get the role back
    // by itself.
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
}

TEST_F(ApplicationTest, TheUncaughtFailureHookHandsOverNameReasonAndStack) {
    // With no hook set, the report is not handled and the call says so.
    EXPECT_FALSE(UncaughtExceptionHandler::report({"NSRangeException", "index 3 beyond bounds", {}}));
    std::vector<UncaughtException> recorded;
    UncaughtExceptionHandler::set([&](const UncaughtException& e) { recorded.push_back(e); });
    // The hook is the process's: it must not outlive `recorded`.
    struct Unset {
        // As a destructor this also runs when the ASSERT below leaves the test early. It is
        // declared after `recorded`, so it is destroyed first and the hook is cleared while the
        // vector still exists.
        ~Unset() { UncaughtExceptionHandler::set({}); }
    } unset;
    // An empty reason is legal and must arrive unchanged, not replaced by some default text.
    UncaughtException failure{"NSInvalidArgumentException", "", UncaughtExceptionHandler::currentCallStack()};
    EXPECT_TRUE(UncaughtExceptionHandler::report(failure));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].name, "NSInvalidArgumentException");
    EXPECT_EQ(recorded[0].reason, "");
    EXPECT_FALSE(recorded[0].callStackSymbols.empty());
}

TEST(UncaughtFailureDeathTest, AnEscapingExceptionReachesTheHandlerBeforeTheProcessEnds) {
    // In this style the child process starts the test binary anew and does not go on from a fork
    // of the current state, which suits a test that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            UncaughtExceptionHandler::set([](const UncaughtException& e) {
                // The handler runs in the dying child, whose memory the parent cannot read.
                // EXPECT_DEATH matches what the child wrote to stderr, so the result has to go
                // there.
                std::fprintf(stderr, "recorded %s: %s (%zu frames)\n", e.name.c_str(), e.reason.c_str(),
                             e.callStackSymbols.size());
            });
            std::thread([] { throw std::out_of_range("index 3 beyond bounds"); }).join();
        },
        "recorded out_of_range: index 3 beyond bounds \\([1-9][0-9]* frames\\)");
}

TEST_F(ApplicationTest, SystemVersionAndScreenAreSetPerTest) {
    EXPECT_EQ(Device::currentDevice().systemVersionNumber(), 7.0);
    test::useSystemVersion("6.1");
    EXPECT_LT(Device::currentDevice().systemVersionNumber(), 7.0);
    // Only the first two parts of the version count, so "7.0.4" compares equal to 7.0.
    test::useSystemVersion("7.0.4");
    EXPECT_EQ(Device::currentDevice().systemVersionNumber(), 7.0);

    EXPECT_FALSE(Screen::mainScreen().isTall());
    test::useTallScreen();
    EXPECT_TRUE(Screen::mainScreen().isTall());
    // The mode is given in pixels, at two per point: 640 x 1136 stands for 320 x 568 points.
    EXPECT_EQ(Screen::mainScreen().currentMode()->size, (Size{640, 1136}));
    test::useScreenWithoutCurrentMode({320, 568});
    EXPECT_FALSE(Screen::mainScreen().currentMode());
    EXPECT_FALSE(Screen::mainScreen().isTall()) << "a screen class without a current mode is never tall";
    // A reset drops the screen chosen above and brings back the 320 x 480 one.
    test::resetKit();
    EXPECT_EQ(Screen::mainScreen().bounds(), (Rect{0, 0, 320, 480}));
}

} // namespace
