#include "KiteTestSupport.h"

#include "connect/HRLoginViewKit.h"
#include "connect/HRWebViewController.h"
#include "connect/HrApiTool.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/Url.h"
#include "device/InstalledApps.h"
#include "kiteweb/KiteLoginEndpoints.h"
#include "phone/InterAppWorld.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "web/WebView.h"

#include <algorithm>

namespace lirvo::testing {
namespace {

using kiteweb::KiteLoginEndpoints;

// The facade's part: records every outcome with the kit's session.
class LoginViewFacadeDouble final : public HRLoginViewDelegate {
public:
    void loginViewKitDidSucceedLogin(HRLoginViewKit& kit, const std::string& serial) override {
        // An absent token or open id prints as "-", so a success without a session still shows up
        // in the comparison.
        calls.push_back("success " + serial + " " + kit.accessToken().value_or("-") + " " +
                        kit.openId().value_or("-"));
        expiry = kit.expirationDate();
    }
    void loginViewKitDidFailuredWithError(HRLoginViewKit&, const std::optional<core::Error>& error,
                                          const std::string& serial) override {
        // An absent error prints as "nil", which is how a cancel is recognised. An error with an
        // empty domain and code 0 leaves two spaces, as in "failure 6  0".
        calls.push_back("failure " + serial + " " +
                        (error ? error->domain + " " + std::to_string(error->code) : std::string("nil")));
    }
    std::vector<std::string> calls;
    std::optional<core::Date> expiry;
};

class HRLoginViewKitTest : public KiteStandInTest {
protected:
    void SetUp() override {
        KiteStandInTest::SetUp();
        // The main window is shown and made key first, so tests can check that the kit moves it
        // aside and later gives it back its place and key status.
        main = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        main->makeKeyAndVisible();
        kit = HRLoginViewKit::initWithAppId(kKiteAppId, std::nullopt, {"get_user_info", "add_share"}, facade);
        // The serial comes back in every outcome string, and a browser login also files its entry
        // under it.
        kit->setSerial("7");
    }

    // Null while the kit has no web controller. The pointer owns nothing, so tests ask for it
    // again after a step instead of storing it.
    web::WebView* webView() {
        auto controller = kit->webViewController();
        return controller ? controller->webview().get() : nullptr;
    }
    // The count is the total since the server's log was last cleared, not the number of new
    // requests. Waiting for the view to be idle as well means the page has been taken in before
    // its title or load log is read.
    bool waitForAuthorizeRequests(std::size_t count) {
        return support::spinMainUntil(
            [&] {
                return server.requestCount(KiteLoginEndpoints::kAuthorizePath) >= count && webView() &&
                       !webView()->isLoading();
            },
            10);
    }
    void installKiteBrowser() {
        device::InstalledApps::install({"com.kite.browser", "Kite浏览器", {"mkitebrowser"}, {}});
    }

