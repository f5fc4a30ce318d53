/*
 * Drives an AppTabBarController through taps, notifications and direct calls, and checks frames,
 * selection, screens on view and appearance callbacks. The fixture makes a fresh key window for
 * each test, and build() wraps screens in navigation stacks, hands them to the controller and puts
 * its view in that window. Time moves by hand: a test lets the work settle, or advances by the
 * length of a slide or transition, before it looks at a result that needs it. CountingScreen
 * records callbacks, so a doubled or missing one shows up as a wrong list.
 */
#include "ShellTestSupport.h"

#include "shell/AppNavigationController.h"
#include "shell/AppTab.h"
#include "shell/AppTabBar.h"
#include "shell/AppTabBarController.h"
#include "shell/AppTabBarView.h"
#include "shell/HomeTabBarController.h"
#include "shell/PlaceholderScreen.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Screens.h"
#include "uitest/Touches.h"

namespace lirvo::testing {
namespace {

using Nav = AppNavigationController;
using Tabs = AppTabBarController;

// A screen that counts the appearance callbacks it hears.
class CountingScreen final : public ui::ViewController {
public:
    // The overrides in this class call the base first, so the kit's own handling still runs, and
    // then note a short name. The animated flag is passed on but not recorded, so the tests cannot
    // tell an animated appearance from a plain one.
    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        heard.push_back("willAppear");
    }
    void viewDidAppear(bool animated) override {
        ui::ViewController::viewDidAppear(animated);
        heard.push_back("didAppear");
    }
    void viewWillDisappear(bool animated) override {
        ui::ViewController::viewWillDisappear(animated);
        heard.push_back("willDisappear");
    }
    void viewDidDisappear(bool animated) override {
        ui::ViewController::viewDidDisappear(animated);
        heard.push_back("didDisappear");
    }
    // Names in the order the callbacks came, with repeats kept. Comparing the whole list with
    // {"willAppear", "didAppear"} therefore proves order and number at once: a second willAppear
    // would make three entries and fail. Tests clear it between steps so that each check sees the
    // callbacks of one step.
    std::vector<std::string> heard;
};

// The four tab stacks of the app in a 320 x 480 window, the tab view framed
// to the window as the side menu frames it.
class AppTabBarControllerTest : public ShellTest {
protected:
    // The short screen has to be set before the window is made, because the window takes its size
    // from the main screen's bounds at that moment. The frames expected below, such as a bar at y
    // 416, rest on that height of 480.
    void SetUp() override {
        ShellTest::SetUp();
        ui::test::useShortScreen();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }

    // Wraps a root screen in a navigation stack with its bar hidden. The type defaults to
    // kTypeOwnPan; callers pass another one for the store's stack and for the outer stack of the
    // whole shell.
    static std::shared_ptr<Nav> stack(std::shared_ptr<ui::ViewController> root, int type = Nav::kTypeOwnPan) {
        auto nav = std::make_shared<Nav>(std::move(root));
        nav->setAppNavType(type);
        nav->setNavigationBarHidden(true);
        return nav;
    }

    // An empty list stands for the four default stacks, so this helper cannot build a controller
    // without tabs. Their order fixes the indexes the tests use: 0 is the root screen, 1 the
    // guide, 2 the store and 3 the user page.
    std::shared_ptr<Tabs> build(std::vector<std::shared_ptr<ui::ViewController>> stacks = {}) {
        auto& screens = ScreenFactory::shared();
        if (stacks.empty())
            stacks = {stack(screens.create("RootViewController")),
                      stack(screens.create("GuideViewController")),
                      stack(screens.create("MyStoreViewController"), Nav::kTypeForwardedPan),
                      stack(screens.create("UserInfoViewController"))};
        auto tabs = std::make_shared<Tabs>();
        tabs->setViewControllers(std::move(stacks));
        // The first call of view() loads it with a frame of its own, so the window's bounds are
        // set over that before the view goes on the window.
        tabs->view()->setFrame(window->bounds());
        window->addSubview(tabs->view());
        // Lets the first appearance finish, so a test starts with the selected screen having heard
        // both willAppear and didAppear.
        ui::test::settle();
        return tabs;
    }

