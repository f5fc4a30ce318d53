/*
 * Narrows the link payload to video by fixing the content type in both factories, which otherwise
 * pass their arguments on to the templates of the base class.
 */
#pragma once

#include "connect/KiteApiURLObject.h"

namespace lirvo {

// A video link: `targetContentType` 2.
class KiteApiVideoObject final : public KiteApiURLObject {
public:
    static constexpr std::int32_t kContentType = 2;

    // Hides the base factories of the same name, so the one-argument form is not reachable as
    // KiteApiVideoObject::objectWithURL(url).
    static std::shared_ptr<KiteApiVideoObject> objectWithURL(std::optional<std::string> url,
                                                             std::optional<std::string> title,
                                                             std::optional<std::string> description,
                                                             std::optional<core::Bytes> previewImageData) {
        // The explicit base qualifier is needed: unqualified, the name would find this
        // four-argument function, which is no template.
        return KiteApiURLObject::objectWithURL<KiteApiVideoObject>(std::move(url), std::move(title),
                                                                   std::move(description),
                                                                   std::move(previewImageData), kContentType);
    }
    static std::shared_ptr<KiteApiVideoObject>
    objectWithPreviewURL(std::optional<std::string> url, std::optional<std::string> title,
                         std::optional<std::string> description, std::optional<std::string> previewImageURL) {
        return KiteApiURLObject::objectWithURLAndPreviewURL<KiteApiVideoObject>(
            std::move(url), std::move(title), std::move(description), std::move(previewImageURL),
            kContentType);
    }
    // Still a KiteApiURLObject to a dynamic cast, so both preview tasks accept a video link.
    Kind kind() const override { return Kind::Video; }
    const char* className() const override { return "KiteApiVideoObject"; }
};

} // namespace lirvo
