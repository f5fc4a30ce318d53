/*
 * Follows push handling from the phone to its visible results: a device token is stored and
 * reported to the service, a badge is cleared there, and a notification becomes an alert, a page,
 * an opened address or a row in the local database. The fixture launches the app past the guide,
 * delivers the events through the kit and reads the results back from the defaults, the navigation
 * stack, the test server and the database file. Requests run on their own, so a test settles the
 * app before it counts them, and joins the token threads before that. Server counts and database
 * rows add up over the rows of a table, which is why the tests work with differences or running
 * totals.
 */
#include "ShellTestSupport.h"

#include "shell/AppNavigationController.h"
#include "shell/HomeTabBarController.h"
#include "shell/PlaceholderScreen.h"
#include "uitest/Alerts.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kSaveDevice = AppDelegate::kSaveDevicePath;
const std::string kClearBadge = AppDelegate::kClearBadgePath;
// Holds bytes below 0x10, which need a leading zero in the text, and bytes above 0x7f, which would
// come out wrong if they were taken as signed.
const core::Bytes kToken = {0x00, 0x0a, 0xff, 0x7f, 0x80, 0x3c, 0x20, 0x3e, 0x12, 0x34, 0x56,
                            0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab,
                            0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

// Shared ground for the push tests: launching to the tabs, restarting on the same home, and
// readers that turn the app's state into plain text or numbers, so that a failed comparison shows
// what was really there.
class PushTest : public ShellTest {
protected:
    // The tabs at once: the guide was seen on an earlier run.
    std::shared_ptr<AppDelegate> launchToTabs(const Value& launchOptions = {}) {
        // Must be stored before the launch, which otherwise puts up the guide and creates no tabs.
        // Tests that need other defaults or a badge at launch set them before they call this
        // method.
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
        auto app = AppDelegate::create();
        EXPECT_TRUE(ui::test::launch(app, launchOptions));
        settleApp();
        // Runs the test clock past the splash fade, so that the caller gets the app with its tabs
        // in place.
        ui::test::advance(AppDelegate::kSplashFadeSeconds);
        return app;
    }

    // A new process on the same home: only files are kept.
    void freshProcess() {
        // The order matters: running work is finished first, then the defaults are written to
        // their file, and only then is the copy in memory dropped. Without the synchronize, values
        // not yet saved would be lost with it. The test server is not touched, so its request
        // counts carry on.
        settleApp();
        core::UserDefaults::standard().synchronize();
        ui::test::resetKit();
        // Chosen again because the kit has just been reset.
        ui::test::useTallScreen();
        core::UserDefaults::resetStandardForTesting();
        forgetSharedState();
    }

    // The token report of the phone, to its end: thread, request, reply.
    void registerToken(AppDelegate& app, const core::Bytes& token) {
        // The threads are joined before settling because the report starts on them; settling first
        // could find nothing to wait for and return before the request was sent.
        ui::test::deliverDeviceToken(token);
        app.joinTokenThreads();
        settleApp();
    }

    // Wraps the given pairs as the "aps" part of a payload, the part that the app keeps as
    // myMessage.
    static Value push(std::vector<std::pair<std::string, Value>> aps) {
        return Value::dictionary({{"aps", Value::dictionary(std::move(aps))}});
    }

    // An absent key reads as "(none)", which keeps it apart from a stored empty string.
    static std::string text(const char* key) {
        const Value value = defaults().object(key);
        return value.isNull() ? "(none)" : value.description();
    }

    // Signed, because a cleared badge is expected to read -1 and not 0.
    static std::int64_t badge() { return ui::Application::shared().applicationIconBadgeNumber(); }

    // The pages above the tabs, as "Class values".
    static std::vector<std::string> pushedPages() {
        std::vector<std::string> pages;
        const auto& stack = AppDelegate::shared()->navigationController()->viewControllers();
        // Starts at 1 because the root of the stack holds the tabs. A page of another class is
        // listed as "?" and not left out, so that an unexpected page makes the comparison fail.
        for (std::size_t i = 1; i < stack.size(); ++i) {
            auto page = std::dynamic_pointer_cast<PlaceholderScreen>(stack[i]);
            pages.push_back(page ? page->className() + " " + page->values().description() : "?");
        }
        return pages;
    }

    // The push messages kept in the local database, as the sqlite3 tool reads them.
    static std::string messages() {
        // Read through a separate process, so only what has really reached the database file
        // counts. A failed command gives "unreadable", which cannot be mistaken for the empty text
        // of a table without rows. A message without title and time reads as "|77|" and a line
        // break.
        int status = -1;
        std::string out =
            support::runCommand("sqlite3 -separator '|' '" + DataFactory::databasePath() +
                                    "' 'select title, orderid, timer from HotelMessage order by rowid'",
                                &status);
        return status == 0 ? out : "unreadable";
    }
};

TEST_F(PushTest, TheTokenIsItsBytesInHexadecimal) {
    // Builds a list such as "0,10,255," for Python, which accepts the trailing comma. The expected
    // text thus comes from an independent conversion; its print adds the line break that is
    // appended to the app's text below.
    std::string list;
    for (std::uint8_t byte : kToken)
        list += std::to_string(byte) + ",";
    const std::string python = support::runCommand("python3 -c 'print(bytes([" + list + "]).hex())'");
    EXPECT_EQ(AppDelegate::tokenText(kToken) + "\n", python);
    EXPECT_EQ(AppDelegate::tokenText({}), "");
}

// Each row registers the same token twice on the same home.
TEST_F(PushTest, ATokenIsReportedAgainUntilTheServiceAcceptsIt) {
    auto app = launchToTabs();
    struct Row {
        const char* name;
        std::function<void(booking::BookingServer&)> script;
        const char* stateAfterFirst;
        bool reportedAgain;
    };
    // Only an accepted report sets the state and keeps the second registration quiet. A refusal,
    // an unreadable reply and a lost connection all leave no state, so the same token goes out
    // again.
    const Row rows[] = {
        {"accepted", [](booking::BookingServer&) {}, "SUCESS", false},
        {"refused",
         [](booking::BookingServer& s) {
             s.replaceReply(kSaveDevice, R"({"status":"0","apitag":"saveDevice"})");
         },
         "(none)", true},
        {"a reply that is no JSON",
         [](booking::BookingServer& s) { s.replaceReply(kSaveDevice, "<html>busy"); }, "(none)", true},
        {"no answer", [](booking::BookingServer& s) { s.dropConnection(kSaveDevice); }, "(none)", true},
    };
    const std::string hex = AppDelegate::tokenText(kToken);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts like a phone that has never had a token; a state left over from the
        // accepted row would suppress the reports of the later ones.
        for (const char* key :
             {AppDelegate::kTokenNoKey, AppDelegate::kDevNameKey, AppDelegate::kTokenNoPostKey})
            defaults().removeObject(key);
        server.clearScripts();
        row.script(server);

        // The server goes on counting over all rows, so both registrations are judged by the
        // difference from a count taken just before.
        const std::size_t before = server.requestCount(kSaveDevice);
        registerToken(*app, kToken);
        const std::size_t afterFirst = server.requestCount(kSaveDevice);
        ASSERT_GT(afterFirst, before);
        const auto sent = server.requests(kSaveDevice).back();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.paramNames(), (std::vector<std::string>{"dev_name", "dev_token"}));
        EXPECT_EQ(sent.param("dev_token"), hex);
        EXPECT_EQ(sent.param("dev_name"), "iPhone");
        // The token itself is stored whatever the service answers; only the state below depends on
        // the reply.
        EXPECT_EQ(text(AppDelegate::kTokenNoKey), hex);
        EXPECT_EQ(text(AppDelegate::kTokenNoPostKey), row.stateAfterFirst);

        registerToken(*app, kToken);
        EXPECT_EQ(server.requestCount(kSaveDevice) > afterFirst, row.reportedAgain);
    }
    // The activity indicator is switched off for the engine's requests first.
    EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(PushTest, ANewTokenReplacesTheStoredOneBeforeItIsSent) {
    auto app = launchToTabs();
    // Starts from an older token that the service had already accepted. That acceptance must not
    // hold for the new token, or it would never be reported.
    defaults().setString(AppDelegate::kTokenNoKey, "0badc0de");
    defaults().setString(AppDelegate::kDevNameKey, "iPod touch");
    defaults().setString(AppDelegate::kTokenNoPostKey, AppDelegate::kTokenAcceptedValue);
    // Holding the reply back makes the moment between sending and acceptance visible.
    server.holdReplies(kSaveDevice);
    ui::test::deliverDeviceToken(kToken);
    app->joinTokenThreads();
    // Waits only for the request to arrive, at most 5 seconds, and leaves settling the app until
    // the reply has been released.
    ASSERT_TRUE(server.waitForRequests(kSaveDevice, 1, 5));
    // Stored while the report is still on its way.
    EXPECT_EQ(text(AppDelegate::kTokenNoKey), AppDelegate::tokenText(kToken));
    EXPECT_EQ(text(AppDelegate::kDevNameKey), "iPhone");
    EXPECT_EQ(server.requests(kSaveDevice)[0].param("dev_token"), AppDelegate::tokenText(kToken));
    server.releaseReplies(kSaveDevice);
    settleApp();
    EXPECT_EQ(text(AppDelegate::kTokenNoPostKey), "SUCESS");
    // Looks at the service's own record, which shows that the token arrived there under the new
    // device name. A missing token makes at() throw and so fails the test.
    server.withState([&](booking::ServiceState& state) {
        EXPECT_EQ(state.deviceTokens.at(AppDelegate::tokenText(kToken)), "iPhone");
    });
}

