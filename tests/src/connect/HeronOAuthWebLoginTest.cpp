/*
 * Drives a facade through web logins against a local TLS server, and checks what its session
 * delegate hears and what state remains. The fixture starts the server, trusts its certificate,
 * points the API host setting at it and then makes the facade. A test picks the page's outcome,
 * starts a login, spins the main loop until the page has answered, and advances the manual clock
 * so that the window can slide out. Other tests hand the facade a token directly, use its call
 * table, or go through the bridge. Where a reply is held at the server, the test can act while a
 * request is still open.
 */
#include "KiteHandOverTestSupport.h"

#include "connect/APIBase.h"
#include "connect/ConfigManager.h"
#include "connect/HRAPIRequest.h"
#include "connect/HRLoginViewKit.h"
#include "connect/HRLoginViewKitAdapter.h"
#include "connect/HRWebViewController.h"
#include "connect/HrApiTool.h"
#include "connect/KiteHosts.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "kiteweb/KiteLoginEndpoints.h"
#include "kiteweb/KiteWebServer.h"
#include "net/NetworkReachability.h"
#include "net/TlsTrust.h"
#include "support/MainLoop.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "web/WebView.h"

#include <algorithm>

namespace lirvo::testing {
namespace {

using kiteweb::KiteLoginEndpoints;

const std::vector<std::string> kWebLoginPermissions{"get_user_info"};
// Thirty-two hex digits: the plain token that the browser reply carries in coded form, and that
// the calls in the call table are sent with.
constexpr const char* kToken = "A1B2C3D4E5F60718293A4B5C6D7E8F90";

// The session delegate: what the facade tells it, in order.
class Hears final : public HeronSessionDelegate {
public:
    std::vector<std::string> calls;
    void heronDidLogin() override { calls.push_back("heronDidLogin"); }
    void heronDidNotLogin(bool cancelled) override {
        calls.push_back(std::string("heronDidNotLogin: ") + (cancelled ? "YES" : "NO"));
    }
    void heronDidNotNetWork() override { calls.push_back("heronDidNotNetWork"); }
};

// The facade with the layer's own web login (the default maker) against the
// vendor's stand-in pages, on the manual clock; no Kite app installed.
class HeronOAuthWebLoginTest : public KiteHandOverTest {
protected:
    // The order matters: the certificate and the address can be read once the server has started,
    // and the facade is made last, so that it finds the host override, the trust anchor and the
    // key window in place. The ASSERTs leave SetUp early when the server or its certificate fails.
    void SetUp() override {
        KiteHandOverTest::SetUp();
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(server.certificatePem()));
        core::Settings::setOverride(KiteHosts::kOpenAPIHostSetting, server.openApiAddress());
        // Reports every target as reachable, so that the result does not depend on the network of
        // the machine running the tests.
        net::NetworkReachability::setFlagProvider([](const net::NetworkReachability::Target&) {
            return std::optional<std::uint32_t>(net::ReachabilityFlag::kReachable);
        });
        ConfigManager::GetInstance().config().set(ConfigManager::kDataReportEnable, core::Value(false));
        main = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        main->makeKeyAndVisible();
        oauth = HeronOAuth::initWithAppId(std::string(kHandOverAppId), hears);
    }
    // Undoes SetUp with the facade first, while the server, the trust anchor and the host override
    // it was made with still stand. The provider, the anchors and the overrides are process-wide,
    // so leaving them set would leak into later tests.
    void TearDown() override {
        oauth.reset();
        net::NetworkReachability::setFlagProvider(nullptr);
        server.stop();
        net::TlsTrust::resetAnchorsForTesting();
        core::Settings::clearOverrides();
        KiteHandOverTest::TearDown();
    }

    // Looks the kit up afresh on each call, and gives null when the facade's login view is not the
    // adapter type. It dereferences oauth, so it must not be called after oauth.reset() unless the
    // member has been set again.
    std::shared_ptr<HRLoginViewKit> kit() const {
        auto adapter = std::dynamic_pointer_cast<HRLoginViewKitAdapter>(oauth->loginViewKit());
        return adapter ? adapter->kit() : nullptr;
    }
    // Gives a bare pointer that owns nothing, or null at whichever step of the chain is missing.
    // Ask again after any step that may close the page, instead of keeping the pointer.
    web::WebView* webView() const {
        auto k = kit();
        auto controller = k ? k->webViewController() : nullptr;
        return controller ? controller->webview().get() : nullptr;
    }
    // Waits for the server's running total, not for new requests, so callers pass the count since
    // the server started. The request arrives before its load ends; without the isLoading check
    // the next authorize could cut into a load still under way.
    bool waitForAuthorizeRequests(std::size_t count) {
        return support::spinMainUntil(
            [&] {
                return server.requestCount(KiteLoginEndpoints::kAuthorizePath) >= count && webView() &&
                       !webView()->isLoading();
            },
            10);
    }
    // Returns as soon as the kit starts to close. The window is still there at that point, so
    // callers go on to advance the clock by kMoveOutSeconds to finish the slide.
    bool waitUntilClosing() {
        return support::spinMainUntil([&] { return kit() && kit()->isClosing(); }, 10);
    }

