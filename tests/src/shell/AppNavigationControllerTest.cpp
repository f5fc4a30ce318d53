/*
 * Drives an AppNavigationController inside a test window and checks how drags, the back button and
 * cut-backs change its stack of screens, the screenshots kept for the screens beneath, the booking
 * counter and the notifications it posts. Touches are made by hand and time is moved on with
 * ui::test::advance, so a test can look between the start of a slide and its end, when the view
 * already stands at its target but the stack has not changed yet. Loops that build a stack for
 * each row take its view out of the window afterwards, so the next row starts without it.
 */
#include "ShellTestSupport.h"

#include "shell/AppNavigationController.h"
#include "shell/NavigationButtonAnimate.h"
#include "shell/PlaceholderScreen.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Touches.h"

#include <algorithm>

namespace lirvo::testing {
namespace {

using State = ui::GestureRecognizerState;
using Nav = AppNavigationController;

const std::vector<std::string> kPanNotifications = {
    Nav::kHandlePanFromNotification, Nav::kHandlePanFromEndNotification, Nav::kTouchBackNotification};

// Stacks of placeholder screens in a window of a 320-point phone.
class AppNavigationControllerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }

    static std::shared_ptr<ui::ViewController> screen(const std::string& name) {
        return ScreenFactory::shared().create(name);
    }

    // A stack of these screens, each above the root pushed the way screens
    // push (a screenshot each), with the slides over.
    std::shared_ptr<Nav> stackOf(const std::vector<std::string>& names, int type = Nav::kTypeOwnPan) {
        auto nav = std::make_shared<Nav>(screen(names.front()));
        nav->setNavigationBarHidden(true);
        nav->setAppNavType(type);
        window->addSubview(nav->view());
        // The root goes in through the constructor and brings no screenshot, so a stack of n names
        // ends with n - 1 of them. Time is moved on after each push so that the next one does not
        // meet a running slide.
        for (std::size_t i = 1; i < names.size(); ++i) {
            nav->pushViewController(screen(names[i]));
            ui::test::advance(Nav::kSlideSeconds);
        }
        return nav;
    }

    static std::vector<std::string> names(const Nav& nav) {
        std::vector<std::string> out;
        for (const auto& c : nav.viewControllers())
            out.push_back(c->className());
        return out;
    }

    // How far the whole stack has been moved to the right: 0 at rest, 320 when it has left the
    // screen.
    static double x(Nav& nav) { return nav.view()->frame().origin.x; }

    // The position of a view among the window's subviews; -1 when absent.
    int placeInWindow(const ui::View* view) const {
        // Later subviews lie in front, so a view whose place is one less than another's lies
        // directly behind it; the backdrop checks rely on that.
        const auto& all = window->subviews();
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& v) { return v.get() == view; });
        return it == all.end() ? -1 : static_cast<int>(it - all.begin());
    }

    std::shared_ptr<ui::Window> window;
};

