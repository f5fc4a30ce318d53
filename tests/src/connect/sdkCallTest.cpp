/*
 * Exercises the one bridge object that stands between the OAuth facade and the app: how it is made
 * and reset, which app id its facade gets, and which notification each callback turns into. The
 * fixture observes the notification centre for posts sent by a given bridge and collects them as
 * strings in `heard`. A test therefore gets the bridge first, then listens, then triggers
 * callbacks directly or through a login with the simulated Kite app.
 */
#include "KiteHandOverTestSupport.h"

#include "connect/APIResponse.h"
#include "connect/ConfigManager.h"
#include "connect/sdkCall.h"
#include "core/NotificationCenter.h"
#include "core/Settings.h"
#include "support/MainLoop.h"
#include "ui/ViewController.h"
#include "uitest/Alerts.h"

#include <atomic>
#include <thread>

namespace lirvo::testing {
namespace {

// The bridge in a fresh process of the app (no Kite app installed).
class SdkCallTest : public KiteHandOverTest {
protected:
    void SetUp() override {
        KiteHandOverTest::SetUp();
        ConfigManager::GetInstance().config().set(ConfigManager::kDataReportEnable, core::Value(false));
    }
    // Runs in the reverse order of SetUp: the bridge is dropped while the base class's
    // surroundings still stand, and the next test starts without one.
    void TearDown() override {
        sdkCall::resetSDK();
        KiteHandOverTest::TearDown();
    }
    // Records every notification the bridge posts: "name" or "name {user info}".
    void listen(const std::shared_ptr<sdkCall>& bridge) {
        // The empty name matches any notification and the second argument limits the sender, so
        // posts from elsewhere do not end up in the list.
        observer = core::NotificationCenter::defaultCenter().addObserver(
            "", bridge.get(), [this](const core::Notification& posted) {
                // Without user info only the bare name is stored, which lets the login
                // notifications be compared as whole strings.
                heard.push_back(posted.userInfo.isNull() ? posted.name
                                                         : posted.name + " " + posted.userInfo.description());
            });
    }

    std::vector<std::string> heard;
    // Declared after `heard`, so it is released before the vector its callback writes to.
    std::shared_ptr<core::NotificationObserver> observer;
};

TEST_F(SdkCallTest, OneBridgeUntilReset) {
    sdkCall::resetSDK();
    // The count survives a reset, so the test compares differences and not absolute numbers.
    const int before = sdkCall::madeCount(); // counted for the whole process
    // Sized in advance: each thread writes its own element and the vector never reallocates, so no
    // lock is needed.
    std::vector<std::shared_ptr<sdkCall>> seen(8);
    std::atomic<std::size_t> done{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, &done, i] {
            // The slot is written before the counter goes up, so a count of 8 means that all eight
            // results are in place.
            seen[i] = sdkCall::getinstance();
            ++done;
        });
    // The first call off the main thread waits for the main thread to make the bridge.
    ASSERT_TRUE(support::spinMainUntil([&] { return done == seen.size(); }, 10));
    // Joining comes after the spin. Joining first would block the main thread that the workers are
    // waiting for.
    for (auto& thread : threads)
        thread.join();
    for (const auto& bridge : seen)
        EXPECT_EQ(bridge, seen[0]);
    // Eight calls racing with each other made one bridge.
    EXPECT_EQ(sdkCall::madeCount(), before + 1);
    const std::shared_ptr<HeronOAuth> facade = seen[0]->oauth();
    ASSERT_TRUE(facade);
    EXPECT_EQ(facade->appId(), "100392817");
    EXPECT_EQ(facade->sessionDelegate(), seen[0]);
    EXPECT_FALSE(seen[0]->permissons());
    EXPECT_TRUE(seen[0]->photos().empty());
    EXPECT_TRUE(seen[0]->thumbPhotos().empty());

