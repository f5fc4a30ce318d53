/*
 * Checks when view controllers load and unload their views and in which order the appearance
 * callbacks reach them, through navigation stacks, hand-forwarding containers and modal
 * presentation. The screens append their callbacks to one shared list, and a test takes that list
 * after each step, so an expectation covers just what happened since the last take. Putting a view
 * into the window is what starts the callbacks. Animated transitions send the will-callbacks at
 * once and the did-callbacks when test time has passed the slide, hence the calls to
 * test::advance.
 */
#include "platform/ui/KitTest.h"

#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/ViewController.h"
#include "uitest/Environment.h"
#include "uitest/Screens.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

// Every appearance callback, in order: "Home willAppear 1".
std::vector<std::string> screenCalls;

// A screen that logs under its own name, so that one list can show how the calls of several
// screens interleave.
class TrackedScreen : public ViewController {
public:
    explicit TrackedScreen(std::string name)
        : m_name(std::move(name)) {}

    void viewDidLoad() override {
        screenCalls.push_back(m_name + " didLoad");
        // The label shows the screen's name, giving the view some content of its own.
        auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
        label->setText(m_name);
        view()->addSubview(label);
    }
    void viewWillAppear(bool animated) override {
        // The base class runs first in each appearance callback, and the entry is added
        // afterwards.
        ViewController::viewWillAppear(animated);
        record("willAppear", animated);
    }
    void viewDidAppear(bool animated) override {
        ViewController::viewDidAppear(animated);
        record("didAppear", animated);
    }
    void viewWillDisappear(bool animated) override {
        ViewController::viewWillDisappear(animated);
        record("willDisappear", animated);
    }
    void viewDidDisappear(bool animated) override {
        ViewController::viewDidDisappear(animated);
        record("didDisappear", animated);
    }
    void viewDidUnload() override { screenCalls.push_back(m_name + " didUnload"); }

private:
    // The trailing 1 or 0 is the animated flag, so a test also sees whether a callback carried the
    // right one.
    void record(const char* what, bool animated) {
        screenCalls.push_back(m_name + " " + what + " " + (animated ? "1" : "0"));
    }

    std::string m_name;
};

// A container that shows one child inside its own view and forwards the
// appearance callbacks by hand, as the app's tab bar controllers do.
class HandForwardingContainer : public TrackedScreen {
public:
    explicit HandForwardingContainer(std::shared_ptr<ViewController> child)
        : TrackedScreen("Tabs")
        , m_child(std::move(child)) {}

    // The base version is not called, so "Tabs didLoad" never shows up in the lists. Asking for
    // the child's view here loads it, which is why "Home didLoad" comes with the container's own
    // loading.
    void viewDidLoad() override { view()->addSubview(m_child->view()); }
    // The container records itself before passing the call on, so "Tabs" stands ahead of its child
    // in the lists. The other three callbacks keep the same order.
    void viewWillAppear(bool animated) override {
        TrackedScreen::viewWillAppear(animated);
        m_child->viewWillAppear(animated);
    }
    void viewDidAppear(bool animated) override {
        TrackedScreen::viewDidAppear(animated);
        m_child->viewDidAppear(animated);
    }
    void viewWillDisappear(bool animated) override {
        TrackedScreen::viewWillDisappear(animated);
        m_child->viewWillDisappear(animated);
    }
    void viewDidDisappear(bool animated) override {
        TrackedScreen::viewDidDisappear(animated);
        m_child->viewDidDisappear(animated);
    }
    // Lets a search for the visible screen step from the container into its child.
    ViewController* visibleChildViewController() const override { return m_child.get(); }

private:
    std::shared_ptr<ViewController> m_child;
};

class ViewControllerTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The list is a global and outlives a single test, so what an earlier test left must be
        // dropped.
        screenCalls.clear();
    }
    // Returns the calls so far and leaves the list empty. Calling it without using the result
    // discards the set-up noise before the step under test.
    std::vector<std::string> takeCalls() { return std::exchange(screenCalls, {}); }
};

