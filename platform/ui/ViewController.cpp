/*
 * Runs the life of a screen: its view is built on first use, its appearance state follows four
 * callbacks, and it can sit in a container or cover another screen modally. Container links and
 * modal links are separate chains, and a modal screen always hangs on the outermost container.
 * Presenting and dismissing both settle any unfinished transition, send the will-callbacks, change
 * the window under a quiet scope, then hand the did-callbacks to beginTransition. Those run at
 * once without animation, otherwise when the animation stops or the controller's next transition
 * begins. Children and presented controllers are held by shared pointers, while links back up are
 * raw.
 */
#include "ui/ViewController.h"

#include "core/Log.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/SystemLook.h"
#include "ui/View.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ui {

namespace {

// Every live controller, for the memory warning. Entries are removed by the
// controllers' destructors.
std::vector<ViewController*>& liveControllers() {
    // Holds raw pointers that own nothing. Being a function static, the list is built on first
    // use, so even a controller made during static initialisation finds it ready.
    static std::vector<ViewController*> controllers;
    return controllers;
}

// A depth rather than a flag, so quiet scopes can nest: with two open the depth is 2, and closing
// the inner one leaves 1, still quiet.
int& quietWindowMoves() {
    static int depth = 0;
    return depth;
}

// Where a screen's view goes when nothing else places it: the whole screen
// from system 7 on (bars then lie over the status bar), the application
// frame before.
Rect fullScreenFrame() {
    if (SystemLook::isSevenOrLater()) {
        return Screen::mainScreen().bounds();
    }
    return Screen::mainScreen().applicationFrame();
}

} // namespace

ViewController::QuietWindowMoves::QuietWindowMoves() {
    ++quietWindowMoves();
}

ViewController::QuietWindowMoves::~QuietWindowMoves() {
    --quietWindowMoves();
}

bool ViewController::isWindowAppearanceSuppressed() {
    return quietWindowMoves() > 0;
}

ViewController::ViewController() {
    liveControllers().push_back(this);
}

ViewController::~ViewController() {
    auto& live = liveControllers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Others may still hold a child, so its raw parent pointer is cleared here before it dangles.
    // The view and the presented controller get the same treatment below.
    for (auto& child : m_children) {
        if (child->m_parent == this) {
            child->m_parent = nullptr;
        }
    }
    if (m_view) {
        m_view->setViewController(nullptr);
    }
    if (m_presented) {
        m_presented->m_presenting = nullptr;
    }
}

// m_view is set before viewDidLoad runs, so view() can be called there without loading again. A
// loadView override must call setView before it uses view(), or it would re-enter itself.
const std::shared_ptr<View>& ViewController::view() {
    if (!m_view) {
        loadView();
        if (!m_view) {
            // An override that set nothing still leaves the screen a view.
            setView(View::create(fullScreenFrame()));
        }
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (m_view == view) {
        return;
    }
    if (m_view) {
        m_view->setViewController(nullptr);
    }
    m_view = std::move(view);
    if (m_view) {
        m_view->setViewController(this);
    }
}

void ViewController::loadView() {
    setView(View::create(fullScreenFrame()));
}

void ViewController::didReceiveMemoryWarning() {
    // From system 6 the platform keeps views; before, a view off the screen
    // is let go and built again on next use.
    if (Device::currentDevice().systemVersionNumber() >= 6.0 || !m_view || m_view->window()) {
        return;
    }
    viewWillUnload();
    // The local reference keeps the view alive through its removal and through viewDidUnload, by
    // which time isViewLoaded() is already false. A view outside any window can still have a
    // superview, hence the removal.
    auto view = m_view;
    view->removeFromSuperview();
    setView(nullptr);
    viewDidUnload();
}

void ViewController::viewWillAppear(bool) {
    m_appearance = Appearance::Appearing;
}

void ViewController::viewDidAppear(bool) {
    m_appearance = Appearance::Appeared;
}

void ViewController::viewWillDisappear(bool) {
    m_appearance = Appearance::Disappearing;
}

void ViewController::viewDidDisappear(bool) {
    m_appearance = Appearance::Disappeared;
}

void ViewController::setTitle(std::string title) {
    // The item takes its copy first, because the move on the next line empties the argument.
    m_navigationItem.setTitle(title);
    m_title = std::move(title);
}

void ViewController::setParentViewController(ViewController* parent) {
    if (m_parent == parent) {
        return;
    }
    // Erasing from the old parent's children may drop the last other reference, so this one keeps
    // the controller alive until the new parent holds it. It requires a controller owned by a
    // shared_ptr.
    auto self = sharedController();
    if (m_parent) {
        std::erase(m_parent->m_children, self);
    }
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(self);
    }
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
    if (!child || child->m_parent == this) {
        return;
    }
    // The climb starts at this controller, so adding it to itself is caught too. If A holds B,
    // then B adding A checks B, reaches A and refuses; accepting would make a loop that the walks
    // up m_parent never leave.
    for (const ViewController* c = this; c; c = c->m_parent) {
        if (c == child.get()) {
            core::Log::line("cannot add " + child->description() + " to " + description() +
                            ", which it holds itself");
            return;
        }
    }
    // The old container is left completely first, so the child hears will and did with nullptr
    // before will and did with the new parent.
    if (child->m_parent) {
        child->removeFromParentViewController();
    }
    child->willMoveToParentViewController(this);
    child->setParentViewController(this);
    child->didMoveToParentViewController(this);
}