    kiteweb::KiteWebServer server;
    // Holds on to the server, so it has to be declared after it: members are built in declaration
    // order and destroyed in reverse.
    KiteLoginEndpoints pages{server};
    std::shared_ptr<ui::Window> main;
    // The test keeps its own reference, so the calls can still be read after the facade has gone.
    std::shared_ptr<Hears> hears = std::make_shared<Hears>();
    std::shared_ptr<HeronOAuth> oauth;
};

// The page's redirect (token after "#", or after "?") closes the window and
// logs in once it has slid out; the session lasts expires_in seconds.
TEST_F(HeronOAuthWebLoginTest, TheRedirectLogsInOnceTheWindowHasGone) {
    // Both outcomes run on one facade, so each round first logs out and clears the calls;
    // otherwise the second could pass on what the first left behind.
    for (auto outcome :
         {KiteLoginEndpoints::Outcome::TokenInFragment, KiteLoginEndpoints::Outcome::TokenInQuery}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        oauth->logout(nullptr);
        hears->calls.clear();
        pages.setOutcome(outcome);
        // Taken before the login starts, as the zero point for the expiry check at the end of the
        // round.
        const core::Date start = core::Clock::now();
        ASSERT_TRUE(oauth->authorize(kWebLoginPermissions, false));
        ASSERT_TRUE(kit());
        ASSERT_TRUE(kit()->window());
        ASSERT_TRUE(waitUntilClosing());
        EXPECT_TRUE(hears->calls.empty()) << "told once the window has gone";
        // The slide-out runs on the manual clock, so it ends here and not during the spin above.
        // This is the step in which the delegate is told.
        ui::test::advance(HRWebViewKit::kMoveOutSeconds);
        EXPECT_FALSE(kit()->window()) << "moveOutOfFrame done";
        EXPECT_EQ(main->frame().origin.x, 0);
        EXPECT_EQ(hears->calls, std::vector<std::string>{"heronDidLogin"});
        EXPECT_EQ(oauth->accessToken(), "ACCESS0TOKEN");
        EXPECT_EQ(oauth->openId(), "OPENID0001");
        EXPECT_TRUE(oauth->pendingWebLogins().empty());
        // Moves to exactly 7199 seconds after start by taking off what the slide-out already used:
        // had 0.5 seconds passed, the step would be 7198.5. The session must still hold there and
        // be over one second later, at 7200, so the limit itself counts as expired.
        clock.advance(7199 - core::Clock::now().timeIntervalSinceDate(start));
        EXPECT_TRUE(oauth->isSessionValid());
        clock.advance(1);
        EXPECT_FALSE(oauth->isSessionValid());
    }
}

// The page's cancel URL is a cancel; a load that fails for want of a
// connection is heronDidNotNetWork with the network alert.
TEST_F(HeronOAuthWebLoginTest, CancelAndNoConnection) {
    pages.setOutcome(KiteLoginEndpoints::Outcome::Cancel);
    ASSERT_TRUE(oauth->authorize(kWebLoginPermissions, false));
    ASSERT_TRUE(waitUntilClosing());
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_EQ(hears->calls, std::vector<std::string>{"heronDidNotLogin: YES"});
    EXPECT_FALSE(oauth->isSessionValid());

    hears->calls.clear();
    // Holding the reply keeps the load open, which gives failLoad below a load to fail.
    server.holdReplies(KiteLoginEndpoints::kAuthorizePath);
    pages.setOutcome(KiteLoginEndpoints::Outcome::Page);
    ASSERT_TRUE(oauth->authorize(kWebLoginPermissions, false));
    // The total is 2 because the cancelled login above made the first request.
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return server.requestCount(KiteLoginEndpoints::kAuthorizePath) == 2; }, 10));
    ASSERT_TRUE(webView());
    ASSERT_TRUE(webView()->failLoad({"NSURLErrorDomain", HeronOAuth::kNoConnectionErrorCode, "offline", {}}));
    EXPECT_EQ(hears->calls, std::vector<std::string>{"heronDidNotNetWork"});
    const auto alerts = ui::test::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, HeronOAuth::kNetworkAlertTitle);
    EXPECT_EQ(alerts[0].message, HeronOAuth::kNetworkAlertMessage);
    // Lets the held reply go and closes the kit without the animation, so that no clock step is
    // needed before TearDown.
    server.releaseReplies(KiteLoginEndpoints::kAuthorizePath);
    kit()->doCloseWithNotAnimation();
    support::spinMainFor(0.05);
}