TEST_F(AppNavigationControllerTest, ADragReleasedPastAThirdPopsAndShorterOnesReturn) {
    struct Row {
        const char* name;
        const char* top;
        double releasedAt;
        bool pops;
        std::size_t touchBacks;
    };
    // 320 / 3 is 106.67, so 107 and 106 are the whole points on either side of the limit.
    // touchBack is expected only where the location search is really leaving.
    const Row rows[] = {
        {"at 107 (past 320 / 3) the top screen goes", "HotelDetailViewController", 107, true, 0},
        {"at 106 it comes back", "HotelDetailViewController", 106, false, 0},
        {"the location search hears touchBack before it goes", "LactionAndHotelNameViewController", 107, true,
         1},
        {"a location search that comes back hears nothing", "LactionAndHotelNameViewController", 106, false,
         0},
        {"a leftward drag comes back", "HotelDetailViewController", -80, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto nav = stackOf({"RootViewController", row.top});
        // Made after the stack and anew for each row, so the counts below belong to this row's
        // drag alone.
        ui::test::NotificationRecorder seen(kPanNotifications);
        ui::PanGestureRecognizer& pan = *nav->panGestureRecognizer();
        ASSERT_TRUE(ui::test::fire(pan, State::Began));
        ui::test::fire(pan, State::Changed, {row.releasedAt, 0});
        // The leftward row skips this part: -80 is below the start distance, so it has no moving
        // screen to check.
        if (row.releasedAt > Nav::kDragStartDistance) {
            // The screen follows the finger over a backdrop below it.
            EXPECT_TRUE(nav->isMoving());
            EXPECT_EQ(x(*nav), row.releasedAt);
            ASSERT_TRUE(nav->backView());
            EXPECT_EQ(placeInWindow(nav->backView().get()) + 1, placeInWindow(nav->view().get()));
        }
        ui::test::fire(pan, State::Ended, {row.releasedAt, 0});
        EXPECT_EQ(x(*nav), row.pops ? 320 : 0); // the slide's end shows at once
        EXPECT_EQ(nav->viewControllers().size(), 2u) << "nothing leaves before the slide ends";
        ui::test::advance(Nav::kSlideSeconds);
        EXPECT_EQ(nav->viewControllers().size(), row.pops ? 1u : 2u);
        EXPECT_EQ(x(*nav), 0);
        EXPECT_FALSE(nav->isMoving());
        // A popped screen takes its screenshot along; one that comes back needs it for the next
        // drag.
        EXPECT_EQ(nav->showImageList().size(), row.pops ? 0u : 1u);
        if (row.pops) {
            EXPECT_FALSE(nav->backView());
        }
        EXPECT_EQ(seen.count(Nav::kTouchBackNotification), row.touchBacks);
        // On a deep stack nothing goes to the side menu.
        EXPECT_EQ(seen.count(Nav::kHandlePanFromNotification), 0u);
        EXPECT_EQ(seen.count(Nav::kHandlePanFromEndNotification), 0u);
        nav->view()->removeFromSuperview();
    }
}

TEST_F(AppNavigationControllerTest, TenPointsOrLessMoveNothingAndReturn) {
    auto nav = stackOf({"RootViewController", "LactionAndHotelNameViewController"});
    ui::test::NotificationRecorder seen(kPanNotifications);
    ui::PanGestureRecognizer& pan = *nav->panGestureRecognizer();
    ui::test::fire(pan, State::Began);
    ui::test::fire(pan, State::Changed, {10, 0});
    ui::test::fire(pan, State::Changed, {4, 0});
    EXPECT_FALSE(nav->isMoving());
    EXPECT_FALSE(nav->backView());
    EXPECT_EQ(x(*nav), 0);
    // Empties the log of what the push left, so the single entry below is the slide of the
    // release.
    ui::ViewAnimation::clearLog();
    ui::test::fire(pan, State::Ended, {10, 0});
    // Released, it runs the return slide.
    ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
    EXPECT_EQ(ui::ViewAnimation::log()[0].duration, Nav::kSlideSeconds);
    EXPECT_TRUE(ui::ViewAnimation::log()[0].changed(nav->view().get(), "frame"));
    ui::test::advance(Nav::kSlideSeconds);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(seen.names().empty());
}

// The backdrop's picture grows from 0.95 to 1 and its black mask fades from
// 0.4 to 0 as the screen moves from 0 to 320.
TEST_F(AppNavigationControllerTest, MovingTheScreenScalesAndBrightensTheBackdrop) {
    auto nav = stackOf({"RootViewController", "HotelDetailViewController"});
    ui::PanGestureRecognizer& pan = *nav->panGestureRecognizer();
    ui::test::fire(pan, State::Began);
    // 50 points are past the start distance, which makes the backdrop; moveViewWithX below then
    // has a picture and a mask to change.
    ui::test::fire(pan, State::Changed, {50, 0});
    auto picture = nav->lastScreenShotView();
    auto mask = nav->blackMask();
    ASSERT_TRUE(picture && mask);
    EXPECT_EQ(picture->image(), nav->showImageList().back());
    EXPECT_EQ(picture->superview(), nav->backView().get());
    EXPECT_EQ(nav->backView()->subviews().back(), mask) << "the mask lies over the picture";
    struct Row {
        float x;
        double shownAt;
        float scale;
        float alpha;
    };
    // Between the ends, scale is 0.95 + x / 6400 and alpha is 0.4 - x / 800: 160 gives 0.975 and
    // 0.2, 107 gives 0.96671875 and 0.26625. Values outside 0 to 320 are held at the nearer end,
    // so -5 acts as 0 and 400 as 320.
    const Row rows[] = {
        {-5, 0, 0.95f, 0.4f}, {0, 0, 0.95f, 0.4f}, {160, 160, 0.975f, 0.2f},
        {320, 320, 1.0f, 0},  {400, 320, 1.0f, 0}, {107, 107, 0.96671875f, 0.26625f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        nav->moveViewWithX(row.x);
        EXPECT_EQ(x(*nav), row.shownAt);
        EXPECT_EQ(nav->view()->frame().origin.y, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(picture->transform().a), row.scale);
        EXPECT_FLOAT_EQ(static_cast<float>(picture->transform().d), row.scale);
        // A fixed margin, because alpha reaches 0, where a tolerance relative to the value would
        // shrink to almost nothing.
        EXPECT_NEAR(mask->alpha(), row.alpha, 1e-6);
    }
}

TEST_F(AppNavigationControllerTest, ARightwardPanAtTheRootGoesToTheSideMenu) {
    struct Row {
        const char* name;
        double to;
        std::vector<std::string> posted;
        std::vector<std::string> texts;
    };
    // The pan to 90 is made in 3 steps, so the changes stand at 30, 60 and 90. The distance
    // travels as text with six decimals, and the text has to match exactly.
    const Row rows[] = {
        {"rightward: each change, then the end",
         90,
         {"HandlePanFrom", "HandlePanFrom", "HandlePanFrom", "HandlePanFromEnd"},
         {"30.000000", "60.000000", "90.000000"}},
        {"leftward: nothing", -90, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto nav = stackOf({"RootViewController"});
        ui::test::NotificationRecorder seen(kPanNotifications);
        ASSERT_TRUE(ui::test::pan(*nav->panGestureRecognizer(), {row.to, 0}, 3));
        EXPECT_EQ(seen.names(), row.posted);
        std::vector<std::string> texts;
        for (const auto& n : seen.notifications()) {
            if (n.name == Nav::kHandlePanFromNotification)
                texts.push_back(n.userInfo.asString());
        }
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(x(*nav), 0);
        nav->view()->removeFromSuperview();
    }
}

// The favourites forward their own recognizer's events as "AppNav3"; setting
// type 3 again each time the list shows does not double them.
TEST_F(AppNavigationControllerTest, ForwardedPansAreHandledOnceByTheirOwnStack) {
    auto nav = stackOf({"MyStoreViewController"}, Nav::kTypeOwnPan);
    EXPECT_EQ(nav->view()->gestureRecognizers().size(), 1u);
    nav->setAppNavType(Nav::kTypeOwnPan);
    EXPECT_EQ(nav->view()->gestureRecognizers().size(), 1u) << "a second type 2 replaces the recognizer";
    // Leaving type 2 takes the stack's own recognizer off; under type 3 the pans arrive through
    // postAppNav3 instead.
    nav->setAppNavType(Nav::kTypeForwardedPan);
    nav->setAppNavType(Nav::kTypeForwardedPan);
    EXPECT_TRUE(nav->view()->gestureRecognizers().empty());
    EXPECT_FALSE(nav->panGestureRecognizer());

    // Gives a view what a screen with its own drag would have: a recognizer whose action passes
    // itself to postAppNav3. It is returned so that the test can pan it.
    auto forwarding = [](ui::View& on) {
        auto pan = std::make_shared<ui::PanGestureRecognizer>();
        pan->addAction("handlePan:", [](ui::GestureRecognizer& r) {
            Nav::postAppNav3(static_cast<ui::PanGestureRecognizer&>(r));
        });
        on.addGestureRecognizer(pan);
        return pan;
    };
    auto favourites = forwarding(*nav->topViewController()->view());
    ui::test::NotificationRecorder seen(kPanNotifications);
    // Two steps give two changes and one end. A second registration from setting type 3 twice
    // would have doubled the names.
    ASSERT_TRUE(ui::test::pan(*favourites, {60, 0}, 2));
    EXPECT_EQ(seen.names(), (std::vector<std::string>{"HandlePanFrom", "HandlePanFrom", "HandlePanFromEnd"}));

    // A recognizer outside this stack's view is none of its business.
    seen.clear();
    auto stranger = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 100});
    window->addSubview(stranger);
    auto elsewhere = forwarding(*stranger);
    ASSERT_TRUE(ui::test::pan(*elsewhere, {60, 0}, 2));
    EXPECT_TRUE(seen.names().empty());

    // Deep, a forwarded drag takes the top screen away like an own one.
    nav->pushViewController(screen("HotelDetailViewController"));
    ui::test::advance(Nav::kSlideSeconds);
    auto onDetail = forwarding(*nav->topViewController()->view());
    // 200 is past the limit of 320 / 3. On a deep stack this pops instead of telling the side
    // menu, so the recorder stays empty.
    ASSERT_TRUE(ui::test::pan(*onDetail, {200, 0}, 2));
    ui::test::advance(Nav::kSlideSeconds);
    EXPECT_EQ(names(*nav), (std::vector<std::string>{"MyStoreViewController"}));
    EXPECT_TRUE(seen.names().empty());

    // Back on type 2 the forwarded events are ignored.
    nav->setAppNavType(Nav::kTypeOwnPan);
    // The favourites' recognizer still posts its events; it is the stack that has stopped
    // listening.
    ASSERT_TRUE(ui::test::pan(*favourites, {60, 0}, 2));
    EXPECT_TRUE(seen.names().empty());
}

// Pages on the outer stack get no drag; handed one, its handler pops at once
// past 10 points and tells neither the location search nor the side menu.
TEST_F(AppNavigationControllerTest, TheOuterStacksOwnDragPopsAtOncePastTenPoints) {
    for (double to : {11.0, 10.0}) {
        SCOPED_TRACE(to);
        auto nav = stackOf({"RootViewController", "LactionAndHotelNameViewController"}, Nav::kTypeOuter);
        EXPECT_TRUE(nav->view()->gestureRecognizers().empty());
        auto pan = std::make_shared<ui::PanGestureRecognizer>();
        // kTypeOuter installs no recognizer, so the handler is attached by hand to reach its code
        // at all.
        pan->addTarget(nav, &Nav::handelPan, "handelPan:");
        nav->view()->addGestureRecognizer(pan);
        ui::test::NotificationRecorder seen(kPanNotifications);
        ASSERT_TRUE(ui::test::pan(*pan, {to, 0}));
        // Checked before time moves on: the pop at 11 waits for no slide. 10 is the limit itself
        // and leaves the stack alone.
        EXPECT_EQ(nav->viewControllers().size(), to > 10 ? 1u : 2u);
        ui::test::advance(Nav::kSlideSeconds);
        EXPECT_EQ(nav->viewControllers().size(), to > 10 ? 1u : 2u);
        EXPECT_EQ(x(*nav), 0);
        EXPECT_FALSE(nav->isMoving());
        EXPECT_TRUE(seen.names().empty());
        nav->view()->removeFromSuperview();
    }
}

TEST_F(AppNavigationControllerTest, TheBookingCounterFollowsTheScreensThatLeave) {
    struct Row {
        const char* leaving;
        int before;
        int after;
        bool byDrag;
    };
    // The numbers are the counter before and after. AssureForm2ViewController takes off 4 where
    // there are that many (7 to 3, 4 to 0) and leaves 3 alone; AssureForm1ViewController brings 7
    // to 5 and leaves 1 alone; OrderFormViewController ends at 0 from 0, 1 and 3. The last two
    // screens leave the counter as it is.
    const Row rows[] = {
        {"OrderFormViewController", 0, 0, false},   {"OrderFormViewController", 3, 0, false},
        {"OrderFormViewController", 1, 0, true},    {"AssureForm2ViewController", 3, 3, false},
        {"AssureForm2ViewController", 7, 3, false}, {"AssureForm2ViewController", 4, 0, true},
        {"AssureForm1ViewController", 7, 5, false}, {"AssureForm1ViewController", 1, 1, false},
        {"HotelDetailViewController", 7, 7, false}, {"OrderViewController", 3, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.leaving) + " at " + std::to_string(row.before));
        auto nav = stackOf({"HotelDetailViewController", row.leaving});
        nav->addNavCount(row.before);
        // A drag pops when its slide ends, the unanimated call pops at once; both ways have to
        // adjust the counter.
        if (row.byDrag) {
            ui::test::pan(*nav->panGestureRecognizer(), {200, 0});
            ui::test::advance(Nav::kSlideSeconds);
        } else {
            EXPECT_EQ(nav->popViewControllerAnimated(false)->className(), row.leaving);
        }
        EXPECT_EQ(nav->viewControllers().size(), 1u);
        EXPECT_EQ(nav->getIndexCount(), row.after);
        nav->view()->removeFromSuperview();
    }

    // Nothing leaves the root: nothing changes.
    auto single = stackOf({"OrderFormViewController"});
    single->addNavCount(3);
    // With one screen there is nothing to pop: the call answers null and the 3 stays, though this
    // screen would clear it when leaving a deeper stack.
    EXPECT_FALSE(single->popViewControllerAnimated(false));
    EXPECT_EQ(single->getIndexCount(), 3);
    // The screens' own steps are unbounded; the marker is replaced.
    single->subNavCount(5);
    EXPECT_EQ(single->getIndexCount(), -2);
    single->addInfoType(1);
    single->addInfoType(1);
    EXPECT_EQ(single->getInfoType(), 1);
}

