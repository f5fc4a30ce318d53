#pragma once

#include "core/NotificationCenter.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"

#include <memory>
#include <vector>

namespace ui {
class ImageView;
class PanGestureRecognizer;
class View;
} // namespace ui

namespace lirvo {

// The app's navigation stack. Every stack of the app is one: the outer stack
// (navigation type 1, its root the side-menu container), the stack of each
// tab (type 2, or 3 for the favourites while their list shows) and the modal
// stack of the camera button (type 2). On top of the platform's stack it
// keeps a screenshot of each screen it covers and lets the user drag the top
// screen off to the right, uncovering a shrunken, darkened picture of the
// one beneath; released past a third of the width the top screen goes.
//
// Navigation types:
//   0  never set: no drag handled;
//   1  the outer stack: no drag; `popViewController` slides without a backdrop;
//   2  the controller's own pan recognizer drives the drag (`handelPan`);
//   3  the favourites screen forwards the pans of its own recognizer as
//      "AppNav3" (`handelPan2`).
// A rightward pan at the root of a type 2 or 3 stack is handed on to the side
// menu as "HandlePanFrom" (the translation as "%f" text in userInfo) and
// "HandlePanFromEnd".
//
// The booking screens keep two numbers here: `indexCount`, raised by 1, 2 and
// 4 as the detail, the booking form and the stored-card form push the next
// step and lowered again as those screens leave, and `infoType`, the entry
// marker. The order result reads both to know how far to unwind
// (`popOneViewController`).
//
// Main thread only. Observers and the pan recognizer's target are held
// weakly: a controller that is gone is never called.
class AppNavigationController : public ui::NavigationController {
public:
    // ---- navigation types ----
    static constexpr int kTypeNone = 0;
    static constexpr int kTypeOuter = 1;
    static constexpr int kTypeOwnPan = 2;
    static constexpr int kTypeForwardedPan = 3;

    // ---- notifications ----
    // Observed by type 3 stacks; sender: the favourites screen's pan recognizer.
    static constexpr const char* kAppNav3Notification = "AppNav3";
    // Posted for the side menu; userInfo: the pan's translation as "%f" text.
    static constexpr const char* kHandlePanFromNotification = "HandlePanFrom";
    static constexpr const char* kHandlePanFromEndNotification = "HandlePanFromEnd";
    // Posted just before a drag takes the location and hotel-name search away.
    static constexpr const char* kTouchBackNotification = "touchBack";

    // ---- screens the stack knows by class ----
    static constexpr const char* kTouchBackScreen = "LactionAndHotelNameViewController";
    static constexpr const char* kOrderFormScreen = "OrderFormViewController";
    static constexpr const char* kNewCardFormScreen = "AssureForm1ViewController";
    static constexpr const char* kStoredCardFormScreen = "AssureForm2ViewController";

    // ---- the drag ----
    static constexpr double kDragStartDistance = 10; // points right of the pan's start
    static constexpr double kSlideSeconds = 0.3;
    static constexpr float kDragWidth = 320; // points: the screen's width

    // initWithRootViewController: an empty screenshot list, drag-back on, type 0.
    explicit AppNavigationController(std::shared_ptr<ui::ViewController> root = nullptr);
    ~AppNavigationController() override;

    // ---- navigation type ----
    int appNavType() const { return m_type; }
    int type() const { return m_type; }
    // 2 adds a pan recognizer to the view (replacing one added before); 3
    // takes it off again and listens to "AppNav3" (once, however often 3 is
    // set); other values are only stored.
    void setAppNavType(int type);
    const std::shared_ptr<ui::PanGestureRecognizer>& panGestureRecognizer() const {
        return m_panGestureRecognizer;
    }

    bool canDragBack() const { return m_canDragBack; }
    void setCanDragBack(bool canDragBack) { m_canDragBack = canDragBack; }

