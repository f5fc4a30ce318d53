#pragma once

#include "imaging/Bitmap.h"

#include <optional>

namespace imaging {

// A bitmap drawn into another of a new size, the whole picture stretched to
// fill it (what drawing an image into a context of that size gives). Each
// target pixel is the average of the source pixels it covers, so a large
// reduction keeps the picture's colours instead of sampling a few pixels.
class BitmapScaler final {
public:
    BitmapScaler() = delete;

    // None for a size of 0 or beyond Bitmap::kMaxPixelsPerSide.
    static std::optional<Bitmap> scale(const Bitmap& source, int width, int height);
};

} // namespace imaging
