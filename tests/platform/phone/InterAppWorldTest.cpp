/*
 * Passes URLs between the client application and a simulated second app, and checks the client's
 * pasteboards and declared URL schemes. The fixture sets up the world, installs the test app and
 * launches the client with a recording delegate. An opened URL is accepted at once but delivered
 * on a later turn of the main loop, so the tests open, pump and then compare three records: the
 * delegate's log, what the test app received, and the phone's list of opened URLs. World and kit
 * are shared by the process, so each test starts and ends with a reset.
 */
#include "phone/InterAppWorld.h"

#include "apps/PeerApp.h"
#include "connect/HeronOAuth.h"
#include "core/Bundle.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "device/ActingApplication.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "social/FNApi.h"
#include "social/RobinSDK.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "uitest/AppEvents.h"
#include "uitest/Environment.h"
#include "uitest/NotificationRecorder.h"

#include <gtest/gtest.h>

#include <fstream>

using phone::InterAppWorld;

namespace {

// These identifiers come back as the sender of a URL: kClient for what the client opens, kTestApp
// for what the test app opens.
constexpr const char* kClient = "com.lirvo.client";
constexpr const char* kTestApp = "com.lirvo.testapp";

// The client's delegate: what the application tells it, in order.
class RecordingDelegate final : public ui::ApplicationDelegate {
public:
    void applicationDidBecomeActive(ui::Application&) override { log.push_back("did become active"); }
    void applicationWillResignActive(ui::Application&) override { log.push_back("will resign active"); }
    void applicationDidEnterBackground(ui::Application&) override { log.push_back("did enter background"); }
    void applicationWillEnterForeground(ui::Application&) override { log.push_back("will enter foreground"); }
    // Returning true marks the URL as handled, which the first test reads back from the phone's
    // list.
    bool openURL(ui::Application&, const std::string& url, const std::string& source,
                 const core::Value&) override {
        log.push_back("url " + url + " from " + source);
        return true;
    }
    std::vector<std::string> log;
};

class InterAppWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::dates::setTimeZone("Asia/Shanghai");
        ui::test::resetKit();
        ui::test::useTallScreen();
        ui::test::useSystemVersion("7.0");
        // A fatal failure here keeps the test body from running, so no test works on a half-made
        // world.
        ASSERT_TRUE(InterAppWorld::setUp({}));
        testApp =
            std::make_shared<apps::PeerApp>(kTestApp, "TestApp", std::vector<std::string>{"lirvotestapp"});
        testApp->install();
        delegate = std::make_shared<RecordingDelegate>();
        ui::test::launch(delegate);
        // Launching can call the delegate too; clearing the log leaves only what the test itself
        // causes.
        delegate->log.clear();
    }
    void TearDown() override {
        InterAppWorld::tearDown();
        ui::test::resetKit();
    }

    static void pump() { ui::test::settle(); }

    support::ManualClock clock{core::Date(1367370000)}; // 2013-05-01 09:00 in Shanghai
    std::shared_ptr<apps::PeerApp> testApp;
    std::shared_ptr<RecordingDelegate> delegate;
};

} // namespace

TEST_F(InterAppWorldTest, TheClientAndATestAppHandURLsBackAndForth) {
    ui::Application& app = ui::Application::shared();
    EXPECT_TRUE(app.canOpenURL("lirvotestapp://hello"));
    // The answer follows the installed apps at the moment of asking, and the same PeerApp object
    // can be installed again.
    testApp->uninstall();
    EXPECT_FALSE(app.canOpenURL("lirvotestapp://hello"));
    testApp->install();
    EXPECT_TRUE(app.canOpenURL("lirvotestapp://hello"));

    ui::test::NotificationRecorder notices(
        {ui::Application::kWillResignActiveNotification, ui::Application::kDidEnterBackgroundNotification,
         ui::Application::kWillEnterForegroundNotification, ui::Application::kDidBecomeActiveNotification});
    // The test app answers by opening the client's Finch scheme.
    testApp->answerNextWith("fn8a2c6e0b4d9f1357://platformId=finch");
    EXPECT_TRUE(app.openURL("lirvotestapp://hello"));
    EXPECT_TRUE(testApp->received().empty()); // on the next turn, not inline
    EXPECT_EQ(app.openedURLs().back().url, "lirvotestapp://hello");

    pump();
    ASSERT_EQ(testApp->received().size(), 1u);
    EXPECT_EQ(testApp->received()[0].url, "lirvotestapp://hello");
    EXPECT_EQ(testApp->received()[0].sourceApplication, kClient);
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
    // One pump carries the whole round trip. The client goes to the background as the test app
    // takes over, and the answer brings it back; the URL arrives after "will enter foreground" and
    // before "did become active".
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"will resign active", "did enter background", "will enter foreground",
                                        "url fn8a2c6e0b4d9f1357://platformId=finch from com.lirvo.testapp",
                                        "did become active"}));
    // The same four state changes are posted as notifications; the URL in the middle has none
    // among those watched.
    EXPECT_EQ(notices.names(), (std::vector<std::string>{ui::Application::kWillResignActiveNotification,
                                                         ui::Application::kDidEnterBackgroundNotification,
                                                         ui::Application::kWillEnterForegroundNotification,
                                                         ui::Application::kDidBecomeActiveNotification}));
    // Entry 0 is the client opening the test app, entry 1 is the answer coming back, hence the
    // swapped opener and owner.
    auto log = device::InstalledApps::openedURLs();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].opener, kTestApp);
    EXPECT_EQ(log[1].owner, kClient);
    EXPECT_TRUE(log[1].handled);
}

