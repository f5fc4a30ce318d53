/*
 * Turns an image into PNG or JPEG bytes by way of a bitmap. Both encoding methods start from
 * bitmapOfImage(), which copies the image's own pixels or fills a bitmap with one colour, and they
 * return nothing when it does.
 */
#include "ui/ImageRepresentation.h"

#include "imaging/JpegEncoder.h"
#include "imaging/PngEncoder.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// What a picture without a colour of its own is drawn as.
constexpr Color kNeutralFill{0.8, 0.8, 0.8, 1};

// The nearest colour wins: the image's own first, then that of each source in turn until the chain
// ends.
Color fillOf(const Image& image) {
    for (const Image* each = &image; each; each = each->source().get()) {
        if (each->solidColor())
            return *each->solidColor();
    }
    return kNeutralFill;
}

// Clamping comes before the cast so that the result fits a byte; 0.5 gives 127.5, which rounds to
// 128.
std::uint8_t component(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

} // namespace

std::optional<imaging::Bitmap> ImageRepresentation::bitmapOfImage(const ImagePtr& image) {
    if (!image)
        return std::nullopt;
    if (image->bitmap())
        return *image->bitmap();
    const double scale = image->scale() > 0 ? image->scale() : 1;
    const double width = std::round(image->size().width * scale);
    const double height = std::round(image->size().height * scale);
    // Written as a negated condition so that NaN is refused too, before the casts to int. A 30 x
    // 30 image at scale 2 passes as 60 x 60 pixels.
    if (!(width >= 1 && height >= 1 && width <= kMaxPixelsPerSide && height <= kMaxPixelsPerSide))
        return std::nullopt;
    const Color fill = fillOf(*image);
    return imaging::Bitmap::filled(static_cast<int>(width), static_cast<int>(height), component(fill.red()),
                                   component(fill.green()), component(fill.blue()), component(fill.alpha()));
}

std::optional<core::Bytes> ImageRepresentation::JPEGRepresentation(const ImagePtr& image,
                                                                   double compressionQuality) {
    std::optional<imaging::Bitmap> bitmap = bitmapOfImage(image);
    if (!bitmap)
        return std::nullopt;
    return imaging::JpegEncoder::encode(*bitmap, compressionQuality);
}

std::optional<core::Bytes> ImageRepresentation::PNGRepresentation(const ImagePtr& image) {
    std::optional<imaging::Bitmap> bitmap = bitmapOfImage(image);
    if (!bitmap)
        return std::nullopt;
    return imaging::PngEncoder::encode(*bitmap);
}

} // namespace ui
