#pragma once

namespace ui {

// What the system version means for a screen, decided once for the kit and
// the app's screens alike (from Device::currentDevice()): system 7 and later
// draw under the status bar, so a screen starts its own content that much
// lower; a screen whose behaviour changed at another version asks isAtLeast.
// Any thread may read (as Device).
class SystemLook final {
public:
    SystemLook() = delete;

    static constexpr double kStatusBarHeight = 20;     // points
    static constexpr double kNavigationBarHeight = 44; // points

    // The system's version is `version` (for example 3.2, 6.0) or later.
    static bool isAtLeast(double version);
    // The system is 7.0 or later.
    static bool isSevenOrLater() { return isAtLeast(7.0); }
    // How far a full-screen view's content starts below the top: the status
    // bar's height from system 7 on, 0 before.
    static double statusBarInset() { return isSevenOrLater() ? kStatusBarHeight : 0; }
    // A y laid out for the systems before 7, moved below the status bar from 7 on.
    static double belowStatusBar(double y) { return y + statusBarInset(); }
    // Where a screen's content starts under its navigation bar: 44, or 64
    // from system 7 on.
    static double contentTop() { return belowStatusBar(kNavigationBarHeight); }
};

} // namespace ui
