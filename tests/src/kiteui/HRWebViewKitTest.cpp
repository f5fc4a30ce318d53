/*
 * Exercises the SDK's own windows: the web page window, the head-picture window and the share
 * page, together with the picture worn by the web navigation bar. Opening a window pushes the
 * application's windows one screen width aside and takes the key status; closing must undo both
 * and tell the delegate once. Pages come from a local HTTP server and are waited for by spinning
 * the main loop, while slides and delays are stepped with a manual advance. Shared state such as
 * the screen factory, settings overrides and the share singleton is reset around the tests that
 * change it.
 */
#include "connect/HRWebViewKit.h"
#include "connect/HRUiViewControllerPro.h"
#include "connect/HRWebNavigationController.h"
#include "connect/HRWebViewController.h"
#include "connect/KiteApiDatastore.h"
#include "connect/KiteHosts.h"
#include "connect/KiteWebViewKit.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/RunLoop.h"
#include "core/Settings.h"
#include "core/Timer.h"
#include "imaging/Bitmap.h"
#include "imaging/PngEncoder.h"
#include "kiteui/HRUiKit.h"
#include "kiteui/HRUiKitHost.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ScreenFactory.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/SystemWindows.h"
#include "web/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

// Records what the web screen host reports.
class KitRecorder final : public HRWebViewKitDelegate {
public:
    // A close without an error is recorded as "finished nil", one with an error as for example
    // "finished WebKitErrorDomain 101". Domain and code are both kept, since the last load error
    // is handed over with the close.
    void webViewKitDidFinishedWithError(HRWebViewKit&, const std::optional<core::Error>& error) override {
        calls.push_back("finished " + (error ? error->domain + " " + std::to_string(error->code) : "nil"));
    }
    void webViewKitDidLoadWithContentError(HRWebViewKit&, const core::Error& error) override {
        calls.push_back("content " + std::to_string(error.code));
    }
    void webViewKitDidLoadWithNetworkError(HRWebViewKit&, const core::Error& error) override {
        calls.push_back("network " + std::to_string(error.code));
    }
    std::vector<std::string> calls;
};

// Lists the named animations in log order with their length. std::to_string(0.2) is "0.200000" and
// the first three characters give "0.2"; this cuts and does not round, so 0.25 would also read
// "0.2".
std::vector<std::string> animationNames() {
    std::vector<std::string> names;
    for (const ui::AnimationRecord& record : ui::ViewAnimation::log())
        if (!record.name.empty())
            names.push_back(record.name + " " + std::to_string(record.duration).substr(0, 3));
    return names;
}

class HRWebViewKitTest : public ::testing::Test {
protected:
    // Sets up three windows that opening a layer must treat differently: main is on the screen and
    // key, offScreen already lies two widths to the right, and textEffects belongs to the system.
    // The short screen has to be chosen before the width is read, and the animation log is cleared
    // last so that a test sees just its own animations.
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useShortScreen();
        width = ui::Screen::mainScreen().bounds().size.width;
        main = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        main->makeKeyAndVisible();
        offScreen = std::make_shared<ui::Window>(ui::Rect{2 * width, 0, width, 480});
        textEffects =
            ui::test::makeSystemWindow(ui::test::kTextEffectsWindow, ui::Screen::mainScreen().bounds());
        server.route("/page", [](const support::TestHttpRequest&) {
            return support::TestHttpReply::text(
                "<html><head><title>页面</title></head><body><p>正文</p></body></html>",
                "text/html; charset=utf-8");
        });
        ui::ViewAnimation::clearLog();
    }

    // Spins the main loop for up to ten seconds until the page has stopped loading. The controller
    // and its web view are checked first because a kit without an open window has no controller.
    bool waitForPage() {
        return support::spinMainUntil(
            [this] {
                return kit->webViewController() && kit->webViewController()->webview() &&
                       !kit->webViewController()->webview()->isLoading();
            },
            10);
    }

    support::ManualClock clock;
    support::TestHttpServer server;
    double width{320};
    std::shared_ptr<ui::Window> main;
    std::shared_ptr<ui::Window> offScreen;
    std::shared_ptr<ui::Window> textEffects;
    std::shared_ptr<KitRecorder> recorder = std::make_shared<KitRecorder>();
    // Declared last, so this reference is released first when the fixture is destroyed, while the
    // windows and the server still exist.
    std::shared_ptr<HRWebViewKit> kit = std::make_shared<HRWebViewKit>();
};