    // The server belongs to the base class, so it is already built when this member takes it.
    KiteLoginEndpoints pages{server};
    std::shared_ptr<ui::Window> main;
    std::shared_ptr<LoginViewFacadeDouble> facade = std::make_shared<LoginViewFacadeDouble>();
    // The fixture holds the owning pointer, which lets a test release the kit by resetting it.
    std::shared_ptr<HRLoginViewKit> kit;
};

// The final redirect carries the session in the fragment or, failing that,
// the query: the screen slides out and the success is told once it has gone.
TEST_F(HRLoginViewKitTest, TheRedirectGivesTheSessionOnceTheScreenHasGone) {
    for (auto outcome :
         {KiteLoginEndpoints::Outcome::TokenInFragment, KiteLoginEndpoints::Outcome::TokenInQuery}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // Both rounds use the same kit, server and delegate. The records are emptied so that each
        // round can expect exactly one call and one request.
        facade->calls.clear();
        server.clearRequests();
        pages.setOutcome(outcome);
        // The expiry is later compared for equality with this time plus 7200 seconds, not with a
        // range, so the clock has to read the same here and when the redirect is handled.
        const core::Date start = core::Clock::now();
        ASSERT_TRUE(kit->open());
        ASSERT_TRUE(kit->window());
        // While the login screen is up the main window stands one full screen width to the right;
        // after the close it is back at 0.
        EXPECT_EQ(main->frame().origin.x, ui::Screen::mainScreen().bounds().size.width);
        // isClosing() turns true when the redirect has been taken, but the window stays until the
        // animation time has been advanced. The check between the two steps pins down that order.
        ASSERT_TRUE(support::spinMainUntil([&] { return kit->isClosing(); }, 10));
        EXPECT_TRUE(facade->calls.empty()) << "told only when the screen has gone";
        ui::test::advance(HRWebViewKit::kMoveOutSeconds);
        EXPECT_FALSE(kit->window());
        EXPECT_EQ(main->frame().origin.x, 0);
        EXPECT_TRUE(main->isKeyWindow());
        EXPECT_EQ(facade->calls, std::vector<std::string>{"success 7 ACCESS0TOKEN OPENID0001"});
        ASSERT_TRUE(facade->expiry);
        EXPECT_EQ(facade->expiry->timeIntervalSinceDate(start), 7200);
        // A successful login also ends the row of loads that the limit on authorisation loads
        // counts.
        EXPECT_EQ(kit->loginCount(), 0u);

        auto sent = server.requests(KiteLoginEndpoints::kAuthorizePath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].secure);
        // The scope value is the permission list from SetUp joined with a comma, and the redirect
        // host is the default one, as no setting is overridden here.
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"response_type", "token"},
                                                              {"client_id", kKiteAppId},
                                                              {"redirect_uri", "auth://www.kite.example"},
                                                              {"display", "mobile"},
                                                              {"state", "test"},
                                                              {"switch", "1"},
                                                              {"sdkv", "1.8"},
                                                              {"scope", "get_user_info,add_share"}})
            EXPECT_EQ(sent[0].param(name), value) << name;
        // Only the address handed to a browser app carries "browser=1"; the in-app page must not.
        EXPECT_FALSE(sent[0].has("browser"));
        // Clears the kit's state so that the second round opens it afresh.
        kit->cleanUp();
    }
}

// The redirect host follows the setting; a redirect given with a scheme is
// cut to its host; a missing "expires_in" gives an expiry of now.
TEST_F(HRLoginViewKitTest, TheRedirectHostAndAMissingExpiry) {
    core::Settings::setOverride(KiteHosts::kMainWebHostNameSetting, core::Value("m.kite.test"));
    KiteLoginEndpoints::Script script;
    // With -1 the redirect carries no "expires_in", so nothing is added to the current time.
    script.expiresIn = -1;
    pages.setScript(script);
    const core::Date start = core::Clock::now();
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(support::spinMainUntil([&] { return kit->isClosing(); }, 10));
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_EQ(server.requests(KiteLoginEndpoints::kAuthorizePath).at(0).param("redirect_uri"),
              "auth://m.kite.test");
    ASSERT_TRUE(facade->expiry);
    EXPECT_EQ(*facade->expiry, start);

    kit->setAuthorData(kKiteAppId, std::string("https://cb.kite.test"), {});
    EXPECT_EQ(kit->getOwnBaseUrl(), "heron100392817://cb.kite.test");
    EXPECT_FALSE(HRLoginViewKit::create()->open()) << "no app id";
}