    // The cast is unchecked: the index must be in range and the controller at it must be a Nav,
    // which holds for whatever stack() made. The reference is good for as long as the tabs keep
    // that stack.
    static Nav& stackAt(Tabs& tabs, int index) {
        return static_cast<Nav&>(*tabs.viewControllers()[static_cast<std::size_t>(index)]);
    }

    std::shared_ptr<ui::Window> window;
};

TEST_F(AppTabBarControllerTest, FourTabsAndTheCameraLieAcrossTheBar) {
    auto tabs = build();
    const auto& bar = tabs->tabBar();
    ASSERT_EQ(bar->tabs().size(), 4u);
    // The bar is cut into five slots of 320 / 5 = 64. The camera has the middle one at 128, so the
    // tabs skip it and tab 2 starts at 192, not 128.
    const double xs[] = {0, 64, 192, 256};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->tabs()[i]->frame(), (ui::Rect{xs[i], 0, 64, 64}));
        EXPECT_EQ(bar->tabs()[i]->superview(), bar.get());
    }
    // The camera button sits on the bar but is not among tabs(), so it takes no tab index.
    EXPECT_EQ(bar->cameraBut()->frame(), (ui::Rect{128, 0, 64, 64}));
    EXPECT_EQ(bar->cameraBut()->imageForState(ui::controlState::kSelected)->name(),
              "menu_camera_selected.png");
    // The first tab is selected and shows its selected icon, centred at its own size.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(bar->selectedTab(), bar->tabs()[0]);
    EXPECT_EQ(bar->tabs()[0]->currentImage()->name(), "menu_search_selected.png");
    EXPECT_EQ(bar->tabs()[1]->currentImage()->name(), "menu_guide.png");
    // Centred in the 64 point slot: (64 - 30) / 2 = 17 on both axes.
    EXPECT_EQ(bar->tabs()[0]->imageView().frame(), (ui::Rect{17, 17, 30, 30}));
    // The bar lies above the content and draws its picture; the root view is black.
    EXPECT_EQ(tabs->tabBarView()->subviews().back(), bar);
    EXPECT_EQ(bar->backgroundImage()->name(), "menu_bg.png");
    // An assertion that stops the test, since back() on an empty list is undefined.
    ASSERT_FALSE(bar->drawnOperations().empty());
    EXPECT_EQ(bar->drawnOperations().back().kind, "drawImage");
    ASSERT_FALSE(tabs->tabBarView()->drawnOperations().empty());
    EXPECT_EQ(tabs->tabBarView()->drawnOperations().back().color, ui::Color::blackColor());
}

TEST_F(AppTabBarControllerTest, ATabWithoutANameHasNoPicturesAndNoTabLooksHighlighted) {
    AppTab bare;
    EXPECT_FALSE(bare.imageForState(ui::controlState::kNormal));
    EXPECT_FALSE(bare.imageForState(ui::controlState::kSelected));
    AppTab tab("menu_user.png");
    // The tab drops the request, so a finger held on it does not change its look.
    tab.setHighlighted(true);
    EXPECT_FALSE(tab.isHighlighted());
    EXPECT_FALSE(tab.adjustsImageWhenHighlighted());
    struct Row {
        const char* icon;
        const char* selected;
    };
    // "_selected" goes in before the last dot, so "hotel.list.png" keeps its first dot and becomes
    // "hotel.list_selected.png". A name without a dot still gets one at the end: "menu_user" gives
    // "menu_user_selected.".
    const Row rows[] = {{"menu_user.png", "menu_user_selected.png"},
                        {"hotel.list.png", "hotel.list_selected.png"},
                        {"menu_user", "menu_user_selected."}};
    for (const Row& row : rows)
        EXPECT_EQ(AppTab::selectedImageName(row.icon), row.selected);
}

