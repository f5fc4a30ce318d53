/*
 * Acts out fingers, gestures and shakes on the ui views. Taps and drags build one Touch, choose
 * its window and view by hit test (landAt), and send that same object to the window in successive
 * phases. Pans, long presses and swipes send no touch events: they find or take a recognizer and
 * drive its states directly. Functions that start from a screen point give up first while an alert
 * is open. Points are screen points until inWindow turns them into the coordinates that touches
 * and recognizers work in. Layout runs before views are measured, so frames are current.
 */
#include "uitest/Touches.h"

#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/MainLoop.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Popup.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/Window.h"
#include "uitest/ViewTree.h"

#include <functional>

namespace ui::test {

namespace {

// The phase is set before the event is built around the touch. Callers pass the same Touch for
// every phase of one finger, so the window sees one touch changing and not several.
void sendPhase(Window& window, const std::shared_ptr<Touch>& touch, TouchPhase phase) {
    touch->setPhase(phase);
    Event event(EventType::Touches, EventSubtype::None, MainLoop::now(), {touch});
    window.sendEvent(event);
}

// Only the window's origin is taken off: with a window at (0, 20), the screen point (50, 100)
// becomes (50, 80). onScreen is the exact reverse.
Point inWindow(const Window& window, Point screenPoint) {
    Point origin = window.frame().origin;
    return {screenPoint.x - origin.x, screenPoint.y - origin.y};
}

Point onScreen(const Window& window, Point windowPoint) {
    Point origin = window.frame().origin;
    return {windowPoint.x + origin.x, windowPoint.y + origin.y};
}

std::string describeText(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Where a gesture on a view happens unless told: the centre of what shows
// of it, in its window's coordinates.
Point defaultLocation(const View& view) {
    Rect shown = visibleRectOnScreen(view);
    if (!shown.isEmpty()) {
        return inWindow(*view.window(), shown.center());
    }
    // Nothing of the view shows, so the middle of its whole bounds is used, hidden or not. fire()
    // needs some location even for a later state of a gesture whose view has meanwhile slid out of
    // sight.
    return view.convertPointToView(view.bounds().center(), nullptr);
}

// The window and view a finger at a screen point touches.
struct Landing {
    // Shared ownership keeps the window and the view alive while event handlers run, even when a
    // handler takes them off the screen.
    std::shared_ptr<Window> window;
    std::shared_ptr<View> view;
};

// Layout comes before the hit test, which would otherwise pick by outdated frames. Both members
// are null when nothing takes the point, and the window alone is null when the view hit has none,
// so callers that dereference the window check it or have ruled this out.
Landing landAt(Point screenPoint) {
    layOutScreen();
    auto view = hitTestScreen(screenPoint);
    if (!view) {
        return {};
    }
    auto* window = view->window();
    return {window ? std::static_pointer_cast<Window>(window->sharedView()) : nullptr, view};
}

// The landing must have a window, since it is dereferenced at once. The tap count travels inside
// the touch: a count of 2 still sends one began and one ended, not two pairs.
bool tapLanding(const Landing& landing, Point screenPoint, int tapCount) {
    auto touch = std::make_shared<Touch>(landing.window, landing.view, inWindow(*landing.window, screenPoint),
                                         MainLoop::now(), tapCount);
    sendPhase(*landing.window, touch, TouchPhase::Began);
    sendPhase(*landing.window, touch, TouchPhase::Ended);
    return done();
}

// The innermost recognizer of a kind on the view under a screen point or
// its superviews that is enabled, accepts `extra` and takes the touch.
std::shared_ptr<GestureRecognizer>
recognizerAt(Point screenPoint, const std::function<bool(GestureRecognizer&)>& accepts, std::string* why) {
    auto landing = landAt(screenPoint);
    if (!landing.view) {
        *why = "nothing there takes touches";
        return nullptr;
    }
    Touch touch(landing.window, landing.view, inWindow(*landing.window, screenPoint), MainLoop::now());
    bool refusedTouch = false;
    // Goes from the touched view outwards, so a recognizer on a cell is found before one on the
    // table around it; on one view the list order decides. The kind is tested before the delegate
    // is asked, so delegates of other kinds of recognizer are not called. A refusal does not stop
    // the search, it only changes the reason given at the end.
    for (View* v = landing.view.get(); v; v = v->superview()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled() || !accepts(*r)) {
                continue;
            }
            if (!r->shouldReceiveTouch(touch)) {
                refusedTouch = true;
                continue;
            }
            return r;
        }
    }
    *why = refusedTouch ? "the recognizer's delegate does not take this touch"
                        : "no such gesture recognizer under " + landing.view->description();
    return nullptr;
}

// Checks before a gesture begins at a window point of the recognizer's view.
bool mayBegin(GestureRecognizer& recognizer, Point locationInWindow) {
    layOutScreen();
    View* view = recognizer.view();
    if (!view || !view->window()) {
        return refuse("fire", "the recognizer is not on a view on the screen");
    }
    if (!view->isEffectivelyInteractive()) {
        return refuse("fire", "not on the screen or not taking touches: " + view->description());
    }
    // whyUnreachable works in screen points while the gesture's location is in the window, hence
    // the conversion.
    Point screenPoint = onScreen(*view->window(), locationInWindow);
    if (auto why = whyUnreachable(*view, screenPoint); !why.empty()) {
        return refuse("fire", why);
    }
    // The delegate is shown the view the finger really lands on, which may be a subview of the
    // recognizer's own view.
    auto landing = landAt(screenPoint);
    Touch touch(landing.window, landing.view, locationInWindow, MainLoop::now());
    if (!recognizer.shouldReceiveTouch(touch)) {
        return refuse("fire", "the recognizer's delegate does not take this touch");
    }
    return true;
}

// At least one popup must be open, as back() of an empty list is undefined; tapText checks this
// before calling. The last popup in the list is the top one, and a negative index means it has no
// button with that title.
bool pressTopAlertButton(std::string_view title) {
    auto open = Popup::openPopups();
    auto& top = open.back();
    int index = top->indexOfButtonWithTitle(std::string(title));
    if (index < 0) {
        return refuse("tapText", alertInTheWay() + ", which has no button " + describeText(title));
    }
    return top->pressButtonAtIndex(index) ? done() : refuse("tapText", "the alert did not take the press");
}

} // namespace

