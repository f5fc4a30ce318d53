#pragma once

#include "core/NotificationCenter.h"
#include "service/ServiceDelegate.h"
#include "ui/Geometry.h"
#include "ui/ViewController.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class View;
} // namespace ui

namespace lirvo {

class AppTabBarView;
class OtherService;

// The top of the screen hierarchy: the root screen of the outer stack,
// holding the tab bar controller as its one child. Beneath the tabs lies a
// dark menu of seven entries (message centre, settings, help centre,
// feedback, rating in the store, recommended apps, about); the tabs slide
// 200 points to the right to uncover it, when a tab root's menu button is
// pressed ("HandlePanFromEnd") or when the user drags a tab root to the
// right ("HandlePanFrom" while dragging). A clear cover on the key window
// then catches the next touch and slides the tabs back. The menu's pages are
// pushed on the outer stack, above the tabs, while the menu stays open.
//
// It also offers the push dispatch its two ways in: an order's detail and a
// promotion page. A container of the app: its appearance and rotation
// callbacks go on to the child it shows.
//
// Main thread only. Made with std::make_shared (the menu buttons, the cover,
// the notifications and its service reach it weakly).
class HomeTabBarController final : public ui::ViewController, public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kHandlePanFromNotification = "HandlePanFrom";
    static constexpr const char* kHandlePanFromEndNotification = "HandlePanFromEnd";
    // An older version kept the home guide's state here; it is dropped.
    static constexpr const char* kHomeGuideKey = "homeGuide";
    // The cover that closes the open menu, on the key window.
    static constexpr int kCoverTag = 10086;
    static constexpr double kSlideDistance = 200; // points
    static constexpr double kOpenSeconds = 0.3;
    static constexpr double kCloseSeconds = 0.2;
    static constexpr int kMenuRows = 7;

    // The menu entries by their button tags (tag 1 was never used).
    enum MenuTag : int {
        kMessageCentreTag = 0,
        kSettingsTag = 2,
        kHelpCentreTag = 3,
        kFeedBackTag = 4,
        kRatingTag = 5,
        kRecommendedAppsTag = 6,
        kAboutTag = 7,
    };

    // One row of the menu, top to bottom.
    struct MenuEntry {
        int tag;
        const char* title;
        const char* icon;
    };
    static const std::array<MenuEntry, kMenuRows>& menuEntries();

    HomeTabBarController() = default;
    ~HomeTabBarController() override;

    // ---- children ----
    const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const {
        return m_viewControllers;
    }
    // Keeps the controllers (when they differ) and selects the first.
    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers);
    const std::shared_ptr<ui::ViewController>& selectedViewController() const {
        return m_selectedViewController;
    }
    // Swaps the child shown: the leaving one hears it disappear, the arriving
    // one appear (while this container is visible); its view becomes the
    // sliding content.
    void setSelectedViewController(const std::shared_ptr<ui::ViewController>& controller);
    // The position of the child shown; the count of children when none is.
    std::size_t selectedIndex() const;
    // Ignored for an index not below the count.
    void setSelectedIndex(std::size_t index);

    // ---- views ----
    // The sliding content: it holds the child's view as its content.
    const std::shared_ptr<AppTabBarView>& tabBarView() const { return m_tabBarView; }
    // The menu beneath the content.
    const std::shared_ptr<ui::View>& viewButton() const { return m_viewButton; }
    // The seven menu buttons, in menu order.
    const std::array<std::shared_ptr<ui::Button>, kMenuRows>& menuButtons() const { return m_buttons; }
    const std::shared_ptr<OtherService>& otherService() const { return m_otherService; }

    // ---- the menu ----
    // The menu action of a button, by its tag; other tags do nothing.
    void buttonSEL(const ui::Control& button);
    void buttonSEL(int tag);
    // The content follows the finger: the notification's text (or number)
    // is the drag's x translation; nothing for one that is not positive.
    void handlePanFrom(const core::Notification& notification);
    // Opens the menu.
    void handlePanFromEnd(const core::Notification& notification);
    void moveToRightSide();
    // Slides the content to `frame`, then puts up the cover (one at most).
    void animateHomeViewToSide(const ui::Rect& frame);
    // Slides the content back to x 0, then takes the cover down.
    void restoreViewLocation();
    // The shadow the dragged content casts on the menu.
    void makeLeftViewVisible();

    // ---- the push dispatch ----
    // Pushes an "OrderDetailsViewController" that loads the order by id
    // (gotoType 1, orderId).
    void openOrderDetail(const std::string& orderId);
    // Pushes an "AppListActivityViewController" showing the page (url). The
    // number (1 for a notification that launched the app, 2 otherwise) is
    // not used.
    void openActivityView(int kind, const std::string& activityURL);

    // ---- the recommended-apps request ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- the view and its appearance ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                   double duration) override;
    void willAnimateFirstHalfOfRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                              double duration) override;
    void willAnimateSecondHalfOfRotationFromInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                 double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    ui::ViewController* visibleChildViewController() const override;

    // True while the recommended-apps request shows its loading overlay.
    bool isLoadingShown() const;

private:
    std::shared_ptr<HomeTabBarController> self();
    void setButtonView();
    void push(const std::shared_ptr<ui::ViewController>& screen);
    // The app's loading overlay over this screen while the recommended apps load.
    void startLoadingAnimation();
    void stopLoadingAnimation();

    std::vector<std::shared_ptr<ui::ViewController>> m_viewControllers;
    std::shared_ptr<ui::ViewController> m_selectedViewController;
    std::shared_ptr<AppTabBarView> m_tabBarView; // subview of the controller's view; no bar
    std::shared_ptr<ui::View> m_viewButton;      // subview of the controller's view, beneath the content
    std::array<std::shared_ptr<ui::Button>, kMenuRows> m_buttons;
    std::shared_ptr<OtherService> m_otherService;
    std::shared_ptr<core::NotificationObserver> m_panObserver;
    std::shared_ptr<core::NotificationObserver> m_panEndObserver;
    bool m_visible{false}; // between did-appear and did-disappear
};

} // namespace lirvo