    // ---- pushing and popping ----
    // The push the screens use: a screenshot of what is shown now, the bar
    // buttons' slide, then the platform's animated push.
    void pushViewController(std::shared_ptr<ui::ViewController> controller);
    // The platform's push, as it is (no screenshot).
    bool pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated) override;
    // The back buttons' pop: the top screen slides off to the right over
    // 0.3 s (over the backdrop on a type 2 stack), then leaves.
    void popViewController();
    // The platform's pop, keeping the screenshots and the booking counter in
    // step with the stack. At the root nothing leaves and nothing changes.
    std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated) override;
    // The platform's pop to the root, dropping the screenshots of the screens
    // that left, so a later drag shows the right picture.
    std::vector<std::shared_ptr<ui::ViewController>> popToRootViewControllerAnimated(bool animated) override;
    // popOneViewController:nowView: keeps the first `keep` screens and the
    // one at `index` above them, then slides that one away. A `keep` or
    // `index` outside the stack (keep ≥ 1, keep ≤ index < depth) leaves the
    // stack as it is. Booking screens cut out lower the counter as a pop does.
    bool popOneViewController(int keep, int index);

    // ---- booking counter and entry marker ----
    void addNavCount(int n) { m_indexCount += n; }
    void subNavCount(int n) { m_indexCount -= n; }
    int getIndexCount() const { return m_indexCount; }
    int indexCount() const { return m_indexCount; }
    // Replaces the marker (it does not add).
    void addInfoType(int type) { m_infoType = type; }
    int getInfoType() const { return m_infoType; }
    int infoType() const { return m_infoType; }

    // ---- the drag ----
    // A picture of the controller's view as it is now, at the screen's scale.
    ui::ImagePtr captureImage();
    // Puts the top screen x points to the right (clamped to 0...320) and
    // grows and brightens the backdrop's picture with it.
    void moveViewWithX(float x);
    // The pan of a type 2 stack (a type 1 stack's variant when called on one).
    void handelPan(ui::PanGestureRecognizer& recognizer);
    // "AppNav3" of a type 3 stack: the sender is a pan recognizer inside this
    // stack's view; events of any other sender are not handled.
    void handelPan2(const core::Notification& notification);
    // What the favourites screen calls for each event of its own recognizer.
    static void postAppNav3(const ui::PanGestureRecognizer& recognizer);

    // ---- inspection ----
    // The screenshots, oldest first: entry i shows screen i as it was when
    // screen i + 1 came.
    const std::vector<ui::ImagePtr>& showImageList() const { return m_showImageList; }
    const std::shared_ptr<ui::View>& backView() const { return m_backView; }
    // Inside the backdrop while there is one; nullptr otherwise.
    std::shared_ptr<ui::ImageView> lastScreenShotView() const { return m_lastScreenShotView.lock(); }
    std::shared_ptr<ui::View> blackMask() const { return m_blackMask.lock(); }
    bool isMoving() const { return m_isMoving; }

private:
    std::shared_ptr<AppNavigationController> self();
    bool isDeep() const;
    // Takes a booking screen's step off the counter as it leaves the stack.
    void lowerCountFor(const ui::ViewController& leaving);
    // The drag of a type 2 or 3 stack, whichever recognizer it comes from.
    void dragPan(ui::PanGestureRecognizer& recognizer);
    void outerPan(ui::PanGestureRecognizer& recognizer);
    void buildBackView();
    void dropBackView();
    void completeDrag();
    void returnScreen();
    // The pan recognizer at this address inside this stack's view, if any.
    ui::PanGestureRecognizer* recognizerInView(const void* address) const;

    std::vector<ui::ImagePtr> m_showImageList;
    std::shared_ptr<ui::View> m_backView; // in the view's superview while a drag or a pop runs
    // Both are the backdrop's: they go with it.
    std::weak_ptr<ui::ImageView> m_lastScreenShotView;
    std::weak_ptr<ui::View> m_blackMask;
    int m_type{kTypeNone};
    int m_indexCount{0};
    int m_infoType{0};
    bool m_canDragBack{true};
    bool m_isMoving{false};
    ui::Point m_startTouch;
    // Added to the view for type 2; the view owns it too.
    std::shared_ptr<ui::PanGestureRecognizer> m_panGestureRecognizer;
    // The "AppNav3" registration: ends with this controller.
    std::shared_ptr<core::NotificationObserver> m_appNav3Observer;
};

} // namespace lirvo
