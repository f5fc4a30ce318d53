/*
 * Shows one stack at a time together with the bar, and keeps the content view, the marked tab and
 * the appearance callbacks in step with m_selectedViewController. Every change of selection goes
 * through setSelectedViewController, whether it starts from a touch, an index or a new list of
 * stacks. Stacks may be set before the view exists: the selection is then only recorded, and
 * loadView builds the bar and applies it. viewDidUnload drops the views but keeps stacks and
 * selection, so loadView can run again.
 */
#include "shell/AppTabBarController.h"

#include "service/MyLirvoObject.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTab.h"
#include "shell/AppTabBar.h"
#include "shell/AppTabBarView.h"
#include "shell/ControlActions.h"
#include "shell/ScreenFactory.h"
#include "shell/TabBarIcon.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/ViewAnimation.h"

#include <algorithm>

namespace lirvo {

namespace {

// These names are the keys ScreenFactory creates the screens by, so they must match the ones it
// knows.
constexpr const char* kLoginScreen = "LoginViewController";
constexpr const char* kPhotoScreen = "CameraHotelListViewController";
// The login's goIntoInt: dismiss its own stack, then run the block.
constexpr int kLoginThenBlock = 2;

} // namespace

AppTabBarController::~AppTabBarController() = default;

std::shared_ptr<AppTabBarController> AppTabBarController::self() {
    return std::static_pointer_cast<AppTabBarController>(sharedController());
}

// ===================================================================
// The stacks
// ===================================================================

void AppTabBarController::setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers) {
    // An equal list in the same order keeps its tabs and children, yet the selection still goes
    // back to the first stack.
    if (controllers != m_viewControllers) {
        // The stacks are this controller's children: they present from it
        // and find the outer stack through it.
        for (const auto& leaving : m_viewControllers) {
            // Only stacks missing from the new list lose their parent: going from A and B to B and
            // C removes A alone.
            if (leaving && std::find(controllers.begin(), controllers.end(), leaving) == controllers.end())
                leaving->removeFromParentViewController();
        }
        m_viewControllers = std::move(controllers);
        for (const auto& stack : m_viewControllers)
            addChildViewController(stack);
        // The new tabs must be marked here as well, because setSelectedIndex(0) returns early when
        // the first stack is already the selected one and would leave them all unmarked.
        loadTabs();
    }
    setSelectedIndex(0);
}

int AppTabBarController::selectedIndex() const {
    auto it = std::find(m_viewControllers.begin(), m_viewControllers.end(), m_selectedViewController);
    // A selection that is not in the list also gives -1. That happens inside setViewControllers,
    // when loadTabs runs after the list was replaced but before the first stack is selected.
    if (!m_selectedViewController || it == m_viewControllers.end())
        return -1;
    return static_cast<int>(it - m_viewControllers.begin());
}

void AppTabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_viewControllers.size()))
        return;
    setSelectedViewController(m_viewControllers[static_cast<std::size_t>(index)]);
}

void AppTabBarController::setSelectedViewController(std::shared_ptr<ui::ViewController> controller) {
    if (controller == m_selectedViewController)
        return;
    // The local pointer keeps the leaving stack alive until its last callback. The member is
    // replaced before any callback runs, so code called from here already sees the new selection.
    std::shared_ptr<ui::ViewController> old = std::move(m_selectedViewController);
    m_selectedViewController = std::move(controller);
    const std::shared_ptr<ui::ViewController>& arriving = m_selectedViewController;
    // While on screen the order is: the old stack will disappear, the new one will appear, the
    // views are swapped, the old one did disappear, the new one did appear. Off screen none of
    // these are sent; the controller's own appearance methods pass them on later.
    if (m_visible) {
        if (old)
            old->viewWillDisappear(false);
        if (arriving) {
            // The result is not used: the call makes sure the view exists before viewWillAppear
            // runs.
            arriving->view();
            arriving->viewWillAppear(false);
        }
    }
    // With nothing arriving, the old view is taken off only if it is loaded and still lies in this
    // root view. isViewLoaded comes first so that asking for the view does not build one just to
    // remove it.
    if (m_tabBarView) {
        if (arriving)
            m_tabBarView->setContentView(arriving->view());
        else if (old && old->isViewLoaded() && old->view()->superview() == m_tabBarView.get())
            old->view()->removeFromSuperview();
    }
    if (m_visible) {
        if (old)
            old->viewDidDisappear(false);
        if (arriving)
            arriving->viewDidAppear(false);
    }
    if (m_tabBar) {
        const int index = selectedIndex();
        if (index >= 0 && static_cast<std::size_t>(index) < m_tabBar->tabs().size())
            m_tabBar->setSelectedTab(m_tabBar->tabs()[static_cast<std::size_t>(index)], old != nullptr);
    }
}

