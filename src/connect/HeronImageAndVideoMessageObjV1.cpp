/*
 * Holds a picture message and a video message side by side and lets a newly set one displace the
 * other. A setter stores the new part first and empties the other only when the new part counts:
 * bytes must pass isPicture, an address must be non-empty. initWithCoder stores the archived
 * children directly, not through these setters.
 */
#include "connect/HeronImageAndVideoMessageObjV1.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<HeronImageAndVideoMessageObjV1>
HeronImageAndVideoMessageObjV1::initWithMessage(std::optional<core::Bytes> data,
                                                std::optional<std::string> videoUrl) {
    auto object = std::make_shared<HeronImageAndVideoMessageObjV1>();
    // Both children are created even though only one gets content, because isVaild refuses a
    // message in which either is null.
    object->m_image = HeronImageMessageObjV1::initWithImageData(std::nullopt);
    object->m_video = HeronVideoMessageV1::initWithVideoUrl(std::nullopt, 0);
    if (isPicture(data))
        object->m_image->setDataImage(std::move(data));
    else
        object->m_video->setSUrl(std::move(videoUrl));
    return object;
}

// The children are shared pointers, so clearing the address changes the video object itself, and
// other holders of it see the change.
void HeronImageAndVideoMessageObjV1::setObjImageMessage(std::shared_ptr<HeronImageMessageObjV1> image) {
    m_image = std::move(image);
    if (m_image && isPicture(m_image->dataImage()) && m_video)
        m_video->setSUrl(std::nullopt);
}

void HeronImageAndVideoMessageObjV1::setObjVideoMessage(std::shared_ptr<HeronVideoMessageV1> video) {
    m_video = std::move(video);
    if (m_video && m_video->sUrl() && !m_video->sUrl()->empty() && m_image)
        m_image->setDataImage(std::nullopt);
}

void HeronImageAndVideoMessageObjV1::setDataImage(std::optional<core::Bytes> data) {
    if (!m_image)
        m_image = HeronImageMessageObjV1::initWithImageData(std::nullopt);
    // Tested before the move, since the content of `data` cannot be relied on afterwards.
    const bool picture = isPicture(data);
    m_image->setDataImage(std::move(data));
    if (picture && m_video)
        m_video->setSUrl(std::nullopt);
}

void HeronImageAndVideoMessageObjV1::setVideoUrl(std::optional<std::string> url) {
    if (!m_video)
        m_video = HeronVideoMessageV1::initWithVideoUrl(std::nullopt, 0);
    // Also taken before the move. An empty address is stored but leaves the picture in place; a
    // non-empty one clears it.
    const bool present = url && !url->empty();
    m_video->setSUrl(std::move(url));
    if (present && m_image)
        m_image->setDataImage(std::nullopt);
}

bool HeronImageAndVideoMessageObjV1::isVaild() const {
    return HeronBaseMessageObj::isVaild() && m_image && m_image->isVaild() && m_video && m_video->isVaild();
}

void HeronImageAndVideoMessageObjV1::encodeWithCoder(core::KeyedArchiver& coder) const {
    HeronBaseMessageObj::encodeWithCoder(coder);
    coder.encodeObject(m_image ? core::ArchiveObject(m_image) : core::ArchiveObject(), "imageMessage");
    coder.encodeObject(m_video ? core::ArchiveObject(m_video) : core::ArchiveObject(), "videoMessage");
}

std::shared_ptr<core::Coding> HeronImageAndVideoMessageObjV1::initWithCoder(core::KeyedUnarchiver& coder) {
    auto object = std::make_shared<HeronImageAndVideoMessageObjV1>();
    object->decodeBase(coder);
    // A child that comes out null makes isVaild fail, until setDataImage or setVideoUrl creates
    // the one it needs.
    object->m_image = coder.decodeObjectForKey("imageMessage").objectAs<HeronImageMessageObjV1>();
    object->m_video = coder.decodeObjectForKey("videoMessage").objectAs<HeronVideoMessageV1>();
    return object;
}

} // namespace lirvo
