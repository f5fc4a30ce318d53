#include "ShellTestSupport.h"

#include "service/LirvoVersionManager.h"
#include "service/OtherService.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/AppTabBarView.h"
#include "shell/HomeTabBarController.h"
#include "shell/LoadingAnimation.h"
#include "shell/PlaceholderScreen.h"
#include "shell/SingletonState.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/Screens.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kMenuAppListPath = "/v20/AppList.php";

class SideMenuTest : public ShellTest {
protected:
    // The tabs at once: the guide was seen on an earlier run.
    std::shared_ptr<AppDelegate> launchToTabs() {
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
        auto app = launch();
        menu = app->tabbarController();
        return app;
    }

    static void post(const char* name, Value object = {}) {
        core::NotificationCenter::defaultCenter().post(name, nullptr, std::move(object));
    }

    double contentX() const { return menu->tabBarView()->frame().origin.x; }

    static std::vector<std::shared_ptr<ui::View>> covers() {
        return ui::test::findViewsWithTag(*ui::Application::shared().keyWindow(),
                                          HomeTabBarController::kCoverTag);
    }

    // Opens the menu as a tab root's menu button does, and lets it settle.
    void openMenu() {
        post(HomeTabBarController::kHandlePanFromEndNotification);
        ui::test::advance(HomeTabBarController::kOpenSeconds);
    }

    std::shared_ptr<PlaceholderScreen> topScreen() const {
        return std::dynamic_pointer_cast<PlaceholderScreen>(
            AppDelegate::shared()->navigationController()->topViewController());
    }

    std::size_t outerDepth() const {
        return AppDelegate::shared()->navigationController()->viewControllers().size();
    }

    std::shared_ptr<HomeTabBarController> menu;
};

// The menu's rows are taller on the 4-inch screen; the last separator marks
// the bottom of the menu.
TEST_F(SideMenuTest, TheMenuFollowsTheScreen) {
    struct Row {
        const char* name;
        bool tall;
        double rowHeight;
        double lastLineY;
        double menuHeight;
    };
    const Row rows[] = {{"tall", true, 54, 389, 568}, {"short", false, 44, 319, 480}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.tall) {
            // A new process on a short phone.
            settleApp();
            ui::test::resetKit();
            ui::test::useShortScreen();
            core::UserDefaults::resetStandardForTesting();
            forgetSharedState();
        }
        auto app = launchToTabs();
        const auto& menuView = *menu->viewButton();
        // As high as the view was when it was built (the application frame), plus 20.
        EXPECT_EQ(menuView.frame(), (ui::Rect{0, 0, 320, row.menuHeight}));
        EXPECT_EQ(menuView.backgroundColor(), ui::Color::colorWithRGB255(63, 63, 63, 1));
        // The menu lies beneath the sliding content.
        ASSERT_EQ(menu->view()->subviews().size(), 2u);
        EXPECT_EQ(menu->view()->subviews()[0].get(), &menuView);
        EXPECT_EQ(menu->view()->subviews()[1], menu->tabBarView());
        // The content is the tab bar controller's view, without a bar of its own.
        ASSERT_EQ(menu->viewControllers().size(), 1u);
        ASSERT_TRUE(std::dynamic_pointer_cast<AppTabBarController>(menu->viewControllers()[0]));
        EXPECT_EQ(menu->tabBarView()->contentView(), menu->viewControllers()[0]->view());
        EXPECT_FALSE(menu->tabBarView()->tabBar());
        EXPECT_EQ(menu->tabBarView()->contentView()->frame(), menu->tabBarView()->bounds());

        ASSERT_EQ(menuView.subviews().size(), 21u);
        std::vector<std::string> titles;
        std::vector<int> tags;
        for (int k = 0; k < HomeTabBarController::kMenuRows; ++k) {
            const auto& button = menu->menuButtons()[static_cast<std::size_t>(k)];
            titles.push_back(button->titleForState(ui::controlState::kNormal).value_or(""));
            tags.push_back(button->tag());
            EXPECT_EQ(button->frame(), (ui::Rect{20, 10 + row.rowHeight * k, 121, row.rowHeight}));
            EXPECT_EQ(button->titleLabel().font().pointSize(), 15);
            EXPECT_EQ(button->actionsForControlEvent(ui::controlEvent::kTouchUpInside),
                      std::vector<std::string>{"buttonSEL:"});
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"消息中心", "软件设置", "帮助中心", "意见反馈",
                                                    "给我好评", "应用推荐", "关于我们"}));
        EXPECT_EQ(tags, (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
        auto lines = std::dynamic_pointer_cast<ui::ImageView>(menuView.subviews().back());
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->frame(), (ui::Rect{0, row.lastLineY, 300, 1}));
        ASSERT_TRUE(lines->image());
        EXPECT_EQ(lines->image()->name(), "left_line_615_1.png");
        auto lastIcon = std::dynamic_pointer_cast<ui::ImageView>(menuView.subviews()[19]);
        ASSERT_TRUE(lastIcon && lastIcon->image());
        EXPECT_EQ(lastIcon->image()->name(), "left_icon_50_50_6.png");
        EXPECT_EQ(lastIcon->frame().origin.y, row.lastLineY - (row.tall ? 41 : 36));
    }
}

