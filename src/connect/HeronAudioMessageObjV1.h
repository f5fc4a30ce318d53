/*
 * Stores an audio record's fields as optionals, so a missing value stays distinct from an empty
 * one. The setters move their argument in without checking it, which leaves checking to isVaild.
 * The class ties into HeronBaseMessageObj, whose registration links the class name to
 * initWithCoder.
 */
#pragma once

#include "connect/HeronBaseMessageObj.h"

namespace lirvo {

// An audio message (version 2): its address, a preview picture (address or bytes) and a description.
class HeronAudioMessageObjV1 final : public HeronBaseMessageObj {
public:
    // registerClasses files initWithCoder under this name and acceptedClasses lists it, so
    // changing the text changes which archived records are recognised.
    static constexpr const char* kClassName = "HeronAudioMessageObjV1";

    HeronAudioMessageObjV1()
        : HeronBaseMessageObj(2) {}
    static std::shared_ptr<HeronAudioMessageObjV1> initWithAudioUrl(std::optional<std::string> url);

    const std::optional<std::string>& sUrl() const { return m_sUrl; }
    void setSUrl(std::optional<std::string> url) { m_sUrl = std::move(url); }
    const std::optional<std::string>& sImagePreviewUrl() const { return m_sImagePreviewUrl; }
    void setSImagePreviewUrl(std::optional<std::string> url) { m_sImagePreviewUrl = std::move(url); }
    const std::optional<core::Bytes>& dataImagePreview() const { return m_dataImagePreview; }
    void setDataImagePreview(std::optional<core::Bytes> data) { m_dataImagePreview = std::move(data); }
    const std::optional<std::string>& sDescription() const { return m_sDescription; }
    void setSDescription(std::optional<std::string> text) { m_sDescription = std::move(text); }

    bool isVaild() const override;

    // Nearest class first, then the base: HeronMessageParse takes the first name in a chain that
    // it accepts.
    std::vector<std::string> classChain() const override {
        return {kClassName, HeronBaseMessageObj::kClassName};
    }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    std::optional<std::string> m_sUrl;

    std::optional<std::string> m_sImagePreviewUrl;
    std::optional<core::Bytes> m_dataImagePreview;
    std::optional<std::string> m_sDescription;
};

} // namespace lirvo
