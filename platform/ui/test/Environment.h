#pragma once

#include "ui/Geometry.h"

#include <string>

// The door tests and the launcher use to drive the kit: set the phone up,
// touch, shake, press alerts, read the screen. Nothing here is used by the
// app itself.
namespace ui::test {

// A fresh phone: a 320 x 480 screen at scale 2 that reports its current
// mode, system "7.0", model "iPhone", a new application object, no open
// alerts, no keyboard window, an empty animation log, animations on.
void resetKit();

// The screens the app knows: 320 x 480, 320 x 568 (640 x 1136 pixels), and
// a screen class without a current mode.
void useShortScreen();
void useTallScreen();
void useScreenWithoutCurrentMode(Size points = {320, 480});
void useSystemVersion(std::string version);
void useDeviceModel(std::string model, std::string machine = "iPhone5,2");

// Runs the main run loop until it has nothing more to do now (layout passes,
// queued work, due timers). Returns how many items ran.
int settle();
// Advances the manual clock and settles, so that animations and timers due
// by then have completed.
int advance(double seconds);

} // namespace ui::test