// A cancel reports no error, even after a load error; a network failure is
// told at once with its code.
TEST_F(HRLoginViewKitTest, CancelAndNetworkFailure) {
    // This outcome leaves the page standing without a redirect, so the test can play load errors
    // and links by hand.
    pages.setOutcome(KiteLoginEndpoints::Outcome::Page);
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(waitForAuthorizeRequests(1));
    EXPECT_EQ(kit->webViewController()->title(), KiteLoginEndpoints::kPageTitle);
    HRWebViewController& controller = *kit->webViewController();
    // The failure is heard without any advance of the animation, and the screen stays up: the same
    // page takes the cancel link below.
    controller.didFailLoadWithError(*webView(), {"NSURLErrorDomain", -1009, "offline", {}});
    EXPECT_EQ(facade->calls, std::vector<std::string>{"failure 7 NSURLErrorDomain -1009"});

    facade->calls.clear();
    webView()->navigateAsLink("heron100392817://cancel");
    EXPECT_TRUE(kit->isClosing());
    // The cancel address is caught when the view asks whether to load it, so the log shows a
    // refused link and no load.
    EXPECT_EQ(webView()->loadLog().back().description(), "heron100392817://cancel link refused not loaded");
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_EQ(facade->calls, std::vector<std::string>{"failure 7 nil"});
    // The cancel mark is gone once the screen has closed, so it cannot colour the outcome of the
    // next login on this kit.
    EXPECT_FALSE(kit->isUserCancel());

    // The page's redirect to the cancel URL does the same.
    facade->calls.clear();
    pages.setOutcome(KiteLoginEndpoints::Outcome::Cancel);
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(support::spinMainUntil([&] { return kit->isClosing(); }, 10));
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_EQ(facade->calls, std::vector<std::string>{"failure 7 nil"});

    // A dropped connection is a network failure.
    facade->calls.clear();
    pages.setOutcome(KiteLoginEndpoints::Outcome::Failure);
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(support::spinMainUntil([&] { return !facade->calls.empty(); }, 10));
    // The domain and code depend on how the connection breaks, so only the start is compared;
    // rfind(text, 0) == 0 means "starts with text".
    EXPECT_EQ(facade->calls.at(0).rfind("failure 7 ", 0), 0u);
    EXPECT_NE(facade->calls.at(0), "failure 7 nil") << "a failure, no cancel";
    // A failure does not close the screen, so the test takes it down itself, without waiting for
    // an animation.
    kit->doCloseWithNotAnimation();
}

// The login page's certificate is checked: a host the phone does not trust
// fails the load, which the facade hears as a failure (never a login).
TEST_F(HRLoginViewKitTest, AnUntrustedLoginPageFails) {
    net::TlsTrust::resetAnchorsForTesting();
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(support::spinMainUntil([&] { return !facade->calls.empty(); }, 10));
    EXPECT_EQ(facade->calls.at(0).rfind("failure 7 ", 0), 0u);
    EXPECT_NE(facade->calls.at(0), "failure 7 nil");
    EXPECT_FALSE(kit->accessToken());
    kit->doCloseWithNotAnimation();
}

// At most 21 loads of the authorisation URL in a row: the 22nd is refused
// and the count starts again.
TEST_F(HRLoginViewKitTest, TheTwentySecondLoadInARowIsRefused) {
    pages.setOutcome(KiteLoginEndpoints::Outcome::Page);
    for (std::size_t load = 1; load <= HRLoginViewKit::kMaxAuthorizeLoads; ++load) {
        ASSERT_TRUE(kit->open());
        // Each load must reach the server before the next open(), so that the number of requests
        // and the kit's own count stay in step.
        ASSERT_TRUE(waitForAuthorizeRequests(load)) << load;
    }
    EXPECT_EQ(kit->loginCount(), 21u);
    ASSERT_TRUE(kit->open());
    // open() still answers true for the load over the limit; the refusal shows only in the web
    // view's decision.
    EXPECT_EQ(webView()->loadLog().back().decision, web::WebView::Decision::Refused);
    EXPECT_EQ(kit->loginCount(), 0u);
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(waitForAuthorizeRequests(22));
    // 21 loads, then one refused before it reached the server, then one more: 22 requests from 23
    // calls of open(). The refusal is not told to the delegate either.
    EXPECT_EQ(server.requestCount(KiteLoginEndpoints::kAuthorizePath), 22u);
    EXPECT_TRUE(facade->calls.empty());
    kit->doCloseWithNotAnimation();
}

