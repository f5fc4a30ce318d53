/*
 * Implements the tree of views: geometry, moves within the tree, layout, drawing, hit testing and
 * the way to the first responder. A view owns its subviews through shared pointers and points back
 * at its superview with a raw one, so each change of parent has to update both sides. Position is
 * stored as a center in the superview plus bounds and a transform, and the frame is derived from
 * them. Setters mark a view as needing layout or display and schedule it; layoutIfNeeded and
 * displayIfNeeded later do the work and clear the marks. The setters and the tree changes assert
 * the main thread.
 */
#include "ui/View.h"

#include "core/Log.h"
#include "core/ThreadCheck.h"
#include "ui/GestureRecognizer.h"
#include "ui/LayoutPass.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

constexpr double kInvisibleAlpha = 0.01; // at or below this a view takes no touches

} // namespace

// An override of setFrame in a subclass does not run from here, because the object is still a
// plain View during this constructor.
View::View(const Rect& frame) {
    setFrame(frame);
}

// Subviews and recognizers may have other owners and outlive this view, so their raw pointers back
// to it are cleared.
View::~View() {
    for (auto& subview : m_subviews) {
        subview->m_superview = nullptr;
    }
    for (auto& recognizer : m_recognizers) {
        recognizer->setView(nullptr);
    }
}

// ---- geometry ----

Rect View::frame() const {
    // The origin of the bounds plays no part here. Center (60, 45) with bounds of 100 by 50 gives
    // the frame (10, 20, 100, 50); with a scale of 2 the rect around zero becomes (-100, -50, 200,
    // 100) and the frame (-40, -5, 200, 100).
    double w = m_bounds.width();
    double h = m_bounds.height();
    if (m_transform.isIdentity()) {
        return {m_center.x - w / 2, m_center.y - h / 2, w, h};
    }
    return m_transform.apply(Rect{-w / 2, -h / 2, w, h}).offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& requested) {
    core::ThreadCheck::assertMainThread();
    Rect f = requested.standardized();
    Size oldSize = m_bounds.size;
    m_center = f.center();
    // Under a transform the frame is no longer the size of the bounds, so only the center follows
    // the request and the bounds keep their size.
    if (m_transform.isIdentity()) {
        m_bounds.size = f.size;
    }
    ViewAnimation::noteChange(*this, "frame");
    // A pure move needs no new layout, since subviews are placed relative to the bounds.
    if (m_bounds.size != oldSize) {
        setNeedsLayout();
        if (m_contentMode == ContentMode::Redraw) {
            setNeedsDisplay();
        }
    }
}

void View::setBounds(const Rect& bounds) {
    core::ThreadCheck::assertMainThread();
    Size oldSize = m_bounds.size;
    // The center stays, so a new size grows or shrinks the view around its middle, and a new
    // origin shifts the content without moving the view.
    m_bounds = bounds.standardized();
    ViewAnimation::noteChange(*this, "bounds");
    if (m_bounds.size != oldSize) {
        setNeedsLayout();
        if (m_contentMode == ContentMode::Redraw) {
            setNeedsDisplay();
        }
    }
}

void View::setCenter(Point center) {
    core::ThreadCheck::assertMainThread();
    m_center = center;
    ViewAnimation::noteChange(*this, "center");
}

void View::setTransform(const AffineTransform& transform) {
    core::ThreadCheck::assertMainThread();
    m_transform = transform;
    ViewAnimation::noteChange(*this, "transform");
}

Point View::toSuperview(Point p) const {
    // The middle of the bounds is the point that lands on the center. With bounds (0, 30, 100,
    // 50), scrolled by 30, and center (60, 45), the anchor is (50, 55), so the point (0, 30) maps
    // to (10, 20), the frame's own corner.
    Point anchor{m_bounds.x() + m_bounds.width() / 2, m_bounds.y() + m_bounds.height() / 2};
    return m_center + m_transform.apply(p - anchor);
}

Point View::fromSuperview(Point p) const {
    Point anchor{m_bounds.x() + m_bounds.width() / 2, m_bounds.y() + m_bounds.height() / 2};
    return anchor + m_transform.inverted().apply(p - m_center);
}