// The drag's translation moves the content; only a positive one does.
TEST_F(SideMenuTest, TheContentFollowsTheDrag) {
    launchToTabs();
    struct Row {
        const char* name;
        Value object;
        double x;
    };
    const Row rows[] = {
        {"negative", Value("-4.000000"), 0}, {"zero", Value("0.000000"), 0},
        {"no number", Value("abc"), 0},      {"nothing", Value(), 0},
        {"text", Value("35.000000"), 35},    {"further", Value("250.5"), 250.5},
        {"a number", Value(12.25), 12.25},   {"back to negative", Value("-1"), 12.25},
    };
    const ui::Layer& layer = menu->tabBarView()->layer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        post(HomeTabBarController::kHandlePanFromNotification, row.object);
        EXPECT_EQ(contentX(), row.x);
        // The shadow comes with the first real drag and stays.
        EXPECT_EQ(layer.shadowOpacity(), contentX() > 0 ? 0.4 : 0);
    }
    EXPECT_EQ(layer.shadowColor(), ui::Color::blackColor());
    EXPECT_EQ(layer.shadowOffset(), (ui::Size{-12, 1}));
    EXPECT_EQ(layer.shadowRadius(), 7);
    EXPECT_FALSE(layer.masksToBounds());
    EXPECT_EQ(menu->tabBarView()->frame().size, (ui::Size{320, 568}));
}

// A touch-counting button over the home screen shows where touches go.
TEST_F(SideMenuTest, OneCoverOpensAndOneTouchClosesTheMenu) {
    launchToTabs();
    auto home = ui::test::visibleScreen();
    ASSERT_TRUE(home);
    int homeTouches = 0;
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(home->view()->bounds());
    button->addAction(
        "count:", [&](ui::Control&, const ui::Event*) { ++homeTouches; }, ui::controlEvent::kTouchUpInside);
    home->view()->addSubview(button);

    post(HomeTabBarController::kHandlePanFromNotification, Value("80.000000"));
    ASSERT_EQ(contentX(), 80);
    ui::ViewAnimation::clearLog();
    post(HomeTabBarController::kHandlePanFromEndNotification);
    EXPECT_EQ(contentX(), 200);
    ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
    EXPECT_EQ(ui::ViewAnimation::log()[0].duration, 0.3);
    EXPECT_TRUE(ui::ViewAnimation::log()[0].changed(menu->tabBarView().get(), "frame"));
    // The cover comes when the slide has ended.
    ui::test::advance(0.29);
    EXPECT_TRUE(covers().empty());
    ui::test::advance(0.01);
    ASSERT_EQ(covers().size(), 1u);
    EXPECT_EQ(covers()[0]->frame(), (ui::Rect{200, 0, 320, 568}));
    EXPECT_EQ(covers()[0]->superview(), ui::Application::shared().keyWindow().get());

    // A second opening (the favourites may send two) keeps one cover.
    openMenu();
    EXPECT_EQ(covers().size(), 1u);

    // One touch on it closes the menu and goes no further.
    ui::ViewAnimation::clearLog();
    ASSERT_TRUE(ui::test::tapAt({260, 300}));
    EXPECT_EQ(homeTouches, 0);
    EXPECT_EQ(contentX(), 0);
    ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
    EXPECT_EQ(ui::ViewAnimation::log()[0].duration, 0.2);
    EXPECT_EQ(covers().size(), 1u);
    ui::test::advance(0.2);
    EXPECT_TRUE(covers().empty());

    // The screen takes touches again.
    ASSERT_TRUE(ui::test::tapAt({260, 300}));
    EXPECT_EQ(homeTouches, 1);
}

