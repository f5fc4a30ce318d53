/*
 * Holds the tab screens in one content view that can be slid aside to show a menu underneath. One
 * child is selected at a time, and appearance and rotation calls are passed to it alone. Drag
 * notifications move the content; when a drag ends it slides open, and a clear cover in the window
 * waits for the touch that closes it. Menu rows push screens on the stack that holds this
 * container or open the store page. The recommended-apps row first sends a request, and the
 * service's callbacks run the loading animation and push the page.
 */
#include "shell/HomeTabBarController.h"

#include "core/Log.h"
#include "core/UserDefaults.h"
#include "service/LirvoVersionManager.h"
#include "service/OtherService.h"
#include "shell/AppDelegate.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarView.h"
#include "shell/LoadingAnimation.h"
#include "shell/ScreenFactory.h"
#include "shell/SingletonState.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/SystemLook.h"
#include "ui/View.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <algorithm>

namespace lirvo {

namespace {

// Rows are taller on the 4-inch screen.
constexpr double kTallRowHeight = 54;  // points
constexpr double kShortRowHeight = 44; // points
constexpr double kMenuTitleFontSize = 15;

// The shadow the content casts while it is dragged open.
constexpr double kShadowOpacity = 0.4;
// The negative x throws the shadow to the left, onto the menu that the slide uncovers.
constexpr ui::Size kShadowOffset{-12, 1};
constexpr double kShadowRadius = 7;

} // namespace

// The order here is the order of the rows on screen, while the tag alone decides what a row does.
// A new row needs a larger kMenuRows and a case for its tag in buttonSEL.
const std::array<HomeTabBarController::MenuEntry, HomeTabBarController::kMenuRows>&
HomeTabBarController::menuEntries() {
    static const std::array<MenuEntry, kMenuRows> entries = {{
        {kMessageCentreTag, "消息中心", "left_icon_50_50_0.png"},
        {kSettingsTag, "软件设置", "left_icon_50_50_1.png"},
        {kHelpCentreTag, "帮助中心", "left_icon_50_50_2.png"},
        {kFeedBackTag, "意见反馈", "left_icon_50_50_3.png"},
        {kRatingTag, "给我好评", "left_icon_50_50_4.png"},
        {kRecommendedAppsTag, "应用推荐", "left_icon_50_50_5.png"},
        {kAboutTag, "关于我们", "left_icon_50_50_6.png"},
    }};
    return entries;
}

HomeTabBarController::~HomeTabBarController() {
    // The service outlives nothing of ours: no reply reaches a container that is gone.
    if (m_otherService)
        m_otherService->clearRequest();
}

// Works only while a shared pointer owns the container: shared_from_this throws std::bad_weak_ptr
// otherwise, so it cannot be called from the constructor or destructor.
std::shared_ptr<HomeTabBarController> HomeTabBarController::self() {
    return std::static_pointer_cast<HomeTabBarController>(shared_from_this());
}

// ===================================================================
// Children
// ===================================================================

void HomeTabBarController::setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers) {
    // Setting the same list again leaves the children alone but still goes back to the first tab.
    if (controllers != m_viewControllers) {
        for (const auto& leaving : m_viewControllers) {
            // A child that is also in the new list keeps its parent; only those dropped from it
            // are taken out.
            if (std::find(controllers.begin(), controllers.end(), leaving) == controllers.end())
                leaving->removeFromParentViewController();
        }
        // Replaced before the selection changes, because setSelectedIndex looks the child up in
        // the new list.
        m_viewControllers = std::move(controllers);
        for (const auto& child : m_viewControllers)
            addChildViewController(child);
    }
    setSelectedIndex(0);
}

// A selection that is not in the list gives the number of children, for example 3 with three tabs
// and nothing selected. Callers must check for that before using it as an index; setSelectedIndex
// ignores it as out of range.
std::size_t HomeTabBarController::selectedIndex() const {
    auto it = std::find(m_viewControllers.begin(), m_viewControllers.end(), m_selectedViewController);
    return static_cast<std::size_t>(it - m_viewControllers.begin());
}

void HomeTabBarController::setSelectedIndex(std::size_t index) {
    if (index >= m_viewControllers.size())
        return;
    setSelectedViewController(m_viewControllers[index]);
}

