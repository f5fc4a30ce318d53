/*
 * Checks the notification centre's two lists: messages read from the local database and activities
 * fetched from the test server. Message tests write rows through the sqlite3 command-line tool
 * before the screen is pushed, then compare the screen's rows, its model and, after deletions, the
 * database itself. Activity tests switch segments and count requests to see when the list is asked
 * for, kept or asked for again.
 */
#include "src/user/ExtrasTestSupport.h"

#include "storage/DataFactory.h"
#include "ui/TableView.h"
#include "uitest/Tables.h"

#include <cstdio>

namespace lirvo::testing {
namespace {

constexpr const char* kActivitiesPath = "/v20/AppListActivity.php";

class NotificationViewControllerTest : public ExtrasScreenTest {
protected:
    // The database and its table must exist before a test runs, since rows are inserted from
    // outside the app, ahead of the screen.
    void SetUp() override {
        ExtrasScreenTest::SetUp();
        auto data = DataFactory::shardDataFactory();
        data->CreateDataBase();
        data->CreateTable();
        dbPath = DataFactory::databasePath();
    }

    // Runs one statement through the sqlite3 tool; its output.
    std::string sqlite(const std::string& sql) {
        // The statement is placed inside the shell's double quotes, so its text values take single
        // quotes and it must hold no double quote, dollar sign or backtick.
        int status = -1;
        std::string out = support::runCommand("sqlite3 '" + dbPath + "' \"" + sql + "\"", &status);
        EXPECT_EQ(status, 0) << sql;
        // Drops trailing newlines so results compare as plain text: "2\n" becomes "2". For empty
        // output the search gives npos, and adding 1 wraps it to 0, so the result is an empty
        // string.
        return out.substr(0, out.find_last_not_of('\n') + 1);
    }
    // Each message gets its own mid (m1, m2 and so on), which keeps records distinct even when
    // their timers are equal. The arguments go into the SQL unescaped and must contain no single
    // quote.
    void storeMessage(const std::string& title, const std::string& orderId, const std::string& timer) {
        sqlite("insert into HotelMessage (mid, title, orderid, timer) values ('m" + std::to_string(++stored) +
               "', '" + title + "', '" + orderId + "', '" + timer + "')");
    }

    std::shared_ptr<NotificationViewController> pushCentre() {
        return pushScreen<NotificationViewController>(NotificationViewController::kClassName);
    }
    // Each row as one string, the title and the shown time joined by a space.
    static std::vector<std::string> rows(NotificationViewController& screen) {
        return ui::test::rowTexts(*screen.tableView(), 0);
    }