// The layer's window slides in over the others and, closed by "关闭", slides
// out: the application's windows come back, except the one already off the
// screen; the system's windows never move; the key window is restored and the
// close is reported once.
TEST_F(HRWebViewKitTest, TheWindowComesAndGoesAndTheCloseButtonReportsOnce) {
    // The recorder is also held by the fixture, so its calls can still be read after the kit has
    // closed.
    ASSERT_TRUE(kit->openWithUrl(server.url("/page"), "", recorder));
    ASSERT_TRUE(kit->window());
    EXPECT_TRUE(kit->window()->isKeyWindow());
    EXPECT_EQ(kit->window()->frame(), ui::Screen::mainScreen().bounds());
    // With a width of 320, main goes from 0 to 320, while offScreen stays at 640 and the system's
    // window at 0.
    EXPECT_EQ(main->frame().origin.x, width);
    EXPECT_EQ(offScreen->frame().origin.x, 2 * width) << "already off: not moved again";
    EXPECT_EQ(textEffects->frame().origin.x, 0);
    EXPECT_EQ(animationNames(), std::vector<std::string>{"moveIntoFrame 0.2"});
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(kit->webViewController()->title(), "页面") << "the page's title when none was given";

    auto close = kit->webViewController()->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->title(), "关闭");
    EXPECT_EQ(close->style(), ui::BarButtonItemStyle::Bordered);
    ASSERT_TRUE(close->sendAction());
    // The report comes with the tap, before the slide has ended. A delegate therefore hears of the
    // close while the kit still has its window and isClosing() is true.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"finished nil"});
    EXPECT_TRUE(kit->isClosing());
    EXPECT_EQ(animationNames(), (std::vector<std::string>{"moveIntoFrame 0.2", "moveOutOfFrame 0.3"}));
    EXPECT_TRUE(kit->window()) << "the window goes when the slide has ended";

    // This is the full length of the slide out. Its end is what releases the window and the
    // controller and brings back the key window.
    ui::test::advance(0.3);
    EXPECT_FALSE(kit->window());
    EXPECT_FALSE(kit->isClosing());
    EXPECT_FALSE(kit->webViewController());
    EXPECT_TRUE(main->isKeyWindow());
    EXPECT_EQ(main->frame().origin.x, 0);
    EXPECT_EQ(offScreen->frame().origin.x, 2 * width);
    EXPECT_EQ(textEffects->frame().origin.x, 0);
    // More time passes to show that the end of the slide does not send a second report.
    ui::test::advance(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"finished nil"});
}

// A second close during the slide does nothing; a close without animation
// ends at once.
TEST_F(HRWebViewKitTest, OneCloseAtATime) {
    kit->openWithUrl(server.url("/page"), "标题", recorder);
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(kit->webViewController()->title(), "标题");
    // Drops the slide in from the log, so the list below holds the closing animation alone.
    ui::ViewAnimation::clearLog();
    kit->doClose();
    kit->doClose();
    // The close without animation is ignored as well while a slide is running; it does not cut the
    // slide short.
    kit->doCloseWithNotAnimation();
    EXPECT_EQ(animationNames(), std::vector<std::string>{"moveOutOfFrame 0.3"});
    ui::test::advance(0.3);
    // A repeated close that shifted main by another width would leave it at -320.
    EXPECT_EQ(main->frame().origin.x, 0) << "moved back once";
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"finished nil"}) << "told as its view left";

    // Reopening without arguments works after a close: the kit still knows its page and its
    // delegate, as the second report at the end shows. The controller went with the first window,
    // so the page has to be waited for again.
    kit->open();
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(main->frame().origin.x, width);
    kit->doCloseWithNotAnimation();
    // No time is advanced before these checks: window, positions and key status must be settled
    // when the call returns.
    EXPECT_FALSE(kit->window());
    EXPECT_EQ(main->frame().origin.x, 0);
    EXPECT_TRUE(main->isKeyWindow());
    EXPECT_EQ(recorder->calls.size(), 2u);
}

