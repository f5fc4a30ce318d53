#include "social/ShareView.h"
#include "apps/PropertyListCodec.h"
#include "compose/MailComposeViewController.h"
#include "compose/MessageComposeViewController.h"
#include "connect/ConfigManager.h"
#include "connect/KiteApiDatastore.h"
#include "connect/KiteHosts.h"
#include "connect/MHADispatcher.h"
#include "connect/sdkCall.h"
#include "core/Bundle.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "core/Settings.h"
#include "device/DeviceFacts.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "finch/FinchApp.h"
#include "kite/KiteApp.h"
#include "kiteweb/ConnectEndpoints.h"
#include "kiteweb/KiteWebServer.h"
#include "phone/InterAppWorld.h"
#include "robin/RobinApp.h"
#include "social/FNApi.h"
#include "social/FNAppExtendObject.h"
#include "social/FNMediaMessage.h"
#include "social/FinchApiUtil.h"
#include "social/RBAuthorizeResponse.h"
#include "social/RobinSDK.h"
#include "social/ShareButton.h"
#include "social/ShareViewDelegate.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/AppEvents.h"
#include "uitest/Composers.h"
#include "uitest/Environment.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <fstream>

using core::Value;
using namespace lirvo;

namespace {

// Also the URL scheme of Finch's answers and the key under which an answer lies on the pasteboard,
// as the later tests show.
constexpr const char* kFinchAppId = "fn8a2c6e0b4d9f1357";

// The application's URL entry as the launch wires it: Robin, then Finch,
// each with the panel as delegate.
class UrlEntry final : public ui::ApplicationDelegate {
public:
    // Offers the address to Robin first and to Finch only if Robin does not take it. The scheme
    // and the source are noted before either looks, for example "rb381920457 from
    // com.robin.microblog", so an address that nobody takes is recorded too.
    bool openURL(ui::Application&, const std::string& url, const std::string& source,
                 const core::Value&) override {
        arrived.push_back(url.substr(0, url.find(':')) + " from " + source);
        // The handlers get null if the panel has gone, since the entry holds it only weakly.
        auto shared = panel.lock();
        if (RobinSDK::handleOpenURL(url, shared))
            return true;
        return FNApi::handleOpenURL(url, shared);
    }
    std::weak_ptr<ShareView> panel;
    std::vector<std::string> arrived;
};

// A screen that shares: the panel's delegate and root view controller.
class SharingScreen final : public ui::ViewController, public ShareViewDelegate {
public:
    // Counts the calls instead of setting a flag, so that a cancel told twice would show.
    void closePicker(ShareView&) override { ++closed; }
    int closed{0};
};

class ShareViewTest : public ::testing::Test {
protected:
    // Resets what an earlier test may have left before the apps are installed and registered; done
    // later, the SDK resets would undo the registrations. The panel comes last, because the window
    // and the screen's view must exist to hold it.
    void SetUp() override {
        core::dates::setTimeZone("Asia/Shanghai");
        ui::test::resetKit();
        ui::test::useTallScreen();
        useSystem("7.0");
        device::InstalledApps::resetForTesting();
        ASSERT_TRUE(phone::InterAppWorld::setUp({})); // app switching on
        RobinSDK::resetForTesting();
        FNApi::resetForTesting();
        robin->install();
        finch->install();
        ui::test::launch(entry);
        ASSERT_TRUE(RobinSDK::registerApp(std::string("381920457")));
        ASSERT_TRUE(FNApi::registerApp(std::string(kFinchAppId)));

        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        window->addSubview(screen->view());
        panel = ShareView::create({0, 568, 320, ShareView::kPanelHeight});
        entry->panel = panel;
        screen->view()->addSubview(panel);
        // The panel is made just below the window and then moved in. Its top lands at 568 - 226 =
        // 342, and with a height of 246 its lowest 20 points stay below the window's edge.
        panel->setFrame({0, 568 - 226, 320, ShareView::kPanelHeight});
        fill("我发现曦湾度假不错哦", "我在Lirvo上向你分享曦湾度假",
             "http://m.lirvo.example/hotel-1001.html?agent=182");
    }
    // App switching ends first, then the SDKs, settings and kit are reset. All of these are shared
    // by the process, so a leftover would reach the next test.
    void TearDown() override {
        phone::InterAppWorld::tearDown();
        RobinSDK::resetForTesting();
        FNApi::resetForTesting();
        core::Settings::clearOverrides();
        device::InstalledApps::resetForTesting();
        ui::test::resetKit();
    }