    std::string dbPath;
    int stored{0};
};

// A timer that qualifies is split at its "T" and rejoined with a space: "2014-01-02T08:00:00"
// gives "2014-01-02" and "08:00:00". Anything else must come back unchanged. The rule is tried on
// the static function first, then on rows of a real screen.
TEST_F(NotificationViewControllerTest, TimersShowAsDateAndTimeOnlyWhenTheySplitInTwo) {
    struct Case {
        const char* timer;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"2014-01-02T08:00:00", "2014-01-02 08:00:00"},
        {"2014-01-0T8", "2014-01-0T8"},               // 11 characters: as stored
        {"2014-01-02 08:00", "2014-01-02 08:00"},     // no T
        {"2014T01T02T08", "2014T01T02T08"},           // more than two parts
        {"2014年01月02日T8点", "2014年01月02日 8点"}, // counted in characters, not bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationViewController::timerText(c.timer), c.shown) << c.timer;

    storeMessage("订单确认", "13030100002", "2014-01-02T08:00:00");
    storeMessage("入住提醒", "13030100001", "2014-01-0T8");
    auto screen = pushCentre();
    // By the timer's text, descending: "T" comes after "2".
    EXPECT_EQ(rows(*screen),
              (std::vector<std::string>{"入住提醒 2014-01-0T8", "订单确认 2014-01-02 08:00:00"}));
    EXPECT_TRUE(screenShowsText("消息"));
    EXPECT_TRUE(screenShowsText("活动"));
    // The centre opens on the messages; activities need a tap on the other segment.
    EXPECT_TRUE(screen->segmentBut1()->isSelected());
}

TEST_F(NotificationViewControllerTest, AtMostTheHundredNewestTimersAreListed) {
    std::string values;
    for (int i = 0; i < 150; ++i) {
        char timer[32];
        // Padded to three digits because timers sort as text: unpadded, "9" would rank above
        // "149".
        std::snprintf(timer, sizeof timer, "2013-05-01 09:%03d", i);
        values += std::string(values.empty() ? "" : ",") + "('m" + std::to_string(i) + "','消息" +
                  std::to_string(i) + "','1303','" + timer + "')";
    }
    // All 150 rows go in with one statement, so the tool is started once.
    sqlite("insert into HotelMessage (mid, title, orderid, timer) values " + values);
    auto screen = pushCentre();
    ASSERT_EQ(screen->AppListMessage().size(), 100u);
    EXPECT_EQ(screen->AppListMessage().front().notifications_title, "消息149");
    // From 149 down to 50 makes exactly 100 rows; the 50 oldest, 0 to 49, are left out.
    EXPECT_EQ(screen->AppListMessage().back().notifications_title, "消息50");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 100);
}

// The first two messages share a timer on purpose: a deletion that matched on the timer would
// remove both.
TEST_F(NotificationViewControllerTest, DeletingAMessageRemovesOnlyItsOwnRecord) {
    storeMessage("订单确认", "13030100002", "2013-05-01 09:00");
    storeMessage("入住提醒", "13030100001", "2013-05-01 09:00");
    storeMessage("离店提醒", "13030100003", "2013-05-02 12:00");
    auto screen = pushCentre();
    ASSERT_EQ(rows(*screen).size(), 3u);
    // The rows sort newest first, so row 0 is the one of 2 May and row 1 is one of the two that
    // share a timer. The swipe only brings up the delete button; the tap on it deletes.
    ASSERT_TRUE(ui::test::swipeToDelete(*screen->tableView(), {0, 1})) << ui::test::lastRefusal();
    EXPECT_TRUE(screenShowsText("删除"));
    ASSERT_TRUE(ui::test::tapText("删除")) << ui::test::lastRefusal();
    settleApp();
    // One of the pair must survive. Which one is left open, as equal timers give no order between
    // them.
    EXPECT_EQ(sqlite("select count(*) from HotelMessage where timer = '2013-05-01 09:00'"), "1");
    EXPECT_EQ(sqlite("select count(*) from HotelMessage"), "2");
    EXPECT_EQ(rows(*screen).size(), 2u);
    EXPECT_EQ(screen->AppListMessage().size(), 2u);
    EXPECT_EQ(screen->AppListMessage()[0].notifications_title, "离店提醒");

    // In edit mode: the item reads "完成" while editing, the picture after.
    ASSERT_TRUE(tapAction(*screen, "modef"));
    EXPECT_TRUE(screen->tableView()->isEditing());
    EXPECT_TRUE(screenShowsText("完成"));
    // Removes the message of 2 May, leaving one record. The database title is compared with the
    // list's own entry, so the check holds whichever of the pair remained.
    ASSERT_TRUE(ui::test::commitDelete(*screen->tableView(), {0, 0}));
    EXPECT_EQ(sqlite("select title from HotelMessage"), screen->AppListMessage().at(0).notifications_title);
    // Deleting a row also ends editing, though a message is still listed.
    EXPECT_FALSE(screenShowsText("完成"));
}

TEST_F(NotificationViewControllerTest, TheEditItemDoesNothingWithoutMessages) {
    auto screen = pushCentre();
    // The item is present and can be tapped even with an empty list; the tap just must not start
    // editing.
    ASSERT_TRUE(tapAction(*screen, "modef"));
    EXPECT_FALSE(screen->tableView()->isEditing());
    EXPECT_FALSE(screenShowsText("完成"));
}

TEST_F(NotificationViewControllerTest, AMessageOpensItsOrderAndAnActivityItsPage) {
    storeMessage("订单确认", "13030100002", "2013-05-01 09:00");
    auto screen = pushCentre();
    ASSERT_TRUE(ui::test::tapRow(*screen->tableView(), {0, 0}));
    finishSlides();
    auto order = topPlaceholder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->className(), "OrderDetailsViewController");
    // The whole description is compared, so an extra value handed to the order screen would fail
    // too.
    EXPECT_EQ(order->values().description(), "gotoType = 1, orderId = \"13030100002\"");
    stack->popViewControllerAnimated(false);
    finishSlides();

