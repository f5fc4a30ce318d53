#pragma once

#include <string>
#include <vector>

namespace ui {
class Window;
}

namespace lirvo::launcher {

// How the launcher prints the widgets that show no text of their own, and how
// a "tap" on such a printed form reaches them:
//   - a switch as "[on]" or "[off]", read after its row's text;
//   - a badge as its count (as drawn: 9999 at most; nothing below 1);
//   - a stepped slider as its chosen label alone (its step labels are not
//     read one by one);
//   - the number pad's done key as "完成", also on systems that draw it as a
//     picture;
//   - a star class's toggle is tapped through its caption's first line
//     ("舒适型"), the caption itself taking no touch.
// Each form stands where its widget shows, in the screen's reading order.
namespace widgetForms {

// The texts of one window as the launcher prints them: what the kit's driver
// reads, with the widget forms in their place.
std::vector<std::string> visibleTexts(ui::Window& window);
// A tap on the widget shown by that form (a switch toggles, the done key
// presses); false when no touchable widget on the screen shows it.
bool tap(const std::string& form);

} // namespace widgetForms
} // namespace lirvo::launcher