// The badge is cleared on the service whenever the app starts or comes
// forward with one, whether or not notifications are acted on.
TEST_F(PushTest, TheBadgeIsClearedAtLaunchAndBeforeTheForeground) {
    struct Row {
        const char* name;
        const char* notifications;
        std::int64_t badge;
        std::size_t clears; // at launch, and again before the foreground
    };
    const Row rows[] = {
        {"notifications on", "yes", 3, 1},
        {"notifications off", "no", 3, 1},
        {"no badge", "yes", 0, 0},
    };
    // The server outlives every freshProcess, so this is a running total: 1 and 2 after the first
    // row, 3 and 4 after the second, and still 4 after the row without a badge.
    std::size_t sent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshProcess();
        defaults().setString(AppDelegate::kNotificationBoolKey, row.notifications);
        defaults().setString(AppDelegate::kTokenNoKey, "cafe");
        // Set after the restart, which resets the kit, and before the launch, which looks at the
        // badge.
        ui::Application::shared().setApplicationIconBadgeNumber(row.badge);
        launchToTabs();
        sent += row.clears;
        EXPECT_EQ(server.requestCount(kClearBadge), sent);
        // A badge that was cleared reads -1; one that was 0 is left alone.
        EXPECT_EQ(badge(), row.badge > 0 ? -1 : 0);

        // The launch has used up the badge, so it is set again to give the return to the
        // foreground something to clear.
        ui::Application::shared().setApplicationIconBadgeNumber(row.badge);
        ui::test::enterBackground();
        // Going to the background sends nothing; the request belongs to coming forward.
        EXPECT_EQ(server.requestCount(kClearBadge), sent);
        ui::test::enterForeground();
        settleApp();
        sent += row.clears;
        EXPECT_EQ(server.requestCount(kClearBadge), sent);
        EXPECT_EQ(badge(), row.badge > 0 ? -1 : 0);
    }
    // The last row sends nothing, so this is the foreground request of the row with notifications
    // off.
    const auto sentLast = server.requests(kClearBadge).back();
    EXPECT_EQ(sentLast.paramNames(), (std::vector<std::string>{"dev_token", "apitag"}));
    EXPECT_EQ(sentLast.param("dev_token"), "cafe");
    EXPECT_EQ(sentLast.param("apitag"), "clearBadgeApi");
}

