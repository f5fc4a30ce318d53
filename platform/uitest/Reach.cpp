/*
 * Works out in screen coordinates what part of a view shows, which view a touch lands on and what
 * lies over it, and keeps the reason of the last refused touch. Visibility starts from a view's
 * bounds and is cut down step by step; reachability asks for open alerts first and then hit tests
 * the windows from front to back. Frames are read as they stand, so layOutScreen() comes first
 * when layout is pending. refuse() and done() write one shared string, which lastRefusal() reads.
 */
#include "uitest/Reach.h"

#include "core/Log.h"
#include "ui/Application.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

#include <algorithm>

namespace ui::test {

namespace {

std::string& lastRefusalSlot() {
    static std::string why;
    return why;
}

// Window coordinates of `view` to screen coordinates: windows are placed by their frames.
Point windowOrigin(const View& view) {
    const Window* window = view.window();
    return window ? window->frame().origin : Point{};
}

// An opaque background colour, or a picture that fills the frame, at full alpha.
bool isOpaque(const View& view) {
    const auto& background = view.backgroundColor();
    if ((!background || background->alpha() < 1) && !view.showsPictureFillingFrame()) {
        return false;
    }
    // Alphas multiply down the tree: a view at 1 inside a superview at 0.5 comes to 0.5 and does
    // not count as opaque.
    double alpha = 1;
    for (const View* v = &view; v; v = v->superview()) {
        alpha *= v->alpha();
    }
    return alpha >= 1;
}

// The views of a tree in the order they are drawn (back to front).
void inDrawingOrder(const View& view, std::vector<const View*>& out) {
    // Returning before the subviews are visited drops the whole subtree, as nothing inside such a
    // view shows either.
    if (view.isHidden() || view.alpha() <= kInvisibleAlpha) {
        return;
    }
    out.push_back(&view);
    for (const auto& subview : view.subviews()) {
        inDrawingOrder(*subview, out);
    }
}

bool showsOpaquelyAt(const View& candidate, Point screenPoint) {
    return isOpaque(candidate) && visibleRectOnScreen(candidate).contains(screenPoint);
}

} // namespace

std::vector<std::shared_ptr<Window>> windowsOnScreen() {
    auto windows = Application::shared().windowsBackToFront();
    // Erasing keeps the back-to-front order, which hitTestScreen() and opaqueCoverAt() rely on.
    std::erase_if(windows, [](const auto& w) { return w->isHidden() || w->alpha() <= kInvisibleAlpha; });
    return windows;
}

void layOutScreen() {
    for (const auto& window : Application::shared().windows()) {
        window->layoutIfNeeded();
    }
}

Rect rectOnScreen(const View& view, const Rect& rect) {
    // Converting to nullptr gives window coordinates, and the window's origin is added on top: x
    // 10 in a window placed at x 20 becomes 30.
    Point origin = windowOrigin(view);
    return view.convertRectToView(rect, nullptr).offsetBy(origin.x, origin.y);
}

Rect visibleRectOnScreen(const View& view) {
    const Window* window = view.window();
    if (!window || !view.isEffectivelyVisible()) {
        return {};
    }
    Rect shown = view.convertRectToView(view.bounds(), nullptr);
    // Starts at the superview, because a view's own clipping cuts its subviews and not itself. It
    // stops before the window, whose bounds cut in the next step whether or not it clips.
    for (const View* v = view.superview(); v && v != window; v = v->superview()) {
        if (v->clipsToBounds()) {
            shown = shown.intersection(v->convertRectToView(v->bounds(), nullptr));
        }
    }
    // The rectangle is still in window coordinates here, so the window's area starts at 0,0; the
    // origin is added only after this cut. A view at x 150 to 250 in a window 200 wide placed at x
    // 100 is cut to 150 to 200, moves to 250 to 300, and on a screen 280 wide keeps 250 to 280.
    shown = shown.intersection(Rect{{0, 0}, window->bounds().size});
    Point origin = window->frame().origin;
    shown = shown.offsetBy(origin.x, origin.y).intersection(Screen::mainScreen().bounds());
    return shown.isEmpty() ? Rect{} : shown;
}

// For a view that does not show this is the centre of an empty Rect and no error, so callers check
// visibleRectOnScreen() first.
Point aimPoint(const View& view) {
    return visibleRectOnScreen(view).center();
}

std::shared_ptr<View> hitTestScreen(Point screenPoint) {
    auto windows = windowsOnScreen();
    // Walks from the front; a window whose hit test finds nothing lets the touch through to the
    // one behind.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Point origin = (*it)->frame().origin;
        if (auto hit = (*it)->hitTest({screenPoint.x - origin.x, screenPoint.y - origin.y}, nullptr)) {
            return hit;
        }
    }
    return nullptr;
}

std::shared_ptr<View> opaqueCoverAt(const View& view, Point screenPoint) {
    const Window* own = view.window();
    if (!own) {
        return nullptr;
    }
    auto windows = windowsOnScreen();
    auto ownAt = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.get() == own; });
    if (ownAt == windows.end()) {
        return nullptr;
    }
    // Later views of its own window, past its own subtree.
    std::vector<const View*> order;
    inDrawingOrder(**ownAt, order);
    // The view is missing from the order when it or a superview is hidden; then just the windows
    // in front are searched.
    auto self = std::find(order.begin(), order.end(), &view);
    if (self != order.end()) {
        // A superview is listed before its subviews, so starting after the view leaves out the
        // views that hold it. Its own subtree follows directly and is skipped by the descendant
        // test.
        for (auto it = self + 1; it != order.end(); ++it) {
            if (!(*it)->isDescendantOfView(&view) && showsOpaquelyAt(**it, screenPoint)) {
                // The search runs from back to front, so with several covers the lowest one is
                // returned.
                return const_cast<View*>(*it)->sharedView();
            }
        }
    }
    // Views of the windows in front.
    for (auto w = ownAt + 1; w != windows.end(); ++w) {
        order.clear();
        inDrawingOrder(**w, order);
        for (const View* candidate : order) {
            if (showsOpaquelyAt(*candidate, screenPoint)) {
                return const_cast<View*>(candidate)->sharedView();
            }
        }
    }
    return nullptr;
}

std::string alertInTheWay() {
    auto open = Popup::openPopups();
    if (open.empty()) {
        return {};
    }
    const auto& top = open.back();
    return "an alert is open: " + (top->hasTitle() ? "\"" + top->title() + "\"" : std::string("(no title)"));
}

std::string whyUnreachable(const View& view, Point screenPoint, bool holderTakesIt) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return alert;
    }
    auto hit = hitTestScreen(screenPoint);
    if (!hit) {
        return "nothing there takes touches";
    }
    // This goes by touches and not by looks: a view in front that lets the touch through is no
    // obstacle here, even if opaqueCoverAt() would name it.
    if (hit.get() == &view || hit->isDescendantOfView(&view) ||
        (holderTakesIt && view.isDescendantOfView(hit.get()))) {
        return {};
    }
    return "covered by " + hit->description();
}

const std::string& lastRefusal() {
    return lastRefusalSlot();
}

// The constant false lets callers write "return refuse(...)". The name of the action goes to the
// log alone; lastRefusal() holds just the reason.
bool refuse(const std::string& what, const std::string& why) {
    lastRefusalSlot() = why;
    core::Log::line(what + ": " + why);
    return false;
}

bool done() {
    lastRefusalSlot().clear();
    return true;
}

} // namespace ui::test