TEST_F(AppNavigationControllerTest, CuttingBackKeepsTheFirstScreensAndTheirScreenshots) {
    const std::vector<std::string> six = {"RootViewController",        "HotelDetailViewController",
                                          "OrderFormViewController",   "AssureForm2ViewController",
                                          "AssureForm1ViewController", "OrderViewController"};
    auto nav = stackOf(six);
    ASSERT_EQ(nav->showImageList().size(), 5u);
    // Kept as a pointer to compare identity later: the screenshot that remains must be the first
    // one, not just any one.
    const ui::ImagePtr first = nav->showImageList()[0];
    // Keep 2, leave from index 5: the three screens between go at once, while OrderViewController
    // stays on top until the slide has ended. The screenshots shrink in step, from 5 to 2 for
    // three screens and then to 1 for two.
    ASSERT_TRUE(nav->popOneViewController(2, 5));
    EXPECT_EQ(names(*nav), (std::vector<std::string>{"RootViewController", "HotelDetailViewController",
                                                     "OrderViewController"}));
    EXPECT_EQ(nav->showImageList().size(), 2u);
    ui::test::advance(Nav::kSlideSeconds);
    EXPECT_EQ(names(*nav), (std::vector<std::string>{"RootViewController", "HotelDetailViewController"}));
    ASSERT_EQ(nav->showImageList().size(), 1u);
    EXPECT_EQ(nav->showImageList()[0], first);
    EXPECT_EQ(x(*nav), 0);

    // Counts from other screens that do not fit the stack change nothing.
    struct Row {
        int keep;
        int index;
    };
    // The stack's indexes run from 0 to 5. 6, 8 and -1 name no screen, keeping 0 or -1 would leave
    // none, and with 4, 3 the screen at index 3 is itself among the 4 to keep.
    const Row misfits[] = {{2, 6}, {7, 8}, {0, 3}, {-1, 4}, {4, 3}, {2, -1}};
    for (const Row& row : misfits) {
        SCOPED_TRACE(std::to_string(row.keep) + ", " + std::to_string(row.index));
        auto whole = stackOf(six);
        EXPECT_FALSE(whole->popOneViewController(row.keep, row.index));
        ui::test::advance(Nav::kSlideSeconds);
        EXPECT_EQ(names(*whole), six);
        EXPECT_EQ(whole->showImageList().size(), 5u);
        whole->view()->removeFromSuperview();
    }
}

