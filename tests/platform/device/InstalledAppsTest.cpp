/*
 * Exercises the simulated phone's set of apps: which app owns a URL scheme, how an opened URL
 * travels to its owner, and which app is in front. Opening a URL only records it and queues the
 * delivery; the owner's receiver runs when the main loop turns, and the record then says whether
 * it was delivered and handled. So the tests open, pump the loop, and then look at the receiver
 * and the log. The set of apps, the log and the scripted browser pages are shared by the process
 * and are reset around each test.
 */
#include "device/InstalledApps.h"

#include "core/Url.h"
#include "device/ActingApplication.h"
#include "device/Browser.h"
#include "support/ManualClock.h"
#include "support/OpenedURLs.h"

#include <gtest/gtest.h>

using device::ActingApplication;
using device::Browser;
using device::InstalledApp;
using device::InstalledApps;
using device::OpenedURLRecord;

namespace {

// An application that records what reaches it, and as whom it acted.
class RecordingApp final : public device::URLReceiver {
public:
    // One URL as it arrived, with the bundle the program counted as at that moment, which cannot
    // be asked for afterwards.
    struct Got {
        std::string url;
        std::string source;
        std::string actingAs;
    };
    // The arrival is noted before answering, so a refused URL still shows up in `got`. What is
    // returned here ends up as `handled` in the record of the opened URL.
    bool receiveURL(const std::string& url, const std::string& sourceApplication) override {
        got.push_back({url, sourceApplication, ActingApplication::bundleIdentifier()});
        events.push_back("url " + url);
        return answer;
    }
    void applicationDidLeaveForeground() override { events.push_back("left the front"); }
    void applicationDidReturnToForeground() override { events.push_back("back in front"); }

    // `got` holds just the URLs with their details, while `events` mixes URLs and foreground
    // changes in one sequence so that their order can be checked.
    std::vector<Got> got;
    std::vector<std::string> events;
    bool answer{true};
};

class InstalledAppsTest : public ::testing::Test {
protected:
    // Reset before as well as after, so that apps left behind by tests outside this fixture do not
    // take part.
    void SetUp() override { InstalledApps::resetForTesting(); }
    void TearDown() override { InstalledApps::resetForTesting(); }

    // The bundle doubles as the app's display name. The test must hold on to the returned pointer,
    // because the set of apps does not keep the receiver alive: once the pointer is gone, URLs for
    // that app are dropped.
    std::shared_ptr<RecordingApp> install(const std::string& bundle, std::vector<std::string> schemes) {
        auto app = std::make_shared<RecordingApp>();
        InstalledApps::install({bundle, bundle, std::move(schemes), app});
        return app;
    }

    // Runs the main loop until nothing more arrives.
    static void pump() { EXPECT_TRUE(support::spinMainUntilURLsHandedOver()); }

    support::ManualClock clock;
};

} // namespace

