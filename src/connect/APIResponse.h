#pragma once

#include "core/Coding.h"
#include "core/Value.h"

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

// The answer record of every Open API call of the Kite connect layer and of
// its error conversions. A new record has every code 0 and no texts.
//
// Keyed coding writes the three codes as integers and "errorMsg",
// "jsonResponse" and "message" as objects; `userData` is the caller's own
// value and is never coded, so a decoded record has none.
class APIResponse final : public core::Coding {
public:
    static constexpr const char* kClassName = "APIResponse";

    static std::shared_ptr<APIResponse> create() { return std::make_shared<APIResponse>(); }

    // 0 for success, else the server's or the layer's error code.
    std::int32_t detailRetCode() const { return m_detailRetCode; }
    void setDetailRetCode(std::int32_t code) { m_detailRetCode = code; }
    // 0: the call reached the server and the answer was well formed; 1: it failed.
    std::int32_t retCode() const { return m_retCode; }
    void setRetCode(std::int32_t code) { m_retCode = code; }
    std::int32_t seq() const { return m_seq; }
    void setSeq(std::int32_t seq) { m_seq = seq; }
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    void setErrorMsg(std::optional<std::string> text) { m_errorMsg = std::move(text); }
    // The parsed answer (a dictionary, or null).
    const core::Value& jsonResponse() const { return m_jsonResponse; }
    void setJsonResponse(core::Value value) { m_jsonResponse = std::move(value); }
    // The raw answer text.
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> text) { m_message = std::move(text); }
    // The caller's value of the call (shared, never coded).
    const core::Value& userData() const { return m_userData; }
    void setUserData(core::Value value) { m_userData = std::move(value); }

    // ---- keyed coding ----
    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);
    // Makes the class known to unarchivers (which still decode it only when
    // a caller names it as accepted). Idempotent.
    static void registerClass();

private:
    std::int32_t m_detailRetCode{0};
    std::int32_t m_retCode{0};
    std::int32_t m_seq{0};
    std::optional<std::string> m_errorMsg;
    core::Value m_jsonResponse;
    std::optional<std::string> m_message;
    core::Value m_userData;
};

} // namespace lirvo
