/*
 * Launches the whole app on a database file and checks its favourites tab: which rows it lists,
 * how deleting the last one changes the screen, what opening one passes on, and how a drag opens
 * the side menu. Favourites are written to the file by the sqlite3 tool, not through the app. A
 * test must therefore insert them before showStore selects the tab, because the screen reads the
 * database as it appears. The rows, the frames and the database are then compared with what was
 * written.
 */
#include "src/shell/ShellTestSupport.h"

#include "search/MyStoreViewController.h"
#include "service/HotelItem.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/AppTabBarView.h"
#include "shell/HomeTabBarController.h"
#include "shell/MyNavigationBar.h"
#include "shell/PlaceholderScreen.h"
#include "storage/HotelDetailModel.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Window.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

// The favourites tab of the launched app, on a real "lirvo.db".
class MyStoreViewControllerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MyStoreViewController::registerScreen();
        // Stored before the launch, since the app reads it as it starts; the helpers below count
        // on the tab bar being there at once.
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
        app = launch();
        // The sqlite3 tool creates an empty database when the file is not there, and the inserts
        // would then fail for want of a table. This check names the real cause first.
        ASSERT_TRUE(core::FileSystem::exists(DataFactory::databasePath()));
    }
    void TearDown() override {
        // The app is released before the base class clears up the surroundings it runs in.
        app.reset();
        ShellTest::TearDown();
    }

    // Favourites written beside the app, as the sqlite3 tool does: hotel
    // 3001 first, the newest last.
    static void insertFavourites(int count) {
        // Counts i from 1 to count and gives hotel 3000 + i, so three favourites are 3001, 3002
        // and 3003. The first row of the recursion is made in any case, so count must be at least
        // 1. The SQL has single quotes inside and is passed to the shell in double quotes.
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(count) +
            ") INSERT INTO HotelDetail (hotelId, hotelName, hotelPrice, hotelEareaName, hotelXingji, "
            "hotelScores, hotelJuLi, hotelEcityId) SELECT 3000 + i, '收藏' || i, '300', '青萝区', '舒适型', "
            "'8.0', '0.35', '0101' FROM n;";
        int status = -1;
        support::runCommand("sqlite3 '" + DataFactory::databasePath() + "' \"" + sql + "\"", &status);
        ASSERT_EQ(status, 0);
    }
    static std::string sqlite(const std::string& sql) {
        // The SQL is passed in single quotes, so it must not contain one itself.
        std::string out = support::runCommand("sqlite3 '" + DataFactory::databasePath() + "' '" + sql + "'");
        // Cuts the line breaks at the end. For empty output find_last_not_of gives npos, and npos
        // + 1 wraps to 0, which yields an empty string.
        return out.substr(0, out.find_last_not_of('\n') + 1);
    }

    AppTabBarController& tabs() {
        // An unchecked cast that relies on the order of the controllers: the tab bar is at 0 here,
        // and the favourites' stack is at 2 below.
        return static_cast<AppTabBarController&>(*app->tabbarController()->viewControllers()[0]);
    }
    AppNavigationController& storeStack() {
        return static_cast<AppNavigationController&>(*tabs().viewControllers()[2]);
    }
    // Shows the favourites tab; the screen reads the database as it appears.
    std::shared_ptr<MyStoreViewController> showStore() {
        tabs().setSelectedIndex(2);
        settleApp();
        // Null when another screen is on top, so the tests assert on the result before using it.
        return std::dynamic_pointer_cast<MyStoreViewController>(storeStack().topViewController());
    }
    std::vector<std::string> rows(MyStoreViewController& store) {
        return ui::test::rowTexts(*store.table_view(), 0);
    }

    std::shared_ptr<AppDelegate> app;
};

// 101 favourites are one more than the screen lists. They run from 3001 to 3101, and the newest
// hundred are 3101 down to 3002.
TEST_F(MyStoreViewControllerTest, TheNewestHundredAreListedNewestFirst) {
    insertFavourites(101);
    auto store = showStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->sqliteArray().size(), 100u);
    EXPECT_EQ(store->sqliteArray().front()->hotelId, "3101");
    EXPECT_EQ(store->sqliteArray().back()->hotelId, "3002") << "the oldest one is left out";
    EXPECT_TRUE(store->background_null()->isHidden());
    // Many rows: the table fills the screen down to the tab bar.
    EXPECT_EQ(store->table_view()->frame(), (ui::Rect{0, 64, 320, 568 - 89 - 20}));
    // The first row is the one written with i = 101. Its distance of 0.35 is below 1 and does not
    // appear in the text.
    const auto shown = rows(*store);
    ASSERT_FALSE(shown.empty());
    // The favourites' rules: the district, no distance below 1, the star text as it is.
    EXPECT_EQ(shown[0], "收藏101 300 ￥ 8.0分 舒适型 青萝区");
}