TEST_F(AppNavigationControllerTest, TheBackButtonsPopSlidesOverTheBackdropOnTabStacksOnly) {
    for (int type : {Nav::kTypeOwnPan, Nav::kTypeOuter}) {
        SCOPED_TRACE(type);
        auto nav =
            stackOf({"RootViewController", "HotelDetailViewController", "OrderFormViewController"}, type);
        // Taken before the pop, because the pop drops the last screenshot; the backdrop has to
        // show exactly this picture.
        const ui::ImagePtr beneath = nav->showImageList().back();
        nav->popViewController();
        EXPECT_EQ(x(*nav), 320);
        if (type == Nav::kTypeOwnPan) {
            ASSERT_TRUE(nav->lastScreenShotView());
            EXPECT_EQ(nav->lastScreenShotView()->image(), beneath);
            EXPECT_EQ(placeInWindow(nav->backView().get()) + 1, placeInWindow(nav->view().get()));
        } else {
            EXPECT_FALSE(nav->backView());
        }
        ui::test::advance(Nav::kSlideSeconds);
        EXPECT_EQ(names(*nav), (std::vector<std::string>{"RootViewController", "HotelDetailViewController"}));
        EXPECT_EQ(nav->showImageList().size(), 1u);
        EXPECT_EQ(x(*nav), 0);
        EXPECT_FALSE(nav->backView());
        nav->view()->removeFromSuperview();
    }
}

