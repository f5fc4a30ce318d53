#include "platform/ui/KitTest.h"

#include "core/Log.h"
#include "ui/DelayedPerform.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "uitest/Environment.h"
#include "uitest/Screens.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

// Every appearance callback, in order: "Home willAppear 1".
std::vector<std::string> calls;

class ContainerScreen : public ViewController {
public:
    explicit ContainerScreen(std::string name)
        : m_name(std::move(name)) {}

    void viewWillAppear(bool animated) override {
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
    void willMoveToParentViewController(ViewController* parent) override {
        calls.push_back(m_name + (parent ? " joins" : " leaves"));
    }

private:
    void record(const char* what, bool animated) {
        calls.push_back(m_name + " " + what + " " + (animated ? "1" : "0"));
    }

    std::string m_name;
};

// A tab container as the app builds one: it registers the stack it shows as
// its child, holds the stack's view in its own and forwards its appearance
// callbacks by hand.
class Tabs : public ContainerScreen {
public:
    Tabs()
        : ContainerScreen("Tabs") {}

    void show(std::shared_ptr<ViewController> stack) {
        addChildViewController(stack);
        m_shown = std::move(stack);
        view()->addSubview(m_shown->view());
    }
    void viewWillAppear(bool animated) override {
        ContainerScreen::viewWillAppear(animated);
        m_shown->viewWillAppear(animated);
    }
    void viewDidAppear(bool animated) override {
        ContainerScreen::viewDidAppear(animated);
        m_shown->viewDidAppear(animated);
    }
    void viewWillDisappear(bool animated) override {
        ContainerScreen::viewWillDisappear(animated);
        m_shown->viewWillDisappear(animated);
    }
    void viewDidDisappear(bool animated) override {
        ContainerScreen::viewDidDisappear(animated);
        m_shown->viewDidDisappear(animated);
    }
    ViewController* visibleChildViewController() const override { return m_shown.get(); }

private:
    std::shared_ptr<ViewController> m_shown;
};

class ContainerTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        calls.clear();
    }
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }
};

TEST_F(ContainerTest, AContainerIsItsChildsParentAndAppearanceFollowsThePlatform) {
    auto home = std::make_shared<ContainerScreen>("Home");
    auto stack = std::make_shared<NavigationController>(home);
    auto tabs = std::make_shared<Tabs>();
    tabs->show(stack);
    auto outer = std::make_shared<NavigationController>(tabs);
    EXPECT_EQ(stack->parentViewController(), tabs.get());
    EXPECT_EQ(tabs->childViewControllers(), std::vector<std::shared_ptr<ViewController>>{stack});
    EXPECT_EQ(home->navigationController(), stack.get());
    EXPECT_EQ(tabs->navigationController(), outer.get());
    EXPECT_EQ(outer->childViewControllers(), std::vector<std::shared_ptr<ViewController>>{tabs});
    EXPECT_TRUE(takeCalls().empty()) << "a navigation controller registers its stack quietly";

    // The launch adds the outer stack to a window that shows only later:
    // the screens hear they appear when their view is added, once each.
    auto appWindow = std::make_shared<Window>();
    appWindow->addSubview(outer->view());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Tabs willAppear 0", "Home willAppear 0",
                                                     "Tabs didAppear 0", "Home didAppear 0"}));
    appWindow->makeKeyAndVisible();
    EXPECT_TRUE(takeCalls().empty()) << "showing the window sends nothing more";
    EXPECT_EQ(test::visibleScreen(), home);

    // A screen deep inside presents from the outermost container, which
    // hears it disappear and forwards that down.
    auto login = std::make_shared<ContainerScreen>("Login");
    ASSERT_TRUE(home->presentViewController(login, false));
    EXPECT_EQ(outer->presentedViewController(), login);
    EXPECT_EQ(login->presentingViewController(), outer.get());
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"Login willAppear 0", "Tabs willDisappear 0", "Home willDisappear 0",
                                        "Login didAppear 0", "Tabs didDisappear 0", "Home didDisappear 0"}));
    EXPECT_EQ(test::visibleScreen(), login);
    ASSERT_TRUE(login->dismissViewControllerAnimated(false));
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"Login willDisappear 0", "Tabs willAppear 0", "Home willAppear 0",
                                        "Login didDisappear 0", "Tabs didAppear 0", "Home didAppear 0"}));

    appWindow->setHidden(true);
    EXPECT_TRUE(takeCalls().empty()) << "hiding the window sends nothing";
}