// Swaps the child shown, in the order a screen change needs: the "will" calls, then the views,
// then the "did" calls. Null is accepted and leaves nothing selected. Choosing the present child
// again does nothing, so it hears no second round of appearance calls.
void HomeTabBarController::setSelectedViewController(const std::shared_ptr<ui::ViewController>& controller) {
    if (controller == m_selectedViewController)
        return;
    std::shared_ptr<ui::ViewController> leaving = std::move(m_selectedViewController);
    m_selectedViewController = controller;
    // While the container is off screen the child hears nothing here; the container's own
    // appearance methods tell it later.
    if (m_visible) {
        if (leaving)
            leaving->viewWillDisappear(false);
        if (controller) {
            // Called for its effect: the child's view is loaded before the child is told that it
            // will appear.
            controller->view();
            controller->viewWillAppear(false);
        }
    }
    // Before loadView there is no content view, so the choice is only remembered and loadView
    // applies it.
    if (m_tabBarView) {
        // With no new child, the old view is removed only if it is loaded and still lies directly
        // in the content view. Asking isViewLoaded first avoids loading a view just to take it
        // away.
        if (controller)
            m_tabBarView->setContentView(controller->view());
        else if (leaving && leaving->isViewLoaded() && leaving->view()->superview() == m_tabBarView.get())
            leaving->view()->removeFromSuperview();
    }
    if (m_visible) {
        if (leaving)
            leaving->viewDidDisappear(false);
        if (controller)
            controller->viewDidAppear(false);
    }
}

ui::ViewController* HomeTabBarController::visibleChildViewController() const {
    return m_selectedViewController.get();
}

// ===================================================================
// Views
// ===================================================================

void HomeTabBarController::loadView() {
    const ui::Rect applicationFrame = ui::Screen::mainScreen().applicationFrame();
    auto root = std::make_shared<ui::View>(applicationFrame);
    root->setBackgroundColor(ui::Color::blackColor());
    // setButtonView reads view(), so the root has to be in place before it runs.
    setView(root);

    // The menu first, so that the content lies above it.
    setButtonView();

    // From system 7 the content is 20 points higher than the application frame: a frame of 460
    // gives 480.
    double contentHeight = applicationFrame.size.height;
    if (ui::SystemLook::isSevenOrLater())
        contentHeight += 20;
    m_tabBarView = std::make_shared<AppTabBarView>(ui::Rect{0, 0, root->bounds().size.width, contentHeight});
    m_tabBarView->setBackgroundColor(ui::Color::clearColor());
    root->addSubview(m_tabBarView);

    // Applied in full again now that there is a content view to hold it.
    std::shared_ptr<ui::ViewController> selected = std::move(m_selectedViewController);
    // The move above emptied the member. Were it still set, this call would see the same
    // controller, return at once and leave the new content view without the child's view.
    setSelectedViewController(selected);
}

void HomeTabBarController::setButtonView() {
    const ui::Rect bounds = view()->bounds();
    m_viewButton = std::make_shared<ui::View>(ui::Rect{0, 0, bounds.size.width, bounds.size.height + 20});
    m_viewButton->setBackgroundColor(ui::Color::colorWithRGB255(63, 63, 63, 1));

    const bool tall = ui::Screen::mainScreen().isTall();
    const double row = tall ? kTallRowHeight : kShortRowHeight;
    // The icon sits centred on its row, the separator just below it.
    const double iconTop = tall ? 24 : 19;
    const double lineTop = tall ? 65 : 55;
    // The buttons belong to this container, so their actions hold it weakly; a strong pointer
    // would keep both alive for good.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    for (int k = 0; k < kMenuRows; ++k) {
        const MenuEntry& entry = menuEntries()[static_cast<std::size_t>(k)];
        // Row k lies k row heights below the first. On the tall screen row 1 has its button from
        // 64 to 118, its icon from 78 to 103 and its line at 119; the button's 10, iconTop and
        // lineTop have to change together with the row height.
        const double offset = row * k;

        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({20, 10 + offset, 121, row});
        // The tag is what buttonSEL goes by; the position and title play no part in the choice.
        button->setTag(entry.tag);
        button->setTitle(std::string(entry.title), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
        button->titleLabel().setFont(ui::Font::systemFontOfSize(kMenuTitleFontSize));
        button->addTarget(
            weak, "buttonSEL:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = weak.lock())
                    static_cast<HomeTabBarController&>(*alive).buttonSEL(sender);
            },
            ui::controlEvent::kTouchUpInside);
        m_viewButton->addSubview(button);
        m_buttons[static_cast<std::size_t>(k)] = button;

        auto icon = std::make_shared<ui::ImageView>(ui::Rect{10, iconTop + offset, 25, 25});
        icon->setImage(ui::Image::imageNamed(entry.icon));
        m_viewButton->addSubview(icon);

        auto line = std::make_shared<ui::ImageView>(ui::Rect{0, lineTop + offset, 300, 1});
        line->setImage(ui::Image::imageNamed("left_line_615_1.png"));
        m_viewButton->addSubview(line);
    }
    view()->addSubview(m_viewButton);
}

