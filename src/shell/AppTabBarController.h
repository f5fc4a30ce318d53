#pragma once

#include "core/NotificationCenter.h"
#include "shell/AppTabBarDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace lirvo {

class AppTabBar;
class AppTabBarView;

// The four tabs of the app: one navigation stack per tab, the selected
// stack's view above which the app's own bar (`AppTabBar`) lies, in a root
// view of its own (`AppTabBarView`). Tab icons come from each stack's root
// screen. Touching the selected tab again takes its stack back to the root;
// the camera button in the middle opens the stay-photo upload, after a login
// when nobody is signed in.
//
// Any screen hides or shows the bar by posting "hiddenTabBar" or
// "showTabBar"; the controller listens from the time its view is built for
// as long as it lives.
//
// A container of the app: its appearance and rotation callbacks go on to the
// selected stack (the kit sends a stack inside this view nothing itself).
// Made with std::make_shared; main thread only.
class AppTabBarController final : public ui::ViewController, public AppTabBarDelegate {
public:
    static constexpr const char* kHiddenTabBarNotification = "hiddenTabBar";
    static constexpr const char* kShowTabBarNotification = "showTabBar";
    static constexpr double kTabBarHeight = 64;      // points
    static constexpr double kContentUnderBar = 14;   // points the content reaches under the shown bar
    static constexpr double kRootViewTop = 46;       // points, before the side menu frames the view
    static constexpr double kTabBarInitialRise = 24; // points of the bar above the bottom at first
    static constexpr const char* kBarAnimation = "moveBarsOutOfScreen";
    static constexpr double kBarAnimationSeconds = 0.5;

    AppTabBarController() = default;
    ~AppTabBarController() override;

    // ---- the stacks ----
    const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const {
        return m_viewControllers;
    }
    // Keeps the stacks as its children (new tabs when they changed), then
    // selects the first.
    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers);
    const std::shared_ptr<ui::ViewController>& selectedViewController() const {
        return m_selectedViewController;
    }
    // Shows another stack; nothing when it is shown already. While this
    // controller is on the screen the leaving stack hears it disappear and
    // the arriving one appear.
    void setSelectedViewController(std::shared_ptr<ui::ViewController> controller);
    // The selected stack's position; -1 when none is selected.
    int selectedIndex() const;
    // Ignored unless below the number of stacks.
    void setSelectedIndex(int index);

    // ---- the bar ----
    const std::shared_ptr<AppTabBar>& tabBar() const { return m_tabBar; }
    const std::shared_ptr<AppTabBarView>& tabBarView() const { return m_tabBarView; }
    // One tab per stack with the stack's icon, the selected one marked.
    void loadTabs();
    // Hidden: the bar below the bottom edge and the content full height;
    // shown: the bar at the bottom, the content reaching 14 points under it.
    void setTabBarHidden(bool hidden, bool animated);
    void hiddenTabBar() { setTabBarHidden(true, false); }
    void showTabBar() { setTabBarHidden(false, false); }

    // ---- AppTabBarDelegate ----
    void tabBarDidSelectTabAtIndex(AppTabBar& tabBar, int index) override;
    void selCameraButton() override;

    // ---- the view and its appearance ----
    void loadView() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ui::ViewController* visibleChildViewController() const override;

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                   double duration) override;
    void willAnimateFirstHalfOfRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                              double duration) override;
    void willAnimateSecondHalfOfRotationFromInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                 double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

private:
    std::shared_ptr<AppTabBarController> self();
    void observeBarNotifications();
    // The upload's hotel picker in a modal stack of its own, over the selected stack.
    void presentPhotoStack();

    std::vector<std::shared_ptr<ui::ViewController>> m_viewControllers;
    std::shared_ptr<ui::ViewController> m_selectedViewController;
    std::shared_ptr<AppTabBar> m_tabBar;         // a subview of the root view
    std::shared_ptr<AppTabBarView> m_tabBarView; // the root view
    // Between did-appear and did-disappear.
    bool m_visible{false};
    // "hiddenTabBar" and "showTabBar": they end with this controller.
    std::vector<std::shared_ptr<core::NotificationObserver>> m_barObservers;
};

} // namespace lirvo