// Cancelled loads are content errors, interrupted frame loads are not
// reported, everything else is a network error; the last one is reported
// with the close.
TEST_F(HRWebViewKitTest, LoadErrorsAreSorted) {
    kit->openWithUrl(server.url("/page"), "", recorder);
    ASSERT_TRUE(waitForPage());
    // The kit owns the controller and lets go of it when a close completes, so the reference is
    // used only while the window is open.
    HRWebViewController& controller = *kit->webViewController();
    struct Case {
        core::Error error;
        std::vector<std::string> heard;
    };
    // The domain alone does not decide: in WebKitErrorDomain code 102 stays silent, while 101 is
    // reported as a network error.
    const std::vector<Case> cases = {
        {{"NSURLErrorDomain", -999, "cancelled", {}}, {"content -999"}},
        {{"WebKitErrorDomain", 102, "Frame load interrupted", {}}, {}},
        {{"NSURLErrorDomain", -1009, "offline", {}}, {"network -1009"}},
        {{"WebKitErrorDomain", 101, "cannot show URL", {}}, {"network 101"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.error.domain + " " + std::to_string(test.error.code));
        recorder->calls.clear();
        // The failure is handed to the controller directly, after the real page has finished, so
        // no load of its own mixes into the recorded calls.
        controller.didFailLoadWithError(*controller.webview(), test.error);
        EXPECT_EQ(recorder->calls, test.heard);
    }
    recorder->calls.clear();
    kit->onClickClose();
    // Of the four errors fed in, the close carries the last one, 101.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"finished WebKitErrorDomain 101"});
    // Lets the slide out finish before the fixture is taken down.
    ui::test::advance(0.3);
}

// A kit let go of while its page still loads takes its window away, brings
// the others back and reports to nobody.
TEST_F(HRWebViewKitTest, AKitDroppedWithItsWindowUpReportsToNobody) {
    // The server keeps the reply back, so the load is certain to be in flight when the kit is
    // dropped. Waiting for the held request matters: without it the kit might go before the
    // request was even sent.
    server.holdReplies("/page");
    kit->openWithUrl(server.url("/page"), "", recorder);
    ASSERT_TRUE(support::spinMainUntil([this] { return server.heldRequests() == 1; }, 10));
    // A weak pointer, because a shared one would itself keep the window alive and hide whether the
    // kit released it.
    std::weak_ptr<ui::Window> layer = kit->window();
    // This drops the fixture's reference. The checks that follow advance no time, so the clean-up
    // has to happen in the destruction itself, without a slide.
    kit.reset();
    EXPECT_EQ(web::WebView::loadsInFlight(), 0);
    EXPECT_EQ(main->frame().origin.x, 0);
    EXPECT_TRUE(main->isKeyWindow());
    EXPECT_TRUE(layer.expired());
    // Now the late reply is let out and both the main loop and the clock move on: neither an
    // arriving page nor a leftover animation may reach the recorder.
    server.releaseReplies("/page");
    support::spinMainFor(0.1);
    ui::test::advance(1);
    EXPECT_TRUE(recorder->calls.empty());
}

// A head-picture screen that takes what the UI host hands it.
class HeadScreenDouble final : public ui::ViewController, public HRUiViewControllerPro {
public:
    std::string className() const override { return HRUiKit::kHeadImageScreen; }
    void setImage(ui::ImagePtr picture) override { image = std::move(picture); }
    void setNick(const std::string& text) override { nick = text; }
    // Tells whether a nick has been stored; an empty one counts as none.
    bool hasNick() const override { return !nick.empty(); }
    // Refuses data whose "nick" is missing, not a string or empty, and then leaves the stored nick
    // as it was. This gives the host's setViewControllerData() both a false and a true answer to
    // pass on.
    bool setViewControllerData(const core::Value& data) override {
        if (!data.get("nick").isString() || data.get("nick").asString().empty())
            return false;
        setNick(data.get("nick").asString());
        return true;
    }
    ui::ImagePtr image;
    std::string nick;
};

// The head-picture window: the screen is made by name (a placeholder until
// it is built, keeping what it was given), the others move aside at once,
// the picture and nick follow a moment later; a second window is refused.
TEST_F(HRWebViewKitTest, TheHeadPictureWindow) {
    // With no screen registered under the name, the factory has to fall back to a placeholder,
    // which the first half of the test looks at.
    ScreenFactory::resetForTesting();
    std::vector<std::string> reports;
    // Keeps the five characters after "nValue=", which is itself seven characters long, so
    // "nValue=10653" gives "10653". A request without the field is noted as "?", which makes the
    // comparison fail visibly.
    server.route("/report/report", [&reports](const support::TestHttpRequest& request) {
        const std::size_t at = request.query.find("nValue=");
        reports.push_back(at == std::string::npos ? "?" : request.query.substr(at + 7, 5));
        return support::TestHttpReply::text("");
    });
    // Sends the host's reports to the test server. The override is shared state and is cleared at
    // the end of the test.
    core::Settings::setOverride(KiteHosts::kReportHostSetting, core::Value(server.url("")));
    auto host = HRUiKit::initWithAppId("100392817");
    const ui::ImagePtr picture = ui::Image::imageWithColor(ui::Color::colorWithWhite(0.5, 1), {40, 40});
    // Without a picture the call is refused, even with a file name and a nick. It must leave no
    // window behind, or the valid call after it would be turned down too.
    EXPECT_FALSE(host->popSetHeadImageViewWnd({}, nullptr, std::string("a.png"), std::string("风")));
    ASSERT_TRUE(host->popSetHeadImageViewWnd({}, picture, std::nullopt, std::string("小风筝")));
    auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(host->rootViewController());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->className(), "SetHeadImageViewController");
    // No file name was given, so the default "kitePic" appears, and the empty delegate reads
    // "(null)".
    EXPECT_EQ(placeholder->values().description(), "fileName = \"kitePic\", nick = \"小风筝\", delegate = "
                                                   "(null), appId = \"100392817\"");
    EXPECT_TRUE(host->window()->isKeyWindow());
    EXPECT_EQ(main->frame().origin.x, width);
    EXPECT_EQ(offScreen->frame().origin.x, 2 * width);
    EXPECT_EQ(textEffects->frame().origin.x, 0);
    EXPECT_TRUE(ui::ViewAnimation::log().empty()) << "moved without animation";
    EXPECT_FALSE(host->popSetHeadImageViewWnd({}, picture, std::nullopt, std::nullopt))
        << "one window at a time";
    // The picture and nick are delivered by a timer; once the delay has passed it must be gone.
    ui::test::advance(HRUiKit::kWindowPictureDelay);
    EXPECT_FALSE(host->hasTimer());
    host->doClose();
    // Reports travel over HTTP and may arrive in either order, so the test waits for the count and
    // sorts before comparing.
    ASSERT_TRUE(support::spinMainUntil([&] { return reports.size() == 2; }, 10));
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"10653", "10659"})) << "shown; closed with a nick";
    EXPECT_FALSE(host->window());
    EXPECT_EQ(main->frame().origin.x, 0);
    EXPECT_EQ(offScreen->frame().origin.x, 2 * width);
    EXPECT_TRUE(main->isKeyWindow());

    // The built screen gets its picture and nick, and what the host passes on.
    auto screen = std::make_shared<HeadScreenDouble>();
    // The builder returns the same double that the test holds, so what the host delivers can be
    // read from it directly.
    ScreenFactory::shared().registerScreen(HRUiKit::kHeadImageScreen,
                                           [screen](const ScreenValues&) { return screen; });
    ASSERT_TRUE(host->popSetHeadImageViewWnd({}, picture, std::string("me.jpg"), std::nullopt));
    // Creating the screen does not set the picture: it is still null until the delay has passed.
    EXPECT_FALSE(screen->image);
    ui::test::advance(HRUiKit::kWindowPictureDelay);
    EXPECT_EQ(screen->image, picture);
    // No nick was given to this window, so the screen keeps its empty one.
    EXPECT_EQ(screen->nick, "");
    // The host refuses absent data; the empty nick in the next call is turned down by the screen.
    EXPECT_FALSE(host->setViewControllerData(std::nullopt));
    EXPECT_FALSE(host->setViewControllerData(core::Value::dictionary({{"nick", ""}})));
    EXPECT_TRUE(host->setViewControllerData(core::Value::dictionary({{"nick", "新昵称"}})));
    EXPECT_EQ(screen->nick, "新昵称");
    host->doClose();
    // The list runs on from the first window, so four reports are expected, two of each number.
    // The second window also counts as closed with a nick, since one was set through the host.
    ASSERT_TRUE(support::spinMainUntil([&] { return reports.size() == 4; }, 10));
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"10653", "10653", "10659", "10659"}));
    // Also drops the builder, which holds a reference to the double.
    ScreenFactory::resetForTesting();
    core::Settings::clearOverrides();
}

