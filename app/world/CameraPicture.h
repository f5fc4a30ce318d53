#pragma once

#include "core/Value.h"
#include "ui/Image.h"

namespace lirvo::world {

// What the launcher's camera takes: the same 3000 x 2000 picture on every
// run (a colour gradient) with invented position, time and camera model.
class CameraPicture final {
public:
    static constexpr int kWidth = 3000;  // pixels
    static constexpr int kHeight = 2000; // pixels

    CameraPicture() = delete;

    static ui::ImagePtr image();
    // {"{GPS}": Latitude, Longitude; "{TIFF}": DateTime, Model}.
    static core::Value metadata();
    // Hands the picture to the camera picker on the screen; false when none is shown.
    static bool take();
};

} // namespace lirvo::world