TEST_F(InstalledAppsTest, TheSystemsAppsOpenTheirSchemes) {
    struct Row {
        const char* url;
        bool opens;
        const char* owner;
    };
    // Schemes match without regard to case, as the HTTPS row shows, and two schemes may lead to
    // one app, as with tel and telprompt. The rows that open nothing cover a scheme no app has, an
    // empty text, text that does not parse as a URL, and text without a scheme.
    const Row rows[] = {
        {"http://www.lirvo.example/store/lirvo", true, InstalledApps::kBrowserBundleIdentifier},
        {"HTTPS://open.example/api/check", true, InstalledApps::kBrowserBundleIdentifier},
        {"tel:400-000-0000", true, InstalledApps::kTelephoneBundleIdentifier},
        {"telprompt:4000000000", true, InstalledApps::kTelephoneBundleIdentifier},
        {"sms:10086", true, InstalledApps::kMessagesBundleIdentifier},
        {"mailto:a@b.example", true, InstalledApps::kMailBundleIdentifier},
        {"maps://?saddr=1,2&daddr=3,4", true, InstalledApps::kMapsBundleIdentifier},
        {"itms-apps://apps.example/app/id1", true, InstalledApps::kStoreBundleIdentifier},
        {"itms://apps.example/app/id1", true, InstalledApps::kStoreBundleIdentifier},
        {"mkite://", false, ""},
        {"", false, ""},
        {"sms:你好 world", false, ""}, // text that is no URL
        {"no scheme at all", false, ""},
        {"/relative/path", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(InstalledApps::canOpenURL(row.url), row.opens);
        // An absent owner is turned into an empty string, so the same column serves the rows that
        // open and those that do not.
        auto owner = InstalledApps::ownerOfURL(row.url);
        EXPECT_EQ(owner ? owner->bundleIdentifier : std::string(), row.owner);
    }
}

TEST_F(InstalledAppsTest, CanOpenFollowsInstallAndUninstall) {
    EXPECT_FALSE(InstalledApps::canOpenURL("mkiteOpensdkSSoLogin://SSoLogin"));
    auto kite = install("com.heron.kite", {"mkite", "mkiteOpensdkSSoLogin"});
    EXPECT_TRUE(InstalledApps::isInstalled("com.heron.kite"));
    // Schemes compare without regard to case.
    EXPECT_TRUE(InstalledApps::canOpenURL("mkiteOpensdkSSoLogin://SSoLogin"));
    EXPECT_TRUE(InstalledApps::canOpenURL("MKITE://"));
    // The whole scheme has to match; owning "mkite" gives no claim to "mkiteapi".
    EXPECT_FALSE(InstalledApps::canOpenURL("mkiteapi://"));

    // Installed again with other schemes: only the new ones count.
    install("com.heron.kite", {"mkiteapi"});
    // Installing under the same bundle replaces the earlier entry; the schemes are not merged.
    EXPECT_FALSE(InstalledApps::canOpenURL("mkite://"));
    EXPECT_TRUE(InstalledApps::canOpenURL("mkiteapi://share/to_fri?x=1"));

    EXPECT_TRUE(InstalledApps::uninstall("com.heron.kite"));
    // The result tells whether there was anything to remove, so the second call is false.
    EXPECT_FALSE(InstalledApps::uninstall("com.heron.kite"));
    EXPECT_FALSE(InstalledApps::canOpenURL("mkiteapi://"));
    EXPECT_FALSE(InstalledApps::isInstalled("com.heron.kite"));
}

// The odd forms the vendor interfaces use parse, with the parts they read.
TEST_F(InstalledAppsTest, TheVendorsURLFormsOpen) {
    install("com.heron.kite", {"mkite"});
    install("com.lirvo.client.test",
            {"heron100392817", "fn8a2c6e0b4d9f1357", "heron100392817.content", "auth"});
    struct Row {
        const char* url;
        const char* scheme;
        const char* host;
        const char* path;
        const char* query;
    };
    // Several forms put a key=value pair where a host would be, and it must come back as the host,
    // with its capitals kept and with empty path and query. Schemes may also contain digits and a
    // dot: "heron100392817.content" is a scheme of its own, apart from "heron100392817".
    const Row rows[] = {
        {"mkite://sourceScheme=heron100392817", "mkite", "sourceScheme=heron100392817", "", ""},
        {"heron100392817://kzapp/x/0?generalpastboard=1", "heron100392817", "kzapp", "/x/0",
         "generalpastboard=1"},
        {"fn8a2c6e0b4d9f1357://platformId=finch", "fn8a2c6e0b4d9f1357", "platformId=finch", "", ""},
        {"heron100392817.content://kHeroReqContent/kHeronReqContent?kPastboardName=a&kPastboardType=b",
         "heron100392817.content", "kHeroReqContent", "/kHeronReqContent",
         "kPastboardName=a&kPastboardType=b"},
        {"auth://host#access_token=t", "auth", "host", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_TRUE(InstalledApps::canOpenURL(row.url));
        auto url = core::Url::parse(row.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), row.scheme);
        EXPECT_EQ(url->host(), row.host);
        EXPECT_EQ(url->path(), row.path);
        EXPECT_EQ(url->query(), row.query);
    }
    // What follows the # belongs to the fragment and must not run into the host, which the table
    // checks as plain "host".
    EXPECT_EQ(core::Url::parse("auth://host#access_token=t")->fragment(), "access_token=t");
}

TEST_F(InstalledAppsTest, AnOpenedURLReachesItsOwnerOnTheNextTurn) {
    auto finch = install("com.finch.app", {"finchapp"});
    EXPECT_TRUE(InstalledApps::openURL("finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?", "com.lirvo.client"));
    // Not inline: the owner hears of it when the main loop turns.
    EXPECT_TRUE(finch->got.empty());
    // The log is a copy taken before the loop turns, so it has to be fetched again after the pump
    // to see the new state.
    auto log = InstalledApps::openedURLs();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].opener, "com.lirvo.client");
    EXPECT_EQ(log[0].owner, "com.finch.app");
    // `opened` says that an owner was found, and is true before anything is delivered.
    EXPECT_TRUE(log[0].opened);
    EXPECT_EQ(log[0].delivery, OpenedURLRecord::Delivery::Pending);

    pump();
    ASSERT_EQ(finch->got.size(), 1u);
    EXPECT_EQ(finch->got[0].url, "finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?");
    EXPECT_EQ(finch->got[0].source, "com.lirvo.client");
    EXPECT_EQ(finch->got[0].actingAs, "com.finch.app"); // the owner acts as itself
    log = InstalledApps::openedURLs();
    EXPECT_EQ(log[0].delivery, OpenedURLRecord::Delivery::Delivered);
    EXPECT_TRUE(log[0].handled);

    // The owner's own answer is recorded.
    finch->answer = false;
    InstalledApps::openURL("finchapp://app/x/", "com.lirvo.client");
    pump();
    // This is the second record, since the log grows by one for each opened URL. It was delivered
    // all the same; only the app's answer was no.
    EXPECT_FALSE(InstalledApps::openedURLs()[1].handled);
}