TEST_F(ViewControllerTest, TheViewLoadsOnceOnFirstUseAtTheSizeTheSystemGives) {
    auto screen = std::make_shared<TrackedScreen>("Home");
    EXPECT_FALSE(screen->isViewLoaded());
    // Asking for the view is what loads it; the second request below must not load it again.
    EXPECT_EQ(screen->view()->frame(), (Rect{0, 0, 320, 480}));
    screen->view();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Home didLoad"}));
    EXPECT_EQ(screen->view()->viewController(), screen.get());

    test::useSystemVersion("6.1");
    // On 6.1 the view starts below the 20 point status bar, leaving 480 - 20 = 460.
    EXPECT_EQ(std::make_shared<TrackedScreen>("Old")->view()->frame(), (Rect{0, 20, 320, 460}));
}

TEST_F(ViewControllerTest, AViewAddedToAWindowAppearsAndNestedScreensHearOnlyFromTheirContainer) {
    auto child = std::make_shared<TrackedScreen>("Home");
    auto tabs = std::make_shared<HandForwardingContainer>(child);
    // Three levels deep: the navigation stack holds the container, which holds the child.
    auto outer = std::make_shared<NavigationController>(tabs);
    window->addSubview(outer->view());
    // Each callback reaches the child once. It is forwarded by the container, and the window must
    // not also send it directly on finding the child's view in the tree.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Home didLoad", "Tabs willAppear 0", "Home willAppear 0",
                                                     "Tabs didAppear 0", "Home didAppear 0"}));
    EXPECT_TRUE(child->isVisible());

    outer->view()->removeFromSuperview();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Tabs willDisappear 0", "Home willDisappear 0",
                                                     "Tabs didDisappear 0", "Home didDisappear 0"}));
    EXPECT_FALSE(child->isVisible());
}

TEST_F(ViewControllerTest, PushAndPopGiveTheCallbacksInOrderAndTheDidOnesAfterTheSlide) {
    auto home = std::make_shared<TrackedScreen>("Home");
    auto list = std::make_shared<TrackedScreen>("List");
    auto nav = std::make_shared<NavigationController>(home);
    // With the bar hidden the pushed view gets the full 480 points of height checked below.
    nav->setNavigationBarHidden(true);
    window->addSubview(nav->view());
    takeCalls();

    ASSERT_TRUE(nav->pushViewController(list, true));
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(list->navigationController(), nav.get());
    EXPECT_EQ(list->view()->superview(), nav->view().get());
    // The views are swapped at once; only the did-callbacks wait for the slide.
    EXPECT_EQ(home->view()->superview(), nullptr);
    EXPECT_EQ(list->view()->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"List didLoad", "Home willDisappear 1", "List willAppear 1"}));
    // Halfway through nothing more may be sent. The next step brings the total to one and a half
    // durations, safely past the end.
    test::advance(ViewController::kTransitionDurationSeconds / 2);
    EXPECT_TRUE(takeCalls().empty());
    test::advance(ViewController::kTransitionDurationSeconds);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Home didDisappear 1", "List didAppear 1"}));

    // Without animation all four callbacks arrive before the call returns, the will pair ahead of
    // the did pair.
    EXPECT_EQ(nav->popViewControllerAnimated(false), list);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"List willDisappear 0", "Home willAppear 0",
                                                     "List didDisappear 0", "Home didAppear 0"}));
    // A popped screen loses its link to the stack.
    EXPECT_EQ(list->navigationController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root never leaves";
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, ANewTransitionFinishesTheOneStillSliding) {
    auto nav = std::make_shared<NavigationController>(std::make_shared<TrackedScreen>("Home"));
    window->addSubview(nav->view());
    auto list = std::make_shared<TrackedScreen>("List");
    nav->pushViewController(list, true);
    takeCalls();
    nav->pushViewController(std::make_shared<TrackedScreen>("Detail"), true);
    // The second push first completes the running one, so List gets its didAppear before its
    // willDisappear and no screen hears its callbacks out of order.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"Home didDisappear 1", "List didAppear 1", "Detail didLoad",
                                        "List willDisappear 1", "Detail willAppear 1"}));
    test::advance(1);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"List didDisappear 1", "Detail didAppear 1"}));
}

