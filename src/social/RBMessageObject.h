#pragma once

#include "core/Value.h"
#include "social/RBBaseMediaObject.h"
#include "social/RBImageObject.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// What a Robin message carries: a text, and one picture or one media item.
class RBMessageObject final {
public:
    static constexpr const char* kClassName = "RBMessageObject";
    static constexpr std::size_t kMaxTextWords = 140; // as rb_wordCount counts

    static std::shared_ptr<RBMessageObject> message() { return std::make_shared<RBMessageObject>(); }

    std::optional<std::string> text;
    std::shared_ptr<RBImageObject> imageObject;
    std::shared_ptr<RBBaseMediaObject> mediaObject;

    // None when acceptable, else the text of the first failing rule.
    std::optional<std::string> validate() const;

    // {"text", "imageObject", "mediaObject", "__class"}; each part only when set.
    static core::Value dictionaryWithMessage(const RBMessageObject& message);
    // None without "__class" naming a message, or with none of the three parts.
    static std::shared_ptr<RBMessageObject> messageWithDictionary(const core::Value& dictionary);
};

} // namespace lirvo