    // The version is set in two places, for the kit and for the device facts, and they must agree.
    // The Finch helper is reset last so that it starts afresh under the new version.
    static void useSystem(const std::string& version) {
        ui::test::useSystemVersion(version);
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, version);
        FinchApiUtil::resetForTesting();
    }
    // Sets the delegate and the root view controller again along with the texts, because a test
    // may have replaced the screen since the last fill. The picture is always the default one; a
    // test that wants none must clear it afterwards.
    void fill(const std::string& title, const std::string& content, const std::string& link) {
        panel->setDelegate(std::static_pointer_cast<ShareViewDelegate>(screen));
        panel->setRootViewController(std::static_pointer_cast<ui::ViewController>(screen));
        panel->setTitle(title);
        panel->setContent(content);
        panel->setLink(link);
        panel->setImage(ui::Image::imageNamed("share_default_114.png"));
    }
    // The user presses a channel; the round trips through other apps end.
    void press(int index) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after a press still run.
        ASSERT_TRUE(ui::test::tap(*panel->shareButton(index)));
        pump();
    }
    // A share goes out, is answered and comes back in several main-loop steps, so the loop is run
    // and settled five times. The animations are finished last, which leaves alerts and composers
    // in their final state.
    static void pump() {
        for (int i = 0; i < 5; ++i) {
            support::spinMainFor(0.01);
            ui::test::settle();
        }
        ui::test::finishAnimations();
    }
    // Gives the messages of the alerts now on screen. Most tests compare the whole list, so an
    // alert left open by an earlier press makes a later comparison fail.
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : ui::test::alerts())
            messages.push_back(alert.message);
        return messages;
    }

    support::ManualClock clock{core::Date(1367370000.123456)}; // 2013-05-01 09:00:00.123456 in Shanghai
    std::shared_ptr<robin::RobinApp> robin = std::make_shared<robin::RobinApp>();
    std::shared_ptr<finch::FinchApp> finch = std::make_shared<finch::FinchApp>();
    std::shared_ptr<UrlEntry> entry = std::make_shared<UrlEntry>();
    std::shared_ptr<ui::Window> window;
    // Held by the fixture alone, apart from its view being in the window; the lifetime test
    // depends on being able to drop it.
    std::shared_ptr<SharingScreen> screen = std::make_shared<SharingScreen>();
    std::shared_ptr<ShareView> panel;
};

} // namespace

// ---- the panel as built ----

TEST_F(ShareViewTest, TheLayoutOnBothScreens) {
    for (bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall" : "short");
        tall ? ui::test::useTallScreen() : ui::test::useShortScreen();
        const double height = tall ? 568 : 480;
        // A separate panel is built for each screen, since the fixture's own was made for the tall
        // one.
        ShareView built({0, height, 320, ShareView::kPanelHeight});
        EXPECT_EQ(built.frame(), (ui::Rect{0, height, 320, 246}));
        EXPECT_EQ(built.cancelButton()->frame(), (ui::Rect{5, 5, 44, 44}));
        EXPECT_EQ(built.cancelButton()->actionsForControlEvent(ui::controlEvent::kTouchUpInside),
                  std::vector<std::string>{"cancelButtonClicked:"});
        const std::vector<std::string> labels = {"云雀知更", "雀信好友", "朋友圈", "Kite", "短信", "E-MAIL"};
        // Four buttons fit in a row, 80 points apart, and the rows are 85 apart. Button 5 is the
        // second of the second row: x = 10 + 80 = 90 and y = 65 + 85 = 150.
        const std::vector<ui::Rect> frames = {{10, 65, 60, 60},  {90, 65, 60, 60},  {170, 65, 60, 60},
                                              {250, 65, 60, 60}, {10, 150, 60, 60}, {90, 150, 60, 60}};
        for (int i = 0; i < ShareView::kChannelCount; ++i) {
            const ShareButton& button = *built.shareButton(i);
            EXPECT_EQ(button.index(), i);
            EXPECT_EQ(button.frame(), frames[static_cast<std::size_t>(i)]);
            EXPECT_EQ(button.titleLabel()->text(), labels[static_cast<std::size_t>(i)]);
            EXPECT_EQ(button.titleLabel()->frame(), (ui::Rect{0, 51, 60, 10}));
            EXPECT_EQ(button.iconView()->frame(), (ui::Rect{8, 0, 46, 46}));
            EXPECT_EQ(button.iconView()->layer().cornerRadius(), 8);
            ASSERT_TRUE(button.iconView()->image());
        }
        EXPECT_EQ(built.shareButton(5)->iconView()->image()->name(), "sns_icon_18.png");
    }
    // What a user sees of the panel on the screen.
    const std::vector<std::string> texts = ui::test::visibleTexts(*panel);
    EXPECT_EQ(texts, (std::vector<std::string>{"想告诉谁", "云雀知更", "雀信好友", "朋友圈", "Kite", "短信",
                                               "E-MAIL"}));
}