TEST_F(InstalledAppsTest, NothingOpensWithoutAnOwner) {
    auto finch = install("com.finch.app", {"finchapp"});
    // Three ways to fail: a scheme without an owner, an empty text, and a URL whose scheme is
    // owned but which holds a space and so does not parse.
    for (const char* url : {"mkiteapi://share/to_fri?x=1", "", "finchapp://has space"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(InstalledApps::openURL(url, "com.lirvo.client"));
    }
    pump();
    EXPECT_TRUE(finch->got.empty());
    for (const auto& record : InstalledApps::openedURLs()) {
        EXPECT_FALSE(record.opened);
        EXPECT_EQ(record.owner, "");
        EXPECT_EQ(record.delivery, OpenedURLRecord::Delivery::None);
    }
}

TEST_F(InstalledAppsTest, AnAppUninstalledWithAURLPendingGetsNothing) {
    auto robin = install("com.robin.app", {"robinsdk", "larkrobin"});
    EXPECT_TRUE(InstalledApps::openURL("robinsdk://request?id=1&sdkversion=2.2", "com.lirvo.client"));
    // The uninstall falls between opening and delivery, while the URL is still queued. `openURL`
    // had already returned true, so only the record's `Dropped` state tells what became of it.
    InstalledApps::uninstall("com.robin.app");
    pump();
    EXPECT_TRUE(robin->got.empty());
    EXPECT_EQ(InstalledApps::openedURLs()[0].delivery, OpenedURLRecord::Delivery::Dropped);

    // Nor does a reinstallation get what was meant for the installation before it.
    InstalledApps::install({"com.robin.app", "Robin", {"robinsdk"}, robin});
    EXPECT_TRUE(InstalledApps::openURL("robinsdk://request?id=2", "com.lirvo.client"));
    InstalledApps::uninstall("com.robin.app");
    // Bundle, scheme and receiver are the same as before, so a match on any of these at delivery
    // would hand the URL over. It has to be tied to the one installation it was opened for.
    InstalledApps::install({"com.robin.app", "Robin", {"robinsdk"}, robin});
    pump();
    EXPECT_TRUE(robin->got.empty());

    // An app whose receiver is gone is still installed but reached by nothing.
    { auto gone = install("com.gone.app", {"gone"}); }
    // The receiver was released at the end of the block above. The app still owns its scheme, so
    // the URL counts as opened, but the delivery finds no one and is dropped.
    EXPECT_TRUE(InstalledApps::openURL("gone://x", "com.lirvo.client"));
    pump();
    EXPECT_EQ(InstalledApps::openedURLs().back().delivery, OpenedURLRecord::Delivery::Dropped);

    // A reset of the phone drops what is on its way.
    robin = install("com.robin.app", {"robinsdk"});
    EXPECT_TRUE(InstalledApps::openURL("robinsdk://request?id=3", "com.lirvo.client"));
    InstalledApps::resetForTesting();
    // The queued turn may still run after the reset; it must find nothing to deliver and must add
    // no record to the emptied log.
    pump();
    EXPECT_TRUE(robin->got.empty());
    EXPECT_TRUE(InstalledApps::openedURLs().empty());
}

TEST_F(InstalledAppsTest, TheBrowserRecordsPagesAndScriptedPagesAnswer) {
    // The client has to own the scheme of the scripted answer, or the browser's reply would have
    // no owner to go to.
    auto client = install("com.lirvo.client.test", {"heron100392817"});
    // The match is on the start of the address, so the page below answers although it carries a
    // query. The second page, elsewhere, matches nothing and is just recorded.
    Browser::shared()->answerPagesStartingWith(
        "http://open.example/api/check", "heron100392817://open.example/?#action=shareToKite&result=cancel");
    EXPECT_TRUE(InstalledApps::openURL("http://open.example/api/check?page=shareindex.html",
                                       "com.lirvo.client.test"));
    EXPECT_TRUE(InstalledApps::openURL("https://elsewhere.example/", "com.lirvo.client.test"));
    // One pump covers both legs: the page reaches the browser, which then opens the answer, and
    // the loop runs on until that has been handed over too.
    pump();
    auto pages = Browser::shared()->pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].url, "http://open.example/api/check?page=shareindex.html");
    EXPECT_EQ(pages[0].opener, "com.lirvo.client.test");
    // The scripted page sent the user back, as the browser.
    ASSERT_EQ(client->got.size(), 1u);
    EXPECT_EQ(client->got[0].url, "heron100392817://open.example/?#action=shareToKite&result=cancel");
    EXPECT_EQ(client->got[0].source, Browser::kBundleIdentifier);

    // The reset reaches the browser as well, so pages do not leak into the next test.
    InstalledApps::resetForTesting();
    EXPECT_TRUE(Browser::shared()->pages().empty());
}