// The login page loaded 21 times in a row: the 22nd start's load is refused.
TEST_F(HeronOAuthWebLoginTest, TheTwentySecondLoadInARowIsRefused) {
    // This outcome shows the page without redirecting, so no login ends between the rounds and the
    // loads count as being in a row.
    pages.setOutcome(KiteLoginEndpoints::Outcome::Page);
    // Each round waits for the total to reach its own number, 1 up to 21, so that every load has
    // ended before the next begins.
    for (std::size_t load = 1; load <= HRLoginViewKit::kMaxAuthorizeLoads; ++load) {
        ASSERT_TRUE(oauth->authorize(kWebLoginPermissions, false));
        ASSERT_TRUE(waitForAuthorizeRequests(load)) << load;
    }
    // The start itself still reports true; the refusal shows in the web view's load log and in the
    // request total, which stays at 21.
    ASSERT_TRUE(oauth->authorize(kWebLoginPermissions, false));
    EXPECT_EQ(webView()->loadLog().back().decision, web::WebView::Decision::Refused);
    // Gives a request that was wrongly sent time to arrive before the total is read.
    support::spinMainFor(0.05);
    EXPECT_EQ(server.requestCount(KiteLoginEndpoints::kAuthorizePath), 21u);
    EXPECT_TRUE(hears->calls.empty());
    kit()->doCloseWithNotAnimation();
}

// The page sends the login to the Kite browser; its reply, coded with the
// key the kit sent, logs the facade in; a reply for an unknown serial is
// refused and the waiting entry stays.
TEST_F(HeronOAuthWebLoginTest, BrowserLogin) {
    // The scheme listed here is the one the opened address must begin with below.
    device::InstalledApps::install({"com.kite.browser", "Kite浏览器", {"mkitebrowser"}, {}});
    KiteLoginEndpoints::Script script;
    script.outcome = KiteLoginEndpoints::Outcome::Browser;
    script.browserQuery = "x=1";
    pages.setScript(script);
    ASSERT_TRUE(oauth->authorize(kWebLoginPermissions, false));
    // Waits for both conditions: the kit has switched to the browser, and the page has finished
    // loading.
    ASSERT_TRUE(support::spinMainUntil([&] { return kit()->isUseSafari() && !webView()->isLoading(); }, 10));
    const std::string opened = lastOpened();
    ASSERT_EQ(opened.rfind("mkitebrowser://url=", 0), 0u) << opened;
    const std::size_t at = opened.find("token_key=");
    ASSERT_NE(at, std::string::npos);
    // "token_key=" is 10 characters long, so the value starts at at + 10; the key is the 16
    // characters from there.
    const std::string key = opened.substr(at + 10, 16);
    const std::string serial = oauth->pendingWebLogins().at(0);
    // Builds the browser's answer: the token coded with the key just read, and the serial that
    // picks the waiting login. A failed coding would leave the token empty, and the accessToken
    // check below would then fail.
    auto reply = [&](const std::string& forSerial) {
        return "heron100392817://www.kite.example#access_token=" +
               HrApiTool::encryAccessToken(std::string(kToken), key).value_or("") +
               "&openid=BROWSEROPENID&expires_in=7200&serial=" + forSerial + "&cb=fn.done";
    };

    // A digit added to the real serial makes one that nobody waits for. This reply comes first on
    // purpose: the good one after it shows that a refusal does not use up the entry.
    EXPECT_FALSE(HeronOAuth::HandleOpenURL(reply(serial + "0")));
    EXPECT_EQ(kit()->loginDict()->count(serial), 1u) << "the entry stays";
    EXPECT_TRUE(hears->calls.empty());

    EXPECT_TRUE(HeronOAuth::HandleOpenURL(reply(serial)));
    EXPECT_EQ(hears->calls, std::vector<std::string>{"heronDidLogin"});
    EXPECT_EQ(oauth->accessToken(), kToken);
    EXPECT_EQ(oauth->openId(), "BROWSEROPENID");
    EXPECT_TRUE(oauth->isSessionValid());
    // Held weakly so that the test does not keep the web view alive by itself.
    std::weak_ptr<web::WebView> view = kit()->webViewController()->webview();
    // Counts the runs of the function named in the reply's cb field. It gives 0 once the view has
    // gone, which is why the view is checked again before the count is compared with 1.
    const auto doneRuns = [&]() -> std::ptrdiff_t {
        const auto page = view.lock();
        if (!page)
            return 0;
        const auto run = page->evaluatedScripts();
        return std::count_if(run.begin(), run.end(),
                             [](const std::string& s) { return s.starts_with("fn.done("); });
    };
    ASSERT_TRUE(support::spinMainUntil([&] { return doneRuns() > 0; }, 5));
    support::spinMainFor(0.05); // a second run would show
    ASSERT_TRUE(view.lock());
    EXPECT_EQ(doneRuns(), 1);
    // Once the window has gone there must be no second heronDidLogin, as the reply has already
    // logged the facade in.
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_EQ(hears->calls.size(), 1u);
}

