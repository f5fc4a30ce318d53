/*
 * Tests the sign-on facade HeronOAuth against a simulated Kite application, a simulated Kitezone
 * and a fake web login screen. A login goes to an installed application when one can take it and
 * otherwise to the web screen; either way authorize() only starts it, and the outcome reaches the
 * session delegate later. For application logins that happens during pump(), for web logins when a
 * test calls succeed() or fail() on the fake. Later tests cover renewed permissions, the lifetime
 * of pending logins and tokens supplied by a page.
 */
#include "KiteHandOverTestSupport.h"

#include "connect/ConfigManager.h"
#include "connect/HeronApiInterface.h"
#include "connect/HeronIncrAuthLogic.h"
#include "connect/HeronWebLoginKit.h"
#include "connect/KiteHosts.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "kiteweb/KiteWebServer.h"
#include "net/NetworkReachability.h"
#include "net/TlsTrust.h"
#include "support/MainLoop.h"
#include "uitest/Alerts.h"

namespace lirvo::testing {
namespace {

using SignOn = kite::KiteConnectDesk::SignOnAnswer;

const std::vector<std::string> kPermissions{"get_user_info"};

// Stands in for the web login screen: records what the facade asks and
// reports the outcome a test gives it.
class FakeWebLogin final : public HeronWebLoginKit {
public:
    std::string appId;
    std::string redirect;
    std::vector<std::string> permissions;
    std::optional<std::string> serial;
    // The delegate and the listener are held weakly, so the fake never keeps a facade alive.
    std::weak_ptr<HeronLoginDelegate> newLoginDelegate;
    core::Value extra;
    std::weak_ptr<Listener> listener;
    bool openAnswer{true};
    int opens{0};
    int clears{0};
    std::optional<std::string> token;
    std::optional<std::string> open;
    std::optional<core::Date> expiry;
    // Equals the facade's getOwnBaseUrl() for this app id and the default host, so replies meant
    // for this login match it.
    std::string replyPrefix = "heron100392817://www.kite.example";

    void clearData() override { ++clears; }
    void setAuthorData(const std::string& id, const std::string& uri,
                       const std::vector<std::string>& p) override {
        appId = id;
        redirect = uri;
        permissions = p;
    }
    void setSerial(std::optional<std::string> value) override { serial = std::move(value); }
    void setNewloginDelegate(std::weak_ptr<HeronLoginDelegate> delegate) override {
        newLoginDelegate = std::move(delegate);
    }
    void setExtraParams(core::Value value) override { extra = std::move(value); }
    // Shows nothing: it counts the call and returns the scripted answer, and the login stays open
    // until the test ends it.
    bool openWithExtraParams(const core::Value&) override {
        ++opens;
        return openAnswer;
    }
    std::optional<std::string> accessToken() const override { return token; }
    std::optional<std::string> openId() const override { return open; }
    std::optional<core::Date> expirationDate() const override { return expiry; }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    bool canHandleOpenURL(const std::string& url) override { return url.rfind(replyPrefix, 0) == 0; }
    bool handleOpenURL(const std::string& url) override { return canHandleOpenURL(url); }

