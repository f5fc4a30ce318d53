#pragma once

namespace ui {

// What the system version means for a screen's layout, decided once for the
// kit and the app's screens alike (from Device::currentDevice()): system 7
// and later draw under the status bar, so a screen starts its own content
// that much lower. Any thread may read (as Device).
class SystemLook final {
public:
    SystemLook() = delete;

    static constexpr double kStatusBarHeight = 20;

    // The system is 7.0 or later.
    static bool isSevenOrLater();
    // How far a full-screen view's content starts below the top: the status
    // bar's height from system 7 on, 0 before.
    static double statusBarInset() { return isSevenOrLater() ? kStatusBarHeight : 0; }
};

} // namespace ui
