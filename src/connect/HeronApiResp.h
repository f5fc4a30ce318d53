#pragma once

#include "core/Coding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace core

namespace lirvo {

class HeronApiReq;

// This application's answer to a Kite request.
class HeronApiResp final : public core::Coding {
public:
    static constexpr const char* kClassName = "HeronApiResp";
    static constexpr const char* kInitError = "HeronApiResp init error";
    static constexpr const char* kInitErrorReason = "req is not HeronApiReq class or subClass";

    // A response with code 0 for the request; anything that is not a request
    // (nil included) is a caller error and raises kInitError.
    static std::shared_ptr<HeronApiResp> respFromReq(const std::shared_ptr<core::Coding>& request);

    std::int32_t nRetCode() const { return m_nRetCode; }
    void setNRetCode(std::int32_t code) { m_nRetCode = code; }
    const std::optional<std::string>& sRetMsg() const { return m_sRetMsg; }
    void setSRetMsg(std::optional<std::string> text) { m_sRetMsg = std::move(text); }
    const std::shared_ptr<HeronApiReq>& objReq() const { return m_objReq; }
    void setObjReq(std::shared_ptr<HeronApiReq> request) { m_objReq = std::move(request); }

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    std::int32_t m_nRetCode{0};
    std::optional<std::string> m_sRetMsg;
    std::shared_ptr<HeronApiReq> m_objReq;
};

} // namespace lirvo
