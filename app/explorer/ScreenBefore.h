#pragma once

#include "ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
class HotelListViewController;
}

namespace lirvo::explorer {

// What the screen showed before a step, read once before the step runs for every check that
// compares the step's end with it. The screens are compared only, never followed.
struct ScreenBefore {
    std::string line; // the step's command
    // The texts on show (the form a booking was sent from).
    std::vector<std::string> texts;
    const void* screen{nullptr};
    std::vector<const void*> chain; // the visible chain of screens, root first
    // The front-most alert's title and message, a line apart; empty when no alert is up.
    std::string alert;
    // The hotel list whose alert was up (a failed page's 重新加载 may ask again from under another screen).
    std::weak_ptr<HotelListViewController> alertList;
    // Where the step's touch lands, as the launcher's tap resolves its target: the back control for
    // `back`, the front-most control of an action, the N-th showing of a text, or the point itself.
    std::optional<ui::Point> touch;

    // What shows now, before the step `line` runs.
    static ScreenBefore read(const std::string& line);
    // Where the step `line`'s touch lands, as `touch` reads it, on the screen as it shows now.
    static std::optional<ui::Point> touchOf(const std::string& line);
};

} // namespace lirvo::explorer