// The page asks for a browser that cannot be opened: with "fall_to_wv" the
// in-app page comes again with "browser_error"; with "redir" the error page
// is shown under "错误".
TEST_F(HRLoginViewKitTest, NoBrowserFallsBackToThePage) {
    // This fixture installs no Kite browser, so with https closed as well there is no browser left
    // to open.
    ui::Application::shared().setCanOpenScheme("https", false);
    KiteLoginEndpoints::Script script;
    script.outcome = KiteLoginEndpoints::Outcome::Browser;
    pages.setScript(script);
    ASSERT_TRUE(kit->open());
    // The first request brings the page that asks for a browser; the second is the kit's own
    // fallback after the opening failed.
    ASSERT_TRUE(waitForAuthorizeRequests(2));
    auto sent = server.requests(KiteLoginEndpoints::kAuthorizePath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].has("browser_error"));
    EXPECT_EQ(sent[1].param("browser_error"), "1");
    // Both marks are cleared once the fallback page is in, so a later load is not sent as a
    // browser error again.
    EXPECT_FALSE(kit->isBrowserError());
    EXPECT_FALSE(kit->isUseSafari());
    EXPECT_TRUE(facade->calls.empty());

    server.addPlain("/oops", [](const kiteweb::KiteLoggedRequest&) {
        return kiteweb::KiteWebServer::PlainReply{200, "text/html; charset=utf-8", "<p>出错了</p>", {}};
    });
    const std::string errorPage = server.plainAddress() + "/oops";
    // The address is a value inside another query, so its own reserved characters have to be
    // escaped. errorUrl() below must give back the unescaped form.
    script.browserQuery = "redir=" + core::Url::percentEscape(errorPage, "");
    pages.setScript(script);
    // Followed by hand in the page that is already open, since setting a script loads nothing by
    // itself.
    webView()->navigateAsLink("auth://browser?redir=" + core::Url::percentEscape(errorPage, ""));
    ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount("/oops") == 1; }, 10));
    EXPECT_EQ(kit->errorUrl().value_or(""), errorPage);
    EXPECT_EQ(kit->webViewController()->title(), "错误");
    kit->doCloseWithNotAnimation();
}

// Without the newer Kite browser: the older one from system 6.0 on, else the
// system's browser; no browser login without a serial.
TEST_F(HRLoginViewKitTest, TheOlderKiteBrowserFromSystemSixElseTheSystemBrowser) {
    phone::InterAppWorld::Options options;
    options.appSwitching = false;
    ASSERT_TRUE(phone::InterAppWorld::setUp(options));
    device::InstalledApps::install({"com.kite.oldbrowser", "Kite浏览器", {"mkbrowser"}, {}});
    // A browser's reply is matched to its login by serial, so a login without one could not be
    // answered and is refused.
    kit->setSerial("");
    EXPECT_FALSE(kit->openWithSafari());
    kit->setSerial("3");
    struct Case {
        const char* system;
        std::string prefix;
    };
    for (const Case& test :
         {Case{"5.1", KiteHosts::openAPIBase() + "oauth2.0/m_authorize?"},
          Case{"6.0", "mkbrowser://url=" + KiteHosts::openAPIBase() + "oauth2.0/m_authorize?"}}) {
        SCOPED_TRACE(test.system);
        ui::test::useSystemVersion(test.system);
        EXPECT_TRUE(kit->openWithSafari());
        EXPECT_TRUE(kit->isUseSafari());
        const auto opened = device::InstalledApps::openedURLs();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back().url.rfind(test.prefix, 0), 0u) << opened.back().url;
    }
    // Both openings used serial 3 and share one entry.
    EXPECT_EQ(kit->loginDict()->count("3"), 1u);
    phone::InterAppWorld::tearDown();
}