Point View::convertPointToView(Point p, const View* other) const {
    const View* top = this;
    Point q = p;
    // Climbs until q is in the coordinates of the topmost view. That view's own placement is not
    // applied, so for a view in a window the result is in window coordinates.
    while (top->m_superview) {
        q = top->toSuperview(q);
        top = top->m_superview;
    }
    if (!other || other == top) {
        return q;
    }
    std::vector<const View*> chain; // other, its superview, ... up to its topmost view
    for (const View* v = other; v; v = v->m_superview) {
        chain.push_back(v);
    }
    if (chain.back() != top) {
        // Different trees: through the screen, where windows (and loose
        // topmost views) are placed by their frames.
        q = chain.back()->fromSuperview(top->toSuperview(q));
    }
    // Skips the topmost view, because q is already in its coordinates, and goes down one superview
    // at a time to the target.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        q = (*it)->fromSuperview(q);
    }
    return q;
}

Point View::convertPointFromView(Point p, const View* other) const {
    if (!other) {
        // From the window (or topmost view) down to this view.
        std::vector<const View*> chain;
        for (const View* v = this; v; v = v->m_superview) {
            chain.push_back(v);
        }
        Point q = p;
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
            q = (*it)->fromSuperview(q);
        }
        return q;
    }
    return other->convertPointToView(p, this);
}

Rect View::convertRectToView(const Rect& rect, const View* other) const {
    Rect r = rect.standardized();
    // A transform on the way may turn the rect, so all four corners are converted and the result
    // is the upright box around them: 100 by 20 seen through a quarter turn comes back as 20 by
    // 100.
    Point corners[4] = {
        convertPointToView({r.minX(), r.minY()}, other), convertPointToView({r.maxX(), r.minY()}, other),
        convertPointToView({r.minX(), r.maxY()}, other), convertPointToView({r.maxX(), r.maxY()}, other)};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectFromView(const Rect& rect, const View* other) const {
    // A missing view stands for the topmost one, as in convertPointFromView.
    if (!other) {
        const View* top = topmostView();
        return top->convertRectToView(rect, this);
    }
    return other->convertRectToView(rect, this);
}

const View* View::topmostView() const {
    const View* v = this;
    while (v->m_superview) {
        v = v->m_superview;
    }
    return v;
}

// ---- hierarchy ----

Window* View::window() const {
    // Starts at the view itself, so a window is its own window. A tree without a window at its top
    // gives nullptr.
    for (const View* v = this; v; v = v->m_superview) {
        if (auto* w = dynamic_cast<const Window*>(v)) {
            return const_cast<Window*>(w);
        }
    }
    return nullptr;
}

bool View::liesInControllerView(const View& view) {
    for (const View* v = &view; v; v = v->m_superview) {
        if (v->m_viewController) {
            return true;
        }
    }
    return false;
}

// Tells the controllers in a subtree that their views come onto or leave the screen. Only the
// outermost controller on each branch hears of it: once a view with a controller is passed, or one
// lies above the subtree, everything below counts as covered. The caller runs it twice, with did
// false before the tree changes and true after.
void View::announceWindowMove(View& view, bool covered, bool appearing, bool did) {
    if (!covered) {
        if (auto* controller = dynamic_cast<ViewController*>(view.m_viewController)) {
            auto keepAlive = controller->shared_from_this(); // a callback may let the screen go
            if (did) {
                controller->viewDidMoveWindow(appearing);
            } else {
                controller->viewWillMoveWindow(appearing);
            }
        }
    }
    const bool coveredBelow = covered || view.m_viewController != nullptr;
    // Walks a copy, since a callback may add or remove subviews; its shared pointers also keep
    // each one alive until its turn.
    for (auto& subview : std::vector(view.m_subviews)) {
        announceWindowMove(*subview, coveredBelow, appearing, did);
    }
}

void View::notifyWillMoveToWindow(View& view, Window* newWindow) {
    // Resigning comes first, while the view is still in its old place in the tree, and the views
    // below follow the same order after their parent.
    if (!newWindow && view.isFirstResponder()) {
        view.resignFirstResponder();
    }
    view.willMoveToWindow(newWindow);
    for (auto& subview : std::vector(view.m_subviews)) {
        notifyWillMoveToWindow(*subview, newWindow);
    }
}

void View::notifyDidMoveToWindow(View& view) {
    view.didMoveToWindow();
    if (view.window()) {
        // Newly shown views are laid out and drawn in the next pass.
        view.setNeedsLayout();
        // The mark is set directly because setNeedsLayout has just scheduled the view.
        view.m_needsDisplay = true;
    }
    for (auto& subview : std::vector(view.m_subviews)) {
        notifyDidMoveToWindow(*subview);
    }
}

// Common path of the add and insert methods, also for a view that has another superview. The
// "will" calls run while the view is still in its old place, then the lists and the superview
// pointer change, then the "did" calls run, so each callback sees the tree its name promises. A
// view that is already a subview here is only reordered, without callbacks.
void View::attach(std::shared_ptr<View> view, std::size_t index) {
    if (!view) {
        return;
    }
    // Adding an ancestor, or the view itself, would close the tree into a ring, and each walk up
    // the superviews would never end.
    if (view.get() == this || isDescendantOfView(view.get())) {
        core::Log::line("a view cannot be added inside itself: " + view->description());
        return;
    }
    if (view->m_superview == this) {
        // Already ours: only its place changes.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        std::size_t from = static_cast<std::size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        // The erase moved later views down by one. In A, B, C, moving A to index 2 leaves B, C and
        // the index becomes 1, giving B, A, C: still in front of the view that stood at 2.
        if (index > from) {
            --index;
        }
        m_subviews.insert(
            m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
        setNeedsLayout();
        return;
    }
    // Both windows are read before anything moves, because window() follows the superview pointers
    // and would give another answer afterwards.
    Window* oldWindow = view->window();
    Window* newWindow = window();
    View* oldSuperview = view->m_superview;
    if (oldSuperview) {
        oldSuperview->willRemoveSubview(view.get());
    }
    view->willMoveToSuperview(this);
    // Screens whose views come onto or leave the screen hear of it (see
    // ViewController); a move between two windows is neither.
    const bool appearing = !oldWindow && newWindow;
    const bool disappearing = oldWindow && !newWindow;
    // Coverage is taken from the side the window is on: the old superview for a view that leaves,
    // the new one for a view that arrives.
    const bool oldCovered = oldSuperview && liesInControllerView(*oldSuperview);
    const bool newCovered = liesInControllerView(*this);
    if (appearing) {
        announceWindowMove(*view, newCovered, true, false);
    } else if (disappearing) {
        announceWindowMove(*view, oldCovered, false, false);
    }
    // Wider than appearing or disappearing: a move between two windows gets these calls too, while
    // the controllers are told nothing.
    if (oldWindow != newWindow) {
        notifyWillMoveToWindow(*view, newWindow);
    }
    if (oldSuperview) {
        auto& siblings = oldSuperview->m_subviews;
        siblings.erase(std::find(siblings.begin(), siblings.end(), view));
    }
    // An index past the end is cut to the size, so the view goes to the front.
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())),
                      view);
    view->m_superview = this;
    if (oldWindow != newWindow) {
        notifyDidMoveToWindow(*view);
    }
    if (appearing) {
        announceWindowMove(*view, newCovered, true, true);
    } else if (disappearing) {
        announceWindowMove(*view, oldCovered, false, true);
    }
    view->didMoveToSuperview();
    didAddSubview(view.get());
    setNeedsLayout();
}

