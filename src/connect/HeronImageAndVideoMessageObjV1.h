#pragma once

#include "connect/HeronBaseMessageObj.h"
#include "connect/HeronImageMessageObjV1.h"
#include "connect/HeronVideoMessageV1.h"

namespace lirvo {

// A picture or a video (version 4), never both: setting a picture clears the
// video's address and the other way round.
class HeronImageAndVideoMessageObjV1 final : public HeronBaseMessageObj {
public:
    static constexpr const char* kClassName = "HeronImageAndVideoMessageObjV1";

    HeronImageAndVideoMessageObjV1()
        : HeronBaseMessageObj(4) {}
    // Keeps the picture when the data is one, else the video address.
    static std::shared_ptr<HeronImageAndVideoMessageObjV1>
    initWithMessage(std::optional<core::Bytes> data, std::optional<std::string> videoUrl);

    const std::shared_ptr<HeronImageMessageObjV1>& objImageMessage() const { return m_image; }
    void setObjImageMessage(std::shared_ptr<HeronImageMessageObjV1> image);
    const std::shared_ptr<HeronVideoMessageV1>& objVideoMessage() const { return m_video; }
    void setObjVideoMessage(std::shared_ptr<HeronVideoMessageV1> video);
    void setDataImage(std::optional<core::Bytes> data);
    void setVideoUrl(std::optional<std::string> url);

    bool isVaild() const override;

    std::vector<std::string> classChain() const override {
        return {kClassName, HeronBaseMessageObj::kClassName};
    }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    std::shared_ptr<HeronImageMessageObjV1> m_image;
    std::shared_ptr<HeronVideoMessageV1> m_video;
};

} // namespace lirvo
