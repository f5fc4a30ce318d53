/*
 * Keeps a stack of screens and shows the top one's view below the bar. Each change to the stack
 * first finishes a transition still under way, then updates the list and the parent pointers, and
 * hands the screen that was on top to showTop. That swaps the views and, while the controller is
 * visible, sends the appearance callbacks. layoutTopView does the actual placing and can be
 * repeated at will: stack changes, the view's layout pass, loading and will-appear all go through
 * it.
 */
#include "ui/NavigationController.h"

#include "core/Log.h"
#include "ui/Screen.h"
#include "ui/SystemLook.h"

#include <algorithm>

namespace ui {

namespace {

// The navigation controller's own view: it keeps the top screen's view
// filling the space below the bar whenever it is laid out.
class NavigationView final : public View {
public:
    using View::View;

    // Does nothing when the view belongs to no navigation controller, as the cast then gives null.
    void layoutSubviews() override {
        if (auto* navigation = dynamic_cast<NavigationController*>(viewController())) {
            navigation->layoutTopView();
        }
    }
};

} // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        root->setParentViewController(this);
        m_stack.push_back(std::move(root));
    }
}

// Screens are shared and may outlive the stack, so their raw parent pointer is cleared here. One
// that has since been given another parent is left alone.
NavigationController::~NavigationController() {
    for (auto& controller : m_stack) {
        if (controller->parentViewController() == this) {
            controller->setParentViewController(nullptr);
        }
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return m_stack.empty() ? nullptr : m_stack.back();
}

// What this controller presents wins over what the top screen presents. Gives nullptr for an empty
// stack with nothing presented.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (presentedViewController()) {
        return presentedViewController();
    }
    auto top = topViewController();
    if (top && top->presentedViewController()) {
        return top->presentedViewController();
    }
    return top;
}

// The stack is searched first because its screens have a parent too: without that order a repeated
// push would be logged as held by another container.
bool NavigationController::canTake(const ViewController& controller) const {
    if (std::any_of(m_stack.begin(), m_stack.end(), [&](const auto& c) { return c.get() == &controller; })) {
        core::Log::line("cannot push " + controller.description() + " twice onto " + description());
        return false;
    }
    if (controller.parentViewController() || controller.presentingViewController() || &controller == this) {
        core::Log::line("cannot push " + controller.description() + ": another container holds it");
        return false;
    }
    return true;
}

// Clears the parent only while it is still this controller, so a screen taken over by another
// container keeps its new parent.
void NavigationController::release(const std::shared_ptr<ViewController>& controller) {
    if (controller->parentViewController() == this) {
        controller->setParentViewController(nullptr);
    }
}

bool NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    if (controllers.empty()) {
        core::Log::line("a navigation controller needs at least a root screen: " + description());
        return false;
    }
    // The whole list is checked before anything changes, so a refusal leaves the old stack and its
    // parents untouched.
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const auto& c = controllers[i];
        // Looks for the screen among the entries before it: in {A, B, A} the third entry is found
        // at index 0, so the list is refused.
        if (!c || std::find(controllers.begin(), controllers.begin() + static_cast<std::ptrdiff_t>(i), c) !=
                      controllers.begin() + static_cast<std::ptrdiff_t>(i)) {
            core::Log::line("cannot set the stack of " + description() + ": a screen is nil or repeated");
            return false;
        }
        // Screens already in this stack have a parent, namely this controller, so they are exempt
        // from the container check and may be kept or reordered.
        bool ours = std::find(m_stack.begin(), m_stack.end(), c) != m_stack.end();
        if (!ours && (c->parentViewController() || c->presentingViewController() || c.get() == this)) {
            core::Log::line("cannot set the stack of " + description() + ": another container holds " +
                            c->description());
            return false;
        }
    }
    finishPendingTransition();
    // Holds the old top alive past the replacement of the stack, since showTop still needs it for
    // its callbacks.
    auto leaving = topViewController();
    for (auto& old : m_stack) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            release(old);
        }
    }
    m_stack = std::move(controllers);
    for (auto& c : m_stack) {
        c->setParentViewController(this);
    }
    // If the new list ends in the same screen, showTop only lays out and sends no callbacks, even
    // when the screens below changed.
    showTop(leaving, animated, "setViewControllers");
    return true;
}

bool NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) {
        core::Log::line("cannot push a nil view controller onto " + description());
        return false;
    }
    if (!canTake(*controller)) {
        return false;
    }
    // Runs before the new screen joins the stack, so the earlier transition's callbacks come
    // before those of this push.
    finishPendingTransition();
    auto leaving = topViewController();
    controller->setParentViewController(this);
    m_stack.push_back(std::move(controller));
    showTop(leaving, animated, "pushViewController");
    return true;
}

// The popped screen has already left the stack and lost its parent when showTop sends it
// viewWillDisappear.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (m_stack.size() < 2) {
        return nullptr;
    }
    finishPendingTransition();
    auto leaving = m_stack.back();
    m_stack.pop_back();
    release(leaving);
    showTop(leaving, animated, "popViewController");
    return leaving;
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (m_stack.empty()) {
        return {};
    }
    // At the root already, popToViewController finds nothing above it and returns an empty list.
    return popToViewController(m_stack.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToViewController(const ViewController* controller, bool animated) {
    auto it =
        std::find_if(m_stack.begin(), m_stack.end(), [&](const auto& c) { return c.get() == controller; });
    // Nothing is removed when the screen isn't in the stack or is already on top; a null pointer
    // matches no entry either.
    if (it == m_stack.end() || it + 1 == m_stack.end()) {
        return {};
    }
    finishPendingTransition();
    auto leaving = m_stack.back();
    // Popping to B in [A, B, C, D] removes and returns [C, D]. Only D, the old top, is passed to
    // showTop, so C gets no appearance callbacks from this pop.
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, m_stack.end());
    m_stack.erase(it + 1, m_stack.end());
    for (auto& c : removed) {
        release(c);
    }
    showTop(leaving, animated, "popToViewController");
    return removed;
}