// Adds the newer Kite browser, so that a page asking for a browser leads to an mkitebrowser
// address instead of a fallback. The app world is set up after the base fixture and torn down
// before it.
class HRLoginViewKitBrowserTest : public HRLoginViewKitTest {
protected:
    // The browser login up to the Kite browser's opening; the key it was given.
    std::string startBrowserLogin(const std::string& serial) {
        // Set before the page opens, because the entry with the key is filed under the serial
        // current when the browser is started.
        kit->setSerial(serial);
        KiteLoginEndpoints::Script script;
        script.outcome = KiteLoginEndpoints::Outcome::Browser;
        script.browserQuery = "x=1";
        pages.setScript(script);
        EXPECT_TRUE(kit->open());
        // Waits for the hand-over and for the page to be idle, so that a callback from the reply
        // later has a loaded page to run in.
        EXPECT_TRUE(
            support::spinMainUntil([&] { return kit->isUseSafari() && !webView()->isLoading(); }, 10));
        const auto opened = device::InstalledApps::openedURLs();
        EXPECT_FALSE(opened.empty());
        const std::string url = opened.empty() ? "" : opened.back().url;
        EXPECT_EQ(url.rfind("mkitebrowser://url=" + KiteHosts::openAPIBase() + "oauth2.0/m_authorize?", 0),
                  0u)
            << url;
        for (const char* part :
             {"browser=1", "redirect_uri=heron100392817%3A%2F%2Fwww.kite.example", "serial=", "b_time="})
            EXPECT_NE(url.find(part), std::string::npos) << part;
        // "token_key=" is 10 characters long, so the value starts at at + 10, and 16 characters
        // are taken as the key. An address without it gives an empty string, which the caller's
        // length check catches.
        const std::size_t at = url.find("token_key=");
        return at == std::string::npos ? "" : url.substr(at + 10, 16);
    }
    // Builds the answer of a browser that knows the key: the token is coded with it, the rest is
    // plain. The callback name goes in unescaped, just as the test gives it.
    std::string reply(const std::string& serial, const std::string& key, const std::string& cb) {
        return "heron100392817://www.kite.example#access_token=" +
               HrApiTool::encryAccessToken(std::string(kKiteToken), key).value_or("") +
               "&openid=" + kKiteOpenId + "&expires_in=7200&serial=" + serial + "&cb=" + cb;
    }
    // Empty once the screen and its view have gone, so callers need no check of their own.
    std::vector<std::string> scripts() {
        return webView() ? webView()->evaluatedScripts() : std::vector<std::string>{};
    }

    void SetUp() override {
        HRLoginViewKitTest::SetUp();
        phone::InterAppWorld::Options options;
        options.appSwitching = false;
        ASSERT_TRUE(phone::InterAppWorld::setUp(options));
        installKiteBrowser();
    }
    void TearDown() override {
        phone::InterAppWorld::tearDown();
        HRLoginViewKitTest::TearDown();
    }
};