void View::addSubview(std::shared_ptr<View> view) {
    core::ThreadCheck::assertMainThread();
    attach(std::move(view), m_subviews.size());
}

void View::insertSubviewAtIndex(std::shared_ptr<View> view, std::size_t index) {
    core::ThreadCheck::assertMainThread();
    attach(std::move(view), index);
}

void View::insertSubviewBelowSubview(std::shared_ptr<View> view, const View* sibling) {
    core::ThreadCheck::assertMainThread();
    auto it =
        std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& v) { return v.get() == sibling; });
    // Takes the sibling's index, which pushes the sibling one place forward. An unknown sibling
    // puts the view at the very back; insertSubviewAboveSubview puts it at the very front instead.
    attach(std::move(view), it == m_subviews.end() ? 0 : static_cast<std::size_t>(it - m_subviews.begin()));
}

void View::insertSubviewAboveSubview(std::shared_ptr<View> view, const View* sibling) {
    core::ThreadCheck::assertMainThread();
    auto it =
        std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& v) { return v.get() == sibling; });
    attach(std::move(view), it == m_subviews.end() ? m_subviews.size()
                                                   : static_cast<std::size_t>(it - m_subviews.begin()) + 1);
}

void View::removeFromSuperview() {
    core::ThreadCheck::assertMainThread();
    View* superview = m_superview;
    if (!superview) {
        return;
    }
    auto self = sharedView(); // keeps this view alive through its own removal
    // Kept for the second half, because window() no longer finds the window once the superview
    // pointer is cleared.
    bool inWindow = window() != nullptr;
    superview->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    const bool covered = liesInControllerView(*superview);
    if (inWindow) {
        announceWindowMove(*this, covered, false, false);
        notifyWillMoveToWindow(*this, nullptr);
    }
    // The list is fetched and searched only after the "will" calls, which may have changed it.
    auto& siblings = superview->m_subviews;
    siblings.erase(std::find(siblings.begin(), siblings.end(), self));
    m_superview = nullptr;
    if (inWindow) {
        notifyDidMoveToWindow(*this);
        announceWindowMove(*this, covered, false, true);
    }
    didMoveToSuperview();
    superview->setNeedsLayout();
}

