#pragma once

namespace ui {

class View;

// The layout and display pass: when the main run loop next turns after a
// view was marked (setNeedsLayout, setNeedsDisplay), every window's tree is
// laid out top down where marked, then drawn where marked. Views outside a
// window wait until they are shown or layoutIfNeeded is called on them.
class LayoutPass final {
public:
    static void schedule(View& view);
    // Runs the pass now (what the loop turn does).
    static void run();
    static bool isScheduled();
};

} // namespace ui