// As on the phone: a stack's own view may load early (the app puts a
// recogniser on it), but its top screen's view loads only when the stack is
// about to appear, so a tab nobody opens never builds its screen.
TEST_F(ContainerTest, AStackLoadsItsTopScreenOnlyWhenItIsAboutToAppear) {
    auto home = std::make_shared<ContainerScreen>("Home");
    auto guide = std::make_shared<ContainerScreen>("Guide");
    auto homeStack = std::make_shared<NavigationController>(home);
    auto guideStack = std::make_shared<NavigationController>(guide);
    guideStack->view();
    homeStack->view();
    test::settle();
    EXPECT_FALSE(home->isViewLoaded());
    EXPECT_FALSE(guide->isViewLoaded());
    auto detail = std::make_shared<ContainerScreen>("Detail");
    ASSERT_TRUE(guideStack->pushViewController(detail, false));
    EXPECT_FALSE(detail->isViewLoaded()) << "a push onto a stack not shown loads nothing either";

    auto tabs = std::make_shared<Tabs>();
    tabs->show(homeStack);
    auto appWindow = std::make_shared<Window>();
    appWindow->addSubview(tabs->view());
    appWindow->makeKeyAndVisible();
    test::settle();
    EXPECT_TRUE(home->isViewLoaded());
    EXPECT_EQ(home->view()->superview(), homeStack->view().get());
    EXPECT_FALSE(detail->isViewLoaded()) << "the other tab is still not shown";
    EXPECT_EQ(test::visibleScreen(), home);

    // The other tab is about to appear: its top screen loads and is in place.
    guideStack->viewWillAppear(false);
    EXPECT_TRUE(detail->isViewLoaded());
    EXPECT_EQ(detail->view()->superview(), guideStack->view().get());
    EXPECT_FALSE(guide->isViewLoaded()) << "only the top screen";
    guideStack->viewDidAppear(false);

    // A stack whose view goes into a window by a container that tells it
    // nothing still shows its top screen once laid out.
    auto quiet = std::make_shared<ContainerScreen>("Quiet");
    auto quietStack = std::make_shared<NavigationController>(quiet);
    quietStack->view();
    auto host = std::make_shared<ViewController>();
    auto plain = std::make_shared<Window>();
    plain->addSubview(host->view());
    host->view()->addSubview(quietStack->view());
    EXPECT_FALSE(quietStack->isVisible()) << "nobody forwarded an appearance";
    test::settle();
    EXPECT_TRUE(quiet->isViewLoaded());
}

TEST_F(ContainerTest, ChildrenMoveBetweenContainersAndNeverIntoThemselves) {
    auto menu = std::make_shared<ContainerScreen>("Menu");
    auto first = std::make_shared<ContainerScreen>("First");
    auto second = std::make_shared<ContainerScreen>("Second");
    first->addChildViewController(menu);
    second->addChildViewController(menu);
    EXPECT_EQ(menu->parentViewController(), second.get());
    EXPECT_TRUE(first->childViewControllers().empty()) << "it left the first container";

    core::Log::Capture log;
    menu->addChildViewController(second);
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_TRUE(log.contains("which it holds itself"));

    menu->removeFromParentViewController();
    EXPECT_EQ(menu->parentViewController(), nullptr);
    EXPECT_TRUE(second->childViewControllers().empty());
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"Menu joins", "Menu leaves", "Menu joins", "Menu leaves"}));

    // A container that goes away lets go of its children.
    {
        auto shortLived = std::make_shared<ContainerScreen>("Short");
        shortLived->addChildViewController(menu);
    }
    EXPECT_EQ(menu->parentViewController(), nullptr);
}

// A screen that hides its hint a while after it appears.
class Hint : public ContainerScreen {
public:
    Hint()
        : ContainerScreen("Hint") {}
    void hideHint() { ++hidden; }
    int hidden{0};
};

TEST_F(ContainerTest, DelayedPerformsRunOnceForALiveTargetAndCanBeCancelled) {
    auto hint = std::make_shared<Hint>();
    DelayedPerform::performAfterDelay(hint, &Hint::hideHint, "hideHint", 2.0);
    DelayedPerform::performAfterDelay(hint, &Hint::hideHint, "hideHint", 3.0);
    DelayedPerform::performAfterDelay(hint, &Hint::hideHint, "other", 3.0);
    EXPECT_EQ(DelayedPerform::pendingCount(hint.get()), 3u);
    test::advance(2);
    EXPECT_EQ(hint->hidden, 1);
    EXPECT_EQ(DelayedPerform::cancelPreviousPerformRequestsWithTarget(hint.get(), "hideHint"), 1u);
    EXPECT_EQ(DelayedPerform::pendingCount(hint.get()), 1u) << "the other selector stays";
    EXPECT_EQ(DelayedPerform::cancelPreviousPerformRequestsWithTarget(hint.get()), 1u);
    test::advance(5);
    EXPECT_EQ(hint->hidden, 1);

    // A target that is gone is not called back.
    DelayedPerform::performAfterDelay(hint, &Hint::hideHint, "hideHint", 1.0);
    std::weak_ptr<Hint> weak = hint;
    hint.reset();
    test::advance(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(DelayedPerform::pendingCount(), 0u);
}

} // namespace