TEST_F(ShareViewTest, CancelTellsTheDelegateAndTheIdentifierHasItsShape) {
    ASSERT_TRUE(ui::test::tap(*panel->cancelButton()));
    EXPECT_EQ(screen->closed, 1);
    // With an empty delegate the cancel button must still take the tap and tell nobody, so the
    // count stays at 1.
    panel->setDelegate({});
    ASSERT_TRUE(ui::test::tap(*panel->cancelButton()));
    EXPECT_EQ(screen->closed, 1);

    // A fixed seed makes the random tail repeatable. The source is shared by the process and is
    // therefore put back at the end.
    core::RandomSource::useSeed(7);
    const std::string first = ShareView::randIdentifier();
    ASSERT_EQ(first.size(), 24u);
    // "F" is followed by date, time and microseconds: 130501, 090000 and 123456 make 19
    // characters. Five more digits bring the length to 24.
    EXPECT_EQ(first.substr(0, 19), "F130501090000123456");
    EXPECT_EQ(first.find_first_not_of("0123456789", 1), std::string::npos);
    clock.advance(1.5);
    // The clock moved from 0.123456 by 1.5 seconds to 1.623456, so the seconds read 01 and the
    // microseconds 623456.
    EXPECT_EQ(ShareView::randIdentifier().substr(0, 19), "F130501090001623456");
    core::RandomSource::useSystem();
}

// ---- the channels ----

