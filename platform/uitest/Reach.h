#pragma once

#include "ui/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
class Window;
} // namespace ui

// What a user sees and what a finger reaches, on the whole screen: every
// window that shows, in the order the windows lie (the keyboard's window and
// covers included), the views in front of a view, hidden superviews,
// clipping superviews (scroll views clip) and open alerts, which take every
// touch. The driver's touches and readings are built on these.
namespace ui::test {

// A view (or window) at or below this alpha shows nothing to a user.
inline constexpr double kInvisibleAlpha = 0.01;

// The windows that show, back to front (see Application::windowsBackToFront).
std::vector<std::shared_ptr<Window>> windowsOnScreen();
// Runs the layout that is pending in every window: what a user sees and
// touches is the laid out screen. The driver calls it before it reads or
// touches.
void layOutScreen();

// A rectangle of `view` (its own coordinates) in screen coordinates.
Rect rectOnScreen(const View& view, const Rect& rect);
// The part of `view` that shows on the screen: its bounds cut by every
// superview that clips, its window and the screen. Empty when nothing of it
// shows: outside the screen, scrolled out of a scroll view, not in a shown
// window, or it or a superview hidden or (nearly) transparent.
Rect visibleRectOnScreen(const View& view);
// Where a finger aims at a view: the centre of the part that shows.
Point aimPoint(const View& view);

// The view a finger at a screen point touches: the hit test of the
// front-most shown window that takes the point (the keyboard's window takes
// only its keys). nullptr when nothing there takes touches.
std::shared_ptr<View> hitTestScreen(Point screenPoint);
// A view in front of `view` that hides it at the screen point: a later view
// of its window or a view of a window in front, not inside `view` and not
// holding it, that shows there at full alpha with an opaque background or a
// picture filling its frame (an image view's, the phone's default of tables
// and maps).
std::shared_ptr<View> opaqueCoverAt(const View& view, Point screenPoint);

// Why a finger at the screen point does not reach `view`, "" when it does:
// no alert is open and the touch lands on it or inside it (or, with
// `holderTakesIt`, on a view holding it: a caption on a button reaches the
// button). Reasons read "an alert is open: ...", "covered by <...>",
// "nothing there takes touches".
std::string whyUnreachable(const View& view, Point screenPoint, bool holderTakesIt = false);
// "an alert is open: "TITLE"" while an alert or action sheet shows (it
// takes every touch), else "".
std::string alertInTheWay();

// Why the last touch the driver refused did not happen; "" after a touch
// that happened. Every refusal is also logged.
const std::string& lastRefusal();
// For the driver's own touches: records (and logs) a refusal and answers
// false, or clears the last refusal and answers true.
bool refuse(const std::string& what, const std::string& why);
bool done();

} // namespace ui::test
