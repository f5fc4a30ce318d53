/*
 * Carries a picture between applications as bytes or as an address. An object comes from one of
 * the factories, is completed through the setters, tested with isVaild and archived with
 * encodeWithCoder; initWithCoder rebuilds it on the reading side. The setters check nothing, so
 * the limits take effect only when isVaild is called.
 */
#pragma once

#include "connect/HeronBaseMessageObj.h"

namespace lirvo {

// A picture message (version 1): the picture's bytes or its address, a
// thumbnail, a description, its size and a type (1: by address, 2: by bytes
// that must be a picture).
class HeronImageMessageObjV1 final : public HeronBaseMessageObj {
public:
    static constexpr const char* kClassName = "HeronImageMessageObjV1";
    // Ten times kMi (10 x 1048576), inclusive, for the picture bytes only; the thumbnail is held
    // to kMi.
    static constexpr std::size_t kMaxImageBytes = 10485760;

    HeronImageMessageObjV1()
        : HeronBaseMessageObj(1) {}
    static std::shared_ptr<HeronImageMessageObjV1> initWithImageData(std::optional<core::Bytes> data);
    static std::shared_ptr<HeronImageMessageObjV1> initWithImageUrl(std::optional<std::string> url);
    // The type is fixed here, as the class has no setter for it; the caller then adds the address
    // or bytes that isVaild requires for that type.
    static std::shared_ptr<HeronImageMessageObjV1> initWithType(std::int32_t type);

    const std::optional<core::Bytes>& dataImage() const { return m_dataImage; }
    void setDataImage(std::optional<core::Bytes> data) { m_dataImage = std::move(data); }
    const std::optional<std::string>& sUrl() const { return m_sUrl; }
    void setSUrl(std::optional<std::string> url) { m_sUrl = std::move(url); }
    const std::optional<core::Bytes>& dataThumbImage() const { return m_dataThumbImage; }
    void setDataThumbImage(std::optional<core::Bytes> data) { m_dataThumbImage = std::move(data); }
    const std::optional<std::string>& sDescription() const { return m_sDescription; }
    void setSDescription(std::optional<std::string> text) { m_sDescription = std::move(text); }
    float imageWidth() const { return m_width; }
    float imageHeight() const { return m_height; }
    // Stored as given: isVaild neither tests the size nor compares it with the picture.
    void setSzImage(float width, float height) {
        m_width = width;
        m_height = height;
    }
    std::int32_t nType() const { return m_nType; }

    bool isVaild() const override;

    std::vector<std::string> classChain() const override {
        return {kClassName, HeronBaseMessageObj::kClassName};
    }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    std::optional<core::Bytes> m_dataImage;
    std::optional<std::string> m_sUrl;
    std::optional<core::Bytes> m_dataThumbImage;
    std::optional<std::string> m_sDescription;
    float m_width{0};
    float m_height{0};
    // 0 asks for neither an address nor a picture in isVaild.
    std::int32_t m_nType{0};
};

} // namespace lirvo