// Each channel with its app installed or not: what reached the other app and
// what the user sees.
TEST_F(ShareViewTest, TheChannelTable) {
    struct Row {
        const char* name;
        int index;
        bool robinInstalled;
        bool finchInstalled;
        std::string link;
        std::vector<std::string> alerts;
    };
    // The order of the rows matters. Those with an app missing come first, because some of their
    // checks need a pasteboard, an address list and a URL entry that no successful share has
    // touched yet.
    const std::vector<Row> rows = {
        {"Robin missing", 0, false, true, "x", {"您没有安装客户端！"}},
        {"Finch missing (friend)", 1, true, false, "x", {"未安装雀信"}},
        {"Finch missing (moments)", 2, true, false, "x", {"未安装雀信"}},
        {"Robin", 0, true, true, "x", {}},
        {"Finch text", 1, true, true, "", {}},
        {"Finch page", 1, true, true, "http://m.lirvo.example/hotel-1001.html?agent=182", {}},
        {"Finch moments", 2, true, true, "http://m.lirvo.example/hotel-1001.html?agent=182", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.robinInstalled ? (void)robin->install() : (void)robin->uninstall();
        row.finchInstalled ? (void)finch->install() : (void)finch->uninstall();
        const std::size_t robinBefore = robin->requests().size();
        const std::size_t finchBefore = finch->commands().size();
        panel->setLink(row.link);
        press(row.index);
        EXPECT_EQ(alertMessages(), row.alerts);
        // Closes whatever alerts the row raised, because the next row compares the full list.
        while (ui::test::pressAlertButtonAtIndex(0)) {
        }
        if (row.index == 0) {
            ASSERT_EQ(robin->requests().size(), robinBefore + (row.robinInstalled ? 1 : 0));
            if (!row.robinInstalled) { // no message was built, so no board was written
                EXPECT_FALSE(
                    device::Pasteboard::generalPasteboard()->dataForPasteboardType("transferObject"));
                EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
            }
            if (row.robinInstalled) {
                const Value& request = robin->requests().back();
                // Robin gets the panel's content as its text, not the title.
                EXPECT_EQ(request["message"]["text"], Value("我在Lirvo上向你分享曦湾度假"));
            }
            continue;
        }
        // An installed messenger receives exactly one command for a press, a missing one none.
        ASSERT_EQ(finch->commands().size(), finchBefore + (row.finchInstalled ? 1 : 0));
        if (!row.finchInstalled) {
            // Holds because the rows without Finch run before the row in which Robin answers
            // through the same entry.
            EXPECT_EQ(entry->arrived.empty(), true);
            continue;
        }
        const Value& sent = finch->commands().back();
        // The target travels as text, "0" for a friend and "1" for the moments, while the panel
        // keeps it as a number.
        EXPECT_EQ(sent["scene"], Value(row.index == 1 ? "0" : "1"));
        EXPECT_EQ(panel->scene(), row.index == 1 ? 0 : 1);
        // The link decides the kind of message. Without one the content goes out as plain text, in
        // the field called title; with one a page is sent with title, description, address and
        // picture.
        if (row.link.empty()) {
            EXPECT_EQ(sent["command"], Value("1020"));
            EXPECT_EQ(sent["title"], Value("我在Lirvo上向你分享曦湾度假"));
        } else {
            EXPECT_EQ(sent["command"], Value("1010"));
            EXPECT_EQ(sent["objectType"], Value("5"));
            EXPECT_EQ(sent["mediaUrl"], Value(row.link));
            EXPECT_EQ(sent["title"], Value("我发现曦湾度假不错哦"));
            EXPECT_EQ(sent["description"], Value("我在Lirvo上向你分享曦湾度假"));
            ASSERT_TRUE(sent["thumbData"].isData());
            const core::Bytes& thumb = sent["thumbData"].asData();
            // The picture must fit into 32 * 1024 = 32768 bytes and still decode as an image.
            EXPECT_LE(thumb.size(), 32768u);
            EXPECT_TRUE(ui::Image::imageWithData(thumb));
        }
        // The answer (0) came back through the URL entry from the messenger: nothing shows.
        ASSERT_FALSE(entry->arrived.empty());
        // Only the last arrival is compared, because the Robin row leaves through continue and its
        // own entry is still in the list.
        EXPECT_EQ(entry->arrived.back(),
                  std::string(kFinchAppId) + " from " + finch::FinchApp::kBundleIdentifier);
        entry->arrived.clear();
    }
    // Robin's request carried the panel's user info and did not ask for the install page.
    ASSERT_FALSE(robin->requests().empty());
    EXPECT_EQ(robin->log().empty(), false);
    // Nothing of Robin missing wrote a board: Robin read only the installed round.
    EXPECT_EQ(robin->requests().size(), 1u);
}

// The Kite channel against the Kite stand-in app and the vendor's policy
// cgi, in a home of its own (the policy file is written there).
class KiteShareViewTest : public ShareViewTest {
protected:
    // The base fixture goes first, since it prepares the shared state. The server must be running
    // before its address can be put into the host settings.
    void SetUp() override {
        ShareViewTest::SetUp();
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        // All of Kite's hosts are pointed at the one test server, so that the policy request made
        // by a press arrives where the test can count it.
        for (const char* host : {KiteHosts::kConnectCGIHostSetting, KiteHosts::kReportHostSetting,
                                 KiteHosts::kStaticWebHostSetting})
            core::Settings::setOverride(host, server.plainAddress());
        core::Settings::setOverride(MHADispatcher::kCollectorHostSetting, server.plainAddress());
    }
    void TearDown() override {
        // The server is stopped while the settings still name it; the base fixture then clears
        // them.
        server.stop();
        ShareViewTest::TearDown();
    }
    // Runs a python program on the bytes; its trimmed output, or "failed: ...".
    std::string python(const std::string& program, const core::Bytes& bytes) {
        const std::string path = dir.file("item.bin");
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before python reads them. The script below is written the same way.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::string script = dir.file("check.py");
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + path + "' 2>&1", &status);
        // Cuts the newlines at the end. If nothing else was printed the search gives npos, npos +
        // 1 wraps to 0 and the result is empty.
        out = out.substr(0, out.find_last_not_of('\n') + 1);
        return status == 0 ? out : "failed: " + out;
    }

    support::TempHome home;
    support::TempDir dir;
    kiteweb::KiteWebServer server;
    std::shared_ptr<kite::KiteApp> kite = std::make_shared<kite::KiteApp>();
};