TEST_F(AppTabBarControllerTest, ShowingAndHidingTheBarMovesItAndTheContent) {
    auto tabs = build();
    const auto& bar = tabs->tabBar();
    const auto& content = tabs->tabBarView()->contentView();
    ASSERT_EQ(content, stackAt(*tabs, 0).view());
    auto& center = core::NotificationCenter::defaultCenter();
    // The controller acts on the notification within post(), so the frames can be read on the next
    // line without settling.
    center.post(Tabs::kShowTabBarNotification);
    // Shown, the bar starts at 480 - 64 = 416. The content is 430 high, not 416, so its lowest 14
    // points lie beneath the bar.
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 416, 320, 64}));
    EXPECT_EQ(content->frame(), (ui::Rect{0, 0, 320, 430}));
    center.post(Tabs::kHiddenTabBarNotification);
    // Hidden, the bar keeps its size and sits just below the window's bottom edge at 480, while
    // the content gets the full height.
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 480, 320, 64}));
    EXPECT_EQ(content->frame(), (ui::Rect{0, 0, 320, 480}));

    // Emptied first, so that the single entry expected below can come from nothing but the next
    // call.
    ui::ViewAnimation::clearLog();
    // The arguments are hidden and animated: this shows the bar with an animation. The log carries
    // the name moveBarsOutOfScreen for this direction as well.
    tabs->setTabBarHidden(false, true);
    ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
    EXPECT_EQ(ui::ViewAnimation::log()[0].name, "moveBarsOutOfScreen");
    EXPECT_EQ(ui::ViewAnimation::log()[0].duration, 0.5);
    EXPECT_TRUE(ui::ViewAnimation::log()[0].changed(bar.get(), "frame"));
    // The frame holds its final value as soon as the animation is set up; no time has been
    // advanced here.
    EXPECT_EQ(bar->frame().origin.y, 416);
}

TEST_F(AppTabBarControllerTest, TouchingTabsSwitchesAndTheSelectedOneGoesBackToItsRoot) {
    auto tabs = build();
    ASSERT_TRUE(ui::test::tap(*tabs->tabBar()->tabs()[2]));
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(ui::test::visibleScreenName(), "MyStoreViewController");
    EXPECT_EQ(tabs->tabBar()->selectedTab(), tabs->tabBar()->tabs()[2]);
    EXPECT_FALSE(tabs->tabBar()->tabs()[0]->isSelected());

    // Out of range: ignored.
    tabs->setSelectedIndex(4);
    // Valid indexes are 0 to 3, so 4 and -1 are the nearest values outside on either side. Both
    // leave tab 2 selected.
    tabs->setSelectedIndex(-1);
    EXPECT_EQ(tabs->selectedIndex(), 2);

    Nav& store = stackAt(*tabs, 2);
    store.pushViewController(ScreenFactory::shared().create("HotelDetailViewController"));
    // Each slide is run to its end before the next push or tap, so the stack is at rest when it is
    // touched again.
    ui::test::advance(Nav::kSlideSeconds);
    store.pushViewController(ScreenFactory::shared().create("OrderFormViewController"));
    ui::test::advance(Nav::kSlideSeconds);
    // One image is kept for each pushed screen: two pushes, two images. Going back to the root has
    // to empty this list along with the screens, or the images would no longer match the stack.
    ASSERT_EQ(store.showImageList().size(), 2u);
    // Tapping the tab that is already selected pops the stack from three screens to its root in a
    // single slide.
    ASSERT_TRUE(ui::test::tap(*tabs->tabBar()->tabs()[2]));
    ui::test::advance(Nav::kSlideSeconds);
    EXPECT_EQ(store.viewControllers().size(), 1u);
    EXPECT_TRUE(store.showImageList().empty());
    // Again: nothing changes.
    ui::ViewAnimation::clearLog();
    // The stack is at its root now, so the tap must start no animation; the log cleared above
    // stays empty.
    ASSERT_TRUE(ui::test::tap(*tabs->tabBar()->tabs()[2]));
    ui::test::advance(Nav::kSlideSeconds);
    EXPECT_EQ(store.viewControllers().size(), 1u);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_TRUE(ui::ViewAnimation::log().empty());
}

