/*
 * Carries raw bytes with a preview picture, title and description, and serves as the base for more
 * specific payloads such as the picture share. The factory is a template so that derived classes
 * reuse it.
 */
#pragma once

#include "connect/KiteApiObject.h"
#include "core/Bytes.h"

namespace lirvo {

// Bytes of the application's own with a preview picture.
class KiteApiExtendObject : public KiteApiObject {
public:
    std::optional<core::Bytes> data;
    std::optional<core::Bytes> previewImageData;

    // T cannot be deduced from the arguments, so a derived class must be named:
    // KiteApiImageObject::objectWithData without a template argument still creates a
    // KiteApiExtendObject.
    template <class T = KiteApiExtendObject>
    static std::shared_ptr<T>
    objectWithData(std::optional<core::Bytes> data, std::optional<core::Bytes> preview,
                   std::optional<std::string> title, std::optional<std::string> description) {
        auto object = std::make_shared<T>();
        object->data = std::move(data);
        object->previewImageData = std::move(preview);
        object->title = std::move(title);
        object->description = std::move(description);
        return object;
    }
    Kind kind() const override { return Kind::Extend; }
    const char* className() const override { return "KiteApiExtendObject"; }
};

} // namespace lirvo
