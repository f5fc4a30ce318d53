#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"
#include "ui/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media message for the Finch app: title, description, thumbnail and one
// media object (FNImageObject … FNEmoticonObject).
class FNMediaMessage final : public FNObject {
public:
    // The JPEG quality of a thumbnail set from an image.
    static constexpr double kThumbQuality = 0.6;

    static std::shared_ptr<FNMediaMessage> message() { return std::make_shared<FNMediaMessage>(); }

    // Stores the image's JPEG bytes as thumbData; no image (or one that does
    // not encode) leaves thumbData as it was.
    void setThumbImage(const ui::ImagePtr& image);

    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<core::Bytes> thumbData;
    std::optional<std::string> mediaTagName;
    FNObjectPtr mediaObject;
};

} // namespace lirvo
