/*
 * Builds, checks and archives a video message. The two factories fill in no more than the address
 * and type, so the preview and description come later through the setters. encodeWithCoder and
 * initWithCoder go through the same keys, and a field added to one must be added to the other or
 * it is lost on the round trip.
 */
#include "connect/HeronVideoMessageV1.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<HeronVideoMessageV1> HeronVideoMessageV1::initWithVideoUrl(std::optional<std::string> url,
                                                                           std::int32_t type) {
    auto object = std::make_shared<HeronVideoMessageV1>();
    object->m_sUrl = std::move(url);
    object->m_nType = type;
    return object;
}

std::shared_ptr<HeronVideoMessageV1> HeronVideoMessageV1::initWithType(std::int32_t type) {
    auto object = std::make_shared<HeronVideoMessageV1>();
    object->m_nType = type;
    return object;
}

bool HeronVideoMessageV1::isVaild() const {
    // Texts are measured in UTF-16 units but the preview picture in bytes, against the same kMi
    // limit. The base test runs first, and a failure there ends the check.
    return HeronBaseMessageObj::isVaild() && withinUnits(m_sUrl, kMi) &&
           withinUnits(m_sImagePreviewUrl, kMi) && withinBytes(m_dataImagePreview, kMi) &&
           withinUnits(m_sDescription, kMi);
}

void HeronVideoMessageV1::encodeWithCoder(core::KeyedArchiver& coder) const {
    HeronBaseMessageObj::encodeWithCoder(coder);
    coder.encodeObject(textOrNull(m_sUrl), "sUrl");
    coder.encodeInt32(m_nType, "nType");
    coder.encodeObject(textOrNull(m_sImagePreviewUrl), "sImagePreviewUrl");
    coder.encodeObject(dataOrNull(m_dataImagePreview), "dataImagePreview");
    // This key has no "s" prefix, unlike the other text fields, and must match the one read in
    // initWithCoder.
    coder.encodeObject(textOrNull(m_sDescription), "description");
}

std::shared_ptr<core::Coding> HeronVideoMessageV1::initWithCoder(core::KeyedUnarchiver& coder) {
    auto object = std::make_shared<HeronVideoMessageV1>();
    object->decodeBase(coder);
    object->m_sUrl = textOf(coder.decodeValueForKey("sUrl"));
    object->m_nType = coder.decodeInt32ForKey("nType");
    object->m_sImagePreviewUrl = textOf(coder.decodeValueForKey("sImagePreviewUrl"));
    object->m_dataImagePreview = dataOf(coder.decodeValueForKey("dataImagePreview"));
    object->m_sDescription = textOf(coder.decodeValueForKey("description"));
    return object;
}

} // namespace lirvo