TEST_F(InstalledAppsTest, AppsSwitchAsOnThePhone) {
    const std::string client = ActingApplication::clientBundleIdentifier();
    auto me = install(client, {"rb381920457"});
    auto robin = install("com.robin.app", {"robinsdk"});
    // The client is in front from the start, without having been opened.
    EXPECT_EQ(InstalledApps::foregroundApplication(), client);

    InstalledApps::openURL("robinsdk://request?id=1", client);
    pump();
    EXPECT_EQ(InstalledApps::foregroundApplication(), "com.robin.app");
    // Only the app that loses the front hears of it here, and once.
    EXPECT_EQ(me->events, std::vector<std::string>{"left the front"});

    InstalledApps::openURL("rb381920457://response?id=1", "com.robin.app");
    pump();
    EXPECT_EQ(InstalledApps::foregroundApplication(), client);
    // The sequence shows that the URL reached the app before it lost the front to the client.
    EXPECT_EQ(robin->events, (std::vector<std::string>{"url robinsdk://request?id=1", "left the front"}));

    // A system app takes the front too; the user brings the client back.
    InstalledApps::openURL("tel:4000000000", client);
    pump();
    EXPECT_EQ(InstalledApps::foregroundApplication(), InstalledApps::kTelephoneBundleIdentifier);
    InstalledApps::bringToForeground(client);
    EXPECT_EQ(InstalledApps::foregroundApplication(), client);
    // The client came back twice, in two ways: through a URL, which is noted as the URL alone, and
    // by being brought forward, which is noted as "back in front". Between them lies the telephone
    // call, which gives the second "left the front".
    EXPECT_EQ(me->events, (std::vector<std::string>{"left the front", "url rb381920457://response?id=1",
                                                    "left the front", "back in front"}));

    // Switching off: every app stays where it is.
    InstalledApps::setAppSwitching(false);
    InstalledApps::openURL("robinsdk://request?id=2", client);
    pump();
    EXPECT_EQ(InstalledApps::foregroundApplication(), client);
    // With switching off, the URL still arrives, as the second entry in the other app's list
    // shows, but the client's events stay at the four listed above.
    EXPECT_EQ(me->events.size(), 4u);
    EXPECT_EQ(robin->got.size(), 2u);
}