// The Kite browser gets the login with a one-time key; its reply's token,
// coded with that key, gives the session; the reply's plain callback runs
// once in the page.
TEST_F(HRLoginViewKitBrowserTest, TheReplyTokenIsDecodedWithTheSentKey) {
    const std::string key = startBrowserLogin("7");
    ASSERT_EQ(key.size(), 16u);
    ASSERT_TRUE(kit->loginDict());
    ASSERT_EQ(kit->loginDict()->count("7"), 1u);
    EXPECT_TRUE(kit->window()) << "the page stays while the browser works";
    EXPECT_TRUE(facade->calls.empty());

    // A reply for serial 99 must not use up the entry of serial 7, or the real reply after it
    // would be refused.
    EXPECT_FALSE(kit->handleOpenURL(reply("99", key, "fn.done"))) << "unknown serial";
    EXPECT_EQ(kit->loginDict()->count("7"), 1u) << "the entry stays";
    // Capturing starts after the refused reply, so the log checks cover the accepted one alone.
    core::Log::Capture log;
    EXPECT_TRUE(kit->handleOpenURL(reply("7", key, "fn.done")));
    EXPECT_TRUE(log.contains("access_token, openid, expires_in, serial, cb")) << log.text();
    const std::string coded = HrApiTool::encryAccessToken(std::string(kKiteToken), key).value_or("?");
    for (const std::string& secret : {coded, std::string(kKiteOpenId), std::string("serial=7")})
        EXPECT_FALSE(log.contains(secret)) << "only the reply's keys are logged";
    // Told inside handleOpenURL, before any animation time has passed, unlike the login by
    // redirect.
    EXPECT_EQ(facade->calls,
              std::vector<std::string>{std::string("success 7 ") + kKiteToken + " " + kKiteOpenId});
    // The entry goes with the first accepted reply, so the key serves for one login only.
    EXPECT_EQ(kit->loginDict()->count("7"), 0u);
    const auto doneRuns = [&] {
        const auto run = scripts();
        return std::count_if(run.begin(), run.end(),
                             [](const std::string& s) { return s.starts_with("fn.done("); });
    };
    // The script runs after handleOpenURL has returned, so the main loop has to turn before it can
    // be counted.
    ASSERT_TRUE(support::spinMainUntil([&] { return doneRuns() > 0; }, 5));
    support::spinMainFor(0.05); // a second run would show
    ASSERT_EQ(doneRuns(), 1);
    // Closing the screen is the point where a redirect login would be told; the count must still
    // be 1 afterwards.
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_FALSE(kit->window());
    EXPECT_EQ(facade->calls.size(), 1u) << "the browser's login is not told again";
}

// A "cb" that is no plain name, or that comes with an unknown serial, never
// runs: the screen just closes.
TEST_F(HRLoginViewKitBrowserTest, OnlyAPlainCallbackOfAKnownSerialRuns) {
    for (const char* name : {"fn", "_a.b$c", "$"})
        EXPECT_TRUE(HRLoginViewKit::isPlainCallbackName(name)) << name;
    // Refused are a leading digit, spaces, brackets, semicolons and the empty name: the name is
    // put into a script as it stands, so anything beyond a dotted identifier could add code of its
    // own.
    for (const char* name : {"alert(1)//", "a;b", "1a", "", "a b", "a[0]"})
        EXPECT_FALSE(HRLoginViewKit::isPlainCallbackName(name)) << name;

    const std::string key = startBrowserLogin("8");
    // Held weakly so that the test does not prolong the view's life; the lock below shows that it
    // is still there during the closing animation.
    std::weak_ptr<web::WebView> view = kit->webViewController()->webview();
    // The login itself is accepted. Only the callback is dropped, and the screen starts to close
    // at once.
    EXPECT_TRUE(kit->handleOpenURL(reply("8", key, "alert(1)//")));
    EXPECT_TRUE(kit->isClosing());
    support::spinMainFor(0.05);
    ASSERT_TRUE(view.lock());
    for (const std::string& script : view.lock()->evaluatedScripts())
        EXPECT_EQ(script.find("alert"), std::string::npos) << script;
    // The close is finished before the same kit starts its next login.
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);

    const std::string again = startBrowserLogin("9");
    view = kit->webViewController()->webview();
    // Here the name is plain, but the waiting login has serial 9, so a reply for 10 is refused as
    // a whole.
    EXPECT_FALSE(kit->handleOpenURL(reply("10", again, "fn.done")));
    support::spinMainFor(0.05);
    for (const std::string& script : view.lock()->evaluatedScripts())
        EXPECT_EQ(script.find("fn.done"), std::string::npos) << script;
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
}