bool tapAt(Window& window, Point pointInWindow, int tapCount) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return refuse("tapAt", alert);
    }
    auto shared = std::static_pointer_cast<Window>(window.sharedView());
    // Hit tests this one window and skips the search over the screen, so windows in front do not
    // count.
    auto hit = window.hitTest(pointInWindow, nullptr);
    if (!hit) {
        return refuse("tapAt", "nothing there takes touches");
    }
    // tapLanding expects a screen point and takes the window's origin off again, so the touch ends
    // up at pointInWindow.
    return tapLanding({shared, hit}, onScreen(window, pointInWindow), tapCount);
}

bool tapAt(Point screenPoint, int tapCount) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return refuse("tapAt", alert);
    }
    auto landing = landAt(screenPoint);
    if (!landing.view || !landing.window) {
        return refuse("tapAt", "nothing at " + screenPoint.description() + " takes touches");
    }
    return tapLanding(landing, screenPoint, tapCount);
}

bool tap(View& view) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return refuse("tap", alert);
    }
    layOutScreen();
    if (!view.window() || !view.isEffectivelyInteractive()) {
        return refuse("tap", "not on the screen or not taking touches: " + view.description());
    }
    // A disabled control is refused here with its own reason, before any geometry is looked at.
    if (auto* control = dynamic_cast<Control*>(&view); control && !control->isEnabled()) {
        return refuse("tap", "the control is disabled: " + view.description());
    }
    Rect shown = visibleRectOnScreen(view);
    if (shown.isEmpty()) {
        return refuse("tap", "nothing of it shows on the screen: " + view.description());
    }
    // The centre of the showing part, not of the bounds: if only the top 40 points of a 100 point
    // high view show, the tap is 20 points below its top edge, where the bounds' centre at 50
    // would be out of sight.
    Point point = shown.center();
    if (auto why = whyUnreachable(view, point); !why.empty()) {
        return refuse("tap", why + ": " + view.description());
    }
    return tapLanding(landAt(point), point, 1);
}