void HomeTabBarController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // The handlers hold the container weakly and lock it at each notification, so one that arrives
    // after the container is gone does nothing.
    m_panObserver = center.addObserver(
        kHandlePanFromNotification, nullptr, [weak](const core::Notification& notification) {
            if (auto alive = weak.lock())
                static_cast<HomeTabBarController&>(*alive).handlePanFrom(notification);
        });
    m_panEndObserver = center.addObserver(
        kHandlePanFromEndNotification, nullptr, [weak](const core::Notification& notification) {
            if (auto alive = weak.lock())
                static_cast<HomeTabBarController&>(*alive).handlePanFromEnd(notification);
        });
    core::UserDefaults& defaults = core::UserDefaults::standard();
    if (!defaults.object(kHomeGuideKey).isNull())
        defaults.removeObject(kHomeGuideKey);
    // The service exists only once the view has loaded, which is why the menu and the callbacks
    // test it for null.
    m_otherService = std::make_shared<OtherService>();
    m_otherService->setDelegate(std::shared_ptr<ServiceDelegate>(self()));
}

// ===================================================================
// Appearance and rotation: the child shown hears what this container hears.
// ===================================================================

void HomeTabBarController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (m_selectedViewController)
        m_selectedViewController->viewWillAppear(animated);
}

void HomeTabBarController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (m_selectedViewController)
        m_selectedViewController->viewDidAppear(animated);
    // From here on setSelectedViewController sends the appearance calls itself when the selection
    // changes.
    m_visible = true;
}

void HomeTabBarController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (m_selectedViewController)
        m_selectedViewController->viewWillDisappear(animated);
}

void HomeTabBarController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (m_selectedViewController)
        m_selectedViewController->viewDidDisappear(animated);
    // From here a change of selection sends no appearance calls; the next viewWillAppear tells
    // whichever child is selected by then.
    m_visible = false;
}

// The selected child decides which orientations are allowed; the base class answers only when
// there is none.
bool HomeTabBarController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    if (m_selectedViewController)
        return m_selectedViewController->shouldAutorotateToInterfaceOrientation(orientation);
    return ui::ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

// Like the rotation methods below, this only passes the call on: children not selected are not
// told, and without a selection nothing happens.
void HomeTabBarController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                            double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willRotateToInterfaceOrientation(orientation, duration);
}

void HomeTabBarController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                     double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void HomeTabBarController::willAnimateFirstHalfOfRotationToInterfaceOrientation(
    ui::InterfaceOrientation orientation, double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willAnimateFirstHalfOfRotationToInterfaceOrientation(orientation, duration);
}

void HomeTabBarController::willAnimateSecondHalfOfRotationFromInterfaceOrientation(
    ui::InterfaceOrientation orientation, double duration) {
    if (m_selectedViewController)
        m_selectedViewController->willAnimateSecondHalfOfRotationFromInterfaceOrientation(orientation,
                                                                                          duration);
}

void HomeTabBarController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) {
    if (m_selectedViewController)
        m_selectedViewController->didRotateFromInterfaceOrientation(orientation);
}

// ===================================================================
// The menu
// ===================================================================

void HomeTabBarController::buttonSEL(const ui::Control& button) {
    buttonSEL(button.tag());
}