TEST_F(InterAppWorldTest, NothingIsDeliveredForAnUnknownSchemeOrTextThatIsNoURL) {
    ui::Application& app = ui::Application::shared();
    // Each text fails for its own reason: a scheme no app declares, no scheme at all, nothing, and
    // a known scheme followed by an unescaped space. Both directions must refuse it.
    for (const char* url : {"unknownapp://x", "not a url", "", "lirvotestapp://with space"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(app.canOpenURL(url));
        EXPECT_FALSE(app.openURL(url));
        EXPECT_FALSE(testApp->openURL(url));
    }
    // Pumping gives a URL queued despite the refusal the chance to show itself.
    pump();
    EXPECT_TRUE(testApp->received().empty());
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
}

TEST_F(InterAppWorldTest, TheSystemsSchemesOpenThroughThePhone) {
    ui::Application& app = ui::Application::shared();
    EXPECT_TRUE(app.openURL("http://www.lirvo.example/store/lirvo"));
    EXPECT_TRUE(app.openURL("tel:400-000-0000"));
    pump();
    EXPECT_EQ(device::InstalledApps::openedURLs()[0].owner, device::InstalledApps::kBrowserBundleIdentifier);
    // Nobody opens a URL back here, so the client stays behind, unlike in the round trip with the
    // test app.
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Background);

    // A test's word still wins over the phone's applications.
    app.setCanOpenScheme("tel", false);
    // The forced answer works both ways: "tel" is refused although it opened a moment ago, and
    // "mkiteapi" is accepted although the test installs no app for it.
    EXPECT_FALSE(app.openURL("tel:400-000-0000"));
    app.setCanOpenScheme("mkiteapi", true);
    EXPECT_TRUE(app.canOpenURL("mkiteapi://share"));
    EXPECT_TRUE(app.openURL("mkiteapi://share"));

    // Without the world the kit answers by its own list again.
    InterAppWorld::tearDown();
    ui::test::resetKit();
    // The refusal forced on "tel" above is gone after the reset. The kit's own list also lets the
    // space in this URL pass, which the world refused for the test app's scheme.
    EXPECT_TRUE(ui::Application::shared().canOpenURL("tel: 4000000000"));
    EXPECT_FALSE(ui::Application::shared().canOpenURL("lirvotestapp://hello"));
}

TEST_F(InterAppWorldTest, SwitchingCanBeTurnedOff) {
    // The fixture has already set up a world with the default options, so that one must go before
    // another is made.
    InterAppWorld::tearDown();
    ASSERT_TRUE(InterAppWorld::setUp({.pasteboardFolder = "", .appSwitching = false}));
    testApp->install();
    testApp->answerNextWith("rb381920457://response?id=1");
    EXPECT_TRUE(ui::Application::shared().openURL("lirvotestapp://x"));
    pump();
    // With switching off, the URL arrives alone, without the four state changes that surround it
    // otherwise.
    EXPECT_EQ(delegate->log,
              std::vector<std::string>{"url rb381920457://response?id=1 from com.lirvo.testapp"});
}

// A URL on its way when the app and its delegate are made anew reaches the
// new delegate only.
TEST_F(InterAppWorldTest, APendingURLReachesTheNewDelegateOnly) {
    EXPECT_TRUE(testApp->openURL("heron100392817://kzapp/x/0?generalpastboard=1"));
    // Only the kit is reset. The world stays up, and with it the URL that is still waiting.
    ui::test::resetKit();
    auto fresh = std::make_shared<RecordingDelegate>();
    ui::test::launch(fresh);
    // This must come before the pump: it drops the entries of the launch while the waiting URL is
    // still undelivered.
    fresh->log.clear();
    pump();
    // The fixture still holds the old delegate, so a call to it would be seen here.
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_EQ(fresh->log, std::vector<std::string>{
                              "url heron100392817://kzapp/x/0?generalpastboard=1 from com.lirvo.testapp"});
}