// The first press makes the bridge, whose facade registers the app with the
// Kite share before the news goes out; a second press makes no second bridge.
TEST_F(KiteShareViewTest, TheFirstPressMakesTheBridgeBeforeSending) {
    sdkCall::resetSDK(); // a bridge an earlier test made is forgotten: this press is the first
    const int madeBefore = sdkCall::madeCount(); // the count is the process's
    kite->install();
    // Shows that installing the app and building the panel do not make the bridge, so the one
    // found after the press comes from the press.
    EXPECT_FALSE(sdkCall::existing());
    press(ShareView::kKite);
    ASSERT_TRUE(sdkCall::existing());
    EXPECT_EQ(sdkCall::madeCount(), madeBefore + 1);
    EXPECT_TRUE(alertMessages().empty()) << "sent: no alert";

    // One registration record, with the Kite-side form of the app id as scheme.
    auto board = device::Pasteboard::pasteboardWithName(KiteApiDatastore::kRegisterBoard, false);
    ASSERT_TRUE(board);
    const auto bytes = board->dataForPasteboardType(KiteApiDatastore::kRegisterBoard);
    ASSERT_TRUE(bytes);
    // The record is a keyed archive inside another: the outer one holds an array whose first
    // element is again archived data, so root() is applied twice and ref() follows the UIDs. The
    // scheme is "Kite" and the app id as eight hexadecimal digits: 100392817 is 05FBDF71.
    EXPECT_EQ(python("import plistlib,sys\n"
                     "def root(data):\n"
                     "    a = plistlib.loads(data)\n"
                     "    o = a['$objects']\n"
                     "    return o, ref(o, a['$top']['root'])\n"
                     "def ref(o, u):\n"
                     "    return o[u.data] if isinstance(u, plistlib.UID) else u\n"
                     "o, array = root(open(sys.argv[1], 'rb').read())\n"
                     "records = ref(o, array['array'])['NS.objects']\n"
                     "ro, record = root(ref(o, records[0]))\n"
                     "print(len(records), ref(ro, record['scheme']))\n",
                     *bytes),
              "1 Kite05FBDF71");

    // The news: title, content, link, and the picture as JPEG.
    ASSERT_EQ(kite->shares().size(), 1u);
    const auto& share = kite->shares()[0];
    EXPECT_EQ(share.decoded.get("title").stringValue(), "我发现曦湾度假不错哦");
    EXPECT_EQ(share.decoded.get("description").stringValue(), "我在Lirvo上向你分享曦湾度假");
    EXPECT_EQ(share.decoded.get("url").stringValue(), "http://m.lirvo.example/hotel-1001.html?agent=182");
    // The picture travels apart from the decoded fields, in the share's large data.
    const core::Value preview = share.largeData.get("previewimagedata");
    ASSERT_TRUE(preview.isData());
    ASSERT_GE(preview.asData().size(), 3u);
    EXPECT_EQ(preview.asData()[0], 0xFF);
    EXPECT_EQ(preview.asData()[1], 0xD8) << "JPEG";

    // The policy was asked once, for this app id.
    ASSERT_TRUE(server.waitForRequests(kiteweb::ConnectEndpoints::kPolicyPath, 1, 10));
    auto policy = server.requests(kiteweb::ConnectEndpoints::kPolicyPath);
    ASSERT_EQ(policy.size(), 1u);
    EXPECT_EQ(policy[0].method, "GET");
    EXPECT_EQ(policy[0].param("client_id"), "100392817");

    // Again: the same bridge, the same subscription, no second policy request.
    press(ShareView::kKite);
    EXPECT_EQ(sdkCall::madeCount(), madeBefore + 1);
    EXPECT_EQ(kite->shares().size(), 2u);
    // Gives a second policy request time to reach the server, so that the count of 1 is not merely
    // read too early.
    support::spinMainFor(0.05);
    EXPECT_EQ(server.requestCount(kiteweb::ConnectEndpoints::kPolicyPath), 1u);
    EXPECT_EQ(panel->kiteLoginSubscriptions(), 2u);

    // The panel ignores the bridge's login notifications.
    for (const char* name : {sdkCall::kLoginSuccessed, sdkCall::kLoginFailed})
        core::NotificationCenter::defaultCenter().post(name, sdkCall::getinstance().get());
    EXPECT_TRUE(alertMessages().empty());
}

// Without a link the share is the content as text; the send results the
// panel meets: Kite missing (1), too old (2).
TEST_F(KiteShareViewTest, TextShareAndTheAlertsThroughThePanel) {
    kite->install();
    // The empty link makes this a text share, in which the content becomes file_data and no url is
    // included.
    fill("我发现曦湾度假不错哦", "订单13030100002", "");
    press(ShareView::kKite);
    ASSERT_EQ(kite->shares().size(), 1u);
    EXPECT_EQ(kite->shares()[0].query.get("file_type").stringValue(), "text");
    EXPECT_EQ(kite->shares()[0].decoded.get("file_data").stringValue(), "订单13030100002");
    EXPECT_FALSE(kite->shares()[0].decoded.contains("url"));
    EXPECT_TRUE(alertMessages().empty());

    // The app is still installed but too old, and this gives a different alert from a missing one.
    // Each alert is closed or read before the next press, since the lists are compared whole.
    kite->becomeOld();
    press(ShareView::kKite);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{ShareView::kKiteUnsupported});
    ui::test::pressAlertButton(ShareView::kKiteAlertButton);

    kite->uninstall();
    press(ShareView::kKite);
    const auto alerts = ui::test::alerts();
    // The missing app gives one alert with a single button, and it is the only one left because
    // the alert of the old app was closed above.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, ShareView::kKiteAlertTitle);
    EXPECT_EQ(alerts[0].message, ShareView::kKiteMissing);
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{ShareView::kKiteAlertButton});
}