// The UI host keeps one web screen host: a second page reuses it; a page for
// the caller to present replaces it and opens no window.
TEST_F(HRWebViewKitTest, TheUiHostKeepsOneWebScreenHost) {
    auto host = HRUiKit::initWithAppId("100392817");
    ASSERT_TRUE(host->popWebViewWnd(server.url("/page"), "一", recorder));
    // Holding the first kit keeps its address from being reused, so the later comparison of
    // pointers really tells two kits apart.
    std::shared_ptr<HRWebViewKit> first = host->webViewKit();
    ASSERT_TRUE(first && first->window());
    ASSERT_TRUE(host->popWebViewWnd(server.url("/page"), "二", recorder));
    EXPECT_EQ(host->webViewKit(), first);
    EXPECT_EQ(first->webViewController()->title(), "二");
    // Main is one width aside, not two: opening a second page in the same window must not push the
    // others again.
    EXPECT_EQ(main->frame().origin.x, width);

    // Asking for a page to present oneself closes the open window at once, so main is back at 0
    // with no time advanced. The new kit holds the page but has no window.
    auto page = host->getWebViewController(server.url("/page"), "三", recorder);
    ASSERT_TRUE(page);
    EXPECT_NE(host->webViewKit(), first);
    EXPECT_FALSE(first->window()) << "the old one closed at once";
    EXPECT_FALSE(host->webViewKit()->window());
    EXPECT_EQ(page->title(), "三");
    EXPECT_EQ(main->frame().origin.x, 0);
    EXPECT_TRUE(main->isKeyWindow());
}