// Pages of the menu go on the outer stack while the menu stays open.
TEST_F(SideMenuTest, MenuEntriesPushTheirPages) {
    launchToTabs();
    openMenu();
    struct Row {
        const char* title;
        const char* screen;
        const char* values;
    };
    const Row rows[] = {
        {"消息中心", "NotificationViewController", ""},
        {"软件设置", "AppSetViewController", ""},
        {"帮助中心", "HelpCenterViewController", ""},
        {"意见反馈", "FeedBackViewController", ""},
        // The container never asks for the about data: the page gets none.
        {"关于我们", "AboutAppViewController", "allDictionary = (null)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(ui::test::tapText(row.title)) << ui::test::lastRefusal();
        ui::test::advance(0.3);
        // Pushed as the app's stack pushes: the screen left behind is kept as
        // a picture for the drag back.
        auto outer =
            std::dynamic_pointer_cast<AppNavigationController>(AppDelegate::shared()->navigationController());
        ASSERT_TRUE(outer);
        EXPECT_EQ(outer->showImageList().size(), 1u);
        auto page = topScreen();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->className(), row.screen);
        EXPECT_EQ(page->values().description(), row.values);
        EXPECT_EQ(ui::test::visibleScreenName(), row.screen);
        AppDelegate::shared()->navigationController()->popViewControllerAnimated(true);
        ui::test::advance(0.3);
        // Back under the open menu.
        EXPECT_EQ(outerDepth(), 1u);
        EXPECT_TRUE(outer->showImageList().empty());
        EXPECT_EQ(contentX(), 200);
        EXPECT_EQ(covers().size(), 1u);
    }
    // Tags the menu does not have do nothing.
    menu->buttonSEL(1);
    menu->buttonSEL(8);
    EXPECT_EQ(outerDepth(), 1u);
}

TEST_F(SideMenuTest, TheRatingEntryOpensTheStorePage) {
    launchToTabs();
    openMenu();
    const std::size_t opened = ui::test::openedURLs().size();
    ASSERT_TRUE(ui::test::tapText("给我好评"));
    settleApp();
    ASSERT_EQ(ui::test::openedURLs().size(), opened + 1);
    // The same page as the rating prompt's and the update offer's.
    EXPECT_EQ(ui::test::openedURLs().back().url, server.baseAddress() + "/store/lirvo");
    EXPECT_EQ(ui::test::openedURLs().back().url, LirvoVersionManager::storePageAddress());
    EXPECT_EQ(outerDepth(), 1u);
}

// The recommended apps: the page comes with a reply that lists some; the
// loading overlay goes whatever the reply.
TEST_F(SideMenuTest, RecommendedAppsComeWithTheReply) {
    launchToTabs();
    openMenu();
    struct Row {
        const char* name;
        std::function<void(booking::BookingServer&)> script;
        bool pushed;
    };
    const Row rows[] = {
        {"an empty list",
         [](booking::BookingServer& s) { s.replaceReply(kMenuAppListPath, R"({"isok":1,"result":[]})", 1); },
         false},
        {"a refusal",
         [](booking::BookingServer& s) { s.replaceReply(kMenuAppListPath, R"({"isok":0,"msg":"busy"})", 1); },
         false},
        {"no reply", [](booking::BookingServer& s) { s.dropConnection(kMenuAppListPath); }, false},
        {"the service's list", [](booking::BookingServer&) {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearScripts();
        row.script(server);
        server.holdReplies(kMenuAppListPath);
        const std::size_t sent = server.requestCount(kMenuAppListPath);
        ASSERT_TRUE(ui::test::tapText("应用推荐"));
        ASSERT_TRUE(server.waitForRequests(kMenuAppListPath, sent + 1, 5));
        ui::test::settle();
        EXPECT_TRUE(menu->isLoadingShown());
        // The app's one overlay, over the whole menu and the tabs.
        EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());
        EXPECT_EQ(SingletonState::sharedStateInstance()->activityView()->superview(), menu->view().get());
        EXPECT_EQ(outerDepth(), 1u);
        server.releaseReplies(kMenuAppListPath);
        settleApp();
        ui::test::advance(0.3);
        // The service layer tells of a call that got no answer.
        if (!ui::test::alerts().empty()) {
            EXPECT_TRUE(ui::test::pressAlertButton("确定"));
        }
        EXPECT_FALSE(menu->isLoadingShown());
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
        EXPECT_EQ(outerDepth(), row.pushed ? 2u : 1u);
    }
    auto page = topScreen();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "AppRecommendViewController");
    const Value apps = page->values().value("cellArray");
    ASSERT_TRUE(apps.isArray());
    EXPECT_GT(apps.size(), 0u);
    EXPECT_TRUE(apps.isSameObject(menu->otherService()->AppList()));
    EXPECT_EQ(server.requests(kMenuAppListPath).back().param("os"), "ios");
}

} // namespace
} // namespace lirvo::testing