// Each stack hears its appearance once: from the controller, never from the kit as well.
TEST_F(AppTabBarControllerTest, SwitchingTabsTellsEachStackOnce) {
    auto first = std::make_shared<CountingScreen>();
    auto second = std::make_shared<CountingScreen>();
    // The counting screens are the roots of the stacks, so what they hear has come down through
    // both the tab controller and a navigation stack.
    auto tabs = build({stack(first), stack(second)});
    EXPECT_EQ(first->heard, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_TRUE(second->heard.empty());
    first->heard.clear();
    ASSERT_TRUE(ui::test::tap(*tabs->tabBar()->tabs()[1]));
    ui::test::settle();
    EXPECT_EQ(first->heard, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(second->heard, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_FALSE(first->view()->window());

    // Off the screen the controller tells nobody.
    second->heard.clear();
    // Leaving the window makes the selected screen disappear during the call itself, before any
    // settling. The other stack was not on view and is not checked here until the lists are
    // cleared.
    tabs->view()->removeFromSuperview();
    EXPECT_EQ(second->heard, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    first->heard.clear();
    second->heard.clear();
    // Changing the selection while the view is off the window must stay silent, since neither
    // stack appears or disappears for the user.
    tabs->setSelectedIndex(0);
    EXPECT_TRUE(first->heard.empty());
    EXPECT_TRUE(second->heard.empty());
}

// The whole shell as the launch builds it: the outer stack, the side menu,
// the tabs, the tab stacks. Each container is its children's parent and
// forwards its own appearance callbacks; the screen on top hears each one
// once, whether the window, a push on the outer stack or a presentation
// from the screen itself brings them.
TEST_F(AppTabBarControllerTest, TheShellsContainersTellTheScreenOnTopOnce) {
    auto first = std::make_shared<CountingScreen>();
    auto second = std::make_shared<CountingScreen>();
    auto firstStack = stack(first);
    auto secondStack = stack(second);
    auto tabs = std::make_shared<Tabs>();
    tabs->setViewControllers({firstStack, secondStack});
    auto menu = std::make_shared<HomeTabBarController>();
    menu->setViewControllers({tabs});
    auto outer = stack(menu, Nav::kTypeOuter);
    // The containers are nested from the inside out, and the window comes last. The screens
    // therefore hear their first appearance once the whole chain of parents is in place.
    window->addSubview(outer->view());
    ui::test::settle();
    const std::vector<std::string> appeared{"willAppear", "didAppear"};
    const std::vector<std::string> disappeared{"willDisappear", "didDisappear"};
    EXPECT_EQ(first->heard, appeared);
    EXPECT_TRUE(second->heard.empty());

    EXPECT_EQ(firstStack->parentViewController(), tabs.get());
    EXPECT_EQ(secondStack->parentViewController(), tabs.get());
    EXPECT_EQ(tabs->parentViewController(), menu.get());
    EXPECT_EQ(menu->parentViewController(), outer.get());
    EXPECT_EQ(tabs->childViewControllers(),
              (std::vector<std::shared_ptr<ui::ViewController>>{firstStack, secondStack}));
    // A screen's navigation controller is the nearest stack above it. For the root screen that is
    // its tab's stack; for that stack the search passes the tabs and the menu and ends at the
    // outer stack.
    EXPECT_EQ(first->navigationController(), firstStack.get());
    EXPECT_EQ(firstStack->navigationController(), outer.get());
    EXPECT_EQ(ui::test::visibleScreen(), first);

    // A page of the menu covers the tabs, and goes.
    first->heard.clear();
    auto page = std::make_shared<CountingScreen>();
    outer->pushViewController(std::shared_ptr<ui::ViewController>(page));
    ui::test::advance(0.3);
    EXPECT_EQ(first->heard, disappeared);
    EXPECT_EQ(page->heard, appeared);
    first->heard.clear();
    outer->popViewControllerAnimated(true);
    ui::test::advance(0.3);
    EXPECT_EQ(first->heard, appeared);

    // A presentation from the screen is made by the outer stack and comes
    // down to the screen through every container, once.
    first->heard.clear();
    auto modal = std::make_shared<CountingScreen>();
    // Presented without animation, so settling is enough and no transition time has to pass.
    ASSERT_TRUE(first->presentViewController(modal, false));
    ui::test::settle();
    EXPECT_EQ(outer->presentedViewController(), modal);
    EXPECT_EQ(first->heard, disappeared);
    EXPECT_EQ(modal->heard, appeared);
    first->heard.clear();
    // The dismissal is asked of the presented screen itself, though the outer stack holds the
    // presentation.
    ASSERT_TRUE(modal->dismissViewControllerAnimated(false));
    ui::test::settle();
    EXPECT_EQ(first->heard, appeared);
    EXPECT_TRUE(second->heard.empty());

    // Stacks that are dropped leave the tabs.
    first->heard.clear();
    // The dropped stack was the selected one, so its screen disappears and the remaining stack
    // takes its place within this call. The local pointer keeps firstStack alive, which lets its
    // cleared parent be checked.
    tabs->setViewControllers({secondStack});
    EXPECT_EQ(firstStack->parentViewController(), nullptr);
    EXPECT_EQ(tabs->childViewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{secondStack}));
    EXPECT_EQ(first->heard, disappeared);
    EXPECT_EQ(second->heard, appeared);
}

TEST_F(AppTabBarControllerTest, TheCameraAsksASignedOutUserToLogInFirst) {
    auto tabs = build();
    // Made before the tap so that it records the hiding too. The last name it holds at the end
    // tells which request for the bar came last.
    ui::test::NotificationRecorder bar({Tabs::kShowTabBarNotification, Tabs::kHiddenTabBarNotification});
    ASSERT_TRUE(ui::test::tap(*tabs->tabBar()->cameraBut()));
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 480) << "the bar goes first";
    // The selected stack asks; the tabs, its container, present.
    auto loginStack = std::dynamic_pointer_cast<Nav>(tabs->presentedViewController());
    EXPECT_EQ(stackAt(*tabs, 0).parentViewController(), tabs.get());
    ASSERT_TRUE(loginStack);
    EXPECT_EQ(loginStack->type(), Nav::kTypeOwnPan);
    EXPECT_TRUE(loginStack->isNavigationBarHidden());
    auto login = std::dynamic_pointer_cast<PlaceholderScreen>(loginStack->topViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->className(), "LoginViewController");
    EXPECT_EQ(login->values().description(), "goIntoInt = 2, bark = <block>");
    // The login has to finish coming in before its button is tapped.
    ui::test::advance(ui::ViewController::kTransitionDurationSeconds);

    // Only a successful login leads on to the photo stack.
    ASSERT_TRUE(ui::test::tapText("登录"));
    // One transition's time covers the change from login to photos. The photos come in a stack of
    // their own, not pushed onto the login's, and the bar stays hidden throughout.
    ui::test::advance(ui::ViewController::kTransitionDurationSeconds);
    auto photos = std::dynamic_pointer_cast<Nav>(tabs->presentedViewController());
    ASSERT_TRUE(photos);
    EXPECT_NE(photos, loginStack);
    EXPECT_EQ(photos->type(), Nav::kTypeOwnPan);
    EXPECT_TRUE(photos->isNavigationBarHidden());
    EXPECT_EQ(ui::test::visibleScreenName(), "CameraHotelListViewController");
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 480);

    // Leaving the photos brings the home screen and its bar back.
    std::string note;
    ASSERT_TRUE(std::dynamic_pointer_cast<PlaceholderScreen>(photos->topViewController())
                    ->runTestAction("back", {}, &note));
    ui::test::advance(ui::ViewController::kTransitionDurationSeconds);
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 416);
    EXPECT_EQ(bar.names().back(), "showTabBar");
}