bool tapText(std::string_view text, std::size_t index) {
    // Unlike the other taps, an open alert does not refuse this one: the text is then looked up
    // among the top alert's buttons and `index` plays no part.
    if (!Popup::openPopups().empty()) {
        return pressTopAlertButton(text);
    }
    auto views = findVisibleViewsWithText(text);
    // `index` counts from 0, so index 2 needs at least three views with the text.
    if (views.size() <= index) {
        return refuse("tapText",
                      describeText(text) + (views.empty()
                                                ? " is not on the screen"
                                                : " shows only " + std::to_string(views.size()) + " times"));
    }
    const auto& view = views[index];
    Point point = aimPoint(*view);
    if (auto why = whyUnreachable(*view, point, true); !why.empty()) {
        return refuse("tapText", describeText(text) + " is " + why);
    }
    return tapLanding(landAt(point), point, 1);
}

bool touchDrag(Point from, Point to, int steps) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return refuse("touchDrag", alert);
    }
    auto landing = landAt(from);
    if (!landing.view || !landing.window) {
        return refuse("touchDrag", "nothing at " + from.description() + " takes touches");
    }
    // At least one move, which also keeps the division by `steps` below from dividing by zero.
    steps = std::max(1, steps);
    Window& window = *landing.window;
    // The window and view are fixed where the finger goes down. Later phases go to them even when
    // the finger has moved off the view, as with a real touch.
    auto touch =
        std::make_shared<Touch>(landing.window, landing.view, inWindow(window, from), MainLoop::now());
    sendPhase(window, touch, TouchPhase::Began);
    for (int i = 1; i <= steps; ++i) {
        // Each position is computed from the start and not added to the last one, so rounding does
        // not pile up. From x 0 to 100 in 4 steps gives 25, 50, 75 and 100; the last factor is
        // exactly 1, so the finger is at `to` before it lifts.
        double f = static_cast<double>(i) / steps;
        Point at{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        touch->moveTo(inWindow(window, at), MainLoop::now());
        sendPhase(window, touch, TouchPhase::Moved);
    }
    sendPhase(window, touch, TouchPhase::Ended);
    return done();
}

bool touchDrag(View& view, Point translation, int steps) {
    layOutScreen();
    Rect shown = visibleRectOnScreen(view);
    if (shown.isEmpty()) {
        return refuse("touchDrag", "nothing of it shows on the screen: " + view.description());
    }
    Point from = shown.center();
    if (auto why = whyUnreachable(view, from, true); !why.empty()) {
        return refuse("touchDrag", why + ": " + view.description());
    }
    // The point version makes the alert check and finds the view that gets the touch.
    return touchDrag(from, {from.x + translation.x, from.y + translation.y}, steps);
}

bool fire(GestureRecognizer& recognizer, GestureRecognizerState state, Point translation,
          std::optional<Point> locationInWindow) {
    View* view = recognizer.view();
    if (!view) {
        return refuse("fire", "the recognizer is not on a view");
    }
    // Holds the recognizer through the call, because a target or delegate may drop the last other
    // reference to it.
    auto keep = recognizer.shared_from_this();
    layOutScreen();
    Point location = locationInWindow ? *locationInWindow : defaultLocation(*view);
    // Any state but cancelled or failed counts as a beginning when the recognizer is still in
    // Possible, so a direct Ended is checked too. Changed or Ended after Began skips the checks,
    // and the gesture goes on even if its view is covered by then.
    const bool beginning = recognizer.state() == GestureRecognizerState::Possible &&
                           state != GestureRecognizerState::Cancelled &&
                           state != GestureRecognizerState::Failed;
    if (beginning && !mayBegin(recognizer, location)) {
        return false;
    }
    if (auto* panRecognizer = dynamic_cast<PanGestureRecognizer*>(&recognizer)) {
        // Set before firing, since targets read the translation while they are being told, and
        // after mayBegin, so a gesture refused there leaves it as it was.
        panRecognizer->setTranslation(translation, view);
    }
    if (!recognizer.fire(state, location)) {
        return refuse("fire", "the recognizer did not begin (disabled, or its delegate refused)");
    }
    return done();
}

bool pan(PanGestureRecognizer& recognizer, Point translation, int steps) {
    View* view = recognizer.view();
    if (!view) {
        return refuse("pan", "the recognizer is not on a view");
    }
    layOutScreen();
    // Taken once: if the targets move the view during the pan, the finger's path still runs from
    // the original point.
    Point start = defaultLocation(*view);
    // The translation is in the recognizer's view; the location moves in the window.
    Point moved = view->convertPointToView(translation, nullptr) - view->convertPointToView({0, 0}, nullptr);
    // Begins at zero translation. With a translation of 80 and 2 steps the targets then see 40,
    // 80, and a final 80 with Ended.
    if (!fire(recognizer, GestureRecognizerState::Began, {}, start)) {
        return false;
    }
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        fire(recognizer, GestureRecognizerState::Changed, {translation.x * f, translation.y * f},
             Point{start.x + moved.x * f, start.y + moved.y * f});
    }
    fire(recognizer, GestureRecognizerState::Ended, translation, Point{start.x + moved.x, start.y + moved.y});
    return done();
}