    // The token, open id and expiry are set before the listener is told, because the listener is
    // handed this object and can read them at once. The reported serial is a parameter so that a
    // test can send one that differs from the pending login. The expiry lies 90 days ahead
    // (7776000 seconds). The facade must still be alive, since the weak listener is locked and
    // used directly.
    void succeed(std::optional<std::string> serialReported, std::string openId) {
        token = "WEBTOKEN";
        open = std::move(openId);
        expiry = core::Clock::now().addingTimeInterval(7776000);
        listener.lock()->loginViewKitDidSucceedLogin(*this, serialReported);
    }
    // No error means that the user cancelled. A failure is reported with the serial last set by
    // the facade, so it belongs to the current login.
    void fail(std::optional<core::Error> error) {
        listener.lock()->loginViewKitDidFailuredWithError(*this, error, serial);
    }
};

// The bridge's part: the session delegate, recording what it hears.
class SessionHears final : public HeronSessionDelegate {
public:
    std::vector<std::string> calls;
    // Tells the facade whether heronDidUpdate is available; IncrementalAndRenewedAuthorisation
    // switches it off to see the other answer.
    bool updates{true};
    void heronDidLogin() override { calls.push_back("heronDidLogin"); }
    void heronDidNotLogin(bool cancelled) override {
        calls.push_back(std::string("heronDidNotLogin: ") + (cancelled ? "YES" : "NO"));
    }
    void heronDidNotNetWork() override { calls.push_back("heronDidNotNetWork"); }
    bool implementsHeronDidLogout() const override { return true; }
    void heronDidLogout() override { calls.push_back("heronDidLogout"); }
    bool implementsHeronDidUpdate() const override { return updates; }
    void heronDidUpdate(HeronOAuth&) override { calls.push_back("heronDidUpdate"); }
    void heronFailedUpdate(int reason) override {
        calls.push_back("heronFailedUpdate: " + std::to_string(reason));
    }
    // Answers the question itself with false, so the facade has a definite reply to pass on
    // instead of an absent one.
    std::optional<bool> heronNeedPerformIncrAuth(HeronOAuth&, const std::vector<std::string>&) override {
        return false;
    }
};

class HeronOAuthTest : public KiteHandOverTest {
protected:
    void SetUp() override {
        KiteHandOverTest::SetUp();
        // The provider reads networkUp at each query, so a test can cut the connection after the
        // facade exists.
        net::NetworkReachability::setFlagProvider([this](const net::NetworkReachability::Target&) {
            return std::optional<std::uint32_t>(networkUp ? net::ReachabilityFlag::kReachable : 0u);
        });
        // Replaces the real screen and keeps the created fake in web. A null web therefore proves
        // that no web login was started, which several tests rely on.
        HeronWebLoginKit::setMaker([this](const std::string& id, const std::string& uri,
                                          const std::vector<std::string>& permissions,
                                          std::weak_ptr<HeronWebLoginKit::Listener> listener) {
            auto kit = std::make_shared<FakeWebLogin>();
            kit->appId = id;
            kit->redirect = uri;
            kit->permissions = permissions;
            kit->listener = std::move(listener);
            web = kit;
            return kit;
        });
        // The layer's analytics stay off: their queues are tested on their own.
        ConfigManager::GetInstance().config().set(ConfigManager::kDataReportEnable, core::Value(false));
        // Created last, so that the fake network, the fake screen and the analytics setting are in
        // place before the facade runs any code.
        oauth = HeronOAuth::initWithAppId(std::string(kHandOverAppId), hears);
    }
    // The facade goes first, while its surroundings still exist. The two hooks capture this
    // fixture and must be removed before it is destroyed.
    void TearDown() override {
        oauth.reset();
        HeronWebLoginKit::resetMaker();
        net::NetworkReachability::setFlagProvider(nullptr);
        KiteHandOverTest::TearDown();
    }
    // The answer serves the logins that follow until answerLoginsWith is called again. With
    // SignOn::silence() Kite receives the login but does not reply.
    void installKite(SignOn answer) {
        kite->enableSignOn(true);
        kite->install();
        kite->answerLoginsWith(std::move(answer));
    }