TEST_F(AppTabBarControllerTest, LeavingTheLoginShowsNoPhotosAndBringsTheBarBack) {
    auto tabs = build();
    ASSERT_TRUE(ui::test::tap(*tabs->tabBar()->cameraBut()));
    ui::test::advance(ui::ViewController::kTransitionDurationSeconds);
    // Made after the login is up, so the count of 1 covers the way back alone and leaves out
    // whatever the camera tap posted.
    ui::test::NotificationRecorder bar({Tabs::kShowTabBarNotification});
    ASSERT_TRUE(ui::test::tapText("返回"));
    ui::test::advance(ui::ViewController::kTransitionDurationSeconds);
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_EQ(ui::test::visibleScreenName(), "RootViewController");
    EXPECT_EQ(bar.count(Tabs::kShowTabBarNotification), 1u) << "the home screen asks for its bar";
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 416);
}

TEST_F(AppTabBarControllerTest, ASignedInUserGoesStraightToThePhotos) {
    // The login state lives in a shared object, not in the controller. With it set, the camera tap
    // skips the login and one transition leads to the photos, here from tab 3 rather than the
    // first.
    MyLirvoObject::sharedMyLirvoObject()->setLoginBool(true);
    auto tabs = build();
    tabs->setSelectedIndex(3);
    ASSERT_TRUE(ui::test::tap(*tabs->tabBar()->cameraBut()));
    ui::test::advance(ui::ViewController::kTransitionDurationSeconds);
    EXPECT_TRUE(tabs->presentedViewController());
    EXPECT_EQ(ui::test::visibleScreenName(), "CameraHotelListViewController");
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 480);
}

