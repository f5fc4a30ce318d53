#pragma once

#include <memory>

namespace ui {
class View;
}

namespace lirvo::launcher {

// The back control a user sees on the screen: the bar's left item when it
// is the back style, or the screen's own back (close, cancel) button, front
// to back; never a menu item. `back` taps it, and the walker's leave check
// asks whether one shows, so both mean the same thing by it.
//
// nullptr while an alert is up (it takes every touch), on a stack's root
// (its left item is the menu) and wherever the screen hides its back button
// (the hotel list in map mode).
std::shared_ptr<ui::View> backControl();
// Whether backControl() finds one.
bool backControlShows();

} // namespace lirvo::launcher
