/*
 * Builds new bitmaps by copying whole 4-byte pixels out of a source that stays untouched. A crop
 * copies row by row, while a turned drawing walks the canvas and works out which source pixel
 * lands on each spot. Both check their sizes before allocating, then move the filled bytes into
 * Bitmap::withPixels.
 */
#include "imaging/BitmapDrawing.h"

#include <cmath>
#include <vector>

namespace imaging {

std::optional<Bitmap> BitmapDrawing::cropped(const Bitmap& source, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > source.width() ||
        y + height > source.height())
        return std::nullopt;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        // Rows lie end to end: in a source 10 wide, x = 2 and y = 3 start at byte (3 * 10 + 2) * 4
        // = 128.
        const std::uint8_t* from =
            source.pixels().data() + (static_cast<std::size_t>(y + row) * source.width() + x) * 4;
        std::copy(from, from + static_cast<std::size_t>(width) * 4,
                  pixels.begin() + static_cast<std::size_t>(row) * width * 4);
    }
    return Bitmap::withPixels(width, height, std::move(pixels));
}

std::optional<Bitmap> BitmapDrawing::drawRotated(const Bitmap& source, int width, int height,
                                                 double drawWidth, double drawHeight,
                                                 Orientation orientation) {
    if (width <= 0 || height <= 0 || drawWidth <= 0 || drawHeight <= 0)
        return std::nullopt;
    double angle = 0;
    switch (orientation) {
    case Orientation::Down:
    case Orientation::DownMirrored:
        angle = M_PI;
        break;
    case Orientation::Left:
    case Orientation::LeftMirrored:
        angle = M_PI / 2;
        break;
    case Orientation::Right:
    case Orientation::RightMirrored:
        angle = -M_PI / 2;
        break;
    default:
        break;
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Zero-filled, as canvas pixels outside the drawing are skipped below and must stay
    // transparent.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            // Canvas point relative to the centre, turned back into the drawing's frame.
            const double dx = px + 0.5 - width / 2.0;
            const double dy = py + 0.5 - height / 2.0;
            // With Left (c = 0, s = 1), a 2×1 source drawn 2×1 on a 1×2 canvas: the top pixel has
            // dy = -0.5, so ux = -0.5, fx = 0.25 and sx = 0, the source's left pixel.
            const double ux = c * dx + s * dy;
            const double uy = -s * dx + c * dy;
            const double fx = (ux + drawWidth / 2.0) / drawWidth;
            const double fy = (uy + drawHeight / 2.0) / drawHeight;
            // Tested before the casts, which cut towards zero and would turn a slightly negative
            // position into row or column 0.
            if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1)
                continue;
            const int sx = static_cast<int>(fx * source.width());
            const int sy = static_cast<int>(fy * source.height());
            const std::uint8_t* from =
                source.pixels().data() + (static_cast<std::size_t>(sy) * source.width() + sx) * 4;
            std::copy(from, from + 4, pixels.begin() + (static_cast<std::size_t>(py) * width + px) * 4);
        }
    return Bitmap::withPixels(width, height, std::move(pixels));
}

} // namespace imaging