TEST_F(MyStoreViewControllerTest, DeletingTheLastFavouriteShowsTheEmptyPictureAndTheEditImage) {
    insertFavourites(1);
    auto store = showStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->sqliteArray().size(), 1u);
    EXPECT_EQ(store->table_view()->frame(), (ui::Rect{0, 64, 320, 74})) << "just tall enough";

    // Switches the table to editing, and the button's title to the word for done; the delete below
    // is made in that state.
    store->bianJi();
    EXPECT_TRUE(store->table_view()->isEditing());
    EXPECT_EQ(store->navigationBar()->rightBtn()->titleForState(ui::controlState::kNormal).value_or(""),
              "完成");
    // The delete has to reach the database file as well as the list in memory, so both are
    // checked, the file from outside the app.
    ASSERT_TRUE(ui::test::commitDelete(*store->table_view(), {0, 0}));
    settleApp();
    EXPECT_EQ(sqlite("select count(*) from HotelDetail"), "0");
    EXPECT_TRUE(store->sqliteArray().empty());
    EXPECT_FALSE(store->background_null()->isHidden());
    EXPECT_EQ(store->table_view()->frame().height(), 0);
    ASSERT_NE(store->navigationBar()->rightBtn()->imageForState(ui::controlState::kNormal), nullptr);
    EXPECT_EQ(store->navigationBar()->rightBtn()->imageForState(ui::controlState::kNormal)->name(),
              MyStoreViewController::kEditImage);
    // With none left the edit button does nothing.
    store->bianJi();
    EXPECT_TRUE(store->navigationBar()->rightBtn()->imageForState(ui::controlState::kNormal) != nullptr);
}

TEST_F(MyStoreViewControllerTest, AFavouriteOpensItsDetailForTodayAndTomorrow) {
    insertFavourites(3);
    auto store = showStore();
    ASSERT_NE(store, nullptr);
    ui::test::NotificationRecorder posted({AppTabBarController::kHiddenTabBarNotification});
    // Newest first, the rows are 3003, 3002 and 3001, so row 1 is hotel 3002. The recorder is made
    // before the tap, or it would not hear what the tap posts.
    ASSERT_TRUE(ui::test::tapRow(*store->table_view(), {0, 1}));
    settleApp();
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(storeStack().topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->className(), "HotelDetailViewController");
    EXPECT_EQ(detail->values().value("startTime").stringValue(), "2013-05-01");
    EXPECT_EQ(detail->values().value("endTime").stringValue(), "2013-05-02");
    const auto* entry = detail->values().find("hotelItem");
    ASSERT_NE(entry, nullptr);
    // The pointer form of any_cast gives null for another type where the reference form would
    // throw, so a wrong object ends in a failed assertion.
    const auto* item = std::any_cast<std::shared_ptr<HotelItem>>(&entry->object);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ((*item)->hotelId.stringValue(), "3002");
    EXPECT_EQ((*item)->hotelEareaName.stringValue(), "青萝区");
    EXPECT_EQ(storeStack().getInfoType(), 1);
    EXPECT_EQ(storeStack().appNavType(), AppNavigationController::kTypeOwnPan);
    EXPECT_EQ(posted.count(AppTabBarController::kHiddenTabBarNotification), 1u);
}

TEST_F(MyStoreViewControllerTest, ItsDragAtTheRootOpensTheSideMenuOnce) {
    auto store = showStore();
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->background_null()->isHidden()) << "a fresh home has none";
    EXPECT_EQ(storeStack().appNavType(), AppNavigationController::kTypeForwardedPan);
    std::shared_ptr<ui::PanGestureRecognizer> pan;
    // Searches all views of the screen for a pan recognizer; with several the last one found is
    // used.
    for (const auto& view : ui::test::findViews<ui::View>(*store->view()))
        for (const auto& recognizer : view->gestureRecognizers())
            if (auto found = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(recognizer))
                pan = found;
    ASSERT_NE(pan, nullptr);
    ui::test::NotificationRecorder posted({AppNavigationController::kAppNav3Notification});
    ASSERT_TRUE(ui::test::pan(*pan, {200, 0}, 4));
    // The menu slides, so its frame is compared after the animation has ended.
    ui::test::finishAnimations();
    settleApp();
    // One drag sends several changes, so the number of posts is left open. That the menu opened
    // once shows in the single cover view counted below.
    EXPECT_GE(posted.count(AppNavigationController::kAppNav3Notification), 1u);
    EXPECT_GT(app->tabbarController()->tabBarView()->frame().origin.x, 0) << "the menu is open";
    EXPECT_EQ(
        ui::test::findViewsWithTag(*ui::Application::shared().keyWindow(), HomeTabBarController::kCoverTag)
            .size(),
        1u);
}

} // namespace
} // namespace lirvo::testing
