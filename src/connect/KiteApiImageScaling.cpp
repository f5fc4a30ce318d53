/*
 * Fits a preview picture into a maximum size by scaling its shorter side and cropping what still
 * sticks out.
 */
#include "connect/KiteApiImageScaling.h"

#include "imaging/BitmapDrawing.h"

#include <algorithm>

namespace lirvo {

std::optional<imaging::Bitmap> KiteApiScaledPicture(const std::optional<imaging::Bitmap>& picture,
                                                    imaging::Orientation orientation, double maxWidth,
                                                    double maxHeight) {
    if (!picture || maxWidth < 0 || maxHeight < 0)
        return std::nullopt;
    const double width = picture->width();
    const double height = picture->height();
    if (width <= maxWidth && height <= maxHeight)
        return picture;
    // The side that is not longer sets the scale. For 400 × 200 into 100 × 100, the ratio is
    // 100.01 / 200.01, about 0.50002. The added 0.01 avoids a zero divisor and keeps the fitted
    // side from being truncated a pixel short: 200 becomes 100.005, then 100.
    const double ratio =
        width < height ? (maxWidth + 0.01) / (width + 0.01) : (maxHeight + 0.01) / (height + 0.01);
    double drawWidth = width;
    double drawHeight = height;
    int targetWidth = picture->width();
    int targetHeight = picture->height();
    // Pictures are never enlarged. For 400 × 50 into 100 × 100 the ratio is above 1, so the
    // drawing stays 400 × 50.
    if (ratio < 1) {
        drawWidth = width * ratio;
        drawHeight = height * ratio;
        targetWidth = static_cast<int>(drawWidth);
        targetHeight = static_cast<int>(drawHeight);
    }
    // The target is limited but the drawing size is not, which produces the crop: in the first
    // example the picture is drawn about 200 wide on a target 100 wide.
    targetWidth = std::min(targetWidth, static_cast<int>(maxWidth));
    targetHeight = std::min(targetHeight, static_cast<int>(maxHeight));
    return imaging::BitmapDrawing::drawRotated(*picture, targetWidth, targetHeight, drawWidth, drawHeight,
                                               orientation);
}

} // namespace lirvo
