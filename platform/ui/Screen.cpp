/*
 * Presents the device settings as a screen measured in points and pixels. The object holds no
 * state: configure writes setting overrides, and the getters read the device facts anew at each
 * call.
 */
#include "ui/Screen.h"

#include "core/Settings.h"
#include "device/DeviceFacts.h"
#include "ui/Application.h"

namespace ui {

using device::DeviceFacts;

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    return {0, 0, DeviceFacts::screenWidth(), DeviceFacts::screenHeight()};
}

double Screen::scale() const {
    return DeviceFacts::screenScale();
}

std::optional<Screen::Mode> Screen::currentMode() const {
    if (!DeviceFacts::screenHasCurrentMode()) {
        return std::nullopt;
    }
    double s = scale();
    // Points times scale: 320 x 568 at scale 2 is 640 x 1136 pixels.
    return Mode{{DeviceFacts::screenWidth() * s, DeviceFacts::screenHeight() * s}};
}

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    if (Application::shared().isStatusBarHidden()) {
        return b;
    }
    // A 320 x 480 screen with the bar showing leaves 320 x 460, starting at y = 20.
    return {0, kStatusBarHeight, b.width(), b.height() - kStatusBarHeight};
}

bool Screen::isTall() const {
    auto mode = currentMode();
    // Without a current mode the answer is false, whatever the size in points.
    return mode && mode->size == Size{640, 1136};
}

void Screen::configure(Size points, double scale, bool hasCurrentMode) {
    core::Settings::setOverride(DeviceFacts::kScreenWidthKey, points.width);
    core::Settings::setOverride(DeviceFacts::kScreenHeightKey, points.height);
    core::Settings::setOverride(DeviceFacts::kScreenScaleKey, scale);
    core::Settings::setOverride(DeviceFacts::kScreenHasCurrentModeKey, hasCurrentMode);
}

} // namespace ui
