/*
 * Builds a content object of texts and pictures and converts it to and from a dictionary value.
 * Writing keeps a missing array apart from an empty one, and reading restores that difference.
 * Reading is stricter than writing: an object with neither array still yields a dictionary, but
 * that dictionary reads back as null. The inherited title and description are not carried.
 */
#include "connect/KiteApiCommonContentObject.h"

namespace lirvo {

std::shared_ptr<KiteApiCommonContentObject> KiteApiCommonContentObject::objectWithLayoutType(
    std::uint32_t layoutType, std::optional<std::vector<std::string>> textArray,
    std::optional<std::vector<core::Bytes>> pictureArray, std::optional<core::Bytes> previewImageData) {
    auto object = std::make_shared<KiteApiCommonContentObject>();
    object->layoutType = layoutType;
    object->textArray = std::move(textArray);
    object->pictureDataArray = std::move(pictureArray);
    object->previewImageData = std::move(previewImageData);
    return object;
}

core::Value KiteApiCommonContentObject::toDictionary() const {
    core::Value dictionary = core::Value::dictionary();
    // An empty but present array is still written, so it comes back as an empty array and not as a
    // missing one.
    if (textArray) {
        std::vector<core::Value> texts(textArray->begin(), textArray->end());
        dictionary.set("textArray", core::Value::array(std::move(texts)));
    }
    if (pictureDataArray) {
        std::vector<core::Value> pictures;
        for (const auto& picture : *pictureDataArray)
            pictures.emplace_back(picture);
        dictionary.set("pictureArray", core::Value::array(std::move(pictures)));
    }
    // The layout type is unsigned 32-bit, so it is widened first; 4294967295 would not fit a
    // signed 32-bit integer.
    dictionary.set("layoutType", core::Value(static_cast<long long>(layoutType)));
    if (previewImageData)
        dictionary.set("previewimageData", core::Value(*previewImageData));
    return dictionary;
}

std::shared_ptr<KiteApiCommonContentObject>
KiteApiCommonContentObject::objectWithDictionary(const core::Value& dictionary) {
    if (!dictionary.isDictionary())
        return nullptr;
    const core::Value& texts = dictionary.get("textArray");
    const core::Value& pictures = dictionary.get("pictureArray");
    // One array is enough: a dictionary with "textArray" alone passes, while one holding just
    // "layoutType" and a preview gives null.
    if (!texts.isArray() && !pictures.isArray())
        return nullptr;
    auto object = std::make_shared<KiteApiCommonContentObject>();
    object->layoutType = static_cast<std::uint32_t>(dictionary.get("layoutType").intValue());
    if (texts.isArray()) {
        object->textArray.emplace();
        // Elements of another type are dropped without failing the read, so later ones move up:
        // "a", 5, "b" becomes "a", "b". The pictures below are filtered in the same way.
        for (const auto& text : texts.items())
            if (text.isString())
                object->textArray->push_back(text.asString());
    }
    if (pictures.isArray()) {
        object->pictureDataArray.emplace();
        for (const auto& picture : pictures.items())
            if (picture.isData())
                object->pictureDataArray->push_back(picture.asData());
    }
    // The key has a small "i" in "image", unlike the field's name. It must match the spelling used
    // in toDictionary, or the preview is lost without any error.
    const core::Value& preview = dictionary.get("previewimageData");
    if (preview.isData())
        object->previewImageData = preview.asData();
    return object;
}

} // namespace lirvo
