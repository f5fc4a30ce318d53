/*
 * Builds bitmaps through two checked factories, so one with a bad size or a wrong byte count is
 * never constructed.
 */
#include "imaging/Bitmap.h"

namespace imaging {

std::optional<Bitmap> Bitmap::filled(int width, int height, std::uint8_t red, std::uint8_t green,
                                     std::uint8_t blue, std::uint8_t alpha) {
    if (width <= 0 || height <= 0 || width > kMaxPixelsPerSide || height > kMaxPixelsPerSide)
        return std::nullopt;
    // The range check above keeps this product positive and at most 8192 × 8192 × 4 = 268,435,456
    // bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = red;
        pixels[i + 1] = green;
        pixels[i + 2] = blue;
        pixels[i + 3] = alpha;
    }
    return Bitmap(width, height, std::move(pixels));
}

std::optional<Bitmap> Bitmap::withPixels(int width, int height, std::vector<std::uint8_t> pixels) {
    // The sides are tested first, so a negative one never reaches the unsigned casts.
    if (width <= 0 || height <= 0 || width > kMaxPixelsPerSide || height > kMaxPixelsPerSide ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return std::nullopt;
    return Bitmap(width, height, std::move(pixels));
}

} // namespace imaging