// The share page in the layer's web window: every load goes on; a share
// return closes the window, a completed one with its response in the log.
class KiteShareWindowTest : public HRWebViewKitTest {
protected:
    // The base set-up resets the UI kit, so it has to run first. The share singleton outlives a
    // test and is therefore reset at both ends. The app id is the one whose "heron" scheme the
    // return URLs use; without it the share returns could not be matched to this app.
    void SetUp() override {
        HRWebViewKitTest::SetUp();
        KiteWebViewKit::resetForTesting();
        KiteApiDatastore::instance().appId = "100392817";
        HRUiKitHost::install();
    }
    // Takes back the installed maker, the app id and the singleton, which the next test would
    // otherwise inherit.
    void TearDown() override {
        HeronUiHost::setMaker(nullptr);
        KiteApiDatastore::instance().appId.reset();
        KiteWebViewKit::resetForTesting();
    }
    // Builds a return URL for this app: scheme "heron" plus the app id, the callback host, then
    // the parameters behind "?#". With "result=cancel" it ends in
    // "action=shareToKite&result=cancel".
    static std::string shareReturn(const std::string& fields) {
        return "heron100392817://" + KiteHosts::authCallbackHostName() + "/return?#action=shareToKite&" +
               fields;
    }
};

TEST_F(KiteShareWindowTest, AShareReturnClosesTheWindowAndOnlyACompletedOneIsLogged) {
    struct Case {
        const char* name;
        std::string url;
        bool closes;
        const char* logged; // "" nothing
    };
    // Percent-encoded form of {"ret":0,"msg":"ok"}. The log is searched for the decoded text, so
    // finding it proves that the response was decoded and not copied from the URL.
    const std::string response = "%7B%22ret%22%3A0%2C%22msg%22%3A%22ok%22%7D";
    // The cancelled return carries a response too, which shows that the result decides about
    // logging and not the presence of a response. The last three cases differ in host, action or
    // scheme, and any one of these is enough to keep the window open.
    const std::vector<Case> cases = {
        {"complete", shareReturn("result=complete&response=" + response), true, R"({"ret":0,"msg":"ok"})"},
        {"cancel", shareReturn("result=cancel&response=" + response), true, ""},
        {"no callback host", "heron100392817://elsewhere/return?#action=shareToKite&result=cancel", false,
         ""},
        {"another action",
         "heron100392817://" + KiteHosts::authCallbackHostName() + "/return?#action=login&result=cancel",
         false, ""},
        {"another app",
         "heron42://" + KiteHosts::authCallbackHostName() + "/r?#action=shareToKite&result=cancel", false,
         ""},
    };
    auto share = KiteWebViewKit::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(share->loadWebViewKit(server.url("/page"), "分享"));
        std::shared_ptr<HRWebViewKit> window = share->webViewKit();
        ASSERT_TRUE(window && window->window());
        // The share object is the window's delegate, which is how it gets to see the page's loads.
        EXPECT_EQ(window->delegate(), share);
        ui::test::advance(0.3); // the window has slid in
        // Capturing starts after the window has opened, so the text holds what handling this one
        // URL writes.
        core::Log::Capture log;
        // The answer is true in all cases: closing the window does not stop the load itself.
        EXPECT_TRUE(share->webViewKitShouldStartLoadWithRequest(*window, web::WebRequest{c.url},
                                                                web::NavigationType::Other));
        EXPECT_EQ(window->isClosing(), c.closes);
        if (*c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        } else {
            // Stricter than it looks: "ret" is also part of "return", so writing out a URL with
            // that path would fail here as well.
            EXPECT_EQ(log.text().find("ret"), std::string::npos) << log.text();
        }
        ui::test::advance(0.5); // a closing window has slid out
        // A window that stayed open is closed by hand, so the next case starts without one and the
        // final check holds for both kinds.
        if (!c.closes) {
            EXPECT_TRUE(window->window()) << "still open";
            window->doCloseWithNotAnimation();
            ui::test::advance(0.1);
        }
        EXPECT_FALSE(window->window());
    }
}

