#pragma once

#include <memory>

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
    // The view whose mark scheduled the pending pass, or nullptr: what a
    // driver names when layout keeps marking itself and never settles.
    static std::shared_ptr<View> scheduledBy();
    // A fresh phone: no pass pending.
    static void resetForTesting();
};

} // namespace ui
