/*
 * Builds, checks and archives picture messages. Each factory fills one field and leaves the others
 * at their defaults, so a message made from bytes or an address keeps type 0 and isVaild tests
 * only its sizes. Type 1 or 2 comes from initWithType or from a decoded archive.
 */
#include "connect/HeronImageMessageObjV1.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<HeronImageMessageObjV1>
HeronImageMessageObjV1::initWithImageData(std::optional<core::Bytes> data) {
    auto object = std::make_shared<HeronImageMessageObjV1>();
    object->m_dataImage = std::move(data);
    return object;
}

std::shared_ptr<HeronImageMessageObjV1>
HeronImageMessageObjV1::initWithImageUrl(std::optional<std::string> url) {
    auto object = std::make_shared<HeronImageMessageObjV1>();
    object->m_sUrl = std::move(url);
    return object;
}

std::shared_ptr<HeronImageMessageObjV1> HeronImageMessageObjV1::initWithType(std::int32_t type) {
    auto object = std::make_shared<HeronImageMessageObjV1>();
    object->m_nType = type;
    return object;
}

bool HeronImageMessageObjV1::isVaild() const {
    // The size limits come before isPicture, so a type 2 message with 10485761 bytes fails here
    // and no image is built from it.
    if (!HeronBaseMessageObj::isVaild() || !withinBytes(m_dataImage, kMaxImageBytes) ||
        !withinUnits(m_sUrl, kMi) || !withinBytes(m_dataThumbImage, kMi) || !withinUnits(m_sDescription, kMi))
        return false;
    if (m_nType == 1 && (!m_sUrl || m_sUrl->empty()))
        return false;
    // isPicture also refuses missing and empty bytes, so type 2 cannot pass without a picture.
    // Types other than 1 and 2 require neither bytes nor an address.
    if (m_nType == 2 && !isPicture(m_dataImage))
        return false;
    return true;
}

void HeronImageMessageObjV1::encodeWithCoder(core::KeyedArchiver& coder) const {
    HeronBaseMessageObj::encodeWithCoder(coder);
    coder.encodeObject(dataOrNull(m_dataImage), "dataImage");
    coder.encodeObject(textOrNull(m_sUrl), "sUrl");
    coder.encodeObject(dataOrNull(m_dataThumbImage), "dataThumbImage");
    // This key lacks the prefix used in "sUrl" and "sName". initWithCoder asks for the same text,
    // so the two must change together.
    coder.encodeObject(textOrNull(m_sDescription), "description");
    coder.encodeFloat(m_width, "imageWidth");
    coder.encodeFloat(m_height, "imageHeight");
    coder.encodeInt32(m_nType, "nType");
}

std::shared_ptr<core::Coding> HeronImageMessageObjV1::initWithCoder(core::KeyedUnarchiver& coder) {
    auto object = std::make_shared<HeronImageMessageObjV1>();
    object->decodeBase(coder);
    object->m_dataImage = dataOf(coder.decodeValueForKey("dataImage"));
    object->m_sUrl = textOf(coder.decodeValueForKey("sUrl"));
    object->m_dataThumbImage = dataOf(coder.decodeValueForKey("dataThumbImage"));
    object->m_sDescription = textOf(coder.decodeValueForKey("description"));
    object->m_width = coder.decodeFloatForKey("imageWidth");
    object->m_height = coder.decodeFloatForKey("imageHeight");
    object->m_nType = coder.decodeInt32ForKey("nType");
    return object;
}

} // namespace lirvo
