/*
 * Launches the app against a scripted server, or hands it a version result directly, and checks
 * which alert comes up, what its buttons store in the user defaults and which addresses get
 * opened. The rating cases seed openNum2 before launching, because the launch reads and moves that
 * counter. Most update cases launch first and then call checkVersionFinish, where the stored
 * versions value decides whether an offer is shown; the last case lets the service make the offer
 * during the launch itself. Defaults and alerts outlive a single step, so the tables reset them
 * for each row.
 */
#include "ShellTestSupport.h"

#include "core/Log.h"
#include "uitest/Alerts.h"

namespace lirvo::testing {
namespace {

using core::Value;

class PromptsTest : public ShellTest {
protected:
    // The guide has to count as seen before a test launches, and the defaults are written only
    // after the base class has done its own set-up.
    void SetUp() override {
        ShellTest::SetUp();
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    }

    // Reduced to plain strings so that a test can compare the whole list at once, which also pins
    // the number of openings and their order.
    static std::vector<std::string> openedURLs() {
        std::vector<std::string> urls;
        for (const auto& opened : ui::test::openedURLs())
            urls.push_back(opened.url);
        return urls;
    }
};

// The rating counter moves once per launch; launches 3, 8 and 13 ask.
TEST_F(PromptsTest, RatingPromptTable) {
    struct Row {
        const char* stored;  // nullptr: absent
        const char* message; // nullptr: no prompt
        const char* cancel;
        const char* other;
        const char* after;
    };
    // The stored number is the launch now being counted: "3" asks and leaves "4", while "2" only
    // moves on to "3". An absent value counts as 1 and so leaves "2". At "14" the counter stands
    // still, which ends the prompts for good.
    const Row rows[] = {
        {nullptr, nullptr, nullptr, nullptr, "2"},
        {"2", nullptr, nullptr, nullptr, "3"},
        {"3", "打败我们的不是天真,而是没有您的支持😊", "试试再说", "支持一下", "4"},
        {"7", nullptr, nullptr, nullptr, "8"},
        {"8", "相识已久,用的好不好,客官您给个评价吧🌹", "继续观望", "赐个评价", "9"},
        {"13", "如今有一个评价的机会您再不珍惜,我们就摊上事儿了,摊上大事儿了!", "不再提醒", "鼓励一下", "14"},
        {"14", nullptr, nullptr, nullptr, "14"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "absent");
        // Each row gets a home of its own, which lasts until the end of the loop body. The kit and
        // the shared objects are reset with it, so that no alert or default of the row before is
        // still around.
        support::TempHome freshHome;
        ui::test::resetKit();
        forgetSharedState();
        // SetUp wrote this value before the home was exchanged, so each row has to write it again
        // ahead of its launch.
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
        // Both older keys are seeded only so that the checks at the end of the row can tell that
        // the launch removes them; without a value they would pass by themselves.
        defaults().setString("openNum", "5");
        defaults().setString("openNum1", "5");
        if (row.stored)
            defaults().setString("openNum2", row.stored);
        launch();
        auto alerts = ui::test::alerts();
        if (row.message) {
            // An assertion, because alerts[0] below would be out of range on an empty list.
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "Lirvo订酒店");
            EXPECT_EQ(alerts[0].message, row.message);
            EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{row.cancel, row.other}));
            EXPECT_EQ(alerts[0].tag, 2224);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        EXPECT_EQ(defaults().stringForKey("openNum2"), row.after);
        EXPECT_TRUE(defaults().object("openNum").isNull());
        EXPECT_TRUE(defaults().object("openNum1").isNull());
    }
}

TEST_F(PromptsTest, RatingTheAppStopsThePromptsAndOpensTheStorePage) {
    defaults().setString("openNum2", "8");
    launch();
    // The launch has already moved the counter from 8 to 9; the press then writes 14 over it, the
    // value at which nothing is asked or counted any more.
    ASSERT_TRUE(ui::test::pressAlertButton("赐个评价"));
    EXPECT_EQ(defaults().stringForKey("openNum2"), "14");
    EXPECT_EQ(openedURLs(), (std::vector<std::string>{server.baseAddress() + "/store/lirvo"}));

    relaunch();
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(defaults().stringForKey("openNum2"), "14");
}

TEST_F(PromptsTest, NotNowKeepsCounting) {
    defaults().setString("openNum2", "3");
    launch();
    ASSERT_TRUE(ui::test::pressAlertButton("试试再说"));
    EXPECT_TRUE(openedURLs().empty());
    // The step from 3 to 4 is the launch's own; the button adds nothing to it.
    EXPECT_EQ(defaults().stringForKey("openNum2"), "4");
}