// The reply's other answers: a missing key refuses it (the entry stays);
// "access_denied" alone is a cancel; with an "error_code" it is a failure.
TEST_F(HRLoginViewKitBrowserTest, ErrorRepliesAndAMissingKey) {
    // The table does not exist before the first browser login, so it is made here and filled by
    // hand.
    kit->loginDict().emplace();
    (*kit->loginDict())["5"] = HRLoginViewKit::BrowserLogin{};
    // The entry for serial 5 has no key to decode the token with.
    EXPECT_FALSE(kit->handleOpenURL("heron100392817://www.kite.example#serial=5&access_token=ab"));
    EXPECT_EQ(kit->loginDict()->count("5"), 1u);

    struct Case {
        std::string query;
        std::string heard;
    };
    // The double space in two of the results is an empty error domain. A reply with neither token
    // nor error is heard like a cancel, and an error other than access_denied is a failure even
    // without a code.
    for (const Case& test : std::vector<Case>{{"error=access_denied", "failure 6 nil"},
                                              {"error=access_denied&error_code=1", "failure 6  0"},
                                              {"error=server_error", "failure 6  0"},
                                              {"", "failure 6 nil"}}) {
        SCOPED_TRACE(test.query);
        // The entry for serial 6 is put back in each round, so a case does not depend on what the
        // reply before it left behind.
        facade->calls.clear();
        (*kit->loginDict())["6"] = HRLoginViewKit::BrowserLogin{std::string("0123456789abcdef"), {}};
        EXPECT_TRUE(kit->handleOpenURL("heron100392817://www.kite.example?serial=6&" + test.query));
        EXPECT_EQ(facade->calls, std::vector<std::string>{test.heard});
    }
    // The scheme decides: an app id differing in its last digit is not ours, while another host
    // and path under our scheme still are.
    EXPECT_FALSE(kit->canHandleOpenURL("heron100392818://www.kite.example#serial=6"));
    EXPECT_TRUE(kit->canHandleOpenURL("heron100392817://auth.kite.example/login#serial=6"));
}

// The facade and its kit let go of while the stand-in holds the login page:
// the kit is released, its window goes, the others come back, nobody is told.
TEST_F(HRLoginViewKitTest, AKitDroppedWhileThePageIsHeldCallsNobody) {
    // Keeps the page load open at the server, so that the kit is dropped with a load still
    // running.
    server.holdReplies(KiteLoginEndpoints::kAuthorizePath);
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return server.requestCount(KiteLoginEndpoints::kAuthorizePath) == 1; }, 10));
    std::weak_ptr<HRLoginViewKit> weak = kit;
    kit.reset();
    facade.reset();
    // Shows that neither the running load nor the window holds a strong reference to the kit.
    EXPECT_TRUE(weak.expired());
    // The load ends with the kit, although the server has not answered yet.
    EXPECT_EQ(web::WebView::loadsInFlight(), 0);
    EXPECT_EQ(main->frame().origin.x, 0);
    EXPECT_TRUE(main->isKeyWindow());
    // The late reply and the remaining animation time get their chance to run now; a leftover
    // callback would touch objects that are gone.
    server.releaseReplies(KiteLoginEndpoints::kAuthorizePath);
    support::spinMainFor(0.1);
    ui::test::advance(1);
}

} // namespace
} // namespace lirvo::testing

namespace lirvo::testing {
namespace {

// The bundled setting and the code's fallback name the same main web host.
TEST(KiteMainWebHost, TheSettingAndItsFallbackAgree) {
    // Overrides from earlier tests would hide the bundled value. The default "none" makes an
    // absent setting fail the comparison.
    core::Settings::clearOverrides();
    EXPECT_EQ(core::Settings::string(KiteHosts::kMainWebHostNameSetting, "none"),
              KiteHosts::kDefaultMainWebHostName);
    // An empty directory has no bundled settings, so the host name has to come from the fallback
    // in the code.
    support::TempDir bare;
    core::FileSystem::setBundleDirectory(bare.path());
    EXPECT_EQ(KiteHosts::mainWebHostName(), KiteHosts::kDefaultMainWebHostName);
    core::FileSystem::setBundleDirectory("");
    // Reads the settings anew, so that later tests do not work with what was seen under the bare
    // directory.
    core::Settings::reload();
}

} // namespace
} // namespace lirvo::testing
