/*
 * Turns simulated fingers, gestures and shakes into the events the kit handles. Taps become a
 * began and an ended touch sent through a window, after a hit test has picked the view; tap and
 * tapText work out a point and end in tapAt. Gestures skip touches: fire sets the recognizer's
 * state directly, and pan is a series of fire calls. Shakes go to the shared application as motion
 * events.
 */
#include "ui/test/Touches.h"

#include "core/Log.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/MainLoop.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Window.h"
#include "ui/test/ViewTree.h"

namespace ui::test {

namespace {

// Both phases of a tap pass the same Touch object, changed in place, while each gets a new Event
// with its own time.
void sendPhase(Window& window, const std::shared_ptr<Touch>& touch, TouchPhase phase) {
    touch->setPhase(phase);
    Event event(EventType::Touches, EventSubtype::None, MainLoop::now(), {touch});
    window.sendEvent(event);
}

} // namespace

bool tapAt(Window& window, Point pointInWindow, int tapCount) {
    // The window must already be owned by a shared_ptr, or shared_from_this throws.
    auto shared = std::static_pointer_cast<Window>(window.shared_from_this());
    auto hit = window.hitTest(pointInWindow, nullptr);
    if (!hit) {
        return false;
    }
    // The view is chosen once, before the began phase, so the ended phase carries the same view
    // even if the first one moved or covered it.
    auto touch = std::make_shared<Touch>(shared, hit, pointInWindow, MainLoop::now(), tapCount);
    sendPhase(window, touch, TouchPhase::Began);
    sendPhase(window, touch, TouchPhase::Ended);
    return true;
}

bool tapAt(Point pointInWindow, int tapCount) {
    auto key = Application::shared().keyWindow();
    return key && tapAt(*key, pointInWindow, tapCount);
}

bool tap(View& view) {
    Window* window = view.window();
    if (!window || !view.isEffectivelyInteractive()) {
        core::Log::line("tap: not on the screen or not taking touches: " + view.description());
        return false;
    }
    // A disabled control is refused separately, because the interactivity check above does not
    // settle it.
    if (auto* control = dynamic_cast<Control*>(&view); control && !control->isEnabled()) {
        core::Log::line("tap: the control is disabled: " + view.description());
        return false;
    }
    Point center = view.convertPointToView(view.bounds().center(), window);
    auto hit = window->hitTest(center, nullptr);
    // A hit on a subview counts, such as a label inside a button; a hit on a sibling or parent
    // means the point is covered.
    if (!hit || !hit->isDescendantOfView(&view)) {
        core::Log::line("tap: covered by " + (hit ? hit->description() : std::string("nothing")) + ": " +
                        view.description());
        return false;
    }
    return tapAt(*window, center);
}

bool tapText(std::string_view text) {
    auto key = Application::shared().keyWindow();
    if (!key) {
        return false;
    }
    auto view = findVisibleViewWithText(*key, text);
    if (!view) {
        core::Log::line("tapText: \"" + std::string(text) + "\" is not on the screen");
        return false;
    }
    return tapAt(*key, view->convertPointToView(view->bounds().center(), key.get()));
}

bool fire(GestureRecognizer& recognizer, GestureRecognizerState state, Point translation,
          std::optional<Point> locationInWindow) {
    View* view = recognizer.view();
    if (!view) {
        return false;
    }
    // The translation is set before the state changes, so targets called by fire read the new
    // value. It stays set even when the recognizer then refuses.
    if (auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer)) {
        pan->setTranslation(translation, view);
    }
    Point location =
        locationInWindow ? *locationInWindow : view->convertPointToView(view->bounds().center(), nullptr);
    return recognizer.fire(state, location);
}

bool pan(PanGestureRecognizer& recognizer, Point translation, int steps) {
    if (!fire(recognizer, GestureRecognizerState::Began, {})) {
        return false;
    }
    // Only the began call decides the result. With a translation of 90 in 3 steps, the changes
    // carry 30, 60 and 90, and the end repeats 90.
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        fire(recognizer, GestureRecognizerState::Changed, {translation.x * f, translation.y * f});
    }
    fire(recognizer, GestureRecognizerState::Ended, translation);
    return true;
}

void motionBegan() {
    Event event(EventType::Motion, EventSubtype::MotionShake, MainLoop::now());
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