// ===================================================================
// The bar
// ===================================================================

void AppTabBarController::loadTabs() {
    // Without a bar there is nothing to fill; loadView calls this again once it has made one.
    if (!m_tabBar)
        return;
    std::vector<std::shared_ptr<AppTab>> tabs;
    tabs.reserve(m_viewControllers.size());
    // Tab i must stand for stack i: the position the bar reports is used directly as an index into
    // m_viewControllers.
    for (const auto& stack : m_viewControllers)
        tabs.push_back(AppTab::initWithIconImageName(tabBarIcon::iconImageName(*stack)));
    m_tabBar->setTabs(std::move(tabs));
    const int index = selectedIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < m_tabBar->tabs().size())
        m_tabBar->setSelectedTab(m_tabBar->tabs()[static_cast<std::size_t>(index)], false);
}

void AppTabBarController::setTabBarHidden(bool hidden, bool animated) {
    // Both exist only from loadView to viewDidUnload, so a notification that comes outside that
    // time has no effect.
    if (!m_tabBarView || !m_tabBar)
        return;
    const ui::Rect area = m_tabBarView->bounds();
    const double width = area.size.width;
    const double height = area.size.height;
    const ui::Rect bar = m_tabBar->frame();
    const double barHeight = bar.size.height;
    // Frame changes made between begin and commit are the animated ones, so both calls depend on
    // the same flag and the frames are set between them.
    if (animated) {
        ui::ViewAnimation::beginAnimations(kBarAnimation);
        ui::ViewAnimation::setAnimationDuration(kBarAnimationSeconds);
    }
    const std::shared_ptr<ui::View>& content = m_tabBarView->contentView();
    if (hidden) {
        // The bar's top edge sits exactly on the view's bottom edge, which puts all of it out of
        // sight without removing it.
        m_tabBar->setFrame({0, height, bar.size.width, barHeight});
        if (content)
            content->setFrame({0, 0, width, height});
    } else {
        // In a view 414 points high with a 64-point bar, the bar goes to y 350 and the content
        // gets 414 - 64 + 14 = 364 points.
        m_tabBar->setFrame({0, height - barHeight, bar.size.width, barHeight});
        if (content)
            content->setFrame({0, 0, width, height - barHeight + kContentUnderBar});
    }
    if (animated)
        ui::ViewAnimation::commitAnimations();
}

void AppTabBarController::observeBarNotifications() {
    // loadView can run more than once, but the observers outlive the view. A second pair would
    // handle each notification twice.
    if (!m_barObservers.empty())
        return;
    // The controller owns the observers, so a strong pointer in their handlers would form a cycle
    // and keep it alive forever.
    std::weak_ptr<AppTabBarController> weak = self();
    auto& center = core::NotificationCenter::defaultCenter();
    m_barObservers.push_back(
        center.addObserver(kHiddenTabBarNotification, nullptr,
                           controlActions::boundTo(weak)(&AppTabBarController::hiddenTabBar)));
    m_barObservers.push_back(center.addObserver(
        kShowTabBarNotification, nullptr, controlActions::boundTo(weak)(&AppTabBarController::showTabBar)));
}

// ===================================================================
// Touches on the bar
// ===================================================================

void AppTabBarController::tabBarDidSelectTabAtIndex(AppTabBar& /*tabBar*/, int index) {
    if (index < 0 || index >= static_cast<int>(m_viewControllers.size()))
        return;
    const std::shared_ptr<ui::ViewController>& stack = m_viewControllers[static_cast<std::size_t>(index)];
    // Touching the selected tab leaves the selection alone; a stack that is not a navigation
    // controller ignores the touch.
    if (stack == m_selectedViewController) {
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(stack.get()))
            navigation->popToRootViewControllerAnimated(true);
        return;
    }
    setSelectedViewController(stack);
}

void AppTabBarController::selCameraButton() {
    hiddenTabBar();
    if (MyLirvoObject::sharedMyLirvoObject()->loginBool()) {
        presentPhotoStack();
        return;
    }
    // Nobody is signed in: the login first; the photo stack comes only
    // after a successful login, from the block the login runs then.
    std::weak_ptr<AppTabBarController> weak = self();
    // With this goIntoInt the login dismisses its own stack before it runs the block, so the
    // selected stack is free to present the photo stack. The block holds the controller weakly and
    // does nothing once it is gone.
    auto login = ScreenFactory::shared().create(
        kLoginScreen, ScreenValues().set("goIntoInt", core::Value(kLoginThenBlock)).setBlock("bark", [weak] {
            if (auto controller = weak.lock()) {
                // Hidden once more, since a "showTabBar" notification may have brought the bar
                // back during the login.
                controller->hiddenTabBar();
                controller->presentPhotoStack();
            }
        }));
    auto stack = std::make_shared<AppNavigationController>(login);
    stack->setAppNavType(AppNavigationController::kTypeOwnPan);
    stack->setNavigationBarHidden(true);
    if (m_selectedViewController)
        m_selectedViewController->presentViewController(stack, true);
}