bool panAt(Point screenPoint, Point translation, int steps) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return refuse("panAt", alert);
    }
    std::string why;
    auto recognizer = recognizerAt(
        screenPoint, [](GestureRecognizer& r) { return dynamic_cast<PanGestureRecognizer*>(&r) != nullptr; },
        &why);
    if (!recognizer) {
        return refuse("panAt", why);
    }
    // The cast is sound because the predicate above accepted nothing but pan recognizers.
    auto& panRecognizer = static_cast<PanGestureRecognizer&>(*recognizer);
    View* view = recognizer->view();
    Window* window = view->window();
    Point start = inWindow(*window, screenPoint);
    // Subtracting the converted origin leaves a pure distance without the view's position. In a
    // view drawn at half size at (30, 40), a translation of (100, 0) gives (80, 40) - (30, 40) =
    // (50, 0) in the window.
    Point moved = view->convertPointToView(translation, nullptr) - view->convertPointToView({0, 0}, nullptr);
    // Clears what an earlier pan may have left, so Began reports no movement. The recognizer is
    // fired directly from here on, as recognizerAt has already checked the touch.
    panRecognizer.setTranslation({}, view);
    if (!recognizer->fire(GestureRecognizerState::Began, start)) {
        return refuse("panAt", "the recognizer did not begin (its delegate refused)");
    }
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        panRecognizer.setTranslation({translation.x * f, translation.y * f}, view);
        recognizer->fire(GestureRecognizerState::Changed, {start.x + moved.x * f, start.y + moved.y * f});
    }
    panRecognizer.setTranslation(translation, view);
    recognizer->fire(GestureRecognizerState::Ended, {start.x + moved.x, start.y + moved.y});
    return done();
}

bool longPressAt(Point screenPoint) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return refuse("longPressAt", alert);
    }
    std::string why;
    auto recognizer = recognizerAt(
        screenPoint,
        [](GestureRecognizer& r) { return dynamic_cast<LongPressGestureRecognizer*>(&r) != nullptr; }, &why);
    if (!recognizer) {
        return refuse("longPressAt", why);
    }
    Point at = inWindow(*recognizer->view()->window(), screenPoint);
    if (!recognizer->fire(GestureRecognizerState::Began, at)) {
        return refuse("longPressAt", "the recognizer did not begin (its delegate refused)");
    }
    // The finger lifts where it was put down, with no Changed between, so the recognizer is not
    // left in the middle of a gesture.
    recognizer->fire(GestureRecognizerState::Ended, at);
    return done();
}

bool swipeAt(Point screenPoint, std::uint32_t direction) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return refuse("swipeAt", alert);
    }
    std::string why;
    auto recognizer = recognizerAt(
        screenPoint,
        [direction](GestureRecognizer& r) {
            auto* swipe = dynamic_cast<SwipeGestureRecognizer*>(&r);
            // Directions are bits: a recognizer for 0b011 matches a swipe of 0b010, since they
            // share a bit, but not one of 0b100.
            return swipe && (swipe->direction() & direction) != 0;
        },
        &why);
    if (!recognizer) {
        return refuse("swipeAt", why);
    }
    // A swipe is a single event and not a continuing gesture, so it goes straight to Ended without
    // Began.
    if (!recognizer->fire(GestureRecognizerState::Ended,
                          inWindow(*recognizer->view()->window(), screenPoint))) {
        return refuse("swipeAt", "the recognizer did not recognize (its delegate refused)");
    }
    return done();
}

void motionBegan() {
    Event event(EventType::Motion, EventSubtype::MotionShake, MainLoop::now());
    // The flag tells the two halves apart, true for the begin and false for the end; the event
    // itself is built alike in both.
    Application::shared().sendMotionEvent(event, true);
}

void motionEnded() {
    Event event(EventType::Motion, EventSubtype::MotionShake, MainLoop::now());
    Application::shared().sendMotionEvent(event, false);
}

void shake() {
    motionBegan();
    motionEnded();
}

} // namespace ui::test
