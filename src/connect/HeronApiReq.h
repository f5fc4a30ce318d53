#pragma once

#include "core/Bytes.h"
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

class HeronBaseMessageObj;

// A request the Kite or Kite space application (`nPlatform` 1) sends this
// application. The four numbers are set only by decoding an archive written
// by the Kite side: this side makes no requests of its own.
class HeronApiReq final : public core::Coding {
public:
    static constexpr const char* kClassName = "HeronApiReq";

    HeronApiReq() = default;
    // Both give nil: requests come only from archives.
    static std::shared_ptr<HeronApiReq> reqFromSeq(std::int32_t seq, std::int32_t type);
    static std::shared_ptr<HeronApiReq> initWithData(const core::Bytes& data, std::int32_t type);
    // Reads a request archive from another application: only the record
    // classes decode; anything else gives nil.
    static std::shared_ptr<HeronApiReq> fromArchive(const core::Bytes& data);

    std::int32_t nMessageType() const { return m_nMessageType; }
    std::int32_t nPlatform() const { return m_nPlatform; }
    std::int32_t nSdkVersion() const { return m_nSdkVersion; }
    std::int32_t nSeq() const { return m_nSeq; }
    const std::vector<std::shared_ptr<HeronBaseMessageObj>>& arrMessage() const { return m_arrMessage; }
    void setArrMessage(std::vector<std::shared_ptr<HeronBaseMessageObj>> messages) {
        m_arrMessage = std::move(messages);
    }
    const std::optional<std::string>& sAppID() const { return m_sAppID; }
    void setSAppID(std::optional<std::string> id) { m_sAppID = std::move(id); }
    const std::optional<std::string>& sDescription() const { return m_sDescription; }
    void setSDescription(std::optional<std::string> text) { m_sDescription = std::move(text); }

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    std::int32_t m_nMessageType{0};
    std::int32_t m_nPlatform{0};
    std::int32_t m_nSdkVersion{0};
    std::int32_t m_nSeq{0};
    std::vector<std::shared_ptr<HeronBaseMessageObj>> m_arrMessage;
    std::optional<std::string> m_sAppID;
    std::optional<std::string> m_sDescription;
};

} // namespace lirvo