// Turns a row's tag into its action, so a row can also be opened by number without a button. A tag
// that no case names is ignored.
void HomeTabBarController::buttonSEL(int tag) {
    ScreenFactory& screens = ScreenFactory::shared();
    switch (tag) {
    case kMessageCentreTag:
        push(screens.create("NotificationViewController"));
        break;
    case kSettingsTag:
        push(screens.create("AppSetViewController"));
        break;
    case kHelpCentreTag:
        push(screens.create("HelpCenterViewController"));
        break;
    case kFeedBackTag:
        push(screens.create("FeedBackViewController"));
        break;
    case kRatingTag:
        // The app's page in the store, where the rating prompt also leads.
        ui::Application::shared().openURL(LirvoVersionManager::storePageAddress());
        break;
    case kRecommendedAppsTag:
        // The page follows the reply (serviceFinished).
        if (m_otherService)
            m_otherService->AppList(core::Value());
        break;
    case kAboutTag: {
        // This container never asks for the about data, so the page gets none.
        const core::Value about = m_otherService ? m_otherService->AppAppos() : core::Value();
        // Without a service an empty value is passed, so the page is still pushed.
        push(screens.create("AboutAppViewController", ScreenValues().set("allDictionary", about)));
        break;
    }
    default:
        break;
    }
}

// Follows the finger during a drag. The notification carries the new left edge of the content as a
// number, not a distance to add: 120 puts the edge at 120 wherever it was before.
void HomeTabBarController::handlePanFrom(const core::Notification& notification) {
    if (!m_tabBarView)
        return;
    const float x = static_cast<float>(notification.userInfo.doubleValue());
    // Written as a negation so that NaN is turned away too; x <= 0 would let it through. Positions
    // at or left of the screen's edge are ignored, so a drag cannot pull the content past its
    // closed place.
    if (!(x > 0))
        return;
    // Done at each step of the drag; the same values are simply set again.
    makeLeftViewVisible();
    ui::Rect frame = m_tabBarView->frame();
    frame.origin.x = x;
    m_tabBarView->setFrame(frame);
}

// The end position is not looked at: however short the drag was, the content goes on to the fully
// open place.
void HomeTabBarController::handlePanFromEnd(const core::Notification& /*notification*/) {
    moveToRightSide();
}

void HomeTabBarController::moveToRightSide() {
    if (!m_tabBarView)
        return;
    // Only x changes; the height and the vertical position stay as they are.
    ui::Rect frame = m_tabBarView->frame();
    frame.origin.x = kSlideDistance;
    animateHomeViewToSide(frame);
}

// Slides the content to the given frame, then lays a clear cover over it. While the cover is
// there, a touch on the strip of content still in view closes the menu instead of reaching the tab
// screen.
void HomeTabBarController::animateHomeViewToSide(const ui::Rect& frame) {
    std::shared_ptr<ui::View> content = m_tabBarView;
    if (!content)
        return;
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    // The changes capture locals by reference, so they have to run before this method returns. The
    // completion may come later and therefore captures only the weak pointer.
    ui::ViewAnimation::animate(
        kOpenSeconds, [&] { content->setFrame(frame); },
        [weak](bool /*finished*/) {
            auto alive = weak.lock();
            std::shared_ptr<ui::Window> window = ui::Application::shared().keyWindow();
            if (!alive || !window)
                return;
            auto& self = static_cast<HomeTabBarController&>(*alive);
            // One cover, however often the menu is opened: a second cover
            // would outlive the touch that closes the menu and take every
            // touch after it.
            if (window->viewWithTag(kCoverTag))
                return;
            // Takes the content's frame as it is when the slide ends. With the content at
            // kSlideDistance, the menu rows to the left of the cover still get their touches.
            auto cover = std::make_shared<ui::Control>(self.m_tabBarView->frame());
            cover->setTag(kCoverTag);
            cover->setBackgroundColor(ui::Color::clearColor());
            // Answers to touch down, so the menu starts to close as soon as the finger lands. The
            // cover lives in the window, outside this container's views, and so must not keep the
            // container alive.
            cover->addTarget(
                weak, "restoreViewLocation",
                [weak](ui::Control&, const ui::Event*) {
                    if (auto owner = weak.lock())
                        static_cast<HomeTabBarController&>(*owner).restoreViewLocation();
                },
                ui::controlEvent::kTouchDown);
            // Put in the window and not in the content view, so that it lies above the content and
            // does not move with it.
            window->addSubview(cover);
        });
}

