/*
 * Builds audio link objects on top of the shared URL object. Both factories hand their arguments
 * to a base class template, which creates the object as this class and receives content type 1.
 * They differ only in the preview: one takes the picture's bytes, the other a URL.
 */
#pragma once

#include "connect/KiteApiURLObject.h"

namespace lirvo {

// An audio link: `targetContentType` 1.
class KiteApiAudioObject final : public KiteApiURLObject {
public:
    static constexpr std::int32_t kContentType = 1;

    // This name hides the base class's template of the same name inside the class, so the call
    // below has to name KiteApiURLObject explicitly. The template argument makes the base build
    // and return a KiteApiAudioObject rather than a plain URL object.
    static std::shared_ptr<KiteApiAudioObject> objectWithURL(std::optional<std::string> url,
                                                             std::optional<std::string> title,
                                                             std::optional<std::string> description,
                                                             std::optional<core::Bytes> previewImageData) {
        return KiteApiURLObject::objectWithURL<KiteApiAudioObject>(std::move(url), std::move(title),
                                                                   std::move(description),
                                                                   std::move(previewImageData), kContentType);
    }
    static std::shared_ptr<KiteApiAudioObject>
    objectWithPreviewURL(std::optional<std::string> url, std::optional<std::string> title,
                         std::optional<std::string> description, std::optional<std::string> previewImageURL) {
        return KiteApiURLObject::objectWithURLAndPreviewURL<KiteApiAudioObject>(
            std::move(url), std::move(title), std::move(description), std::move(previewImageURL),
            kContentType);
    }
    // The base class's pointer reports Audio through this override, so it must stay in step with
    // the content type passed by the factories.
    Kind kind() const override { return Kind::Audio; }
    const char* className() const override { return "KiteApiAudioObject"; }
};

} // namespace lirvo
