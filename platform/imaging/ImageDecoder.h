#pragma once

#include "core/Bytes.h"
#include "imaging/Bitmap.h"

#include <cstddef>
#include <optional>

namespace imaging {

// The pixels of PNG or JPEG bytes (told by their signature), as RGBA.
class ImageDecoder final {
public:
    ImageDecoder() = delete;

    // Pictures read from bytes, here and as the app's images (ui::Image):
    // wider or taller ones are refused by their header, before decoding, for
    // a few bytes can claim a size whose pixels cost hundreds of megabytes.
    // Drawn bitmaps may be larger (Bitmap::kMaxPixelsPerSide).
    static constexpr int kMaxPixelsPerSide = 4096;

    // What decoding may hold a pixel beside the pixels it makes: what the
    // most demanding ordinary form needs (16-bit channels, interlaced), as
    // the app's pictures are held to (ui::Image).
    static constexpr std::size_t kMaxDecodingBytesPerPixel = 32;

    // None for another format, bytes that do not decode, and pictures whose
    // header claims more than kMaxPixelsPerSide on a side (refused before
    // any pixel is decoded). Decoded by the app's capped decoding
    // (CappedDecoder), within kMaxDecodingBytesPerPixel and the pixels made
    // a pixel the header claims: a picture that needs more is refused.
    static std::optional<Bitmap> decode(const core::Bytes& data);
};

} // namespace imaging
