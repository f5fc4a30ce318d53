/*
 * Drives a navigation stack whose top screen can be dragged or slid off to the right over a
 * picture of the screen beneath. The one-argument push stores a screenshot before each change of
 * screen; a drag or a backdrop pop builds a view behind the controller's own view from the newest
 * one, and moveViewWithX shifts the frame, picture and mask together. Pans arrive directly or
 * through a notification, depending on the navigation type, and end in a slide back or a pop. Pops
 * must go through popViewControllerAnimated, which keeps backdrop, screenshots and booking counter
 * in step with the stack.
 */
#include "shell/AppNavigationController.h"

#include "core/Log.h"
#include "shell/ControlActions.h"
#include "shell/NavigationButtonAnimate.h"
#include "ui/AffineTransform.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/View.h"
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <cstdio>

namespace lirvo {

namespace {

constexpr double kBackdropPictureScale = 0.95; // at x = 0; 1.0 at the full width
constexpr float kBackdropPictureGrowth = 6400; // points of x per unit of scale
constexpr double kBlackMaskAlpha = 0.4;        // at x = 0; 0 at the full width
constexpr float kBlackMaskFade = 800;          // points of x per unit of alpha

// Six decimals, whatever the value: 42.5 becomes "42.500000". snprintf cuts an overlong number at
// the buffer's end and still terminates it.
std::string percentF(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Depth-first search that only compares the given address and never dereferences it, so the sender
// of a notification need not be a recognizer, or even be alive. dynamic_cast to const void* yields
// the start of the complete object, the same form postAppNav3 sends. A match that is no pan
// recognizer gives nullptr.
ui::PanGestureRecognizer* findPan(ui::View& view, const void* address) {
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (dynamic_cast<const void*>(recognizer.get()) == address)
            return dynamic_cast<ui::PanGestureRecognizer*>(recognizer.get());
    }
    for (const auto& subview : view.subviews()) {
        if (auto* found = findPan(*subview, address))
            return found;
    }
    return nullptr;
}

} // namespace

AppNavigationController::AppNavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

// The backdrop is a sibling of the controller's view, held by their common superview too, so
// letting go of m_backView alone would leave it on screen.
AppNavigationController::~AppNavigationController() {
    if (m_backView)
        m_backView->removeFromSuperview();
}

std::shared_ptr<AppNavigationController> AppNavigationController::self() {
    return std::static_pointer_cast<AppNavigationController>(sharedController());
}

// ===================================================================
// Navigation type
// ===================================================================

void AppNavigationController::setAppNavType(int type) {
    // Stored before anything else and checked again by both pan handlers, because a recognizer or
    // an observer set up for an earlier type can outlast it. Going from 2 to 1, for example, keeps
    // the recognizer, and handelPan then sends its events to outerPan.
    m_type = type;
    if (type == kTypeOwnPan) {
        // A second type 2 replaces the recognizer rather than stacking a
        // second one on the view.
        if (m_panGestureRecognizer)
            view()->removeGestureRecognizer(m_panGestureRecognizer.get());
        m_panGestureRecognizer = std::make_shared<ui::PanGestureRecognizer>();
        m_panGestureRecognizer->addTarget(self(), &AppNavigationController::handelPan, "handelPan:");
        view()->addGestureRecognizer(m_panGestureRecognizer);
    } else if (type == kTypeForwardedPan) {
        if (m_panGestureRecognizer) {
            view()->removeGestureRecognizer(m_panGestureRecognizer.get());
            m_panGestureRecognizer = nullptr;
        }
        // The favourites screen sets type 3 every time it shows: one
        // registration, so each forwarded event is handled once.
        if (!m_appNav3Observer) {
            // The controller owns the observer, so a strong pointer in the callback would make a
            // cycle and neither would be freed.
            std::weak_ptr<AppNavigationController> weak = self();
            m_appNav3Observer = core::NotificationCenter::defaultCenter().addObserver(
                kAppNav3Notification, nullptr,
                controlActions::boundTo(weak)(&AppNavigationController::handelPan2));
        }
    }
}

// ===================================================================
// Pushing and popping
// ===================================================================

void AppNavigationController::pushViewController(std::shared_ptr<ui::ViewController> controller) {
    if (!controller) {
        core::Log::line("cannot push a nil view controller onto " + description());
        return;
    }
    // Picture and covered screen are both taken before the push: afterwards the view and
    // topViewController belong to the new screen.
    ui::ImagePtr picture = captureImage();
    std::shared_ptr<ui::ViewController> covered = topViewController();
    // The screenshot is kept only when the screen really goes on the stack,
    // so the list never runs ahead of it.
    const bool pushed = ui::NavigationController::pushViewController(controller, true);
    if (!pushed)
        return;
    m_showImageList.push_back(std::move(picture));
    if (covered)
        navigationButtonAnimate::viewDisappearFromRight(*covered);
    navigationButtonAnimate::viewAppearFromRight(*controller);
}

bool AppNavigationController::pushViewController(std::shared_ptr<ui::ViewController> controller,
                                                 bool animated) {
    return ui::NavigationController::pushViewController(std::move(controller), animated);
}

// The slide moves the whole controller's view, not just the top screen. The completion therefore
// puts the frame back at 0 before the pop, or the screen beneath would stay 320 points off to the
// right. The pop also takes the backdrop down.
void AppNavigationController::popViewController() {
    if (m_type == kTypeOwnPan)
        buildBackView();
    std::weak_ptr<AppNavigationController> weak = self();
    ui::ViewAnimation::animate(
        kSlideSeconds,
        [weak] {
            if (auto controller = weak.lock())
                controller->moveViewWithX(kDragWidth);
        },
        [weak](bool) {
            if (auto controller = weak.lock()) {
                controller->moveViewWithX(0);
                controller->popViewControllerAnimated(false);
            }
        });
}

std::shared_ptr<ui::ViewController> AppNavigationController::popViewControllerAnimated(bool animated) {
    // Comes before the depth check, so a backdrop is removed even when nothing can be popped.
    dropBackView();
    std::shared_ptr<ui::ViewController> leaving = topViewController();
    if (viewControllers().size() < 2 || !leaving)
        return nullptr;
    // The newest picture shows the screen that is about to be uncovered, which no longer needs
    // one.
    if (!m_showImageList.empty())
        m_showImageList.pop_back();
    lowerCountFor(*leaving);
    return ui::NavigationController::popViewControllerAnimated(animated);
}

// Each step comes off only if the counter is large enough to hold it. From 7, the stored-card form
// leaving gives 3, the new-card form then gives 1, and the order form sets 0 whatever is left.
void AppNavigationController::lowerCountFor(const ui::ViewController& leaving) {
    // The booking screens' steps come off the counter as they leave; never below 0.
    const std::string screen = leaving.className();
    if (screen == kOrderFormScreen && m_indexCount >= 1)
        m_indexCount = 0;
    else if (screen == "LoginViewController" && m_indexCount >= 1)
        m_indexCount -= 1; // left before the booking form came: the booking never began
    else if (screen == kNewCardFormScreen && m_indexCount >= 2)
        m_indexCount -= 2;
    else if (screen == kStoredCardFormScreen && m_indexCount >= 4)
        m_indexCount -= 4;
}

std::vector<std::shared_ptr<ui::ViewController>>
AppNavigationController::popToRootViewControllerAnimated(bool animated) {
    std::vector<std::shared_ptr<ui::ViewController>> removed =
        ui::NavigationController::popToRootViewControllerAnimated(animated);
    if (!removed.empty()) {
        dropBackView();
        // A stack of n screens covers n - 1 of them, one picture each. The test for an empty stack
        // keeps the unsigned subtraction from wrapping round.
        const std::size_t covered = viewControllers().empty() ? 0 : viewControllers().size() - 1;
        if (m_showImageList.size() > covered)
            m_showImageList.resize(covered);
    }
    return removed;
}

// With 5 screens, keep 1 and index 3, the stack becomes screens 0 and 3, and screens 4, 2 and 1
// are cut in that order. Screen 3 then slides away and screen 0 is left.
bool AppNavigationController::popOneViewController(int keep, int index) {
    const int depth = static_cast<int>(viewControllers().size());
    // The numbers come from other screens' counters: a cut past the stack's
    // end would leave it in pieces, so it is not made.
    if (keep < 1 || index < keep || index >= depth) {
        core::Log::line("popOneViewController: keep " + std::to_string(keep) + " and index " +
                        std::to_string(index) + " do not fit a stack of " + std::to_string(depth) +
                        " screens; the stack stays");
        return false;
    }
    std::vector<std::shared_ptr<ui::ViewController>> kept(viewControllers().begin(),
                                                          viewControllers().begin() + keep);
    kept.push_back(viewControllers()[static_cast<std::size_t>(index)]);
    // The screens cut out leave as if popped one by one from the top, so a
    // booking form or card form cut out takes its step off the counter too.
    std::vector<std::shared_ptr<ui::ViewController>> cut;
    // Gathered before setViewControllers, since the old stack can't be read afterwards. The screen
    // at index is left out because its own pop lowers the counter for it.
    for (int i = depth - 1; i >= keep; --i)
        if (i != index)
            cut.push_back(viewControllers()[static_cast<std::size_t>(i)]);
    if (!setViewControllers(std::move(kept), false))
        return false;
    // Only after the new stack was accepted; a refused cut leaves counter and screenshots as they
    // were.
    for (const auto& screen : cut)
        lowerCountFor(*screen);
    // The stack now has keep + 1 screens, so keep pictures belong to it. The last of them shows
    // screen keep - 1, the one the slide below uncovers.
    if (m_showImageList.size() > static_cast<std::size_t>(keep))
        m_showImageList.resize(static_cast<std::size_t>(keep));
    popViewController();
    return true;
}

// ===================================================================
// The drag
// ===================================================================

ui::ImagePtr AppNavigationController::captureImage() {
    const std::shared_ptr<ui::View>& own = view();
    ui::ImageContext context(own->bounds().size, own->isOpaque(), 0);
    own->layer().renderInContext(context.context());
    return context.image();
}

void AppNavigationController::moveViewWithX(float x) {
    // A leftward pan holds the screen at 0, and the upper bound keeps the picture from growing
    // past full size and the mask's alpha from going negative.
    x = std::clamp(x, 0.0f, kDragWidth);
    ui::Rect frame = view()->frame();
    frame.origin.x = x;
    view()->setFrame(frame);
    // The divisions in single precision, the sums in double, as the
    // backdrop has always been drawn.
    const auto scale =
        static_cast<float>(kBackdropPictureScale + static_cast<double>(x / kBackdropPictureGrowth));
    // Halfway, at x = 160, the scale is 0.95 + 0.025 = 0.975 and the alpha 0.4 - 0.2 = 0.2.
    const auto alpha = static_cast<float>(kBlackMaskAlpha - static_cast<double>(x / kBlackMaskFade));
    // Both weak pointers are empty without a backdrop, as in a type 1 pop; then only the frame
    // moves.
    if (auto picture = m_lastScreenShotView.lock())
        picture->setTransform(ui::AffineTransform::makeScale(scale, scale));
    if (auto mask = m_blackMask.lock())
        mask->setAlpha(alpha);
}

// Also false when drag-back is switched off, so dragPan then hands rightward pans to the side menu
// even on a deep stack.
bool AppNavigationController::isDeep() const {
    return viewControllers().size() >= 2 && m_canDragBack;
}

void AppNavigationController::handelPan(ui::PanGestureRecognizer& recognizer) {
    if (m_type == kTypeOwnPan)
        dragPan(recognizer);
    else if (m_type == kTypeOuter)
        outerPan(recognizer);
}

void AppNavigationController::handelPan2(const core::Notification& notification) {
    if (m_type != kTypeForwardedPan)
        return;
    ui::PanGestureRecognizer* recognizer = recognizerInView(notification.sender);
    if (recognizer == nullptr)
        return;
    dragPan(*recognizer);
}

void AppNavigationController::postAppNav3(const ui::PanGestureRecognizer& recognizer) {
    core::NotificationCenter::defaultCenter().post(kAppNav3Notification,
                                                   dynamic_cast<const void*>(&recognizer));
}

ui::PanGestureRecognizer* AppNavigationController::recognizerInView(const void* address) const {
    // An unloaded view can't contain the sender, so the lookup stops before asking for the view.
    if (address == nullptr || !isViewLoaded())
        return nullptr;
    auto* self = const_cast<AppNavigationController*>(this);
    return findPan(*self->view(), address);
}

void AppNavigationController::dragPan(ui::PanGestureRecognizer& recognizer) {
    // Holds the controller until the handler returns, even if an observer called from here
    // releases the last other reference.
    auto keepAlive = self();
    const ui::Point t = recognizer.translationInView(view().get());
    // Distance since Began, whose translation is the zero point. If Began reported 4, the drag
    // starts once the translation passes 14. In Began itself d still uses the previous pan's start
    // and is not read.
    const double d = t.x - m_startTouch.x;
    auto& center = core::NotificationCenter::defaultCenter();
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        m_isMoving = false;
        m_startTouch = t;
        break;
    case ui::GestureRecognizerState::Changed:
        if (isDeep()) {
            // The flag makes the backdrop once per drag; later moves skip the start distance, so
            // the finger may go back below it.
            if (!m_isMoving) {
                if (d <= kDragStartDistance)
                    break;
                m_isMoving = true;
                buildBackView();
            }
            moveViewWithX(static_cast<float>(t.x));
        } else if (d > 0) {
            center.post(kHandlePanFromNotification, nullptr, core::Value(percentF(t.x)));
        }
        break;
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled:
        if (isDeep()) {
            const ui::Rect frame = view()->frame();
            // Judged by where the view really is, not by the pan: at a width of 320 the limit is
            // about 106.7 points, so 107 completes and 106 slides back. A cancelled pan is treated
            // the same way.
            if (d > 0 && frame.origin.x > frame.size.width / 3)
                completeDrag();
            else
                returnScreen();
        } else if (d > 0) {
            center.post(kHandlePanFromEndNotification);
        }
        break;
    default:
        break;
    }
}

