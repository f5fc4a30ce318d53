#pragma once

#include "ui/Geometry.h"
#include "ui/GestureRecognizer.h"

#include <optional>
#include <string_view>

namespace ui {
class PanGestureRecognizer;
class View;
class Window;
} // namespace ui

namespace ui::test {

// A tap at a point of a window: the window's hit test picks the view, which
// gets touch-began and touch-ended (and its recognizers their chance). False
// when nothing there takes touches (a hidden window, a point outside every
// view that takes them).
bool tapAt(Window& window, Point pointInWindow, int tapCount = 1);
// The same on the key window; false when there is none.
bool tapAt(Point pointInWindow, int tapCount = 1);

// A tap on the centre of a view, as a finger would do it: only when the view
// is effectively visible and takes touches (in a window, nothing hidden or
// transparent above it, user interaction on all the way up, a control
// enabled) and nothing covers that point (the hit test lands on the view or
// inside it). False, and nothing happens, otherwise.
bool tap(View& view);

// A tap on the front-most visible view of the key window that shows exactly
// this text (a title, a label), at its centre: whatever the hit test finds
// there gets the tap, so a label lying on a button taps the button. False
// when no such text is on the screen or nothing there takes touches.
bool tapText(std::string_view text);

// Moves a recognizer to `state` and tells its targets, as the touches of a
// gesture would: a pan gets `translation` first; the location is the centre
// of the recognizer's view unless given (window coordinates). False when the
// recognizer is not on a view, disabled, or refused to begin.
bool fire(GestureRecognizer& recognizer, GestureRecognizerState state, Point translation = {},
          std::optional<Point> locationInWindow = {});
// A whole pan: began at no translation, changed in `steps` equal steps to
// `translation`, ended there. False when it did not begin.
bool pan(PanGestureRecognizer& recognizer, Point translation, int steps = 1);

// Motion events to the key window (or the first responder in it): a shake
// is a begin and an end; the two halves may be sent apart.
void shake();
void motionBegan();
void motionEnded();

} // namespace ui::test
