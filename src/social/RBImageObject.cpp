/*
 * Checks a message's picture, decodes it on demand and moves its encoded bytes unchanged into and
 * out of the dictionary form.
 */
#include "social/RBImageObject.h"

namespace lirvo {

ui::ImagePtr RBImageObject::image() const {
    if (!imageData)
        return nullptr;
    return ui::Image::imageWithData(*imageData);
}

std::optional<std::string> RBImageObject::validate() const {
    // Measures the encoded bytes, not the decoded picture; exactly 10485760 still passes.
    if (!imageData || imageData->size() > kMaxImageBytes)
        return std::string("消息的图片内容中，图片数据不能为空并且大小不能超过10M");
    return std::nullopt;
}

core::Value RBImageObject::dictionaryWithImageObject(const RBImageObject& image) {
    core::Value dictionary = core::Value::dictionary();
    if (image.imageData)
        dictionary.set("imageData", *image.imageData);
    return dictionary;
}

std::shared_ptr<RBImageObject> RBImageObject::imageObjectWithDictionary(const core::Value& dictionary) {
    const core::Value& data = dictionary["imageData"];
    // Returning none leaves the message that is being read without a picture.
    if (!data.isData())
        return nullptr;
    auto image = object();
    image->imageData = data.asData();
    return image;
}

} // namespace lirvo
