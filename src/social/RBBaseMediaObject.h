#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The media item of a Robin message: a web page, a piece of music or a video
// (the subclasses), with a title, a description, a thumbnail and the scheme
// under which the Robin side may open this app from the shared item. The base
// itself cannot be sent.
class RBBaseMediaObject {
public:
    static constexpr const char* kClassName = "RBBaseMediaObject";
    static constexpr std::size_t kMaxObjectIDLength = 255; // UTF-16 units
    static constexpr std::size_t kMaxTitleLength = 1024;   // UTF-16 units
    static constexpr std::size_t kMaxDescriptionLength = 1024;
    static constexpr std::size_t kMaxThumbnailBytes = 32768; // bytes
    static constexpr std::size_t kMaxSchemeLength = 255;
    static constexpr std::size_t kMaxUrlLength = 255;

    virtual ~RBBaseMediaObject() = default;
    static std::shared_ptr<RBBaseMediaObject> object() { return std::make_shared<RBBaseMediaObject>(); }

    std::optional<std::string> objectID;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<core::Bytes> thumbnailData;
    std::optional<std::string> scheme;

    virtual std::string className() const { return kClassName; }
    // None when acceptable, else the text of the first failing rule.
    std::optional<std::string> validate() const;

    // The fields and "__class" (the key of a field only when it is set).
    core::Value dictionaryWithMediaObject() const;
    // An object of the class "__class" names, loaded; none without one or
    // for a name that is no media class.
    static std::shared_ptr<RBBaseMediaObject> mappedMediaObjectWithDictionary(const core::Value& dictionary);

protected:
    // One address of a subclass: its key, the field, whether it is required
    // and the text of its check.
    struct UrlField {
        const char* key;
        std::optional<std::string>* value;
        bool required;
        const char* message;
    };
    virtual std::vector<UrlField> urlFields() { return {}; }
    // The same on a const object (the fields are only read through it).
    std::vector<UrlField> addresses() const { return const_cast<RBBaseMediaObject*>(this)->urlFields(); }
    void loadFromDictionary(const core::Value& dictionary);
};

} // namespace lirvo
