/*
 * Puts a text or a PNG-encoded picture on the general pasteboard, then shows the notice and
 * reports success.
 */
#include "social/ShareCopyAction.h"

#include "device/Pasteboard.h"
#include "ui/ImageRepresentation.h"

namespace lirvo {

bool ShareCopyAction::sendAction(const ShareObject& object) {
    auto board = device::Pasteboard::generalPasteboard();
    if (const auto* image = std::get_if<ui::ImagePtr>(&object)) {
        if (std::optional<core::Bytes> png = ui::ImageRepresentation::PNGRepresentation(*image))
            board->setData(*png, kImageType);
    } else if (const auto* text = std::get_if<std::string>(&object)) {
        board->setString(*text);
    } else {
        // With nothing to share, the board's string is replaced by an empty one instead of being
        // left as it was.
        board->setString("");
    }
    notice(kCopied, kButton);
    return true;
}

std::string ShareCopyAction::getURL(const std::optional<std::string>& /*url*/,
                                    const std::optional<std::string>& /*site*/) {
    return {};
}

} // namespace lirvo