TEST_F(AppTabBarControllerTest, AControllerThatGoesHearsTheBarNotificationsNoMore) {
    std::weak_ptr<Tabs> gone;
    std::weak_ptr<AppTabBar> goneBar;
    {
        auto tabs = build();
        gone = tabs;
        goneBar = tabs->tabBar();
        // The window holds the views added to it, so the view has to come off before the last
        // pointer goes, or the bar would live on.
        tabs->view()->removeFromSuperview();
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(goneBar.expired());
    // Nothing is compared after these posts. An observer left registered would be called for a
    // controller that no longer exists, so the check is that the posts go through.
    core::NotificationCenter::defaultCenter().post(Tabs::kHiddenTabBarNotification);
    core::NotificationCenter::defaultCenter().post(Tabs::kShowTabBarNotification);
    ui::test::settle();
}

// The tabs and the selection wait for the view: a controller given its
// stacks before it is shown builds both with its view.
TEST_F(AppTabBarControllerTest, TabsAreBuiltWithTheView) {
    auto tabs = std::make_shared<Tabs>();
    tabs->setViewControllers({stack(ScreenFactory::shared().create("RootViewController")),
                              stack(ScreenFactory::shared().create("GuideViewController"))});
    // The index is remembered without loading the view. The two checks that follow must come
    // before the first call of view(), because that call loads it.
    tabs->setSelectedIndex(1);
    EXPECT_FALSE(tabs->isViewLoaded());
    EXPECT_FALSE(tabs->tabBar());
    EXPECT_EQ(tabs->view()->frame(), (ui::Rect{0, 46, 320, 414})) << "the application frame less 46";
    EXPECT_EQ(tabs->tabBar()->frame(), (ui::Rect{0, 436, 320, 64}));
    ASSERT_EQ(tabs->tabBar()->tabs().size(), 2u);
    EXPECT_EQ(tabs->tabBar()->selectedTab(), tabs->tabBar()->tabs()[1]);
    EXPECT_EQ(tabs->tabBarView()->contentView(), tabs->viewControllers()[1]->view());
    // Before any show or hide the content is the view's height less the bar's: 414 - 64 = 350.
    EXPECT_EQ(tabs->tabBarView()->contentView()->frame(), (ui::Rect{0, 0, 320, 350}));
}

} // namespace
} // namespace lirvo::testing