// A page's token: "m_me" tells the open id, wrapped or not; a reply too
// short for the wrapper is read as it stands and is no login.
TEST_F(HeronOAuthWebLoginTest, TheOpenIdOfAHandedOverToken) {
    struct Row {
        std::string reply;
        std::string heard;
        std::optional<std::string> openId;
    };
    // One good reply and two without an open id. The "NO" in the failures says that the login
    // failed without being cancelled.
    for (const Row& row : std::vector<Row>{{"callback( {\"openid\":\"o\"} );", "heronDidLogin", "o"},
                                           {"callback()", "heronDidNotLogin: NO", std::nullopt},
                                           {"callback", "heronDidNotLogin: NO", std::nullopt}}) {
        SCOPED_TRACE(row.reply);
        // The first row leaves the open id "o" on this shared facade and the later rows expect
        // none, so an open id that outlived its login would show.
        oauth->logout(nullptr);
        hears->calls.clear();
        KiteLoginEndpoints::Script script;
        script.meForm = KiteLoginEndpoints::MeForm::AsGiven;
        script.meReply = row.reply;
        pages.setScript(script);
        // Hands over the token without opening a login page. The delegate hears nothing until the
        // open id request has been answered, hence the spin.
        oauth->heronDialogLogin("PAGETOKEN", core::Clock::now().addingTimeInterval(3600));
        ASSERT_TRUE(support::spinMainUntil([&] { return !hears->calls.empty(); }, 10));
        EXPECT_EQ(hears->calls, std::vector<std::string>{row.heard});
        EXPECT_EQ(oauth->openId(), row.openId);
    }
    const auto sent = server.requests(KiteLoginEndpoints::kMePath);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().has("access_token")); // the stand-in's log masks it
    EXPECT_EQ(sent.back().param("oauth_consumer_key"), kHandOverAppId);
    EXPECT_EQ(sent.back().param("format"), "json");
}

// The facade let go of while the stand-in holds its login page: it and its
// page go, the other windows come back, and nobody is told anything.
TEST_F(HeronOAuthWebLoginTest, AFacadeDroppedWhileItsPageIsHeld) {
    server.holdReplies(KiteLoginEndpoints::kAuthorizePath);
    ASSERT_TRUE(oauth->authorize(kWebLoginPermissions, false));
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return server.requestCount(KiteLoginEndpoints::kAuthorizePath) == 1; }, 10));
    // Weak references are taken before the reset, while kit() can still be called. If both have
    // expired right after it, the test held the last strong reference to the facade, and no cycle
    // or open load keeps the page alive.
    std::weak_ptr<HeronOAuth> facade = oauth;
    std::weak_ptr<HRLoginViewKit> page = kit();
    oauth.reset();
    EXPECT_TRUE(facade.expired());
    EXPECT_TRUE(page.expired());
    EXPECT_EQ(web::WebView::loadsInFlight(), 0);
    EXPECT_EQ(main->frame().origin.x, 0);
    // The late reply now has nobody to reach. The spin and the clock step give a stray callback or
    // timer the chance to show itself.
    server.releaseReplies(KiteLoginEndpoints::kAuthorizePath);
    support::spinMainFor(0.1);
    ui::test::advance(1);
    EXPECT_TRUE(hears->calls.empty());
}