    ASSERT_TRUE(ui::test::tap(*screen->segmentBut2()));
    settleApp();
    // The first switch to the activities is what sends the request.
    EXPECT_EQ(server.requestCount(kActivitiesPath), 1u);
    EXPECT_EQ(screen->operationLevel(), 1);
    EXPECT_FALSE(controlWithAction(*screen, "modef")) << "no edit item on the activities";
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"周末特惠 2013-04-01", "点评送奖金 2013-03-01"}));
    ASSERT_TRUE(ui::test::tapRow(*screen->tableView(), {0, 1}));
    finishSlides();
    auto page = std::dynamic_pointer_cast<AppListActivityViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "点评送奖金");
    EXPECT_EQ(page->url(), server.baseAddress() + "/topic/comment.php");
    // The page's loading is allowed to finish before the screen is popped.
    ASSERT_TRUE(settlePages());
    stack->popViewControllerAnimated(false);
    finishSlides();

    // Going back restores the edit item and the message rows, and the second visit to the
    // activities shows the list already fetched.
    ASSERT_TRUE(ui::test::tap(*screen->segmentBut1()));
    EXPECT_TRUE(controlWithAction(*screen, "modef"));
    EXPECT_EQ(rows(*screen).size(), 1u);
    ASSERT_TRUE(ui::test::tap(*screen->segmentBut2()));
    settleApp();
    EXPECT_EQ(server.requestCount(kActivitiesPath), 1u) << "asked once";
    EXPECT_EQ(rows(*screen).size(), 2u);
}

TEST_F(NotificationViewControllerTest, ARefusedActivitiesListIsAskedForAgain) {
    // Only the first reply is replaced; the second request gets the server's usual list.
    server.replaceReply(kActivitiesPath, R"({"isok":0,"msg":"暂无活动"})", 1);
    auto screen = pushCentre();
    ASSERT_TRUE(ui::test::tap(*screen->segmentBut2()));
    settleApp();
    // A refusal leaves no list behind, and that is why the next visit asks again, in contrast to a
    // list that was fetched and kept.
    EXPECT_FALSE(screen->AppListActivity());
    EXPECT_TRUE(rows(*screen).empty());
    // The service's reason is what the user reads.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"暂无活动"});
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    // Leaving the activities and returning triggers the second request; nothing is retried while
    // the user stays.
    ASSERT_TRUE(ui::test::tap(*screen->segmentBut1()));
    ASSERT_TRUE(ui::test::tap(*screen->segmentBut2()));
    settleApp();
    EXPECT_EQ(server.requestCount(kActivitiesPath), 2u);
    EXPECT_EQ(rows(*screen).size(), 2u);
}

TEST_F(NotificationViewControllerTest, ACentrePoppedWhileTheActivitiesAreHeldHearsNothing) {
    server.holdReplies(kActivitiesPath);
    std::weak_ptr<NotificationViewController> weak;
    {
        // The only strong reference the test holds lives in this block, so once it ends just the
        // app's own references could keep the screen alive.
        auto screen = pushCentre();
        weak = screen;
        ASSERT_TRUE(ui::test::tap(*screen->segmentBut2()));
        // The request must have reached the server before going back, or there would be no reply
        // pending to test.
        ASSERT_TRUE(server.waitForRequests(kActivitiesPath, 1, 10));
        ASSERT_TRUE(tapAction(*screen, "back"));
        ui::test::advance(1); // the slide ends while the reply is still held
        ui::test::settle();
    }
    // Checked before the reply is released: the pending request must not hold the screen. Its late
    // answer then must change nothing on the root screen and raise no alert.
    EXPECT_TRUE(weak.expired());
    server.releaseReplies(kActivitiesPath);
    settleApp();
    EXPECT_EQ(top(), root);
    EXPECT_TRUE(alertMessages().empty());
}

} // namespace
} // namespace lirvo::testing
