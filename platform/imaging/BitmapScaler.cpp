/*
 * Resizes a bitmap by box averaging in whole pixels. For each target pixel, span gives the source
 * columns and rows it covers, and scale sums that block channel by channel and divides by its
 * pixel count. When enlarging, the blocks shrink to single pixels that repeat.
 */
#include "imaging/BitmapScaler.h"

#include <algorithm>

namespace imaging {

namespace {

// The source range [first, last) that target index i of n covers, of a source of `size`.
std::pair<int, int> span(int i, int n, int size) {
    // Shrinking 10 to 4 gives [0, 2), [2, 5), [5, 7) and [7, 10), with no gap or overlap. The
    // product is taken in 64 bits, as it may not fit an int.
    const long long first = static_cast<long long>(i) * size / n;
    long long last = static_cast<long long>(i + 1) * size / n;
    // Enlarging 2 to 4 makes index 0 come out as [0, 0); widening it to [0, 1) keeps the pixel
    // count from being zero in the division.
    if (last <= first)
        last = first + 1;
    return {static_cast<int>(first), static_cast<int>(std::min<long long>(last, size))};
}

} // namespace

std::optional<Bitmap> BitmapScaler::scale(const Bitmap& source, int width, int height) {
    if (width <= 0 || height <= 0 || width > Bitmap::kMaxPixelsPerSide || height > Bitmap::kMaxPixelsPerSide)
        return std::nullopt;
    if (width == source.width() && height == source.height())
        return source;
    const std::vector<std::uint8_t>& in = source.pixels();
    const std::size_t inRow = source.bytesPerRow();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto [y0, y1] = span(y, height, source.height());
        for (int x = 0; x < width; ++x) {
            const auto [x0, x1] = span(x, width, source.width());
            unsigned long long sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = in.data() + static_cast<std::size_t>(sy) * inRow;
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* pixel = row + static_cast<std::size_t>(sx) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
                }
            }
            const unsigned long long count = static_cast<unsigned long long>(y1 - y0) * (x1 - x0);
            std::uint8_t* target = out.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4
            // = 2, not 1.
            for (int c = 0; c < 4; ++c)
                target[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return Bitmap::withPixels(width, height, std::move(out));
}

} // namespace imaging
