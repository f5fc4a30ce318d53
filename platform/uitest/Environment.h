#pragma once

#include "ui/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The door tests and the launcher use to drive the kit: set the phone up,
// touch, shake, press alerts, read the screen. Nothing here is used by the
// app itself.
namespace ui::test {

// A fresh phone: a 320 x 480 screen at scale 2 that reports its current
// mode, system "7.0", model "iPhone" (the device settings back to their
// defaults, then the short screen), a new application object, no open
// alerts, no keyboard window, nobody first responder, the bundle's image
// manifest, an empty animation log, animations on, and nothing the kit
// scheduled still pending (animation ends, delayed performs, layout passes).
// Everything the kit holds for the whole process starts over, so the kit's
// tests can run one after the other in one process.
void resetKit();

// The screens the app knows: 320 x 480, 320 x 568 (640 x 1136 pixels), and
// a screen class without a current mode. They set the device settings that
// device::DeviceFacts reads too, so reports and layout agree.
void useShortScreen();
void useTallScreen();
void useScreenWithoutCurrentMode(Size points = {320, 480});
void useSystemVersion(std::string version);
void useDeviceModel(std::string model, std::string machine = "iPhone5,2");

// ---- time ----
// Runs the main run loop until it has nothing more to do now (layout passes,
// queued work, due timers). Returns how many items ran. Work that never
// settles (a layout that marks itself again on every pass, performs that
// keep queueing more) is cut off after kMaxItemsPerSettle items and
// reported (see unsettledWork).
int settle();
constexpr int kMaxItemsPerSettle = 100000;

// Moves the manual clock forward by `seconds` one due time after another:
// every timer tick and animation end due within the interval runs at its own
// time, in due order, including work that earlier ones schedule within the
// interval (a chained animation, a timer started by a completion); the loop
// settles at each stop and at the end. A 1 s repeating timer advanced 58 s
// ticks 58 times. Returns how many items ran. Needs the manual clock (under
// the real clock it only settles).
int advance(double seconds);
// The same, asking `atEachStop` once each stop within the interval has
// settled: it may let work off the main thread end (what a timer sent)
// before the next stop comes due; false ends the advance at that stop.
int advance(double seconds, const std::function<bool()>& atEachStop);
// More stops than this in one advance are reported and the clock jumps to
// the end (a repeating timer of a tiny interval).
constexpr int kMaxStopsPerAdvance = 100000;

// Seconds from now until the next timer of the main loop is due (an
// animation end, a delayed perform, a screen's timer); 0 when something is
// due now; nullopt when nothing is scheduled.
std::optional<double> secondsUntilNextDue();
// Seconds from now until the next animation ends (view animations and
// their completions, layer animations and transitions, slides of the
// keyboard, pushes, pops and modal screens); nullopt when none runs.
std::optional<double> secondsUntilNextAnimationEnd();
// Advances through pending animation ends only: while an animation is
// running, to the time it ends (anything else due on the way runs at its
// own time, as the clock passes it), at most `limitSeconds` in all. Returns
// the seconds the clock moved. The launcher calls it after each step so a
// slide has finished before it reads the screen, without running a screen's
// later timers.
double finishAnimations(double limitSeconds = 10);

// What settle and advance had to cut off since the last resetKit, one line
// each (also logged); empty when everything settled.
const std::vector<std::string>& unsettledWork();

} // namespace ui::test