// The outer stack's own drag, for a type 1 stack that is given a recognizer:
// it completes past 10 points and pops at once, and never reaches the side menu.
void AppNavigationController::outerPan(ui::PanGestureRecognizer& recognizer) {
    if (!isDeep())
        return;
    auto keepAlive = self();
    const ui::Point t = recognizer.translationInView(view().get());
    const double d = t.x - m_startTouch.x;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        m_isMoving = false;
        m_startTouch = t;
        break;
    case ui::GestureRecognizerState::Changed:
        if (!m_isMoving) {
            if (d <= kDragStartDistance)
                break;
            m_isMoving = true;
            buildBackView();
        }
        moveViewWithX(static_cast<float>(t.x));
        break;
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled:
        if (d > kDragStartDistance) {
            // The pop runs unanimated and removes the backdrop, after which the frame jumps to 0
            // for the screen beneath.
            popViewControllerAnimated(false);
            ui::Rect frame = view()->frame();
            frame.origin.x = 0;
            view()->setFrame(frame);
            m_isMoving = false;
        } else {
            returnScreen();
        }
        break;
    default:
        break;
    }
}

void AppNavigationController::buildBackView() {
    const std::shared_ptr<ui::View>& own = view();
    const ui::Rect frame = own->frame();
    // Origin 0 whatever the frame's current offset, so the backdrop stays put while the view above
    // it moves.
    const ui::Rect whole{0, 0, frame.size.width, frame.size.height};
    // A drag that slid back leaves its backdrop in place, and a second one must not pile up on it.
    dropBackView();
    m_backView = std::make_shared<ui::View>(whole);
    m_backView->setBackgroundColor(ui::Color::blackColor());
    if (ui::View* superview = own->superview())
        superview->insertSubviewBelowSubview(m_backView, own.get());

    auto mask = std::make_shared<ui::View>(whole);
    mask->setBackgroundColor(ui::Color::blackColor());
    m_backView->addSubview(mask);
    m_blackMask = mask;

    // An empty list leaves a plain black backdrop: a picture view without picture.
    auto picture = m_showImageList.empty() ? std::make_shared<ui::ImageView>()
                                           : std::make_shared<ui::ImageView>(m_showImageList.back());
    // Under the mask, so that the mask darkens the picture.
    m_backView->insertSubviewBelowSubview(picture, mask.get());
    m_lastScreenShotView = picture;
}

