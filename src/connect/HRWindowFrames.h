#pragma once

#include <memory>
#include <vector>

namespace ui {
class Window;
}

namespace lirvo {

// The windows the layer's screens leave where they are when they move the
// application's windows aside: those entirely off the screen already. The
// system's own windows are left out (they are never moved anyway).
class HRWindowFrames final {
public:
    HRWindowFrames() = delete;

    // Adds each such window to `windows` (once).
    static void collectWindowsOffScreen(std::vector<std::shared_ptr<ui::Window>>& windows);
};

} // namespace lirvo