void View::bringSubviewToFront(const View* view) {
    core::ThreadCheck::assertMainThread();
    auto it =
        std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& v) { return v.get() == view; });
    if (it == m_subviews.end()) {
        return;
    }
    // Erase and push back, not a swap, so the other subviews keep their order. The last subview is
    // the front one, as hitTest asks it first.
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(std::move(keep));
}

void View::sendSubviewToBack(const View* view) {
    core::ThreadCheck::assertMainThread();
    auto it =
        std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& v) { return v.get() == view; });
    if (it == m_subviews.end()) {
        return;
    }
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), std::move(keep));
}

void View::exchangeSubviewAtIndex(std::size_t first, std::size_t second) {
    core::ThreadCheck::assertMainThread();
    if (first >= m_subviews.size() || second >= m_subviews.size()) {
        core::Log::line("exchangeSubviewAtIndex: index out of range, nothing exchanged");
        return;
    }
    std::swap(m_subviews[first], m_subviews[second]);
}

bool View::isDescendantOfView(const View* view) const {
    // Starts with the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // The view itself is tried first, then each subview with its whole subtree, back to front;
    // with duplicate tags the first one met wins.
    if (m_tag == tag) {
        return sharedView();
    }
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// ---- appearance ----

void View::setHidden(bool hidden) {
    core::ThreadCheck::assertMainThread();
    m_layer->setHidden(hidden);
    if (hidden && window()) {
        // A first responder that disappears stops being one.
        if (auto* first = Responder::currentFirstResponder()) {
            if (auto* v = dynamic_cast<View*>(first); v && v->isDescendantOfView(this)) {
                v->resignFirstResponder();
            }
        }
    }
}

void View::setAlpha(double alpha) {
    core::ThreadCheck::assertMainThread();
    m_layer->setOpacity(alpha);
    ViewAnimation::noteChange(*this, "alpha");
}

void View::setBackgroundColor(std::optional<Color> color) {
    core::ThreadCheck::assertMainThread();
    m_layer->setBackgroundColor(color);
    ViewAnimation::noteChange(*this, "backgroundColor");
}

bool View::isEffectivelyVisible() const {
    if (!window()) {
        return false;
    }
    for (const View* v = this; v; v = v->m_superview) {
        // Each alpha is tested alone, not multiplied: 0.1 inside 0.1 still counts as visible,
        // while a single ancestor at 0.01 hides all below it.
        if (v->isHidden() || v->alpha() <= kInvisibleAlpha) {
            return false;
        }
    }
    return true;
}

bool View::isEffectivelyInteractive() const {
    if (!isEffectivelyVisible()) {
        return false;
    }
    // One ancestor with interaction turned off is enough to shut off everything below it.
    for (const View* v = this; v; v = v->m_superview) {
        if (!v->m_userInteractionEnabled) {
            return false;
        }
    }
    return true;
}

// ---- layout and drawing ----

void View::setNeedsLayout() {
    core::ThreadCheck::assertMainThread();
    m_needsLayout = true;
    LayoutPass::schedule(*this);
}

void View::layoutIfNeeded() {
    core::ThreadCheck::assertMainThread();
    View* start = this;
    // Starts at the highest superview reached through an unbroken run of marked ones, since their
    // layout may change this view's frame. An unmarked superview ends the climb even if one
    // further up is marked.
    while (start->m_superview && start->m_superview->m_needsLayout) {
        start = start->m_superview;
    }
    auto keep = start->weak_from_this().lock(); // layout may drop the last other owner
    struct Walk {
        static void run(View& v) {
            if (v.m_needsLayout) {
                // Cleared before the call, so a setNeedsLayout made during layoutSubviews is kept
                // for a later pass.
                v.m_needsLayout = false;
                v.layoutSubviews();
            }
            // Goes down even through views that needed no layout, since a marked one may lie
            // below. Subviews resized by the layout just done are marked by setFrame and handled
            // in this same walk.
            for (auto& subview : std::vector(v.m_subviews)) {
                run(*subview);
            }
        }
    };
    Walk::run(*start);
}

Size View::sizeThatFits(Size) const {
    // The size as it stands is the default answer, so sizeToFit changes nothing unless a subclass
    // overrides this.
    return m_bounds.size;
}

void View::sizeToFit() {
    Size fit = sizeThatFits(m_bounds.size);
    Rect f = frame();
    // Keeps the origin, so the center moves: (10, 20, 100, 50) fitted to 60 by 30 becomes (10, 20,
    // 60, 30), with its center going from (60, 45) to (40, 35).
    setFrame({f.origin, fit});
}

void View::setNeedsDisplay() {
    core::ThreadCheck::assertMainThread();
    m_needsDisplay = true;
    LayoutPass::schedule(*this);
}

void View::displayIfNeeded() {
    core::ThreadCheck::assertMainThread();
    if (!m_needsDisplay) {
        return;
    }
    m_needsDisplay = false;
    // The context has to exist before drawRect, which is not handed it, and its operations are
    // read while it is still alive.
    GraphicsContext context(m_bounds.size, Screen::mainScreen().scale());
    drawRect(m_bounds);
    m_drawnOperations = context.operations();
}

// ---- events ----

std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
    core::ThreadCheck::assertMainThread();
    // Returning here leaves out the whole subtree, not just this view.
    if (isHidden() || !m_userInteractionEnabled || alpha() <= kInvisibleAlpha) {
        return nullptr;
    }
    // Subviews are asked only when the point is inside this view, so the part of a subview that
    // sticks out gets no touches.
    if (!pointInside(point, event)) {
        return nullptr;
    }
    auto subviews = m_subviews; // a hit test must not be disturbed by changes it causes
    // Runs from the last subview to the first, so the one in front wins where two overlap. The
    // point is converted into each subview's own coordinates first.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->fromSuperview(point), event)) {
            return hit;
        }
    }
    return sharedView();
}

