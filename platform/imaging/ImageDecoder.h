#pragma once

#include "core/Bytes.h"
#include "imaging/Bitmap.h"

#include <optional>

namespace imaging {

// The pixels of PNG or JPEG bytes (told by their signature), as RGBA.
class ImageDecoder final {
public:
    ImageDecoder() = delete;

    // None for another format, bytes that do not decode, and pictures whose
    // header claims more than Bitmap::kMaxPixelsPerSide on a side (refused
    // before any pixel is decoded).
    static std::optional<Bitmap> decode(const core::Bytes& data);
};

} // namespace imaging