TEST_F(InterAppWorldTest, APeerUninstalledWithAURLPendingGetsNothing) {
    // Opening succeeds because the app is installed at this moment; whether anyone takes the URL
    // is settled at delivery.
    EXPECT_TRUE(ui::Application::shared().openURL("lirvotestapp://late"));
    testApp->uninstall();
    pump();
    EXPECT_TRUE(testApp->received().empty());
    EXPECT_EQ(device::InstalledApps::openedURLs()[0].delivery, device::OpenedURLRecord::Delivery::Dropped);
    // The client stays in front: nobody took it.
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Active);
}

TEST_F(InterAppWorldTest, TheClientsNonPersistentBoardsEndWithIt) {
    // Three boards cover the rule: the client's plain board ends with it, its persistent board
    // stays, and the test app's board stays without being persistent. The second argument decides
    // whether a missing board is created, so false below only looks.
    device::Pasteboard::pasteboardWithName("kzapp.scratch", true)->setString("x");
    auto kept = device::Pasteboard::pasteboardWithName("finch_register", true);
    kept->setPersistent(true);
    auto peers = testApp->pasteboardWithName("testapp.scratch", true);
    InterAppWorld::clientDidEnd();
    EXPECT_EQ(device::Pasteboard::pasteboardWithName("kzapp.scratch", false), nullptr);
    EXPECT_NE(device::Pasteboard::pasteboardWithName("finch_register", false), nullptr);
    EXPECT_NE(device::Pasteboard::pasteboardWithName("testapp.scratch", false), nullptr);
}

// Info.plist declares the four schemes the vendor interfaces answer to, each
// built from the app-id settings; python's plistlib reads the same.
TEST_F(InterAppWorldTest, TheInfoPlistDeclaresTheSchemesOfTheAppIds) {
    const std::string kite =
        core::Settings::string(lirvo::HeronOAuth::kAppIdSetting, lirvo::HeronOAuth::kDefaultAppId);
    const std::string finch = core::Settings::string(lirvo::FNApi::kAppIdSetting, "");
    const std::string robin =
        core::Settings::string(lirvo::RobinSDK::kAppKeySetting, lirvo::RobinSDK::kDefaultAppKey);
    // The literal values pin the settings, so a changed id fails here first and not only in the
    // comparison with the plist.
    EXPECT_EQ(kite, "100392817");
    EXPECT_EQ(finch, "fn8a2c6e0b4d9f1357");
    EXPECT_EQ(robin, "381920457");
    // The finch id already begins with its scheme's letters and is used as it stands, while the
    // others get "heron" or "rb" in front. The order is that of the plist entries, since the
    // vectors are compared in order.
    const std::vector<std::string> expected{"heron" + kite, finch, "rb" + robin, "heron" + kite + ".content"};
    EXPECT_EQ(InterAppWorld::clientURLSchemes(), expected);

    support::TempDir dir;
    const std::string script = dir.file("schemes.py");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before python opens it.
    std::ofstream(script) << "import plistlib, sys\n"
                             "info = plistlib.load(open(sys.argv[1], 'rb'))\n"
                             "for kind in info['CFBundleURLTypes']:\n"
                             "    print(kind['CFBundleURLName'], ' '.join(kind['CFBundleURLSchemes']))\n"
                             "print(info['CFBundleDisplayName'], info['CFBundleVersion'], "
                             "info['CFBundleShortVersionString'], ' '.join(info['CFBundleIconFiles']))\n";
    // Starting at -1 keeps a command that reports no status from passing as a success.
    int status = -1;
    const std::string out = support::runCommand(
        "python3 '" + script + "' '" + core::FileSystem::bundleDirectory() + "/Info.plist'", &status);
    EXPECT_EQ(status, 0);
    // The script prints one line for each URL type, its name and then its schemes, so the first is
    // "com.lirvo.client.kite heron100392817". The last line holds the display name, both versions
    // and the icon files.
    EXPECT_EQ(out, "com.lirvo.client.kite heron" + kite + "\ncom.lirvo.client.finch " + finch +
                       "\ncom.lirvo.client.robin rb" + robin + "\nheronApiIdentifier heron" + kite +
                       ".content\nLirvo 2.1.1 2.1.1 Icon.png Icon@2x.png\n");

    // The icons are real pictures (their bytes go to the vendor apps).
    for (const char* icon : {"Icon", "Icon@2x"}) {
        const std::string path = core::Bundle::pathForResource(icon, "png");
        ASSERT_FALSE(path.empty()) << icon;
        auto bytes = core::FileSystem::readFile(path);
        ASSERT_TRUE(bytes);
        // A PNG file starts with these four bytes. The hex escape ends after 89 because P is not a
        // hex digit.
        EXPECT_EQ(core::stringFromBytes(core::Bytes(bytes->begin(), bytes->begin() + 4)), "\x89PNG");
    }
    EXPECT_EQ(InterAppWorld::clientDisplayName(), "Lirvo");
    // The phone's entry for the client must carry the schemes of the plist, as other apps reach
    // the client through them.
    auto installed = device::InstalledApps::app(device::ActingApplication::clientBundleIdentifier());
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->urlSchemes, expected);
}