    // `seen` and `facade` still hold the old objects, so the new ones cannot reuse their addresses
    // and the inequality checks below are meaningful.
    sdkCall::resetSDK();
    EXPECT_FALSE(sdkCall::existing());
    auto again = sdkCall::getinstance();
    EXPECT_NE(again, seen[0]);
    EXPECT_NE(again->oauth(), facade);
    EXPECT_EQ(sdkCall::madeCount(), before + 2);
}

// The app id is a setting: either form of it is taken.
TEST_F(SdkCallTest, TheAppIdComesFromTheSettings) {
    // Set before getinstance(), so the facade made there takes it. The prefixed form carries the
    // number in hex: 2A is 2 * 16 + 10 = 42, the id the facade reports.
    core::Settings::setOverride(HeronOAuth::kAppIdSetting, core::Value("Kite0000002A"));
    EXPECT_EQ(sdkCall::appId(), "Kite0000002A");
    EXPECT_EQ(sdkCall::getinstance()->oauth()->appId(), "42");
    core::Settings::clearOverrides();
    // The static appId() follows the settings at once, even though a bridge made under the
    // override still exists.
    EXPECT_EQ(sdkCall::appId(), HeronOAuth::kDefaultAppId);
}

// The bridge does not hear a logout, so the facade tells the delegate the
// caller handed in; with no such delegate nobody is told.
TEST_F(SdkCallTest, ALogoutTellsTheCallersDelegateWhenTheBridgeDoesNotListen) {
    struct Hears final : HeronSessionDelegate {
        int logouts{0};
        // Announces that this delegate implements heronDidLogout; the bridge, although it is the
        // session delegate, does not hear a logout.
        bool implementsHeronDidLogout() const override { return true; }
        void heronDidLogout() override { ++logouts; }
    };
    auto bridge = sdkCall::getinstance();
    ASSERT_EQ(bridge->oauth()->sessionDelegate(), bridge);
    listen(bridge);
    auto caller = std::make_shared<Hears>();
    bridge->oauth()->logout(caller);
    EXPECT_EQ(caller->logouts, 1);
    EXPECT_FALSE(bridge->oauth()->accessToken());
    // The count stays at 1, so the facade does not go on telling the delegate from the previous
    // call.
    bridge->oauth()->logout(nullptr);
    EXPECT_EQ(caller->logouts, 1);
    EXPECT_TRUE(heard.empty());
}

// Every callback of the facade becomes its notification, sent by the bridge.
TEST_F(SdkCallTest, EveryCallbackPostsItsNotification) {
    auto bridge = sdkCall::getinstance();
    listen(bridge);
    bridge->heronDidLogin();
    bridge->heronDidNotLogin(true);
    bridge->heronDidNotLogin(false);
    bridge->heronDidNotNetWork();
    bridge->heronDidLogout();
    bridge->heronFailedUpdate(3);
    // Six calls leave four entries: both forms of heronDidNotLogin and the missing network end in
    // loginFailed, while heronDidLogout and heronFailedUpdate post nothing.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"loginSuccessed", "loginFailed", "loginFailed", "loginFailed"}));
    EXPECT_FALSE(bridge->getAuthorizedPermissions({"a"}, {}));
    // These callbacks return an answer to their caller; comparing with an optional holding true
    // also rules out an empty one.
    EXPECT_EQ(bridge->heronNeedPerformIncrAuth(*bridge->oauth(), {"a"}), std::optional<bool>(true));
    EXPECT_EQ(bridge->heronNeedPerformReAuth(*bridge->oauth()), std::optional<bool>(true));

    heard.clear();
    auto response = APIResponse::create();
    response->setRetCode(1);
    // An easily found number: seeing it in a notification's text proves that this response
    // travelled along in the user info.
    response->setDetailRetCode(65536);
    // Matched with `names` by position, so a new callback needs an entry at the same place in both
    // lists.
    const std::vector<void (sdkCall::*)(const std::shared_ptr<APIResponse>&)> answers = {
        &sdkCall::getUserInfoResponse,   &sdkCall::getListAlbumResponse,
        &sdkCall::getListPhotoResponse,  &sdkCall::checkPageFansResponse,
        &sdkCall::addShareResponse,      &sdkCall::addAlbumResponse,
        &sdkCall::uploadPicResponse,     &sdkCall::addOneBlogResponse,
        &sdkCall::addTopicResponse,      &sdkCall::setUserHeadpicResponse,
        &sdkCall::getVipInfoResponse,    &sdkCall::getVipRichInfoResponse,
        &sdkCall::matchNickTipsResponse, &sdkCall::getIntimateFriendsResponse,
        &sdkCall::sendStoryResponse,
    };
    for (auto answer : answers)
        (bridge.get()->*answer)(response);
    // Spelled out because the names do not follow the methods: getListAlbumResponse posts
    // getListResponse, and some names carry a leading k while others do not.
    const std::vector<std::string> names = {
        "getUserInfoResponse",    "getListResponse",
        "getListPhotoResponse",   "kCheckPageFansResponse",
        "addShareResponse",       "kAddAlbumResponse",
        "uploadPicResponse",      "kAddOneBlogResponse",
        "addTopicResponse",       "kSetUserHeadPicResponse",
        "kGetVipInfoResponse",    "kGetVipRichInfoResponse",
        "kMatchNickTipsResponse", "kGetIntimateFriendResponse",
        "kSendStoryResponse",
    };
    // Fatal, because the loop indexes `heard` by the length of `names`.
    ASSERT_EQ(heard.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(heard[i].substr(0, heard[i].find(' ')), names[i]);
        EXPECT_NE(heard[i].find("kResponse"), std::string::npos) << heard[i];
        EXPECT_NE(heard[i].find("65536"), std::string::npos) << heard[i];
    }

    heard.clear();
    auto screen = std::make_shared<ui::ViewController>();
    bridge->heronOAuthDoCloseViewController(*bridge->oauth(), screen);
    ASSERT_EQ(heard.size(), 1u);
    // rfind from position 0 is a starts-with test; the trailing space shows that user info was
    // attached.
    EXPECT_EQ(heard[0].rfind("kCloseWnd ", 0), 0u);

    sdkCall::showInvalidTokenOrOpenIDMessage();
    const auto alerts = ui::test::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "api调用失败");
    EXPECT_EQ(alerts[0].message, "可能授权已过期，请重新获取");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
}

// A login through the Kite app: the reply URL ends in "loginSuccessed".
TEST_F(SdkCallTest, ALoginThroughKitePostsLoginSuccessed) {
    auto bridge = sdkCall::getinstance();
    listen(bridge);
    // Sign-on, installation and the answer must all be in place before authorize(), which hands
    // the login over to Kite.
    kite->enableSignOn(true);
    kite->install();
    kite->answerLoginsWith(kite::KiteConnectDesk::SignOnAnswer::accept("OPENID1", "TOKEN1", "7200", "E1"));
    ASSERT_TRUE(bridge->oauth()->authorize({"get_user_info"}, false));
    // Lets the reply travel back; the notification is expected after this and not straight after
    // authorize().
    pump();
    EXPECT_EQ(heard, std::vector<std::string>{"loginSuccessed"});
    EXPECT_EQ(bridge->oauth()->openId(), "OPENID1");

    kite->answerLoginsWith(kite::KiteConnectDesk::SignOnAnswer::cancel());
    ASSERT_TRUE(bridge->oauth()->authorize({"get_user_info"}, false));
    pump();
    // The list was not cleared, so the cancelled login appears behind the earlier success.
    EXPECT_EQ(heard, (std::vector<std::string>{"loginSuccessed", "loginFailed"}));
}

} // namespace
} // namespace lirvo::testing