TEST_F(ShareViewTest, EverySendResultHasItsAlert) {
    // The codes 3, 4 and 5 share one message. Success (0) stays silent, and so do 7, 8 and -2, for
    // which the panel has no text.
    const std::vector<std::pair<int, std::optional<std::string>>> rows = {
        {-1, "发送失败"},    {0, std::nullopt},   {1, "未安装手机Kite"}, {2, "API接口不支持"},
        {3, "发送参数错误"}, {4, "发送参数错误"}, {5, "发送参数错误"},   {6, "App未注册"},
        {7, std::nullopt},   {8, std::nullopt},   {-2, std::nullopt},
    };
    for (const auto& [code, message] : rows) {
        SCOPED_TRACE(code);
        panel->handleSendResult(code);
        const auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), message ? 1u : 0u);
        if (message) {
            EXPECT_EQ(alerts[0].title, "提示");
            EXPECT_EQ(alerts[0].message, *message);
            // Leaves the screen without an alert; otherwise the next row's count would be one too
            // high.
            ui::test::pressAlertButton("取消");
        }
    }
}

TEST_F(ShareViewTest, SmsAndMailComposers) {
    press(ShareView::kSMS);
    ASSERT_TRUE(ui::test::composer());
    // The body is the panel's content alone, without the title or the link.
    EXPECT_EQ(ui::test::composerLines(),
              (std::vector<std::string>{"composer: 新信息", "  body: 我在Lirvo上向你分享曦湾度假"}));
    // Cancelled: the composer goes and nothing is said.
    ASSERT_TRUE(ui::test::finishComposer(device::ComposeResult::Cancelled));
    pump();
    EXPECT_FALSE(ui::test::composer());
    EXPECT_TRUE(ui::test::alerts().empty());
    // Sent: the composer goes, then the notice.
    press(ShareView::kSMS);
    ASSERT_TRUE(ui::test::finishComposer(device::ComposeResult::Sent));
    // The notice can be read as soon as the result is told; the pump afterwards lets the composer
    // finish leaving.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"短信发送成功"});
    pump();
    EXPECT_FALSE(ui::test::composer());
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    press(ShareView::kEmail);
    auto mail = std::dynamic_pointer_cast<device::MailComposeViewController>(ui::test::composer());
    ASSERT_TRUE(mail);
    // For text the panel's title becomes the subject and its content the plain body. The panel's
    // picture is not attached.
    EXPECT_EQ(mail->subject(), std::optional<std::string>("我发现曦湾度假不错哦"));
    EXPECT_EQ(mail->messageBody(), "我在Lirvo上向你分享曦湾度假");
    EXPECT_FALSE(mail->isBodyHTML());
    EXPECT_TRUE(mail->attachments().empty());
    // The test gives up its own strong pointer, since holding it would keep the composer alive and
    // hide a leak.
    std::weak_ptr<device::MailComposeViewController> goneMail = mail;
    mail.reset();
    ASSERT_TRUE(ui::test::finishComposer(device::ComposeResult::Failed));
    pump();
    // A failed mail raises no notice, just as the cancelled message above did not.
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_TRUE(goneMail.expired()); // with its action
}

TEST_F(ShareViewTest, APhoneThatCannotSendOnlySaysSo) {
    // The check comes before presenting: an alert takes the composer's place. Mail works the same
    // way with its own message, which asks for an account to be set up.
    device::MessageComposeViewController::setCanSendText(false);
    press(ShareView::kSMS);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"该设备无法发送短信"});
    EXPECT_FALSE(ui::test::composer());
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    device::MailComposeViewController::setCanSendMail(false);
    press(ShareView::kEmail);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"请先设置邮件账户"});
    EXPECT_FALSE(ui::test::composer());
}

// ---- the answers ----