TEST_F(AppNavigationControllerTest, PopToRootDropsTheScreenshotsSoTheNextDragShowsTheRightOne) {
    auto nav = stackOf({"RootViewController", "HotelDetailViewController", "OrderFormViewController"});
    EXPECT_EQ(nav->popToRootViewControllerAnimated(true).size(), 2u);
    ui::test::advance(Nav::kSlideSeconds);
    // Without this, the two old pictures would stay in front of the calendar's, and the list would
    // no longer match the one screen above the root.
    EXPECT_TRUE(nav->showImageList().empty());
    nav->pushViewController(screen("CalendarViewController"));
    ui::test::advance(Nav::kSlideSeconds);
    ASSERT_EQ(nav->showImageList().size(), 1u);
    ui::test::fire(*nav->panGestureRecognizer(), State::Began);
    ui::test::fire(*nav->panGestureRecognizer(), State::Changed, {40, 0});
    ASSERT_TRUE(nav->lastScreenShotView());
    EXPECT_EQ(nav->lastScreenShotView()->image(), nav->showImageList()[0]);
}

TEST_F(AppNavigationControllerTest, TheScreenshotIsTheViewAtTheScreensScale) {
    auto nav = stackOf({"RootViewController"});
    ui::ImagePtr picture = nav->captureImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), nav->view()->bounds().size);
    EXPECT_EQ(picture->scale(), ui::Screen::mainScreen().scale());
    // A push that the stack refuses keeps no screenshot.
    auto again = nav->topViewController();
    nav->pushViewController(again);
    EXPECT_TRUE(nav->showImageList().empty());
}