TEST_F(ViewControllerTest, AStackOutOfViewChangesQuietlyAndCatchesUpWhenShown) {
    auto home = std::make_shared<TrackedScreen>("Home");
    auto nav = std::make_shared<NavigationController>(home);
    // The stack is in no window, so even an animated push neither loads the view nor sends a
    // callback.
    nav->pushViewController(std::make_shared<TrackedScreen>("List"), true);
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 1u);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{});
    window->addSubview(nav->view());
    // Only the screen on top at the time of showing is loaded. List came and went without loading.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"Home didLoad", "Home willAppear 0", "Home didAppear 0"}));
}

TEST_F(ViewControllerTest, PopToRootAndSetTheStackSendOnlyToTheLeavingAndTheArrivingTop) {
    auto home = std::make_shared<TrackedScreen>("Home");
    auto nav = std::make_shared<NavigationController>(home);
    window->addSubview(nav->view());
    auto a = std::make_shared<TrackedScreen>("A");
    auto b = std::make_shared<TrackedScreen>("B");
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    takeCalls();
    auto removed = nav->popToRootViewControllerAnimated(false);
    ASSERT_EQ(removed.size(), 2u);
    // The removed screens come in stack order, the lowest first.
    EXPECT_EQ(removed[0], a);
    // A was covered by B and had already disappeared, so it hears nothing when it is removed.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"B willDisappear 0", "Home willAppear 0",
                                                     "B didDisappear 0", "Home didAppear 0"}));
    EXPECT_TRUE(nav->popToRootViewControllerAnimated(false).empty());

    EXPECT_TRUE(nav->setViewControllers({home, a, b}));
    EXPECT_EQ(nav->topViewController(), b);
    // A now lies between the old top and the new one and is again left out; only Home leaves and B
    // arrives.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Home willDisappear 0", "B willAppear 0",
                                                     "Home didDisappear 0", "B didAppear 0"}));
    // Refused changes leave the stack alone: an empty list, a screen listed twice, one already in
    // the stack and a null one. The count of 3 below confirms it.
    EXPECT_FALSE(nav->setViewControllers({}));
    EXPECT_FALSE(nav->setViewControllers({home, home}));
    EXPECT_FALSE(nav->pushViewController(a, false)) << "a screen is pushed once";
    EXPECT_FALSE(nav->pushViewController(nullptr, false));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(ViewControllerTest, AModalScreenOverANavigationStack) {
    auto home = std::make_shared<TrackedScreen>("Home");
    auto nav = std::make_shared<NavigationController>(home);
    window->addSubview(nav->view());
    auto loginRoot = std::make_shared<TrackedScreen>("Login");
    auto loginStack = std::make_shared<NavigationController>(loginRoot);
    takeCalls();

    bool presented = false;
    // Home is asked to present, but the stack around it takes over the role, so the presented and
    // presenting links join the two navigation controllers.
    ASSERT_TRUE(home->presentViewController(loginStack, true, [&] { presented = true; }));
    EXPECT_EQ(nav->presentedViewController(), loginStack) << "the outermost container presents";
    EXPECT_EQ(loginStack->presentingViewController(), nav.get());
    EXPECT_EQ(loginStack->view()->superview(), window.get());
    // The arriving screen hears first here, the reverse of a push, where the leaving one does.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"Login didLoad", "Login willAppear 1", "Home willDisappear 1"}));
    // The completion waits for the end of the transition, like the did-callbacks.
    EXPECT_FALSE(presented);
    test::advance(1);
    EXPECT_TRUE(presented);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Login didAppear 1", "Home didDisappear 1"}));
    EXPECT_EQ(test::visibleScreen(*nav), loginRoot);
    EXPECT_FALSE(home->presentViewController(std::make_shared<TrackedScreen>("Other"), false))
        << "one at a time";

    bool dismissed = false;
    // Dismissing works from a screen inside the presented stack; the request finds its way to the
    // presentation holding that stack. Unanimated, the completion has run by the time the call
    // returns.
    ASSERT_TRUE(loginRoot->dismissViewControllerAnimated(false, [&] { dismissed = true; }));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(loginStack->view()->superview(), nullptr);
    // On the way out the leaving screen hears first, again in pairs of will and did.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Login willDisappear 0", "Home willAppear 0",
                                                     "Login didDisappear 0", "Home didAppear 0"}));
    EXPECT_EQ(test::visibleScreen(*nav), home);
    EXPECT_FALSE(home->dismissViewControllerAnimated(false)) << "nothing left to dismiss";
}