TEST_F(KiteShareWindowTest, OpeningTheWindowDropsTheTimerFirst) {
    auto share = KiteWebViewKit::sharedInstance();
    share->openWebKit(); // no window yet: only the timer would go
    ASSERT_TRUE(share->loadWebViewKit(server.url("/page"), "分享"));
    // The kit outlives its window, so openWebKit() can bring the same kit's window up again after
    // the close below.
    std::shared_ptr<HRWebViewKit> window = share->webViewKit();
    ui::test::advance(0.3);
    window->doCloseWithNotAnimation();
    ui::test::advance(0.1);
    ASSERT_FALSE(window->window());
    int fired = 0;
    auto timer = core::Timer::createRepeating(0.1, [&fired](core::Timer&) { ++fired; });
    // The timer really runs in the main loop; otherwise a count of zero would prove nothing.
    core::RunLoop::main().addTimer(timer, core::RunLoop::kDefaultMode);
    share->setTimer(timer);
    share->openWebKit();
    // Both checks are needed: the share object has to let go of the timer, and the timer has to be
    // invalidated, because the run loop was given it as well.
    EXPECT_FALSE(share->timer());
    EXPECT_FALSE(timer->isValid());
    ASSERT_TRUE(window->window());
    EXPECT_TRUE(window->window()->isKeyWindow());
    // Three periods of 0.1 s pass, in which a live timer would have fired.
    ui::test::advance(0.3);
    EXPECT_EQ(fired, 0);
    window->doCloseWithNotAnimation();
    ui::test::advance(0.1);
}

