#pragma once

#include "connect/HeronBaseMessageObj.h"

namespace lirvo {

// A text message (version 0); archives "sText" after the base keys.
class HeronTextMessageObjV1 final : public HeronBaseMessageObj {
public:
    static constexpr const char* kClassName = "HeronTextMessageObjV1";

    HeronTextMessageObjV1()
        : HeronBaseMessageObj(0) {}
    static std::shared_ptr<HeronTextMessageObjV1> initWithText(std::optional<std::string> text);

    const std::optional<std::string>& sText() const { return m_sText; }
    void setSText(std::optional<std::string> text) { m_sText = std::move(text); }

    // The text class's own spelling; the base test and a text of at most
    // 1 Mi UTF-16 units.
    bool isValid() const;
    bool isVaild() const override { return isValid(); }

    std::vector<std::string> classChain() const override {
        return {kClassName, HeronBaseMessageObj::kClassName};
    }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    std::optional<std::string> m_sText;
};

} // namespace lirvo