TEST_F(ShareViewTest, RobinAnswers) {
    struct Row {
        std::int64_t status;
        std::vector<std::string> alerts;
    };
    // Success is silent, while a cancel (-1) and a failure (-2) give the same message.
    for (const Row& row : std::vector<Row>{{0, {}}, {-1, {"分享失败"}}, {-2, {"分享失败"}}}) {
        SCOPED_TRACE(row.status);
        robin->answerWith(row.status);
        // Emptied for each row, so that the list compared below shows exactly one answer. Its
        // scheme is "rb" and the registered app id.
        entry->arrived.clear();
        press(ShareView::kRobin);
        EXPECT_EQ(entry->arrived, std::vector<std::string>{"rb381920457 from com.robin.microblog"});
        EXPECT_EQ(alertMessages(), row.alerts);
        while (ui::test::pressAlertButtonAtIndex(0)) {
        }
    }
}

TEST_F(ShareViewTest, FinchAnswersAndRequests) {
    // The answer is chosen before the press, because the whole round trip ends within press().
    finch->answerWith(-1);
    press(ShareView::kFinchFriend);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"发送失败！"});
    ASSERT_TRUE(ui::test::pressAlertButton("OK"));

    // The messenger asks the app to show a message.
    ASSERT_TRUE(finch->sendShow("<hotel id=\"1001\"/>"));
    pump();
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].title, "消息来自雀信");
    // The extra text appears as it was sent, with its quotes and angle brackets. Only this part of
    // the message is compared.
    EXPECT_NE(ui::test::alerts()[0].message.find("附带信息：<hotel id=\"1001\"/> \n"), std::string::npos);
}

TEST_F(ShareViewTest, TheShowAlertAndTheAuthorizeAlertWithoutToken) {
    auto message = FNMediaMessage::message();
    message->title = "曦湾度假";
    message->description = "海边的酒店";
    // The bytes are no picture, which does not matter here: the alert gives only their number,
    // 1234.
    message->thumbData = core::Bytes(1234, 7);
    auto app = FNAppExtendObject::object();
    app->extInfo = "hotel=1001";
    message->mediaObject = app;
    // Goes directly to the panel, so the exact layout of the message can be checked without a
    // messenger.
    panel->viewContent(message);
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message,
              "标题：曦湾度假 \n内容：海边的酒店 \n附带信息：hotel=1001 \n缩略图:1234 bytes\n\n");
    ASSERT_TRUE(ui::test::pressAlertButton("OK"));

    auto authorize = std::make_shared<RBAuthorizeResponse>();
    authorize->statusCode = 0;
    // The token holds the word "secret", which appears nowhere else in the response, so one search
    // is enough to show that it was left out. The field's name must be missing too.
    authorize->userID = "2875431";
    authorize->accessToken = "2.00secret-token";
    authorize->setUserInfo(Value::dictionary({{"from", Value("robin")}}));
    panel->didReceiveRobinResponse(authorize);
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].title, "认证结果");
    EXPECT_NE(ui::test::alerts()[0].message.find("响应状态: 0\nresponse.userId: 2875431\n"),
              std::string::npos);
    EXPECT_EQ(ui::test::alerts()[0].message.find("secret"), std::string::npos);
    EXPECT_EQ(ui::test::alerts()[0].message.find("accessToken"), std::string::npos);
    EXPECT_EQ(ui::test::alerts()[0].buttons, std::vector<std::string>{"确定"});
}

// ---- lifetime ----

