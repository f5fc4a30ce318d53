#pragma once

#include "imaging/Bitmap.h"
#include "imaging/Orientation.h"

#include <optional>

namespace imaging {

// Drawing one bitmap into a new one (nearest pixel, no blending).
class BitmapDrawing final {
public:
    BitmapDrawing() = delete;

    // The part of the bitmap at x, y of that size; none when it is not
    // wholly inside or empty.
    static std::optional<Bitmap> cropped(const Bitmap& source, int x, int y, int width, int height);

    // A canvas of width × height (transparent black) with the origin moved to
    // its centre and turned by the orientation (Down: π, Left: π/2, Right:
    // −π/2; the mirrored ones as their plain form, mirroring not applied),
    // the source drawn into a drawWidth × drawHeight rectangle centred on the
    // origin; what falls outside the canvas is cut off. None for an empty size.
    static std::optional<Bitmap> drawRotated(const Bitmap& source, int width, int height, double drawWidth,
                                             double drawHeight, Orientation orientation);
};

} // namespace imaging
