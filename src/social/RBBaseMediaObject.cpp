/*
 * Checks a media item before sending and turns it into a dictionary and back. The base handles the
 * shared fields, and each subclass lists its addresses through urlFields(), so validate, the
 * writer and the loader treat those in one loop without knowing the subclass. The writer records
 * the class name under "__class"; mappedMediaObjectWithDictionary reads it to pick the class to
 * create, then loads the fields into the new object.
 */
#include "social/RBBaseMediaObject.h"

#include "core/Text.h"
#include "social/RBMusicObject.h"
#include "social/RBVideoObject.h"
#include "social/RBWebpageObject.h"

#include <functional>
#include <map>

namespace lirvo {

namespace {

// A missing text counts as 0, so an optional field that is not set passes a length limit. The
// count is in UTF-16 units, not in the bytes of the string: "标题" is 2, though it takes 6 bytes in
// UTF-8.
std::size_t length(const std::optional<std::string>& text) {
    return text ? core::text::utf16Length(*text) : 0;
}

void putText(core::Value& dictionary, const char* key, const std::optional<std::string>& text) {
    if (text)
        dictionary.set(key, *text);
}

// A value of another type is treated like a missing key, so a malformed dictionary gives an unset
// field.
std::optional<std::string> textFor(const core::Value& dictionary, const char* key) {
    const core::Value& value = dictionary[key];
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

} // namespace

std::optional<std::string> RBBaseMediaObject::validate() const {
    // Compares the exact class name, so an object of a subclass that overrides className() goes on
    // to the field checks.
    if (className() == kClassName)
        return std::string("不能直接发送 RBBaseMediaObject 类型的多媒体对象");
    if (!objectID || length(objectID) > kMaxObjectIDLength)
        return std::string("多媒体对象ID不能为空且长度不能超过255");
    if (!title || length(title) > kMaxTitleLength)
        return std::string("多媒体内容中标题不能为空且长度不能大于1K");
    if (length(description) > kMaxDescriptionLength)
        return std::string("多媒体内容中描述长度不能大于1K");
    // The limit itself is allowed: 32768 bytes pass, 32769 fail.
    if (thumbnailData && thumbnailData->size() > kMaxThumbnailBytes)
        return std::string("多媒体内容中缩略图大小不能大于32K");
    if (length(scheme) > kMaxSchemeLength)
        return std::string("多媒体点击打开第三方应用的scheme长度不能大于255");
    // The subclass's addresses come last, in the order urlFields() lists them. An unset optional
    // address has length 0 and passes, while an unset required one fails with its own message.
    for (const UrlField& field : addresses()) {
        if ((field.required && !*field.value) || length(*field.value) > kMaxUrlLength)
            return std::string(field.message);
    }
    return std::nullopt;
}

core::Value RBBaseMediaObject::dictionaryWithMediaObject() const {
    core::Value dictionary = core::Value::dictionary();
    putText(dictionary, "objectID", objectID);
    putText(dictionary, "title", title);
    putText(dictionary, "description", description);
    if (thumbnailData)
        dictionary.set("thumbnailData", *thumbnailData);
    putText(dictionary, "scheme", scheme);
    for (const UrlField& field : addresses())
        putText(dictionary, field.key, *field.value);
    dictionary.set("__class", className());
    return dictionary;
}

// Text fields and addresses become unset when their key is missing, but the thumbnail keeps its
// earlier value. The field pointers from urlFields() write straight into this object.
void RBBaseMediaObject::loadFromDictionary(const core::Value& dictionary) {
    objectID = textFor(dictionary, "objectID");
    title = textFor(dictionary, "title");
    description = textFor(dictionary, "description");
    if (dictionary["thumbnailData"].isData())
        thumbnailData = dictionary["thumbnailData"].asData();
    scheme = textFor(dictionary, "scheme");
    for (const UrlField& field : urlFields())
        *field.value = textFor(dictionary, field.key);
}

std::shared_ptr<RBBaseMediaObject>
RBBaseMediaObject::mappedMediaObjectWithDictionary(const core::Value& dictionary) {
    using Factory = std::function<std::shared_ptr<RBBaseMediaObject>()>;
    // Built once, on the first call. A new media subclass needs an entry here, or its dictionaries
    // map to null.
    static const std::map<std::string, Factory> kClasses = {
        {RBBaseMediaObject::kClassName, [] { return RBBaseMediaObject::object(); }},
        {RBWebpageObject::kClassName, [] { return RBWebpageObject::object(); }},
        {RBMusicObject::kClassName, [] { return RBMusicObject::object(); }},
        {RBVideoObject::kClassName, [] { return RBVideoObject::object(); }},
    };
    const core::Value& name = dictionary["__class"];
    if (!name.isString())
        return nullptr;
    auto found = kClasses.find(name.asString());
    if (found == kClasses.end())
        return nullptr;
    std::shared_ptr<RBBaseMediaObject> media = found->second();
    media->loadFromDictionary(dictionary);
    return media;
}

} // namespace lirvo