bool View::pointInside(Point point, const Event*) const {
    return m_bounds.contains(point);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    core::ThreadCheck::assertMainThread();
    if (!recognizer) {
        return;
    }
    // A recognizer belongs to one view at a time, so it is taken off its previous view before it
    // joins this one.
    if (View* previous = recognizer->view(); previous && previous != this) {
        previous->removeGestureRecognizer(recognizer.get());
    }
    if (std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) != m_recognizers.end()) {
        return;
    }
    recognizer->setView(this);
    m_recognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    core::ThreadCheck::assertMainThread();
    auto it = std::find_if(m_recognizers.begin(), m_recognizers.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == m_recognizers.end()) {
        return;
    }
    // Holds the recognizer past the erase, which may drop its last other owner, so that setView
    // still has an object to act on.
    auto keep = *it;
    m_recognizers.erase(it);
    keep->setView(nullptr);
}

Responder* View::nextResponder() const {
    // A view with a controller passes events to it and not straight to the superview.
    if (m_viewController) {
        return m_viewController;
    }
    return m_superview;
}

namespace {

bool& forcingEndEditing() {
    static bool forcing = false;
    return forcing;
}

} // namespace

bool View::isForcingEndEditing() {
    return forcingEndEditing();
}

bool View::endEditing(bool force) {
    core::ThreadCheck::assertMainThread();
    auto* first = dynamic_cast<View*>(Responder::currentFirstResponder());
    // True here means that nothing below this view is left editing, so no work is needed.
    if (!first || (first != this && !first->isDescendantOfView(this))) {
        return true;
    }
    // The old value is put back rather than false, so an endEditing called from inside another
    // does not switch off the outer one's force. The flag can be read through isForcingEndEditing
    // while the responder resigns.
    bool wasForcing = forcingEndEditing();
    forcingEndEditing() = force;
    bool resigned = first->resignFirstResponder();
    forcingEndEditing() = wasForcing;
    return resigned;
}

bool View::becomeFirstResponder() {
    core::ThreadCheck::assertMainThread();
    if (!window()) {
        return false; // only a view on the screen can take the keyboard's input
    }
    return Responder::becomeFirstResponder();
}

std::string View::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string text = "<" + className() + ": " + address + "; frame = " + frame().shortDescription();
    // From here on only what differs from the plain state is added, so a simple view shows just
    // its class, address and frame.
    if (!m_transform.isIdentity()) {
        text += "; transform = " + m_transform.description();
    }
    if (m_tag != 0) {
        text += "; tag = " + std::to_string(m_tag);
    }
    if (isHidden()) {
        text += "; hidden = YES";
    }
    if (alpha() != 1) {
        text += "; alpha = " + formatNumber(alpha());
    }
    if (!m_userInteractionEnabled) {
        text += "; userInteractionEnabled = NO";
    }
    return text + ">";
}

} // namespace ui
