/*
 * Collects the application's windows that have no corner on the main screen, passing over null
 * entries and windows whose description starts with a listed system prefix. The caller's list is
 * only added to, so what it already holds stays.
 */
#include "connect/HRWindowFrames.h"

#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <algorithm>
#include <string_view>

namespace lirvo {

namespace {

constexpr std::string_view kSystemWindowPrefixes[] = {
    "<UITextEffectsWindow",
    "<_UIAlertNormalizingOverlayWindow",
    "<_UIAlertOverlayWindow",
};

// As the platform's rectangle test: the minimum edges inside, the maximum ones outside.
bool inside(const ui::Rect& bounds, double x, double y) {
    return x >= bounds.origin.x && x < bounds.origin.x + bounds.size.width && y >= bounds.origin.y &&
           y < bounds.origin.y + bounds.size.height;
}

} // namespace

void HRWindowFrames::collectWindowsOffScreen(std::vector<std::shared_ptr<ui::Window>>& windows) {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    for (const std::shared_ptr<ui::Window>& window : ui::Application::shared().windows()) {
        if (!window)
            continue;
        const std::string description = window->description();
        if (std::any_of(std::begin(kSystemWindowPrefixes), std::end(kSystemWindowPrefixes),
                        [&](std::string_view prefix) { return description.starts_with(prefix); }))
            continue;
        const ui::Rect f = window->frame();
        const double left = f.origin.x;
        const double top = f.origin.y;
        const double right = left + f.size.width;
        const double bottom = top + f.size.height;
        // On a 320 by 480 screen at 0,0 a full-size window counts as on screen through its top
        // left corner, although its right edge at 320 is already outside. Moved to x 320 it has no
        // corner inside and is collected.
        if (inside(screen, left, top) || inside(screen, right, top) || inside(screen, left, bottom) ||
            inside(screen, right, bottom))
            continue;
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    }
}

} // namespace lirvo
