/*
 * Fixes the content type of a news link and passes all other work to the factories of the URL
 * object, so a news payload is an ordinary link with its own kind and class name.
 */
#pragma once

#include "connect/KiteApiURLObject.h"

namespace lirvo {

// A news link (the share panel's hotel or order): `targetContentType` 3.
class KiteApiNewsObject final : public KiteApiURLObject {
public:
    // Must stay equal to the case in the converter's fileTypeOf that yields "news", or the link
    // goes out under another file_type.
    static constexpr std::int32_t kContentType = 3;

    static std::shared_ptr<KiteApiNewsObject> objectWithURL(std::optional<std::string> url,
                                                            std::optional<std::string> title,
                                                            std::optional<std::string> description,
                                                            std::optional<core::Bytes> previewImageData) {
        return KiteApiURLObject::objectWithURL<KiteApiNewsObject>(std::move(url), std::move(title),
                                                                  std::move(description),
                                                                  std::move(previewImageData), kContentType);
    }
    // Takes the preview as an address instead of bytes.
    static std::shared_ptr<KiteApiNewsObject>
    objectWithPreviewURL(std::optional<std::string> url, std::optional<std::string> title,
                         std::optional<std::string> description, std::optional<std::string> previewImageURL) {
        return KiteApiURLObject::objectWithURLAndPreviewURL<KiteApiNewsObject>(
            std::move(url), std::move(title), std::move(description), std::move(previewImageURL),
            kContentType);
    }
    Kind kind() const override { return Kind::News; }
    // Written into archives as objectType and compared there when reading, so a rename breaks
    // existing archives.
    const char* className() const override { return "KiteApiNewsObject"; }
};

} // namespace lirvo