// The bar wears the host's picture when the Info.plist names one that
// exists: a ".bundle" path from the resource folder, else a resource name;
// below system 5.0 the picture lies under the bar instead.
TEST(HRWebNavigationControllerTest, TheBarPictureComesFromTheInfoPlist) {
    // This test has no fixture, so it resets the UI kit itself.
    ui::test::resetKit();
    EXPECT_FALSE(HRWebNavigationController::barImage()) << "none named";

    support::TempDir bundle;
    core::FileSystem::setBundleDirectory(bundle.path());
    ASSERT_TRUE(core::FileSystem::createDirectories(bundle.file("Kite.bundle")));
    auto png = imaging::PngEncoder::encode(*imaging::Bitmap::filled(320, 44, 10, 20, 30, 255));
    ASSERT_TRUE(png);
    ASSERT_TRUE(core::FileSystem::writeAtomically(bundle.file("Kite.bundle/bar.png"), *png));
    ASSERT_TRUE(core::FileSystem::writeAtomically(bundle.file("top.png"), *png));
    // The name sits one level down in the Info.plist, under "heronSDKResource" and then
    // "NavigationBar". A failed ASSERT leaves just this lambda, not the test.
    auto writeInfo = [&](const std::string& name) {
        ASSERT_TRUE(core::PropertyList::writeFile(
            bundle.file("Info.plist"),
            core::Value::dictionary(
                {{"heronSDKResource", core::Value::dictionary({{"NavigationBar", core::Value(name)}})}})));
    };
    writeInfo("Kite.bundle/bar.png");
    auto navigation = std::make_shared<HRWebNavigationController>(std::make_shared<ui::ViewController>());
    // Asking for the view makes the controller load it; the bar is examined after that.
    navigation->view();
    ASSERT_TRUE(navigation->navigationBar().backgroundImage());
    EXPECT_EQ(navigation->navigationBar().backgroundImage()->kind(), ui::Image::Kind::Stretchable);

    support::TempDir other;
    core::FileSystem::setBundleDirectory(other.path());
    ASSERT_TRUE(core::FileSystem::writeAtomically(other.file("top.png"), *png));
    ASSERT_TRUE(core::PropertyList::writeFile(
        other.file("Info.plist"),
        core::Value::dictionary(
            {{"heronSDKResource", core::Value::dictionary({{"NavigationBar", "top.png"}})}})));
    // Version 4.3 is below 5.0, so the bar must have no background image; its first subview, the
    // one drawn lowest, is an image view instead.
    ui::test::useSystemVersion("4.3");
    auto old = std::make_shared<HRWebNavigationController>(std::make_shared<ui::ViewController>());
    old->view();
    EXPECT_FALSE(old->navigationBar().backgroundImage());
    ASSERT_FALSE(old->navigationBar().subviews().empty());
    EXPECT_EQ(old->navigationBar().subviews().front()->className(), "UIImageView");
    // The bundle directory is a global setting, and both temporary folders go away with this test,
    // so it must not go on pointing at one of them.
    core::FileSystem::setBundleDirectory("");
}

} // namespace
} // namespace lirvo::testing