// Releasing the backdrop also lets the weak picture and mask pointers expire, since its view tree
// is what keeps them alive.
void AppNavigationController::dropBackView() {
    if (!m_backView)
        return;
    m_backView->removeFromSuperview();
    m_backView = nullptr;
}

void AppNavigationController::completeDrag() {
    std::weak_ptr<AppNavigationController> weak = self();
    ui::ViewAnimation::animate(
        kSlideSeconds,
        [weak] {
            if (auto controller = weak.lock())
                controller->moveViewWithX(kDragWidth);
        },
        [weak](bool) {
            auto controller = weak.lock();
            if (!controller)
                return;
            // Looked up before the pop, while the leaving screen is still on top.
            std::shared_ptr<ui::ViewController> top = controller->topViewController();
            if (top && top->className() == kTouchBackScreen)
                core::NotificationCenter::defaultCenter().post(kTouchBackNotification);
            controller->popViewControllerAnimated(false);
            controller->moveViewWithX(0);
            controller->m_isMoving = false;
        });
}

void AppNavigationController::returnScreen() {
    std::weak_ptr<AppNavigationController> weak = self();
    ui::ViewAnimation::animate(
        kSlideSeconds,
        [weak] {
            if (auto controller = weak.lock())
                controller->moveViewWithX(0);
        },
        [weak](bool) {
            // The flag falls only when the slide has ended, so isMoving stays true while the
            // screen is still on its way back.
            if (auto controller = weak.lock())
                controller->m_isMoving = false;
        });
}

} // namespace lirvo