// The call table: a call cancelled by key, and the calls left when the
// facade goes, never answer; a cgi request object loses its key and link.
TEST_F(HeronOAuthWebLoginTest, TheCallTable) {
    class Target final : public APIBaseTarget {};
    auto target = std::make_shared<Target>();
    int answers = 0;
    server.holdReplies("/user/get_user_info");
    // Starts one GET and returns its call object. The callback counts into the local answers,
    // which has to stay at 0 to the end.
    auto send = [&] {
        auto call = APIBase::initWithTarget(
            target, [&](const std::shared_ptr<APIResponse>&) { ++answers; }, "GET");
        HeronParams params;
        call->openUrl(KiteHosts::openAPIBase() + "user/get_user_info", std::string(kToken),
                      std::string("OPENID"), std::string(kHandOverAppId), params);
        return call;
    };
    auto first = send();
    auto cgi = std::make_shared<HRAPIRequest>();
    const std::string firstKey = oauth->keepAPIRequest(first);
    EXPECT_EQ(firstKey, std::to_string(first->seq()));
    first->setCgiRequest(cgi);
    cgi->setRequestKey(firstKey);
    // The second call is given straight to the table, and the test keeps nothing but its key.
    const std::string secondKey = oauth->keepAPIRequest(send());
    // Both requests must have reached the server before the cancel; otherwise the test would
    // cancel a call that had not yet been sent.
    ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount("/user/get_user_info") == 2; }, 10));
    first.reset();

    oauth->cancelWithRequestKey(firstKey);
    EXPECT_EQ(oauth->apiRequests().count(firstKey), 0u);
    EXPECT_FALSE(cgi->requestKey());
    EXPECT_EQ(oauth->apiRequests().count(secondKey), 1u);
    // An unknown key has to pass without effect.
    oauth->cancelWithRequestKey("nosuchkey");

    // The second call is still open when its facade goes. Its reply is released afterwards, and it
    // must not be counted either.
    oauth.reset();
    server.releaseReplies("/user/get_user_info");
    support::spinMainFor(0.1);
    EXPECT_EQ(answers, 0);
}

} // namespace
} // namespace lirvo::testing

#include "connect/sdkCall.h"
#include "core/NotificationCenter.h"

namespace lirvo::testing {
namespace {

// The bridge's facade through the web: the redirect posts "loginSuccessed",
// the page's cancel "loginFailed"; a bridge forgotten while its page is
// held goes with its facade and page, and posts nothing.
TEST_F(HeronOAuthWebLoginTest, TheBridgePostsTheWebLogin) {
    // Drops the fixture's own facade, so that the bridge's is the one under test.
    oauth.reset();
    auto bridge = sdkCall::getinstance();
    std::vector<std::string> posted;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        "", bridge.get(), [&](const core::Notification& n) { posted.push_back(n.name); });
    std::weak_ptr<HeronOAuth> facade = bridge->oauth();
    // kit() and waitUntilClosing() read this member, so it has to point at the bridge's facade.
    // That is a second strong reference, which must be dropped again before the expiry checks
    // below.
    oauth = bridge->oauth(); // kit() looks there

    ASSERT_TRUE(bridge->oauth()->authorize(kWebLoginPermissions, false));
    ASSERT_TRUE(waitUntilClosing());
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_EQ(posted, std::vector<std::string>{sdkCall::kLoginSuccessed});

    pages.setOutcome(KiteLoginEndpoints::Outcome::Cancel);
    ASSERT_TRUE(bridge->oauth()->authorize(kWebLoginPermissions, false));
    ASSERT_TRUE(waitUntilClosing());
    ui::test::advance(HRWebViewKit::kMoveOutSeconds);
    EXPECT_EQ(posted, (std::vector<std::string>{sdkCall::kLoginSuccessed, sdkCall::kLoginFailed}));

    posted.clear();
    server.holdReplies(KiteLoginEndpoints::kAuthorizePath);
    pages.setOutcome(KiteLoginEndpoints::Outcome::TokenInFragment);
    // The third login: the two before it made one authorize request each, so the held one brings
    // the total to 3.
    ASSERT_TRUE(bridge->oauth()->authorize(kWebLoginPermissions, false));
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return server.requestCount(KiteLoginEndpoints::kAuthorizePath) == 3; }, 10));
    std::weak_ptr<HRLoginViewKit> page = kit();
    // Three things keep the bridge and its facade alive: this member, the shared instance that
    // resetSDK lets go of, and the local pointer. All three must go before the weak references can
    // expire.
    oauth.reset();
    sdkCall::resetSDK();
    std::weak_ptr<sdkCall> weakBridge = bridge;
    bridge.reset();
    EXPECT_TRUE(weakBridge.expired());
    EXPECT_TRUE(facade.expired());
    EXPECT_TRUE(page.expired());
    EXPECT_EQ(main->frame().origin.x, 0);
    server.releaseReplies(KiteLoginEndpoints::kAuthorizePath);
    support::spinMainFor(0.1);
    ui::test::advance(1);
    EXPECT_TRUE(posted.empty());
}

} // namespace
} // namespace lirvo::testing
