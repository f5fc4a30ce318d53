#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace imaging {

// A picture with pixels: width × height pixels of 8-bit red, green, blue and
// alpha, row by row from the top left.
class Bitmap final {
public:
    // Larger pictures are refused: their pixels alone would cost hundreds of megabytes.
    static constexpr int kMaxPixelsPerSide = 8192;

    // Every pixel the colour given by its components (0 to 255); none for a
    // size of 0 or beyond kMaxPixelsPerSide.
    static std::optional<Bitmap> filled(int width, int height, std::uint8_t red, std::uint8_t green,
                                        std::uint8_t blue, std::uint8_t alpha);

    // A bitmap of those pixels (4 bytes each, rows top first); none when the
    // size is out of range or the pixels do not fill it exactly.
    static std::optional<Bitmap> withPixels(int width, int height, std::vector<std::uint8_t> pixels);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // 4 bytes per pixel, width() × 4 bytes per row.
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(m_width) * 4; }

private:
    Bitmap(int width, int height, std::vector<std::uint8_t> pixels)
        : m_width(width)
        , m_height(height)
        , m_pixels(std::move(pixels)) {}

    int m_width{0};
    int m_height{0};
    std::vector<std::uint8_t> m_pixels;
};

} // namespace imaging