// What the version manager reports, against what the user declined before.
TEST_F(PromptsTest, UpdateOfferTable) {
    struct Row {
        const char* name;
        bool needUpdate;
        bool forced;
        const char* offered;
        const char* declined; // nullptr: absent
        bool shown;
    };
    // An offer is shown only if needUpdate is set and the offered version is above the declined
    // one: 2.3 passes a declined 2.2, a second 2.2 does not.
    const Row rows[] = {
        {"no new version", false, false, "2.2", nullptr, false},
        {"newer than nothing declined", true, false, "2.2", nullptr, true},
        {"forced", true, true, "2.2", nullptr, true},
        {"declined before", true, false, "2.2", "2.2", false},
        {"2.10 is 2.1, not above 2.9", true, false, "2.10", "2.9", false},
        {"2.1.1 is 2.1, not above 2.1", true, false, "2.1.1", "2.1", false},
        {"2.3 above a declined 2.2", true, false, "2.3", "2.2", true},
    };
    auto app = launch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One app serves all the rows, and the alert of a row that shows one is left unanswered,
        // so it must be cleared here or the next row would count it too.
        ui::Popup::resetForTesting();
        if (row.declined)
            defaults().setString("versions", row.declined);
        else
            defaults().removeObject("versions");
        app->checkVersionFinish(row.needUpdate, row.forced, server.baseAddress() + "/store/lirvo", "更快了",
                                row.offered);
        auto alerts = ui::test::alerts();
        if (!row.shown) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, std::string("发现新版本") + row.offered);
        EXPECT_EQ(alerts[0].message, "更快了");
        EXPECT_EQ(alerts[0].tag, 2223);
        // A forced update leaves a single button, so there is no way to decline it.
        const std::vector<std::string> buttons =
            row.forced ? std::vector<std::string>{"现在更新"} : std::vector<std::string>{"稍后", "现在更新"};
        EXPECT_EQ(alerts[0].buttons, buttons);
    }
}

TEST_F(PromptsTest, LaterRemembersTheVersionAndUpdateOpensTheAddress) {
    auto app = launch();
    app->checkVersionFinish(true, false, server.baseAddress() + "/store/lirvo", "更快了", "2.2");
    ASSERT_TRUE(ui::test::pressAlertButton("稍后"));
    EXPECT_EQ(defaults().stringForKey("versions"), "2.2");
    EXPECT_TRUE(openedURLs().empty());
    app->checkVersionFinish(true, false, server.baseAddress() + "/store/lirvo", "更快了", "2.2");
    EXPECT_TRUE(ui::test::alerts().empty());

    // 2.3 is above the declined 2.2, so the alert returns. Accepting it leaves the declined
    // version at 2.2.
    app->checkVersionFinish(true, true, server.baseAddress() + "/store/lirvo", "必须更新", "2.3");
    ASSERT_TRUE(ui::test::pressAlertButton("现在更新"));
    EXPECT_EQ(openedURLs(), (std::vector<std::string>{server.baseAddress() + "/store/lirvo"}));
    EXPECT_EQ(defaults().stringForKey("versions"), "2.2");
}

TEST_F(PromptsTest, AnUpdateAddressThatIsNoWebPageIsNotOpened) {
    auto app = launch();
    for (const char* address :
         {"file:///etc/passwd", "tel:10086", "lirvo381920457://x", "no scheme at all"}) {
        SCOPED_TRACE(address);
        // A new capture for each address, so that the message logged for an earlier one cannot
        // satisfy the check.
        core::Log::Capture log;
        app->checkVersionFinish(true, false, address, "", "9.0");
        ASSERT_TRUE(ui::test::pressAlertButton("现在更新"));
        EXPECT_TRUE(openedURLs().empty());
        EXPECT_TRUE(log.contains("not a web address"));
    }
}

// End to end: the service offers a newer version at activation.
TEST_F(PromptsTest, TheServiceOffersAnUpdateWhenTheAppBecomesActive) {
    // At 14 the rating prompt stays away, so the one alert expected below can only be the update.
    defaults().setString("openNum2", "14");
    // The reply must be in place before the launch, which sends the request. The raw string is
    // split to let the test server's own address in.
    server.replaceReply("/v20/AppCheckUpdate.php",
                        R"({"isok":1,"result":{"isnew":1,"ismustbe":0,"down_url":")" + server.baseAddress() +
                            R"(/store/lirvo","msg":"新版本","ver":"3.0"}})");
    launch();
    auto alerts = ui::test::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "发现新版本3.0");
    EXPECT_EQ(server.requests("/v20/AppCheckUpdate.php").at(0).param("version"), "2.1.1");
}

} // namespace
} // namespace lirvo::testing