// Expects the stack to be changed already: the arriving screen is whatever is on top now. Callers
// leave at least one screen in the stack, so it isn't null past the first check, while `leaving`
// is null on a push onto an empty stack.
void NavigationController::showTop(std::shared_ptr<ViewController> leaving, bool animated, const char* name) {
    auto arriving = topViewController();
    if (!isViewLoaded() || leaving == arriving) {
        layoutTopView();
        return;
    }
    bool visible = isVisible();
    if (visible) {
        // Loads the arriving view before any callback, so viewWillAppear finds it there.
        arriving->view();
        if (leaving) {
            leaving->viewWillDisappear(animated);
        }
        arriving->viewWillAppear(animated);
    }
    // The leaving view is taken out only if it still lies directly in this view; one that has been
    // moved elsewhere stays where it is.
    if (leaving && leaving->isViewLoaded() && leaving->view()->superview() == view().get()) {
        leaving->view()->removeFromSuperview();
    }
    layoutTopView();
    if (visible) {
        // The callback holds both screens by shared pointer, so a popped screen lives until its
        // viewDidDisappear even if the caller drops it.
        beginTransition(name, animated, arriving->view().get(), [leaving, arriving, animated] {
            if (leaving) {
                leaving->viewDidDisappear(animated);
            }
            arriving->viewDidAppear(animated);
        });
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_barHidden = hidden;
    layoutTopView();
}

// Reads the bar's frame, so the bar must be placed first, as layoutTopView does. With a bar ending
// at 64 in a view 480 high, the content starts at 64 and is 416 high; a view shorter than the
// bar's end gives height 0. With the bar hidden the content takes the whole bounds, with no status
// bar inset.
Rect NavigationController::contentFrame() {
    Rect bounds = view()->bounds();
    if (m_barHidden) {
        return {0, 0, bounds.width(), bounds.height()};
    }
    double top = m_bar->frame().maxY();
    return {0, top, bounds.width(), std::max(0.0, bounds.height() - top)};
}

// Never loads the controller's own view; before that view exists there is nothing to place. Frames
// are set only when they differ, since this also runs inside the view's own layout pass.
void NavigationController::layoutTopView() {
    if (!isViewLoaded()) {
        return;
    }
    const auto& own = view();
    // From system 7 the bar sits below the status bar.
    double barY = SystemLook::statusBarInset();
    Rect barFrame{0, barY, own->bounds().width(), NavigationBar::kHeight};
    if (m_bar->frame() != barFrame) {
        m_bar->setFrame(barFrame);
    }
    m_bar->setHidden(m_barHidden);
    auto top = topViewController();
    m_bar->setTopItemTitle(top ? top->navigationItem().title() : std::string{});
    if (m_bar->superview() != own.get()) {
        own->addSubview(m_bar);
    }
    // Goes through a copy, because removing a view changes the list of subviews. Subviews without
    // a view controller are left in place.
    for (const auto& subview : std::vector(own->subviews())) {
        bool stackView = subview->viewController() != nullptr;
        if (stackView && (!top || subview != top->view())) {
            subview->removeFromSuperview();
        }
    }
    if (!top) {
        return;
    }
    // The top screen's view loads when the stack is about to appear (or is
    // in a window already), not when the stack's own view loads: a tab stack
    // that is never shown never loads its root screen.
    if (!top->isViewLoaded() && !isVisible() && own->window() == nullptr) {
        return;
    }
    const auto& topView = top->view();
    Rect frame = contentFrame();
    if (topView->frame() != frame) {
        topView->setFrame(frame);
    }
    if (topView->superview() != own.get()) {
        // Goes in below the bar so the bar stays in front; the bar was made a subview further up
        // for this.
        own->insertSubviewBelowSubview(topView, m_bar.get());
    }
}

void NavigationController::loadView() {
    auto own = std::make_shared<NavigationView>(SystemLook::isSevenOrLater()
                                                    ? Screen::mainScreen().bounds()
                                                    : Screen::mainScreen().applicationFrame());
    // The view must be set before the layout, which returns early while no view is loaded.
    setView(own);
    layoutTopView();
}

void NavigationController::viewWillAppear(bool animated) {
    finishPendingTransition();
    ViewController::viewWillAppear(animated);
    // Comes before the top screen's own callback, so that a loaded view is already in place below
    // the bar when viewWillAppear runs.
    layoutTopView();
    if (auto top = topViewController()) {
        top->viewWillAppear(animated);
    }
}

void NavigationController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (auto top = topViewController()) {
        top->viewDidAppear(animated);
    }
}

// A slide still under way is finished first, so the top screen gets its did-appear before this
// will-disappear.
void NavigationController::viewWillDisappear(bool animated) {
    finishPendingTransition();
    ViewController::viewWillDisappear(animated);
    if (auto top = topViewController()) {
        top->viewWillDisappear(animated);
    }
}

void NavigationController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (auto top = topViewController()) {
        top->viewDidDisappear(animated);
    }
}

ViewController* NavigationController::visibleChildViewController() const {
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

} // namespace ui