// Undoes the slide: the content goes back to x = 0 and the cover is taken away afterwards. The
// cover stays until the animation has ended, so the tab screen gets no touches while it is still
// moving.
void HomeTabBarController::restoreViewLocation() {
    std::shared_ptr<ui::View> content = m_tabBarView;
    if (!content)
        return;
    ui::Rect frame = content->frame();
    frame.origin.x = 0;
    ui::ViewAnimation::animate(
        kCloseSeconds, [&] { content->setFrame(frame); },
        [](bool /*finished*/) {
            // Uses nothing of the container, so the cover is removed even if the container has
            // gone by then. The tag finds it, the same one that animateHomeViewToSide gave it.
            std::shared_ptr<ui::Window> window = ui::Application::shared().keyWindow();
            if (!window)
                return;
            if (std::shared_ptr<ui::View> cover = window->viewWithTag(kCoverTag))
                cover->removeFromSuperview();
        });
}

void HomeTabBarController::makeLeftViewVisible() {
    if (!m_tabBarView)
        return;
    ui::Layer& layer = m_tabBarView->layer();
    layer.setShadowColor(ui::Color::blackColor());
    layer.setShadowOpacity(kShadowOpacity);
    layer.setShadowOffset(kShadowOffset);
    layer.setShadowRadius(kShadowRadius);
    // The shadow is drawn outside the layer's bounds, so clipping to the bounds would cut it off.
    layer.setMasksToBounds(false);
}

// ===================================================================
// The push dispatch
// ===================================================================

void HomeTabBarController::openOrderDetail(const std::string& orderId) {
    push(ScreenFactory::shared().create(
        "OrderDetailsViewController",
        ScreenValues().set("gotoType", core::Value(1)).set("orderId", orderId)));
}

// The kind does not affect the choice of screen; the address is all that is passed on.
void HomeTabBarController::openActivityView(int /*kind*/, const std::string& activityURL) {
    push(ScreenFactory::shared().create("AppListActivityViewController",
                                        ScreenValues().set("url", activityURL)));
}

void HomeTabBarController::push(const std::shared_ptr<ui::ViewController>& screen) {
    // This is the stack the container itself is in, so a pushed screen covers the tabs and the
    // menu as a whole instead of opening inside one tab.
    ui::NavigationController* outer = navigationController();
    // Outside a stack there is nowhere to push, so the request is logged and dropped.
    if (outer == nullptr) {
        core::Log::line("the side-menu container is in no stack: " + screen->className() + " is not shown");
        return;
    }
    // The app's stack keeps a picture of the screen left behind for its drag-back.
    if (auto* appStack = dynamic_cast<AppNavigationController*>(outer))
        appStack->pushViewController(screen);
    else
        outer->pushViewController(screen, true);
}

// ===================================================================
// The recommended-apps request
// ===================================================================

void HomeTabBarController::serviceStarted(int /*handle*/) {
    startLoadingAnimation();
}

// A failure only ends the animation; the error is not shown, and the user can tap the row again.
void HomeTabBarController::serviceFailed(int /*handle*/, const std::optional<core::Error>& /*error*/) {
    stopLoadingAnimation();
}

void HomeTabBarController::serviceFinished(int handle) {
    // Comes before the checks, so that a reply that leads to no page still ends the animation.
    stopLoadingAnimation();
    // Goes on only for this service's own handle and only when its state says that the reply is
    // the app list; other replies push nothing.
    if (handle != ServiceBase::kOtherServiceHandle || !m_otherService ||
        m_otherService->otherServiceState() != OtherService::kAppListState)
        return;
    // An empty list makes an empty page: nothing is pushed then.
    const core::Value& apps = m_otherService->AppList();
    if (!apps.isArray() || apps.size() == 0)
        return;
    push(ScreenFactory::shared().create("AppRecommendViewController", ScreenValues().set("cellArray", apps)));
}

// The overlay counts as shown only when its activity view has the same parent as the content view,
// which is the root given to the loading animation. An overlay lying over another screen gives
// false, and so does asking before loadView has run.
bool HomeTabBarController::isLoadingShown() const {
    std::shared_ptr<SingletonState> overlay = SingletonState::existingInstance();
    return overlay && m_tabBarView && overlay->activityView()->superview() == m_tabBarView->superview();
}

void HomeTabBarController::startLoadingAnimation() {
    // Asking for view() would load it, so a container without a loaded view skips the animation.
    if (isViewLoaded())
        loadingAnimation::startLoadingAnimation(*view());
}

void HomeTabBarController::stopLoadingAnimation() {
    // The same test as at the start: without a loaded view no animation was started here, and
    // stopping one must not load the view.
    if (isViewLoaded())
        loadingAnimation::stopLoadingAnimation(*view());
}

} // namespace lirvo
