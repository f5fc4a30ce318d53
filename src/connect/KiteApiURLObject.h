/*
 * Holds a link and its preview in either of two forms, and builds such payloads for itself and for
 * derived types. The two templated factories fill the same fields and differ only in which preview
 * form they set. KiteApiTaskDownloadURLObjectPreviewData later fills the bytes from the address,
 * and KiteApiTaskUploadURLObjectPreviewData fills the address from the bytes.
 */
#pragma once

#include "connect/KiteApiObject.h"
#include "core/Bytes.h"

#include <cstdint>

namespace lirvo {

// A link share with its preview picture (bytes, or an address to fetch them
// from). `targetContentType`: 0 plain link, 1 audio, 2 video, 3 news.
class KiteApiURLObject : public KiteApiObject {
public:
    std::optional<std::string> url; // absolute text
    // Either, both or neither preview form may be set; the factories below set at most one.
    std::optional<core::Bytes> previewImageData;
    std::optional<std::string> previewImageURL; // absolute text
    std::int32_t targetContentType{0};

    static std::shared_ptr<KiteApiURLObject> objectWithURL(std::optional<std::string> url) {
        auto object = std::make_shared<KiteApiURLObject>();
        object->url = std::move(url);
        return object;
    }
    // T is the type really created, so kind() and className() answer for the derived class; it
    // needs a default constructor and these fields. The value of targetContentType is stored
    // unchecked.
    template <class T = KiteApiURLObject>
    static std::shared_ptr<T> objectWithURL(std::optional<std::string> url, std::optional<std::string> title,
                                            std::optional<std::string> description,
                                            std::optional<core::Bytes> previewImageData,
                                            std::int32_t targetContentType) {
        auto object = std::make_shared<T>();
        object->url = std::move(url);
        object->title = std::move(title);
        object->description = std::move(description);
        object->previewImageData = std::move(previewImageData);
        object->targetContentType = targetContentType;
        return object;
    }
    // With a name of its own, a std::nullopt preview does not make the call ambiguous between the
    // two templates.
    template <class T = KiteApiURLObject>
    static std::shared_ptr<T>
    objectWithURLAndPreviewURL(std::optional<std::string> url, std::optional<std::string> title,
                               std::optional<std::string> description,
                               std::optional<std::string> previewImageURL, std::int32_t targetContentType) {
        auto object = std::make_shared<T>();
        object->url = std::move(url);
        object->title = std::move(title);
        object->description = std::move(description);
        object->previewImageURL = std::move(previewImageURL);
        object->targetContentType = targetContentType;
        return object;
    }
    Kind kind() const override { return Kind::URL; }
    const char* className() const override { return "KiteApiURLObject"; }
};

} // namespace lirvo
