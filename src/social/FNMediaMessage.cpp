/*
 * Turns a thumbnail picture into JPEG bytes; no size limit applies here, as
 * FNMessageLimits::isValidMediaMessage tests that.
 */
#include "social/FNMediaMessage.h"

#include "ui/ImageRepresentation.h"

namespace lirvo {

void FNMediaMessage::setThumbImage(const ui::ImagePtr& image) {
    if (!image)
        return;
    if (std::optional<core::Bytes> jpeg = ui::ImageRepresentation::JPEGRepresentation(image, kThumbQuality))
        thumbData = std::move(*jpeg);
}

} // namespace lirvo