void ViewController::removeFromParentViewController() {
    if (!m_parent) {
        return;
    }
    auto self = sharedController(); // the container may hold the last reference
    willMoveToParentViewController(nullptr);
    setParentViewController(nullptr);
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller never finds itself.
    for (ViewController* c = m_parent; c; c = c->m_parent) {
        if (auto* navigation = dynamic_cast<NavigationController*>(c)) {
            return navigation;
        }
    }
    return nullptr;
}

ViewController* ViewController::outermostContainer() {
    ViewController* c = this;
    while (c->m_parent) {
        c = c->m_parent;
    }
    return c;
}

bool ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) {
        core::Log::line("cannot present a nil view controller");
        return false;
    }
    ViewController* presenter = outermostContainer();
    // Settled before the checks below, since an owed completion may itself present or dismiss
    // something and change their answers.
    presenter->finishPendingTransition();
    if (presenter->m_presented) {
        core::Log::line("cannot present " + controller->description() + " on " + presenter->description() +
                        ", which already presents " + presenter->m_presented->description());
        return false;
    }
    if (controller->m_presenting || controller->m_parent || controller.get() == presenter) {
        core::Log::line("cannot present " + controller->description() + ": it is already on the screen");
        return false;
    }
    // Reads m_view only when loaded, so a refused presentation does not build the presenter's view
    // as a side effect.
    Window* window = presenter->isViewLoaded() ? presenter->m_view->window() : nullptr;
    if (!window) {
        core::Log::line("cannot present " + controller->description() + " from " + presenter->description() +
                        ", whose view is not in a window");
        return false;
    }
    auto self = presenter->sharedController();
    // Both links are set before view() is called, so a viewDidLoad triggered there can already see
    // its presenter.
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    const auto& view = controller->view();
    view->setFrame(controller->modalPresentationFrame());
    controller->viewWillAppear(animated);
    presenter->viewWillDisappear(animated);
    {
        // The quiet scope covers only the insertion, whose will and did callbacks are sent by hand
        // with the right animated flag. It closes before beginTransition, because an unanimated
        // finish runs inside that call and window moves made by its callbacks must be reported
        // normally.
        QuietWindowMoves quiet;
        window->addSubview(view);
    }
    presenter->beginTransition("presentModalViewController", animated, view.get(),
                               [self, controller, animated, completion = std::move(completion)] {
                                   controller->viewDidAppear(animated);
                                   self->viewDidDisappear(animated);
                                   if (completion) {
                                       completion();
                                   }
                               });
    return true;
}

Rect ViewController::modalPresentationFrame() const {
    const Rect screen = fullScreenFrame();
    if (m_modalPresentationStyle != ModalPresentationStyle::FormSheet ||
        Device::currentDevice().userInterfaceIdiom() != UserInterfaceIdiom::Pad) {
        return screen;
    }
    // On a 768 x 1024 screen at the origin the sheet is 540 x 620 at (114, 202). On a screen 320
    // wide the width drops to 320 and x to 0, so the sheet never overhangs.
    const double width = std::min(kFormSheetWidth, screen.width());
    const double height = std::min(kFormSheetHeight, screen.height());
    return {screen.x() + (screen.width() - width) / 2, screen.y() + (screen.height() - height) / 2, width,
            height};
}

bool ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    if (m_presented) {
        return dismissPresented(animated, std::move(completion));
    }
    // A screen inside a modal navigation controller has no presenter of its own; the climb reaches
    // the navigation controller, which has one, and that presenter does the dismissing.
    for (ViewController* c = this; c; c = c->m_parent) {
        if (c->m_presenting) {
            return c->m_presenting->dismissPresented(animated, std::move(completion));
        }
    }
    core::Log::line("nothing to dismiss: " + description() + " neither presents nor is presented");
    return false;
}