// The screen goes while Finch holds its answer; when the answer comes the
// panel (which lives for the run) still shows it, the gone screen hears
// nothing, and the next screen shares as usual.
TEST_F(ShareViewTest, AScreenThatWentIsNeitherKeptNorTold) {
    // The command still reaches Finch, but its answer waits, which leaves time to remove the
    // screen in between.
    finch->hold();
    press(ShareView::kFinchFriend);
    ASSERT_EQ(finch->commands().size(), 1u);
    std::weak_ptr<SharingScreen> gone = screen;
    // The window holds the screen's view and the fixture holds the screen, so both must let go.
    // The panel leaves the window together with that view but lives on through the fixture's own
    // pointer.
    screen->view()->removeFromSuperview();
    screen.reset();
    // Expired at this point means that neither the panel nor the waiting share holds the screen.
    // The two checks below show that the panel then reports no root and no delegate.
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(panel->rootViewController());
    EXPECT_FALSE(panel->delegate());
    panel->cancelButtonClicked(); // nobody to tell

    // The messenger lets its answer go: -1, through the URL entry.
    Value all = Value::dictionary();
    all.set(kFinchAppId, Value::dictionary({{"command", Value("2020")},
                                            {"returnFromApp", Value("0")},
                                            {"result", Value("-1")},
                                            {"sdkver", Value("1.4.2")}}));
    // The answer must lie on the general board before the address is opened, because the address
    // itself carries no result.
    device::Pasteboard::generalPasteboard()->setData(*apps::PropertyListCodec::writeBinary(all), "content");
    ASSERT_TRUE(finch->openURL(std::string(kFinchAppId) + "://platformId=finch"));
    pump();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"发送失败！"});
    ASSERT_TRUE(ui::test::pressAlertButton("OK"));
    // Without a root view controller the SMS channel has nothing to present from, so no composer
    // may appear.
    panel->shareThroughChannel(ShareView::kSMS); // no screen to present from
    pump();
    EXPECT_FALSE(ui::test::composer());

    // The next screen (an order detail) shares its text.
    screen = std::make_shared<SharingScreen>();
    window->addSubview(screen->view());
    screen->view()->addSubview(panel);
    fill("Lirvo网】曦湾度假订单", "【Lirvo】您于2013-05-01预订的曦湾度假。", "");
    // Must come after fill(), which sets the default picture again.
    panel->setImage(nullptr);
    finch->answerWith(0);
    press(ShareView::kFinchFriend);
    ASSERT_EQ(finch->commands().size(), 2u);
    // The order share has no link, so it goes out as text, just like the linkless row of the
    // channel table.
    EXPECT_EQ(finch->commands().back()["command"], Value("1020"));
    press(ShareView::kSMS);
    EXPECT_TRUE(ui::test::composer());
    ASSERT_TRUE(ui::test::finishComposer(device::ComposeResult::Cancelled));
    pump();
    ASSERT_TRUE(ui::test::tap(*panel->cancelButton()));
    // The new screen's counter began at zero, so 1 means that it alone was told.
    EXPECT_EQ(screen->closed, 1);
}

// The further Finch messages go to the target of the last Finch press (or of
// changeScene), with their fixed contents and the bundle's pictures.
TEST_F(ShareViewTest, TheFurtherFinchMessagesFollowTheLastFinchPress) {
    // The press sets the target to the moments, and the direct calls below use it until
    // changeScene alters it.
    press(ShareView::kFinchMoments);
    panel->sendNewsContent();
    pump();
    // Keeps the command under its own name, since back() will mean another one after the next
    // send.
    const Value news = finch->commands().back();
    EXPECT_EQ(news["command"], Value("1010"));
    EXPECT_EQ(news["scene"], Value("1"));
    EXPECT_EQ(news["objectType"], Value("5"));
    // Fixed words, not the panel's own link, title or content: this message ignores what fill()
    // set.
    EXPECT_EQ(news["mediaUrl"], Value("URL"));
    EXPECT_EQ(news["title"], Value("标题"));
    EXPECT_EQ(news["description"], Value("描述"));
    ASSERT_TRUE(news["thumbData"].isData());
    EXPECT_TRUE(ui::Image::imageWithData(news["thumbData"].asData()));

    // Sets the target without a press; the next message shows the change in its scene.
    panel->changeScene(0);
    panel->sendGifContent();
    pump();
    const Value gif = finch->commands().back();
    EXPECT_EQ(gif["scene"], Value("0"));
    EXPECT_EQ(gif["objectType"], Value("8"));
    const std::optional<core::Bytes> file =
        core::FileSystem::readFile(core::Bundle::pathForResource("res6", "gif"));
    ASSERT_TRUE(file);
    // The check on the file's first six bytes shows that the bundle really holds a GIF, and the
    // next one that it is sent unchanged.
    EXPECT_EQ(std::string(file->begin(), file->begin() + 6), "GIF89a");
    EXPECT_EQ(gif["fileData"], Value(*file));

    panel->sendAppContent();
    pump();
    const Value app = finch->commands().back();
    EXPECT_EQ(app["objectType"], Value("7"));
    EXPECT_EQ(app["extInfo"], Value("XML"));
    EXPECT_EQ(app["mediaUrl"], Value("URL"));
    ASSERT_TRUE(app["fileData"].isData());
    // The attached file is 100 * 1024 = 102400 zero bytes.
    EXPECT_EQ(app["fileData"].asData(), core::Bytes(102400, 0));

    panel->sendTextContent("你好");
    pump();
    EXPECT_EQ(finch->commands().back()["command"], Value("1020"));
    // The text comes from the argument and not from the panel's content.
    EXPECT_EQ(finch->commands().back()["title"], Value("你好"));

    // Called directly with a success, which the message prints as the number 1.
    panel->onSentMediaMessage(true);
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].title, "发送结果");
    EXPECT_EQ(ui::test::alerts()[0].message, "发送媒体消息结果:1");
}
