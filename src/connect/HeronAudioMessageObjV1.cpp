/*
 * Holds an audio message as a URL, a preview image given by URL or by bytes, and a description. It
 * extends the base record at each step: validity, encoding and decoding all run the base part
 * first and then add these four fields.
 */
#include "connect/HeronAudioMessageObjV1.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<HeronAudioMessageObjV1>
HeronAudioMessageObjV1::initWithAudioUrl(std::optional<std::string> url) {
    auto object = std::make_shared<HeronAudioMessageObjV1>();
    object->m_sUrl = std::move(url);
    return object;
}

bool HeronAudioMessageObjV1::isVaild() const {
    // The base check and all four limits must hold, and the first failure ends the test. Texts are
    // measured in units and image data in bytes, each against kMi.
    return HeronBaseMessageObj::isVaild() && withinUnits(m_sUrl, kMi) &&
           withinUnits(m_sImagePreviewUrl, kMi) && withinBytes(m_dataImagePreview, kMi) &&
           withinUnits(m_sDescription, kMi);
}

void HeronAudioMessageObjV1::encodeWithCoder(core::KeyedArchiver& coder) const {
    HeronBaseMessageObj::encodeWithCoder(coder);
    coder.encodeObject(textOrNull(m_sUrl), "sUrl");

    coder.encodeObject(textOrNull(m_sImagePreviewUrl), "sImagePreviewUrl");
    coder.encodeObject(dataOrNull(m_dataImagePreview), "dataImagePreview");
    coder.encodeObject(textOrNull(m_sDescription), "description");
}

std::shared_ptr<core::Coding> HeronAudioMessageObjV1::initWithCoder(core::KeyedUnarchiver& coder) {
    auto object = std::make_shared<HeronAudioMessageObjV1>();
    // Restores the inherited fields into this same object, matching the base call in
    // encodeWithCoder.
    object->decodeBase(coder);
    object->m_sUrl = textOf(coder.decodeValueForKey("sUrl"));

    object->m_sImagePreviewUrl = textOf(coder.decodeValueForKey("sImagePreviewUrl"));
    object->m_dataImagePreview = dataOf(coder.decodeValueForKey("dataImagePreview"));
    object->m_sDescription = textOf(coder.decodeValueForKey("description"));
    return object;
}

} // namespace lirvo
