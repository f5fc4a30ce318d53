#pragma once

#include "ui/Geometry.h"
#include "ui/NavigationItem.h"
#include "ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class View;
class Window;

enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3
};

// How a presented screen covers the one below it, in the platform's
// numbering: the whole screen, or on a tablet a sheet in the middle of it
// (a phone shows a form sheet full screen).
enum class ModalPresentationStyle { FullScreen = 0, FormSheet = 2 };

// A screen: it owns one view, built on first use (loadView, then
// viewDidLoad), and hears when that view comes and goes (the appearance
// callbacks, each with the animated flag).
//
// Who sends the appearance callbacks:
// - a controller whose view is added to (removed from) a window, and whose
//   view does not lie inside another controller's view, gets will/did-appear
//   (will/did-disappear) at once, not animated. This holds whether or not
//   the window shows yet: a screen added to a window that is made key and
//   visible later (the launch adds the outer stack before it shows the
//   window) hears will/did-appear when it is added, and showing or hiding a
//   window sends nothing;
// - a navigation controller forwards its own callbacks to its top child, and
//   while it is visible a push or a pop sends will-disappear / will-appear
//   to the leaving and the arriving child, and did-disappear / did-appear
//   when the slide ends;
// - a modal presentation gives the presented controller will/did-appear and
//   the presenter will/did-disappear (the reverse on dismissal);
// - any other container forwards by hand (its overrides call the base, then
//   the child); the kit never forwards to a controller whose view lies in
//   another controller's view, so nothing arrives twice.
// Overrides of the four callbacks call the base, which keeps isVisible().
//
// Ownership: a controller owns its view, its navigation item and the
// controller it presents; a container owns its children. Back pointers
// (parent, presenter) are cleared by the owner when it lets go.
class ViewController : public Responder {
public:
    // Slides of pushes, pops and modal screens, when animated.
    static constexpr double kTransitionDurationSeconds = 0.3;
    // A form sheet on a tablet.
    static constexpr double kFormSheetWidth = 540;  // points
    static constexpr double kFormSheetHeight = 620; // points

    ViewController();
    ~ViewController() override;

    // ---- the view ----
    // Loads the view on first use.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // Gives the controller a view (nullptr unloads it without the unload hooks).
    void setView(std::shared_ptr<View> view);
    // Builds the view; the base makes a plain view of the screen's full size
    // (from system 7) or of the application frame (before). Overrides set one
    // with setView.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillUnload() {}
    virtual void viewDidUnload() {}
    // Before system 6 the base releases a view that is not in a window
    // (viewWillUnload, then viewDidUnload); overrides call the base.
    virtual void didReceiveMemoryWarning();

    // ---- appearance ----
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // Between will-appear and will-disappear.
    bool isVisible() const {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

    // ---- rotation (the phone stays upright; screens may still forward) ----
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
        return orientation == InterfaceOrientation::Portrait;
    }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateFirstHalfOfRotationToInterfaceOrientation(InterfaceOrientation, double) {}
    virtual void willAnimateSecondHalfOfRotationFromInterfaceOrientation(InterfaceOrientation, double) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}
    InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::Portrait; }

    // ---- title and navigation item ----
    const std::string& title() const { return m_title; }
    // Also the navigation item's title.
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return m_navigationItem; }

    // ---- containers ----
    // A container registers each screen it holds (a tab bar controller its
    // stacks, a side menu its content, a navigation controller its stack):
    // the child's parent is then the container, so the child finds its
    // navigation controller through containers, presents from the outermost
    // container (which hears will/did-disappear and forwards them), and the
    // driver follows it. Registering sends no appearance callback: the
    // container forwards its own to the child it shows (see the class
    // comment). A child another container holds leaves that one first;
    // adding a controller to itself or to a controller inside it is refused
    // (logged). The container owns its registered children.
    void addChildViewController(std::shared_ptr<ViewController> child);
    // Leaves the container that holds it; nothing when none does.
    void removeFromParentViewController();
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    // Told around a registration (the new container, nullptr when leaving).
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    // The container holding this controller, or nullptr.
    ViewController* parentViewController() const { return m_parent; }
    // The nearest navigation controller among the containers above.
    NavigationController* navigationController() const;
    // The child a container shows now; the driver follows it to find the
    // screen on top. Containers override; the base has none.
    virtual ViewController* visibleChildViewController() const { return nullptr; }

    // ---- modal screens ----
    // Shows `controller` over the whole window that holds the presenter: the
    // presented gets will-appear and this controller will-disappear, then
    // (at once, or after the slide when animated) did-appear and
    // did-disappear, then the completion. The presenter is this controller
    // raised to its outermost container. Refused (logged, no completion)
    // while something is already presented or when the presenter is not in a
    // window.
    bool presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    bool presentModalViewController(std::shared_ptr<ViewController> controller, bool animated) {
        return presentViewController(std::move(controller), animated);
    }
    // Dismisses what this controller presents, or, when it presents nothing,
    // the modal screen it (or a container above it) is shown in.
    bool dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    bool dismissModalViewControllerAnimated(bool animated) { return dismissViewControllerAnimated(animated); }
    // How this controller is shown when presented; full screen unless set.
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }
    // Where a presentation puts this controller's view: the whole screen,
    // or, for a form sheet on a tablet, a sheet of kFormSheetWidth x
    // kFormSheetHeight centred on the screen (no larger than the screen).
    Rect modalPresentationFrame() const;
    ViewController* presentingViewController() const { return m_presenting; }
    const std::shared_ptr<ViewController>& presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> modalViewController() const { return m_presented; }

    // A controller's next responder is its view's superview (the view's
    // next responder is the controller).
    Responder* nextResponder() const override;
    std::string description() const override;

    std::shared_ptr<ViewController> sharedController() {
        return std::static_pointer_cast<ViewController>(shared_from_this());
    }

    // Sends didReceiveMemoryWarning to every live controller (the driver's
    // memory warning).
    static void broadcastMemoryWarning();

protected:
    friend class NavigationController;
    friend class View;

    // Registers this controller with `parent` (nullptr: with none), quietly.
    void setParentViewController(ViewController* parent);

    // A transition whose did-callbacks are still due: it finishes at once
    // when the next one begins, so callbacks always pair up.
    void beginTransition(std::string name, bool animated, View* movingView, std::function<void()> finish);
    void finishPendingTransition();

    // Called by views moving in and out of windows (see the class comment).
    void viewWillMoveWindow(bool appearing);
    void viewDidMoveWindow(bool appearing);
    // Kit transitions send their own callbacks; window moves inside them stay quiet.
    static bool isWindowAppearanceSuppressed();

    class QuietWindowMoves {
    public:
        QuietWindowMoves();
        ~QuietWindowMoves();
        QuietWindowMoves(const QuietWindowMoves&) = delete;
        QuietWindowMoves& operator=(const QuietWindowMoves&) = delete;
    };

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController* outermostContainer();
    bool dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<View> m_view;
    std::string m_title;
    NavigationItem m_navigationItem;
    ViewController* m_parent{nullptr};                       // the container that owns this controller
    std::vector<std::shared_ptr<ViewController>> m_children; // registered; their m_parent is this
    ViewController* m_presenting{nullptr};                   // owns this controller while presenting it
    std::shared_ptr<ViewController> m_presented;
    ModalPresentationStyle m_modalPresentationStyle{ModalPresentationStyle::FullScreen};
    Appearance m_appearance{Appearance::Disappeared};
    std::shared_ptr<std::function<void()>> m_pendingFinish;
};

} // namespace ui
