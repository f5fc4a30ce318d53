#pragma once

#include "ui/Geometry.h"
#include "ui/GestureRecognizer.h"
#include "uitest/Reach.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {
class PanGestureRecognizer;
class View;
class Window;
} // namespace ui

// A finger on the glass. Every touch here goes where a finger would go on
// the whole screen (see Reach.h): the front-most shown window that takes the
// point, nothing while an alert or action sheet is open (it takes every
// touch; press its buttons with pressAlertButton or tapText), never a view
// that is hidden, scrolled away or covered. A touch that cannot happen
// answers false, does nothing, and says why in lastRefusal() (and the log).
namespace ui::test {

// A tap at a point of the screen: the front-most window that takes it gets
// touch-began and touch-ended on the view its hit test picks (and the
// recognizers their chance).
bool tapAt(Point screenPoint, int tapCount = 1);
// A tap at a point of one window (its coordinates), whatever lies in front.
bool tapAt(Window& window, Point pointInWindow, int tapCount = 1);

// A tap on the centre of what shows of a view: only when it is effectively
// visible and takes touches (user interaction on all the way up, a control
// enabled) and the touch lands on it or inside it.
bool tap(View& view);

// A tap on a text on the screen (a title, a label; see visibleTexts): the
// `index`-th view showing exactly this text, in reading order over the
// windows back to front; the touch goes to whatever takes it there, so a
// caption on a button taps the button and a text on a table row selects the
// row. With an alert open, only the top alert's buttons can be tapped (the
// button is pressed). Refused when the text is not seen that many times or
// something else takes the touch there (a cover).
bool tapText(std::string_view text, std::size_t index = 0);

// A finger put down at `from`, moved in `steps` equal moves to `to` (touch-
// moved each time: a control's drag events, a switch's thumb) and lifted
// there; screen points.
bool touchDrag(Point from, Point to, int steps = 4);
// The same from the centre of what shows of a view, by `translation`; the
// touch goes to whatever takes it there (a switch under its thumb image).
bool touchDrag(View& view, Point translation, int steps = 4);

// Moves a recognizer to `state` and tells its targets, as the touches of a
// gesture would: a pan gets `translation` first; the location is the centre
// of what shows of the recognizer's view unless given (window coordinates).
// Beginning a gesture (from the possible state) checks that a finger there
// reaches the recognizer's view and asks the delegate's shouldReceiveTouch
// and shouldBegin. False when the targets were not told.
bool fire(GestureRecognizer& recognizer, GestureRecognizerState state, Point translation = {},
          std::optional<Point> locationInWindow = {});
// A whole pan: began at no translation, changed in `steps` equal steps to
// `translation`, ended there; the location follows the translation. False
// when it did not begin.
bool pan(PanGestureRecognizer& recognizer, Point translation, int steps = 1);

// Gestures started at a screen point: the innermost enabled recognizer of
// the kind on the touched view or its superviews that takes the touch
// (shouldReceiveTouch) recognizes it, its location following the finger.
bool panAt(Point screenPoint, Point translation, int steps = 1);
bool longPressAt(Point screenPoint);
// A swipe in one direction (swipeDirection::kLeft, ...): a recognizer whose
// directions include it.
bool swipeAt(Point screenPoint, std::uint32_t direction);

// Motion events to the key window (or the first responder in it): a shake
// is a begin and an end; the two halves may be sent apart.
void shake();
void motionBegan();
void motionEnded();

} // namespace ui::test