// Checks neither the login nor the bar: both callers have hidden the bar and made sure somebody is
// signed in.
void AppTabBarController::presentPhotoStack() {
    auto stack = std::make_shared<AppNavigationController>(ScreenFactory::shared().create(kPhotoScreen));
    stack->setAppNavType(AppNavigationController::kTypeOwnPan);
    stack->setNavigationBarHidden(true);
    if (m_selectedViewController)
        m_selectedViewController->presentViewController(stack, true);
}

// ===================================================================
// The view and its appearance
// ===================================================================

void AppTabBarController::loadView() {
    // Runs on every load; the check inside keeps it to one pair of observers.
    observeBarNotifications();
    const double height = ui::Screen::mainScreen().applicationFrame().size.height;
    m_tabBarView = std::make_shared<AppTabBarView>(ui::Rect{0, kRootViewTop, 320, height - kRootViewTop});
    m_tabBarView->setBackgroundColor(ui::Color::clearColor());
    setView(m_tabBarView);

    // The bar's y counts from the full application height, not from the shortened root view: with
    // a height of 460 the root view is 414 points high and the bar starts at y 436.
    // setTabBarHidden later replaces this position.
    m_tabBar = AppTabBar::initWithFrame(
        {0, height - kTabBarInitialRise, m_tabBarView->bounds().size.width, kTabBarHeight});
    // The bar keeps its delegate weakly, so the controller owning the bar makes no cycle.
    m_tabBar->setDelegate(std::static_pointer_cast<AppTabBarDelegate>(self()));
    m_tabBar->setBackgroundColor(ui::Color::clearColor());
    // The bar goes in before the selection is applied, because setContentView subtracts the bar's
    // height from the content's first frame.
    m_tabBarView->setTabBar(m_tabBar);

    loadTabs();
    // Cleared first, so the selection is applied in full to the new view.
    std::shared_ptr<ui::ViewController> selected = std::move(m_selectedViewController);
    // The member is null at this point, so no stack is told to disappear. When nothing was
    // selected, both sides are null and the call returns at once.
    setSelectedViewController(std::move(selected));
}

void AppTabBarController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    // Stacks, selection and observers stay, which is all loadView needs to build the same state
    // again.
    m_tabBar = nullptr;
    m_tabBarView = nullptr;
}

void AppTabBarController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (m_selectedViewController)
        m_selectedViewController->viewWillAppear(animated);
}

void AppTabBarController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Set before the callback is passed on, so a stack that changes the selection from its own
    // viewDidAppear sets off the full sequence of callbacks.
    m_visible = true;
    if (m_selectedViewController)
        m_selectedViewController->viewDidAppear(animated);
}

void AppTabBarController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (m_selectedViewController)
        m_selectedViewController->viewWillDisappear(animated);
}

void AppTabBarController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // Cleared before passing on, so a change of selection made during this callback sends no
    // appearance callbacks.
    m_visible = false;
    if (m_selectedViewController)
        m_selectedViewController->viewDidDisappear(animated);
}

// The pointer does not own the stack and is null when none is selected.
ui::ViewController* AppTabBarController::visibleChildViewController() const {
    return m_selectedViewController.get();
}

// The selected stack decides; the base class answers only when there is none.
bool AppTabBarController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    if (m_selectedViewController)
        return m_selectedViewController->shouldAutorotateToInterfaceOrientation(orientation);
    return ui::ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

// The five rotation callbacks from here on go to the selected stack alone; none of them calls the
// base class.
void AppTabBarController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                           double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willRotateToInterfaceOrientation(orientation, duration);
}

void AppTabBarController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                    double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void AppTabBarController::willAnimateFirstHalfOfRotationToInterfaceOrientation(
    ui::InterfaceOrientation orientation, double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willAnimateFirstHalfOfRotationToInterfaceOrientation(orientation, duration);
}

void AppTabBarController::willAnimateSecondHalfOfRotationFromInterfaceOrientation(
    ui::InterfaceOrientation orientation, double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willAnimateSecondHalfOfRotationFromInterfaceOrientation(orientation,
                                                                                          duration);
}

void AppTabBarController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) {
    if (m_selectedViewController)
        m_selectedViewController->didRotateFromInterfaceOrientation(orientation);
}

} // namespace lirvo