// Whatever the badge reply says, and whether it comes at all, the token's
// state stays as it was.
TEST_F(PushTest, ClearingTheBadgeNeverTouchesTheToken) {
    auto app = launchToTabs();
    struct Row {
        const char* name;
        std::function<void(booking::BookingServer&)> script;
    };
    // The first row needs no script, because the service itself refuses a token that was never
    // registered with it.
    const Row rows[] = {
        {"refused (a token the service does not know)", [](booking::BookingServer&) {}},
        {"a reply without its tag",
         [](booking::BookingServer& s) { s.replaceReply(kClearBadge, R"({"status":"0"})"); }},
        {"no answer", [](booking::BookingServer& s) { s.dropConnection(kClearBadge); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearScripts();
        row.script(server);
        // Token and state are written anew for each row, so that a change made in one row cannot
        // hide in the next.
        defaults().setString(AppDelegate::kTokenNoKey, "0badc0de");
        defaults().setString(AppDelegate::kTokenNoPostKey, AppDelegate::kTokenAcceptedValue);
        const std::size_t before = server.requestCount(kClearBadge);
        app->clearBadgeRequest();
        settleApp();
        // Shows that the request really went out; otherwise an unchanged state would prove
        // nothing.
        EXPECT_GT(server.requestCount(kClearBadge), before);
        EXPECT_EQ(text(AppDelegate::kTokenNoPostKey), "SUCESS");
    }
}

// One notification per row, on the home screen with a badge of 2.
TEST_F(PushTest, NotificationsByTypeAndState) {
    auto app = launchToTabs();
    // One payload with the setting and app state it arrives in, followed by everything it may
    // cause. An effect that is not expected is given as empty or 0 and is checked as well.
    struct Row {
        const char* name;
        const char* notifications;
        bool active;
        Value payload;
        std::vector<std::string> alertButtons; // none: no alert
        std::vector<std::string> pages;
        std::string opened; // "" nothing opened
        std::size_t clears;
        std::size_t stored; // push messages kept
    };
    const std::string order = "OrderDetailsViewController gotoType = 1, orderId = \"13030100001\"";
    // The type is passed as a Value because a payload may carry it as text or as a number, and
    // both "2" and 2 must lead to the order. Leaving out the alert gives a payload that is
    // otherwise the same.
    auto orderPush = [](Value type, bool withAlert = true) {
        std::vector<std::pair<std::string, Value>> aps = {{"type", std::move(type)},
                                                          {"orderid", Value("13030100001")},
                                                          {"title", Value("订单确认")},
                                                          {"timer1", Value("2013-05-01 09:00")}};
        if (withAlert)
            aps.insert(aps.begin(), {"alert", Value("您的订单已确认")});
        return push(std::move(aps));
    };
    auto pagePush = [](const char* type, const char* url) {
        return push({{"alert", Value("新活动")}, {"type", Value(type)}, {"url", Value(url)}});
    };
    // While the app is active, types 0, 1 and 2 ask with an alert and clear the badge, and nothing
    // opens or is stored yet. When the user opens the notification, 2 and 3 push the order page
    // and keep a message, 0 pushes the activity page and 1 opens the address outside the app. An
    // empty address, another scheme, a missing alert or the setting "no" leads to nothing.
    const Row rows[] = {
        {"active: order", "yes", true, orderPush(Value("2")), {"关闭", "查看"}, {}, "", 1, 0},
        {"active: promotion",
         "yes",
         true,
         pagePush("0", "http://www.lirvo.example/topic/1"),
         {"取消", "查看"},
         {},
         "",
         1,
         0},
        {"active: web page",
         "yes",
         true,
         pagePush("1", "http://www.lirvo.example/topic/2"),
         {"取消", "查看"},
         {},
         "",
         1,
         0},
        {"active: order message", "yes", true, orderPush(Value("3")), {}, {}, "", 0, 0},
        {"active: unknown type", "yes", true, orderPush(Value("9")), {}, {}, "", 0, 0},
        {"opened: order", "yes", false, orderPush(Value("2")), {}, {order}, "", 0, 1},
        {"opened: order message", "yes", false, orderPush(Value("3")), {}, {order}, "", 0, 1},
        {"opened: type as a number", "yes", false, orderPush(Value(2)), {}, {order}, "", 0, 1},
        {"opened: promotion",
         "yes",
         false,
         pagePush("0", "http://www.lirvo.example/topic/1"),
         {},
         {"AppListActivityViewController url = \"http://www.lirvo.example/topic/1\""},
         "",
         0,
         0},
        {"opened: promotion without address", "yes", false, pagePush("0", ""), {}, {}, "", 0, 0},
        {"opened: promotion of another scheme",
         "yes",
         false,
         pagePush("0", "javascript:alert(1)"),
         {},
         {},
         "",
         0,
         0},
        {"opened: web page",
         "yes",
         false,
         pagePush("1", "https://www.lirvo.example/topic/2"),
         {},
         {},
         "https://www.lirvo.example/topic/2",
         0,
         0},
        {"opened: telephone", "yes", false, pagePush("1", "tel:4000000000"), {}, {}, "", 0, 0},
        {"opened: without alert", "yes", false, orderPush(Value("2"), false), {}, {}, "", 0, 0},
        {"switched off: active", "no", true, orderPush(Value("2")), {}, {}, "", 0, 0},
        {"switched off: opened", "no", false, orderPush(Value("2")), {}, {}, "", 0, 0},
    };
    // The table is not emptied between rows, so the expected number of messages adds up.
    std::size_t stored = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        defaults().setString(AppDelegate::kNotificationBoolKey, row.notifications);
        // Not 0, so that a clear shows as -1 and a badge left alone still reads 2.
        ui::Application::shared().setApplicationIconBadgeNumber(2);
        const std::size_t clears = server.requestCount(kClearBadge);
        const std::size_t opened = ui::test::openedURLs().size();

        // The app is inactive only while the notification arrives, and that moment decides between
        // asking and opening. It is active again before the results are read.
        if (!row.active)
            ui::test::resignActive();
        ui::test::receiveRemoteNotification(row.payload);
        if (!row.active)
            ui::test::becomeActive();
        settleApp();
        ui::test::advance(0.3);

        const auto alerts = ui::test::alerts();
        if (row.alertButtons.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "");
            EXPECT_EQ(alerts[0].message, row.payload["aps"]["alert"].asString());
            EXPECT_EQ(alerts[0].buttons, row.alertButtons);
            EXPECT_EQ(alerts[0].tag, AppDelegate::kPushAlertTag);
        }
        EXPECT_EQ(pushedPages(), row.pages);
        if (row.opened.empty()) {
            EXPECT_EQ(ui::test::openedURLs().size(), opened);
        } else {
            ASSERT_EQ(ui::test::openedURLs().size(), opened + 1);
            EXPECT_EQ(ui::test::openedURLs().back().url, row.opened);
        }
        EXPECT_EQ(server.requestCount(kClearBadge) - clears, row.clears);
        EXPECT_EQ(badge(), row.clears ? -1 : 2);
        stored += row.stored;
        // Counts straight from the database file; the tool ends its output with a line break,
        // hence the one added to the expected number.
        EXPECT_EQ(support::runCommand("sqlite3 '" + DataFactory::databasePath() +
                                      "' 'select count(*) from HotelMessage'"),
                  std::to_string(stored) + "\n");
        // Compared as text, since two char pointers would only compare addresses. With
        // notifications off the check is left out, as the message of an earlier row may still be
        // there.
        if (row.notifications == std::string("yes")) {
            EXPECT_EQ(app->myMessage(), row.payload["aps"]);
        }

        // Back to the home screen for the next row.
        if (!alerts.empty())
            ui::test::pressAlertButtonAtIndex(0);
        // Without animation the stack is back at its root at once, so the next row starts with no
        // pages. The alert was closed before with button 0, 关闭 or 取消, which opens nothing.
        app->navigationController()->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

// Two notifications while the app is active: each alert acts on its own.
TEST_F(PushTest, EachAlertOpensTheOrderItWasShownFor) {
    auto app = launchToTabs();
    for (const char* id : {"13030100001", "13030100002"})
        ui::test::receiveRemoteNotification(push(
            {{"alert", Value(std::string("订单 ") + id)}, {"type", Value("2")}, {"orderid", Value(id)}}));
    ASSERT_EQ(ui::test::alerts().size(), 2u);
    // Only the latest message is kept here, so an alert that relied on it would open order
    // 13030100002 from both. The steps below show that the first alert still opens its own.
    EXPECT_EQ(app->myMessage()["orderid"].asString(), "13030100002");
    // The later alert lies on top; closing it leaves the first.
    ASSERT_TRUE(ui::test::pressAlertButton("关闭"));
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, "订单 13030100001");
    ASSERT_TRUE(ui::test::pressAlertButton("查看"));
    ui::test::advance(0.3);
    EXPECT_EQ(pushedPages(), (std::vector<std::string>{
                                 "OrderDetailsViewController gotoType = 1, orderId = \"13030100001\""}));
    // Only the order that was looked at is stored, not the one whose alert was closed. Its payload
    // had no title or time, so both columns are empty.
    EXPECT_EQ(messages(), "|13030100001|\n");
}

TEST_F(PushTest, AnOrderIsKeptAsAPushMessage) {
    launchToTabs();
    // Inactive on arrival, so the order is handled without asking. The message is expected in the
    // database at once, before the app is active again.
    ui::test::resignActive();
    ui::test::receiveRemoteNotification(push({{"alert", Value("您的订单已确认")},
                                              {"type", Value("2")},
                                              {"orderid", Value("13030100001")},
                                              {"title", Value("订单确认")},
                                              {"timer1", Value("2013-05-01 09:00")}}));
    EXPECT_EQ(messages(), "订单确认|13030100001|2013-05-01 09:00\n");
}

// The notification the user opened the app with, at launch.
TEST_F(PushTest, TheLaunchingNotificationIsActedOn) {
    // Puts the payload under the key where the launch options carry the notification that started
    // the app.
    auto options = [](const Value& notification) {
        return Value::dictionary({{ui::Application::kLaunchOptionsRemoteNotificationKey, notification}});
    };
    const Value order =
        push({{"alert", Value("您的订单已确认")}, {"type", Value("2")}, {"orderid", Value("13030100003")}});

    auto app = launchToTabs(options(order));
    ui::test::advance(0.3);
    EXPECT_EQ(pushedPages(), (std::vector<std::string>{
                                 "OrderDetailsViewController gotoType = 1, orderId = \"13030100003\""}));
    EXPECT_EQ(app->myMessage()["orderid"].asString(), "13030100003");
    // A launching notification counts as opened by the user: its page is pushed directly and
    // nothing is asked.
    EXPECT_TRUE(ui::test::alerts().empty());

    // Switched off: ignored.
    freshProcess();
    // Written after the restart and before the launch, so that the new app already finds the
    // setting when it looks at its launch options.
    defaults().setString(AppDelegate::kNotificationBoolKey, "no");
    app = launchToTabs(options(order));
    ui::test::advance(0.3);
    EXPECT_TRUE(pushedPages().empty());
    EXPECT_TRUE(app->myMessage().isNull());
    // The database file survives the restart, so the row of the first launch is still there, and
    // the ignored notification has added none.
    EXPECT_EQ(messages(), "|13030100003|\n");
}

// On the first run the guide is up and there are no tabs yet: the order
// is only kept.
TEST_F(PushTest, ALaunchingOrderBeforeTheGuideIsOnlyKept) {
    // Launched directly, because launchToTabs would mark the guide as seen.
    auto app = AppDelegate::create();
    ASSERT_TRUE(ui::test::launch(
        app, Value::dictionary(
                 {{ui::Application::kLaunchOptionsRemoteNotificationKey,
                   push({{"alert", Value("x")}, {"type", Value("3")}, {"orderid", Value("77")}})}})));
    settleApp();
    EXPECT_TRUE(app->guide());
    EXPECT_FALSE(app->tabbarController());
    // Without tabs there is nothing to push a page on, yet the order's id is not lost.
    EXPECT_EQ(messages(), "|77|\n");
}

} // namespace
} // namespace lirvo::testing
