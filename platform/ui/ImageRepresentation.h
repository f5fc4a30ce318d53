#pragma once

#include "core/Bytes.h"
#include "imaging/Bitmap.h"
#include "ui/Image.h"

#include <optional>

namespace ui {

// The encoded forms of an image (the kit's PNG and JPEG representations).
// An image made from a bitmap is encoded from its own pixels. Other images
// carry no pixels, so such an image is encoded as a bitmap of its
// pixel size (points × scale) filled as the image describes itself: its own
// solid colour, the colour of the image it was made from, or a neutral grey.
// The bytes therefore always decode, at the size the image claims.
class ImageRepresentation final {
public:
    ImageRepresentation() = delete;

    static constexpr int kMaxPixelsPerSide = Image::kMaxPixelsPerSide;

    // None for no image, a size of no pixels or beyond kMaxPixelsPerSide.
    static std::optional<imaging::Bitmap> bitmapOfImage(const ImagePtr& image);
    // UIImageJPEGRepresentation: `compressionQuality` from 0 to 1.
    static std::optional<core::Bytes> JPEGRepresentation(const ImagePtr& image, double compressionQuality);
    // UIImagePNGRepresentation.
    static std::optional<core::Bytes> PNGRepresentation(const ImagePtr& image);
};

} // namespace ui
