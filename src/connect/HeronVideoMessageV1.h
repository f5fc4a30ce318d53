/*
 * Holds the fields of a video message on top of the common message base. An object starts with its
 * version and no content, gets its address and type from a factory or an archive, and takes the
 * optional parts through setters. The setters check nothing, so isVaild() has to be asked once the
 * fields are in place.
 */
#pragma once

#include "connect/HeronBaseMessageObj.h"

namespace lirvo {

// A video message (version 3): its address, a type, a preview picture (address or bytes) and a description.
class HeronVideoMessageV1 final : public HeronBaseMessageObj {
public:
    static constexpr const char* kClassName = "HeronVideoMessageV1";

    HeronVideoMessageV1()
        : HeronBaseMessageObj(3) {}
    static std::shared_ptr<HeronVideoMessageV1> initWithVideoUrl(std::optional<std::string> url,
                                                                 std::int32_t type);
    static std::shared_ptr<HeronVideoMessageV1> initWithType(std::int32_t type);
    // There is no setter: the type is fixed by a factory or by decoding.
    std::int32_t nType() const { return m_nType; }

    const std::optional<std::string>& sUrl() const { return m_sUrl; }
    void setSUrl(std::optional<std::string> url) { m_sUrl = std::move(url); }
    const std::optional<std::string>& sImagePreviewUrl() const { return m_sImagePreviewUrl; }
    void setSImagePreviewUrl(std::optional<std::string> url) { m_sImagePreviewUrl = std::move(url); }
    const std::optional<core::Bytes>& dataImagePreview() const { return m_dataImagePreview; }
    void setDataImagePreview(std::optional<core::Bytes> data) { m_dataImagePreview = std::move(data); }
    const std::optional<std::string>& sDescription() const { return m_sDescription; }
    void setSDescription(std::optional<std::string> text) { m_sDescription = std::move(text); }

    // Spelled as in the base class, since an override must match that name for the virtual call to
    // arrive here.
    bool isVaild() const override;

    std::vector<std::string> classChain() const override {
        return {kClassName, HeronBaseMessageObj::kClassName};
    }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    std::optional<std::string> m_sUrl;
    // Stays 0 in a default-constructed object until a factory or decoding replaces it.
    std::int32_t m_nType{0};
    std::optional<std::string> m_sImagePreviewUrl;
    std::optional<core::Bytes> m_dataImagePreview;
    std::optional<std::string> m_sDescription;
};

} // namespace lirvo