bool ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    // An owed completion may dismiss the same screen, so m_presented is tested only after this.
    finishPendingTransition();
    if (!m_presented) {
        return false;
    }
    auto presented = m_presented;
    // The recursion clears the stack from the top: if A presents B and B presents C, dismissing
    // from A takes C off B before B leaves.
    if (presented->m_presented) {
        // Screens stacked on the one leaving go with it, without a slide.
        presented->dismissPresented(false, {});
    }
    auto self = sharedController();
    presented->viewWillDisappear(animated);
    viewWillAppear(animated);
    if (presented->isViewLoaded()) {
        QuietWindowMoves quiet;
        presented->m_view->removeFromSuperview();
    }
    // Unlinked before the transition starts, so a completion can present again at once. The local
    // reference and the one in the closure keep the dismissed controller alive for
    // viewDidDisappear.
    presented->m_presenting = nullptr;
    m_presented = nullptr;
    beginTransition("dismissModalViewController", animated, nullptr,
                    [self, presented, animated, completion = std::move(completion)] {
                        presented->viewDidDisappear(animated);
                        self->viewDidAppear(animated);
                        if (completion) {
                            completion();
                        }
                    });
    return true;
}

void ViewController::beginTransition(std::string name, bool animated, View* movingView,
                                     std::function<void()> finish) {
    // Callers here have already done this, but the will-callbacks they sent since may have begun
    // another transition.
    finishPendingTransition();
    if (!animated) {
        finish();
        return;
    }
    // The animation's stop handler and finishPendingTransition share this one function object.
    // Whichever comes first empties it, and the other finds it empty, so finish runs once.
    auto pending = std::make_shared<std::function<void()>>(std::move(finish));
    m_pendingFinish = pending;
    std::weak_ptr<Responder> weakSelf = weak_from_this();
    ViewAnimation::beginAnimations(std::move(name));
    ViewAnimation::setAnimationDuration(kTransitionDurationSeconds);
    if (movingView) {
        // The slide ends where the view already is.
        movingView->setFrame(movingView->frame());
    }
    ViewAnimation::setAnimationDidStop(weakSelf, [weakSelf, pending](const std::string&, bool) {
        auto self = std::static_pointer_cast<ViewController>(weakSelf.lock());
        if (!self || !*pending) {
            return;
        }
        // Moved out before running, so a finish that starts or settles another transition cannot
        // run itself again. Emptying it also releases the controllers captured by the closure,
        // which would otherwise keep their owner alive.
        auto run = std::move(*pending);
        *pending = nullptr;
        // The member may already hold a different transition's function, which has to stay
        // pending.
        if (self->m_pendingFinish == pending) {
            self->m_pendingFinish.reset();
        }
        run();
    });
    ViewAnimation::commitAnimations();
}

void ViewController::finishPendingTransition() {
    if (!m_pendingFinish) {
        return;
    }
    // The member is cleared before run(), because the completion may present or dismiss and so
    // come back into this method.
    auto pending = std::move(m_pendingFinish);
    m_pendingFinish.reset();
    if (*pending) {
        auto run = std::move(*pending);
        *pending = nullptr;
        run();
    }
}

void ViewController::viewWillMoveWindow(bool appearing) {
    if (isWindowAppearanceSuppressed()) {
        return;
    }
    if (appearing) {
        viewWillAppear(false);
    } else {
        viewWillDisappear(false);
    }
}

void ViewController::viewDidMoveWindow(bool appearing) {
    if (isWindowAppearanceSuppressed()) {
        return;
    }
    if (appearing) {
        viewDidAppear(false);
    } else {
        viewDidDisappear(false);
    }
}

// A controller whose view has no superview passes events to its presenter; with no presenter
// either, the chain ends in nullptr.
Responder* ViewController::nextResponder() const {
    if (m_view && m_view->superview()) {
        return m_view->superview();
    }
    return m_presenting;
}

std::string ViewController::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

void ViewController::broadcastMemoryWarning() {
    // Works on a snapshot of weak references, because a handler may destroy or create controllers
    // and so change the live list mid-loop. A controller destroyed by an earlier handler fails to
    // lock and is skipped; one created meanwhile is not told.
    std::vector<std::weak_ptr<Responder>> controllers;
    for (auto* c : liveControllers()) {
        controllers.push_back(c->weak_from_this());
    }
    for (auto& weak : controllers) {
        if (auto c = weak.lock()) {
            static_cast<ViewController&>(*c).didReceiveMemoryWarning();
        }
    }
}

} // namespace ui