TEST_F(AppNavigationControllerTest, LeftBarButtonsSlideInAndOut) {
    struct Row {
        void (*run)(ui::ViewController&);
        const char* animation;
        double tx;
        double alpha;
    };
    // Appearing ends in place and visible. Disappearing ends invisible and 60 points off, to the
    // right for viewDisappearFromLeft and to the left for viewDisappearFromRight.
    const Row rows[] = {
        {navigationButtonAnimate::viewAppearFromLeft, "viewAppearFromLeft", 0, 1},
        {navigationButtonAnimate::viewAppearFromRight, "viewAppearFromRight", 0, 1},
        {navigationButtonAnimate::viewDisappearFromLeft, "viewDisappearFromLeft", 60, 0},
        {navigationButtonAnimate::viewDisappearFromRight, "viewDisappearFromRight", -60, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.animation);
        ui::ViewController screen;
        auto item = std::make_shared<ui::BarButtonItem>();
        item->setCustomView(std::make_shared<ui::View>(ui::Rect{0, 0, 44, 44}));
        screen.navigationItem().setLeftBarButtonItem(item);
        ui::ViewAnimation::clearLog();
        row.run(screen);
        ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
        EXPECT_EQ(ui::ViewAnimation::log()[0].name, row.animation);
        EXPECT_EQ(ui::ViewAnimation::log()[0].duration, 0.3);
        // Read without moving time on: the end values show as soon as the animation has been
        // started.
        EXPECT_EQ(item->customView()->transform().tx, row.tx);
        EXPECT_EQ(item->customView()->alpha(), row.alpha);
    }
    // A screen without a left button is left alone.
    ui::ViewController bare;
    ui::ViewAnimation::clearLog();
    navigationButtonAnimate::viewAppearFromRight(bare);
    EXPECT_TRUE(ui::ViewAnimation::log().empty());
}

// A stack that goes while its slide or its observer is pending is never
// called back.
TEST_F(AppNavigationControllerTest, AStackThatGoesHearsNothingMore) {
    std::weak_ptr<Nav> gone;
    {
        auto nav = stackOf({"RootViewController", "HotelDetailViewController"});
        // Going to type 3 and back makes the stack start and stop listening for forwarded pans, so
        // a leftover registration would meet the stray pan below.
        nav->setAppNavType(Nav::kTypeForwardedPan);
        nav->setAppNavType(Nav::kTypeOwnPan);
        // Past the limit, so a slide that would end in a pop is under way when the stack goes.
        ui::test::pan(*nav->panGestureRecognizer(), {200, 0});
        nav->view()->removeFromSuperview();
        gone = nav;
    }
    // Checked before time moves on: neither the running slide nor the window may keep the stack
    // alive.
    EXPECT_TRUE(gone.expired());
    ui::test::NotificationRecorder seen(kPanNotifications);
    ui::test::advance(Nav::kSlideSeconds);
    ui::PanGestureRecognizer stray;
    Nav::postAppNav3(stray);
    EXPECT_TRUE(seen.names().empty());
    EXPECT_TRUE(window->subviews().empty()) << "the backdrop went with its stack";
}

} // namespace
} // namespace lirvo::testing