    bool networkUp{true};
    std::shared_ptr<FakeWebLogin> web;
    std::shared_ptr<SessionHears> hears = std::make_shared<SessionHears>();
    std::shared_ptr<HeronOAuth> oauth;
};

// The app id may be given in decimal or as "Kite" followed by eight hexadecimal digits: 05FBDF71
// in hexadecimal is 100392817. The prefix is case-sensitive, and the ten-digit number is refused.
// A refused id still yields a facade, but one without an app id.
TEST_F(HeronOAuthTest, CreationTakesEitherFormOfTheAppId) {
    struct Row {
        const char* given;
        std::optional<std::string> appId;
    };
    const std::vector<Row> rows = {
        {"100392817", "100392817"},
        {"Kite05FBDF71", "100392817"},
        {"kite05FBDF71", std::nullopt},
        {"1003928170", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        oauth.reset();
        // Dropping the facade is not enough: the application scheme is static state, and a value
        // left by an accepted row would hide a refused one.
        HeronOAuth::resetForTesting();
        oauth = HeronOAuth::initWithAppId(std::string(row.given), hears);
        EXPECT_EQ(oauth->appId(), row.appId);
        EXPECT_EQ(OpenApi::applicationScheme(), row.appId ? "heron" + *row.appId : "");
    }
    // The facade here is from the last row, whose id was refused, so it has no redirect address
    // either.
    EXPECT_EQ(oauth->redirectURI(), "");
    oauth = HeronOAuth::initWithAppId(std::string(kHandOverAppId), hears);
    EXPECT_EQ(oauth->redirectURI(), KiteHosts::kDefaultMainWebHostName);
    // The base address is the application scheme, "heron" plus the id, followed by the redirect
    // host; the web login's replies come back to it.
    EXPECT_EQ(oauth->getOwnBaseUrl(), "heron100392817://www.kite.example");
    EXPECT_TRUE(oauth->userGetUserInfo());
    EXPECT_FALSE(oauth->isSessionValid());
}

// With Kite able to take it, the login goes there and the reply sets the session.
TEST_F(HeronOAuthTest, LoginThroughKite) {
    installKite(SignOn::accept("OPENID1", "TOKEN1", "7200", "ENCRY1"));
    // True means only that the login was handed over. The session is set when pump() delivers
    // Kite's reply.
    ASSERT_TRUE(oauth->authorize(kPermissions, false));
    EXPECT_FALSE(web); // the web login was not started
    pump();
    EXPECT_EQ(hears->calls, std::vector<std::string>{"heronDidLogin"});
    EXPECT_EQ(oauth->accessToken(), "TOKEN1");
    EXPECT_EQ(oauth->openId(), "OPENID1");
    EXPECT_EQ(oauth->encryToken(), "ENCRY1");
    EXPECT_TRUE(oauth->isSessionValid());
    EXPECT_EQ(oauth->permissions(), kPermissions);

    // The session lapses at its expiry, and is not valid at that very second.
    clock.advance(7200);
    EXPECT_FALSE(oauth->isSessionValid());

    // Logging out clears the token, the open id and the permissions. The session delegate is told
    // even though no logout delegate is passed.
    oauth->logout(nullptr);
    EXPECT_FALSE(oauth->accessToken());
    EXPECT_FALSE(oauth->openId());
    EXPECT_TRUE(oauth->permissions().empty());
    EXPECT_EQ(hears->calls.back(), "heronDidLogout");
}

// The policy's Kitezone scheme ("newkitezonesdk" by default), when it
// opens, makes the hand-over try Kite first; otherwise Kitezone goes first.
TEST_F(HeronOAuthTest, ThePolicyChoosesWhichAppIsTriedFirst) {
    // Kite stays silent so that no reply changes the session; only the address opened first
    // matters here.
    installKite(SignOn::silence());
    kitezone->install();
    ASSERT_TRUE(oauth->authorize(kPermissions, false));
    EXPECT_EQ(lastOpened().rfind("mkiteOpensdkSSoLogin://", 0), 0u) << lastOpened();
    // No installed application declares this scheme, so the policy's check fails and Kitezone
    // moves to the front, although both applications are still installed.
    ConfigManager::GetInstance().config().set(ConfigManager::kCommonSSOKitezoneSchema,
                                              core::Value("nosuchapp"));
    ASSERT_TRUE(oauth->authorize(kPermissions, false));
    EXPECT_EQ(lastOpened().rfind("mkitezoneopensdkapi://", 0), 0u) << lastOpened();
    EXPECT_FALSE(web);
}

// Without Kite or Kitezone the vendor's page opens in the web screen.
TEST_F(HeronOAuthTest, WebLoginOutcomes) {
    struct Row {
        const char* name;
        std::function<void(FakeWebLogin&)> outcome;
        std::vector<std::string> heard;
        bool loggedIn;
        std::size_t alerts;
    };
    // Each row ends the login in one way. Error -1009, no connection, has its own callback and an
    // alert, while -1001, a timeout, is an ordinary failure without one. A success without an open
    // id still counts as logged in, so validity here does not depend on the open id. An outcome
    // with serial 999 matches no pending login and is ignored.
    const std::vector<Row> rows = {
        {"success",
         [](FakeWebLogin& kit) { kit.succeed(kit.serial, "WEBOPENID"); },
         {"heronDidLogin"},
         true,
         0},
        // The token and expiry are taken, but nobody is told.
        {"success without open id", [](FakeWebLogin& kit) { kit.succeed(kit.serial, ""); }, {}, true, 0},
        {"cancelled", [](FakeWebLogin& kit) { kit.fail(std::nullopt); }, {"heronDidNotLogin: YES"}, false, 0},
        {"no connection",
         [](FakeWebLogin& kit) {
             kit.fail(core::Error{"NSURLErrorDomain", -1009, "offline", {}});
         },
         {"heronDidNotNetWork"},
         false,
         1},
        {"another error",
         [](FakeWebLogin& kit) {
             kit.fail(core::Error{"NSURLErrorDomain", -1001, "timed out", {}});
         },
         {"heronDidNotLogin: NO"},
         false,
         0},
        {"an outcome for another serial",
         [](FakeWebLogin& kit) { kit.succeed(std::string("999"), "X"); },
         {},
         false,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row without a session, so loggedIn reflects this row's outcome alone. The
        // recorded calls are cleared afterwards because logging out is itself reported.
        oauth->logout(nullptr);
        hears->calls.clear();
        // The "no connection" row leaves an alert on screen, which would otherwise be counted in
        // the next row.
        while (!ui::test::alerts().empty())
            ui::test::pressAlertButton(HeronOAuth::kAlertButton);
        ASSERT_TRUE(oauth->authorize(kPermissions, false));
        ASSERT_TRUE(web);
        EXPECT_EQ(web->appId, "100392817");
        EXPECT_EQ(web->redirect, "www.kite.example");
        // Exactly one serial is pending, the one given to the screen, so the logins of earlier
        // rows have been taken off the list.
        EXPECT_EQ(oauth->pendingWebLogins(), std::vector<std::string>{*web->serial});
        row.outcome(*web);
        EXPECT_EQ(hears->calls, row.heard);
        EXPECT_EQ(oauth->isSessionValid(), row.loggedIn);
        EXPECT_EQ(ui::test::alerts().size(), row.alerts);
    }
    // The screen is made once and reused.
    EXPECT_GE(web->clears, 5);
}

TEST_F(HeronOAuthTest, WebLoginCannotStart) {
    // No network: the session delegate hears it from the watch and as login delegate.
    networkUp = false;
    // The delegate fills two roles, so one failed start is heard twice. The login is refused
    // before a screen is made.
    EXPECT_FALSE(oauth->authorize(kPermissions, false));
    EXPECT_EQ(hears->calls, (std::vector<std::string>{"heronDidNotNetWork", "heronDidNotNetWork"}));
    EXPECT_FALSE(web);

    // No web login screen in the build.
    networkUp = true;
    hears->calls.clear();
    HeronWebLoginKit::setMaker(nullptr);
    // Nothing is reported in this case, so the return value is the caller's only sign that the
    // login did not start.
    EXPECT_FALSE(oauth->authorize(kPermissions, false));
    EXPECT_TRUE(hears->calls.empty());
}

// Extra permissions need an existing token and a list that is not empty. Their outcomes go to the
// update callbacks, not to the login ones: heronDidUpdate on success, heronFailedUpdate with a
// reason otherwise.
TEST_F(HeronOAuthTest, IncrementalAndRenewedAuthorisation) {
    EXPECT_FALSE(oauth->incrAuthWithPermissions(kPermissions)); // no token yet
    installKite(SignOn::accept("OPENID2", "TOKEN2", "7200", "ENCRY2"));
    ASSERT_TRUE(oauth->authorize(kPermissions, false));
    pump();
    hears->calls.clear();
    EXPECT_FALSE(oauth->incrAuthWithPermissions({}));

    kite->answerLoginsWith(SignOn::accept("OPENID2", "TOKEN3", "7200", "ENCRY3"));
    // The reply replaces the whole token: TOKEN2 from the first login gives way to TOKEN3.
    ASSERT_TRUE(oauth->incrAuthWithPermissions({"add_share"}));
    pump();
    EXPECT_EQ(hears->calls, std::vector<std::string>{"heronDidUpdate"});
    EXPECT_EQ(oauth->accessToken(), "TOKEN3");

    kite->answerLoginsWith(SignOn::cancel());
    // A cancelled renewal is reported with reason 2; the lost connection further down gives reason
    // 3, so the delegate can tell them apart.
    ASSERT_TRUE(oauth->reauthorizeWithPermissions({"add_share"}));
    pump();
    EXPECT_EQ(hears->calls.back(), "heronFailedUpdate: 2");

    // Through the web when Kite is gone.
    kite->uninstall();
    ASSERT_TRUE(oauth->reauthorizeWithPermissions({"add_share"}));
    ASSERT_TRUE(web);
    web->fail(core::Error{"NSURLErrorDomain", -1009, "offline", {}});
    EXPECT_EQ(hears->calls.back(), "heronFailedUpdate: 3");

    // The question of a call that lacks permissions.
    EXPECT_TRUE(oauth->heronNeedPerformIncrAuth({}));
    // The delegate answers false and that is passed on. Once it no longer offers heronDidUpdate,
    // the same question gives true.
    EXPECT_FALSE(oauth->heronNeedPerformIncrAuth({"add_share"}));
    hears->updates = false;
    EXPECT_TRUE(oauth->heronNeedPerformIncrAuth({"add_share"}));
}

// The facade's share of incoming URLs: the browser's reply goes to the web screen.
TEST_F(HeronOAuthTest, UrlsOfTheWebLogin) {
    // Only the beginning of the address decides, so the token after the hash sign plays no part in
    // the match.
    const std::string reply = "heron100392817://www.kite.example?#access_token=T";
    EXPECT_FALSE(HeronOAuth::CanHandleOpenURL(reply)); // no screen yet
    EXPECT_FALSE(HeronOAuth::HandleOpenURL(reply));
    ASSERT_TRUE(oauth->authorize(kPermissions, true));
    EXPECT_TRUE(HeronOAuth::CanHandleOpenURL(reply));
    EXPECT_TRUE(HeronOAuth::HandleOpenURL(reply));
    // Host and form are right but the scheme is not the facade's own, so the URL is refused even
    // with a screen present.
    EXPECT_FALSE(HeronOAuth::HandleOpenURL("lirvotestapp://www.kite.example"));
}

// When the facade goes, the registry forgets it: a late reply reaches nobody.
TEST_F(HeronOAuthTest, TeardownEndsAPendingHandOver) {
    installKite(SignOn::silence());
    ASSERT_TRUE(oauth->authorize(kPermissions, false));
    pump();
    EXPECT_TRUE(OpenApi::isLoginPending());
    // A weak pointer shows whether anything besides the fixture owns the facade. If the pending
    // login held a strong reference, the facade would outlive the reset and a reply could still
    // reach it.
    std::weak_ptr<HeronOAuth> watch = oauth;
    oauth.reset();
    EXPECT_TRUE(watch.expired()); // the pending login did not keep it
    EXPECT_FALSE(OpenApi::isLoginPending());
    // The reply is a valid acceptance of the last login, so the silence that follows comes from
    // the missing registration, not from a bad answer. The delegate itself is still alive and
    // would have recorded a call.
    kite::KiteConnectDesk::reply(*kite, kite->logins().back(),
                                 kite::KiteConnectDesk::loginReply(SignOn::accept("O", "T", "7200", "E")),
                                 "SSoLogin");
    pump();
    EXPECT_TRUE(hears->calls.empty());
}

// A newer facade's registration survives an older one going away.
TEST_F(HeronOAuthTest, AnOlderFacadeLeavesTheNewerRegistered) {
    // Both facades exist for a moment, and the newer one takes over the registration. The older
    // one's teardown may remove only its own entry; clearing it blindly would lose the reply to
    // the newer facade's login.
    auto newer = HeronOAuth::initWithAppId(std::string(kHandOverAppId), hears);
    oauth.reset();
    installKite(SignOn::accept("OPENID6", "TOKEN6", "7200", "E6"));
    ASSERT_TRUE(newer->authorize(kPermissions, false));
    pump();
    EXPECT_EQ(newer->accessToken(), "TOKEN6");
}

// A page hands over a token: the open id is fetched from the vendor.
TEST_F(HeronOAuthTest, TokenHandedOverByAPage) {
    // The open id lookup is a real HTTPS exchange with a local server. Its certificate has to be
    // trusted and the API host redirected before the token is handed over, or the request would
    // not reach it.
    kiteweb::KiteWebServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(server.certificatePem()));
    core::Settings::setOverride(KiteHosts::kOpenAPIHostSetting, server.openApiAddress());
    server.replaceReply("/oauth2.0/m_me",
                        "callback( {\"client_id\":\"100392817\",\"openid\":\"PAGEOPENID\"} );\n");
    oauth->heronDialogLogin("PAGETOKEN", clock.now().addingTimeInterval(3600));
    // The lookup finishes on its own time, so the main loop runs until the delegate has heard
    // something or the limit is reached.
    ASSERT_TRUE(support::spinMainUntil([&] { return !hears->calls.empty(); }, 10));
    EXPECT_EQ(hears->calls, std::vector<std::string>{"heronDidLogin"});
    EXPECT_EQ(oauth->openId(), "PAGEOPENID");
    EXPECT_TRUE(oauth->isSessionValid());

    server.clearScripts();
    // An empty object carries no open id, so the login fails even though the server answered.
    server.replaceReply("/oauth2.0/m_me", "{}");
    oauth->heronDialogLogin("PAGETOKEN2", clock.now().addingTimeInterval(3600));
    // The calls were not cleared, so the failure is the second entry after the earlier success.
    ASSERT_TRUE(support::spinMainUntil([&] { return hears->calls.size() == 2; }, 10));
    EXPECT_EQ(hears->calls.back(), "heronDidNotLogin: NO");
    // The trust anchor and the host override are static state that outlives the server object, so
    // they are undone here.
    server.stop();
    net::TlsTrust::resetAnchorsForTesting();
    core::Settings::clearOverrides();

    // The wrapper goes; a short answer is read as it is.
    EXPECT_EQ(HeronOAuth::meReply(core::bytesFromString("callback( {\"openid\":\"A\"} );\n"))
                  .get("openid")
                  .stringValue(),
              "A");
    // Input without the callback wrapper is parsed directly. The bare word "callback" is neither
    // wrapped nor JSON and gives null.
    EXPECT_TRUE(HeronOAuth::meReply(core::bytesFromString("{}")).isDictionary());
    EXPECT_TRUE(HeronOAuth::meReply(core::bytesFromString("callback")).isNull());
}

TEST_F(HeronOAuthTest, Helpers) {
    // The source holds a backslash followed by the letter n, which becomes a real line break; the
    // five entities turn into backslash, apostrophe, quotation mark and the two angle brackets.
    EXPECT_EQ(HeronOAuth::stringByHROSDKReplacingHtmlEscapes(std::string("a\\nb&#92;&#39;&quot;&lt;&gt;")),
              "a\nb\\'\"<>");
    EXPECT_FALSE(HeronOAuth::stringByHROSDKReplacingHtmlEscapes(std::nullopt));
    // Values are percent-decoded as UTF-8, so the three bytes E6 9B A6 form one character. A name
    // without an equals sign is left out, as in HeronUrlDecoder.
    const core::Value params = HeronOAuth::parseURLParams("a=1&b=%E6%9B%A6&c");
    EXPECT_EQ(params.get("a").stringValue(), "1");
    EXPECT_EQ(params.get("b").stringValue(), "曦");
    EXPECT_TRUE(params.get("c").isNull());
    EXPECT_EQ(HeronOAuth::JSONValue(std::string("{\"openid\":\"X\"}")).get("openid").stringValue(), "X");
    EXPECT_TRUE(HeronOAuth::JSONValue(std::nullopt).isNull());
    EXPECT_FALSE(HeronOAuth::encrytoken());
    // The facade returns the same code for a missing response as HeronApiInterface does in
    // SendingAResponse.
    EXPECT_EQ(HeronOAuth::sendRespMessageToHeronApp(nullptr), HeronApiInterface::kNoResponse);
    EXPECT_FALSE(HeronOAuth::getHeronAppInstallUrl(1));
}

} // namespace
} // namespace lirvo::testing