TEST_F(ViewControllerTest, AFormSheetIsACentredSheetOnATabletAndTheWholeScreenOnAPhone) {
    struct Case {
        const char* name;
        UserInterfaceIdiom idiom;
        Size screen;
        ModalPresentationStyle style;
        Rect frame;
    };
    // A form sheet on a tablet is 540 by 620 and centred: on 768 by 1024 the origin is (768 - 540)
    // / 2 = 114 and (1024 - 620) / 2 = 202; on its side it is 242 and 74. A screen smaller than
    // the sheet limits it to the screen's own size.
    const Case cases[] = {
        {"phone, form sheet",
         UserInterfaceIdiom::Phone,
         {320, 480},
         ModalPresentationStyle::FormSheet,
         {0, 0, 320, 480}},
        {"tablet, full screen",
         UserInterfaceIdiom::Pad,
         {768, 1024},
         ModalPresentationStyle::FullScreen,
         {0, 0, 768, 1024}},
        {"tablet upright, form sheet",
         UserInterfaceIdiom::Pad,
         {768, 1024},
         ModalPresentationStyle::FormSheet,
         {114, 202, 540, 620}},
        {"tablet on its side, form sheet",
         UserInterfaceIdiom::Pad,
         {1024, 768},
         ModalPresentationStyle::FormSheet,
         {242, 74, 540, 620}},
        {"tablet smaller than the sheet",
         UserInterfaceIdiom::Pad,
         {320, 480},
         ModalPresentationStyle::FormSheet,
         {0, 0, 320, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset kit, so the window made earlier is replaced, and the idiom
        // and screen size are set before any screen's view is loaded.
        test::resetKit();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        Device::currentDevice().setUserInterfaceIdiom(c.idiom);
        ui::Screen::mainScreen().configure(c.screen);
        auto home = std::make_shared<TrackedScreen>("Home");
        window->addSubview(home->view());
        auto sheet = std::make_shared<TrackedScreen>("Sheet");
        // Full screen is the style a screen has until it is given another.
        EXPECT_EQ(sheet->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
        sheet->setModalPresentationStyle(c.style);

        ASSERT_TRUE(home->presentViewController(sheet, true));
        EXPECT_EQ(sheet->view()->frame(), c.frame) << sheet->view()->frame().description();
        EXPECT_EQ(sheet->view()->superview(), window.get());
        // The presentation is animated, so the sheet counts as visible only after the transition
        // has run.
        test::advance(1);
        EXPECT_TRUE(sheet->isVisible());
        ASSERT_TRUE(sheet->dismissViewControllerAnimated(false));
        EXPECT_EQ(sheet->view()->superview(), nullptr);
    }
}

TEST_F(ViewControllerTest, PresentingFromAScreenOffTheWindowIsRefused) {
    auto screen = std::make_shared<TrackedScreen>("Home");
    bool ran = false;
    // The screen's view is in no window. The refusal must leave no trace: no completion run and no
    // presented screen recorded.
    EXPECT_FALSE(
        screen->presentViewController(std::make_shared<TrackedScreen>("Modal"), false, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, VisibleScreenFollowsPresentedStacksAndContainers) {
    auto home = std::make_shared<TrackedScreen>("Home");
    auto tabStack = std::make_shared<NavigationController>(home);
    auto tabs = std::make_shared<HandForwardingContainer>(tabStack);
    auto outer = std::make_shared<NavigationController>(tabs);
    window->addSubview(outer->view());
    EXPECT_EQ(test::rootScreen(), outer);
    EXPECT_EQ(test::visibleScreenName(), "TrackedScreen");
    // The search goes from the outer stack to the container, through its visible child to the
    // inner stack, and ends at that stack's top screen.
    EXPECT_EQ(test::visibleScreen(), home);

    auto camera = std::make_shared<TrackedScreen>("Camera");
    // Presented from the innermost stack, itself inside a container. The search must follow the
    // presentation and then go into the presented stack to its top.
    ASSERT_TRUE(tabStack->presentViewController(std::make_shared<NavigationController>(camera), false));
    EXPECT_EQ(test::visibleScreen(), camera);
}

TEST_F(ViewControllerTest, BeforeSystemSixAMemoryWarningUnloadsViewsOffTheScreen) {
    test::useSystemVersion("5.1");
    auto shown = std::make_shared<TrackedScreen>("Shown");
    auto hidden = std::make_shared<TrackedScreen>("Hidden");
    window->addSubview(shown->view());
    // Loads the view without putting it in the window, which makes it the one to unload.
    hidden->view();
    takeCalls();
    test::memoryWarning();
    EXPECT_TRUE(shown->isViewLoaded());
    EXPECT_FALSE(hidden->isViewLoaded());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Hidden didUnload"}));
    // An unloaded view comes back on next use, so didLoad may run more than once in a screen's
    // life.
    hidden->view();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Hidden didLoad"}));

    // Hidden has its view again from the step above, so the same warning can show that it is now
    // kept.
    test::useSystemVersion("7.0");
    test::memoryWarning();
    EXPECT_TRUE(hidden->isViewLoaded()) << "from system 6 views are kept";
}

TEST_F(ViewControllerTest, TheNavigationBarShowsTheTitleUnlessHidden) {
    auto home = std::make_shared<TrackedScreen>("Home");
    home->setTitle("酒店搜索");
    // The title set on the screen reaches its navigation item, from which the bar's text comes.
    EXPECT_EQ(home->navigationItem().title(), "酒店搜索");
    auto nav = std::make_shared<NavigationController>(home);
    window->addSubview(nav->view());
    EXPECT_EQ(nav->navigationBar().frame(), (Rect{0, 20, 320, 44}));
    // The bar begins under the 20 point status bar and is 44 high, so the content starts at 64 and
    // keeps 480 - 64 = 416.
    EXPECT_EQ(home->view()->frame(), (Rect{0, 64, 320, 416}));
    EXPECT_EQ(nav->navigationBar().shownTexts(), std::vector<std::string>{"酒店搜索"});
    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(nav->navigationBar().isHidden());
    // Hiding the bar gives its room back to the screen at once, without a separate layout call.
    EXPECT_EQ(home->view()->frame(), (Rect{0, 0, 320, 480}));
}

TEST_F(ViewControllerTest, ANavigationItemKeepsCustomViewsAndItsActionOnlyWhileTheTargetLives) {
    auto screen = std::make_shared<TrackedScreen>("Home");
    auto button = View::create({0, 0, 44, 44});
    auto item = BarButtonItem::withCustomView(button);
    int taps = 0;
    // The number is never read; the object only stands for an owner whose lifetime decides whether
    // the action still runs.
    auto target = std::make_shared<int>(0);
    item->setTarget(target, "back:", [&](BarButtonItem&) { ++taps; });
    screen->navigationItem().setLeftBarButtonItem(item);
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem()->customView(), button);
    EXPECT_TRUE(item->sendAction());
    // This drops the last strong reference. The item must not keep its target alive, so the next
    // send reports false and taps stays at 1.
    target.reset();
    EXPECT_FALSE(item->sendAction());
    EXPECT_EQ(taps, 1);
}

} // namespace
