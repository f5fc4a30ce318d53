/*
 * Checks the parts of a message and converts them to a nested dictionary and back. Reading is
 * lenient about each part, so a message that was read still has to go through validate().
 */
#include "social/RBMessageObject.h"

#include "social/RobinText.h"

namespace lirvo {

std::optional<std::string> RBMessageObject::validate() const {
    if (!text && !imageObject && !mediaObject)
        return std::string("消息中文本内容、图片内容和多媒体内容必须至少有一项不能为空");
    if (imageObject && mediaObject)
        return std::string("消息中图片内容和多媒体内容不能共存");
    // A count of 140 passes and 141 fails.
    if (text && robin_text::rb_wordCount(*text) > kMaxTextWords)
        return std::string("消息文本内容长度必须小于140个汉字");
    // Picture and media item exclude each other by now, so at most one of the two nested checks
    // runs.
    if (imageObject) {
        if (auto failure = imageObject->validate())
            return failure;
    }
    if (mediaObject)
        return mediaObject->validate();
    return std::nullopt;
}

core::Value RBMessageObject::dictionaryWithMessage(const RBMessageObject& message) {
    core::Value dictionary = core::Value::dictionary();
    if (message.text)
        dictionary.set("text", *message.text);
    if (message.imageObject)
        dictionary.set("imageObject", RBImageObject::dictionaryWithImageObject(*message.imageObject));
    if (message.mediaObject)
        dictionary.set("mediaObject", message.mediaObject->dictionaryWithMediaObject());
    // messageWithDictionary() refuses a dictionary without this name.
    dictionary.set("__class", kClassName);
    return dictionary;
}

std::shared_ptr<RBMessageObject> RBMessageObject::messageWithDictionary(const core::Value& dictionary) {
    const core::Value& name = dictionary["__class"];
    if (!name.isString() || name.asString() != kClassName)
        return nullptr;
    // Only the presence of a key counts here; types are checked below. A "text" holding a number
    // gets past this line but is not taken over, and without another part validate() then reports
    // an empty message.
    if (!dictionary.contains("text") && !dictionary.contains("imageObject") &&
        !dictionary.contains("mediaObject"))
        return nullptr;
    auto result = message();
    if (dictionary["text"].isString())
        result->text = dictionary["text"].asString();
    if (dictionary["imageObject"].isDictionary())
        result->imageObject = RBImageObject::imageObjectWithDictionary(dictionary["imageObject"]);
    if (dictionary["mediaObject"].isDictionary())
        result->mediaObject = RBBaseMediaObject::mappedMediaObjectWithDictionary(dictionary["mediaObject"]);
    return result;
}

} // namespace lirvo
