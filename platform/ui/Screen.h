#pragma once

#include "ui/Geometry.h"

#include <optional>

namespace ui {

// The phone's screen: 320 x 480 or 320 x 568 points at scale 2. Whether the
// screen class "answers currentMode" is a fact of its own, as screens ask
// that before they compare the mode with 640 x 1136 pixels.
//
// The size, scale and current mode are the device settings that
// device::DeviceFacts reads ("DeviceScreenWidth", "DeviceScreenHeight",
// "DeviceScreenScale", "DeviceScreenHasCurrentMode"): configuring the screen
// sets them, so the statistics report and crash records describe the screen
// the layout uses. Any thread may read; the launcher and tests configure.
class Screen final {
public:
    static constexpr double kStatusBarHeight = 20; // points

    struct Mode {
        Size size; // pixels
        bool operator==(const Mode&) const = default;
    };

    static Screen& mainScreen();

    Rect bounds() const;
    double scale() const;
    // Empty when the screen class has no current mode.
    std::optional<Mode> currentMode() const;
    // The bounds without the status bar while it shows.
    Rect applicationFrame() const;

    // True on a screen whose current mode is exactly 640 x 1136 pixels.
    bool isTall() const;

    // Set per test (and by the launcher): the size in points, the scale and
    // whether the current mode is reported.
    void configure(Size points, double scale = 2, bool hasCurrentMode = true);
    void configureShort() { configure({320, 480}); }
    void configureTall() { configure({320, 568}); }
    // The kit's fresh phone: the short screen.
    void reset() { configureShort(); }
};

} // namespace ui
