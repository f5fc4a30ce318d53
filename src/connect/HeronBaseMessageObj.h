#pragma once

#include "core/Bytes.h"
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

// The root of the messages a Kite app-to-app request carries. Its archive
// keys ("nVersion", "sName", "dictExpandInfo") come first in every message,
// then the subclass's own: they are the wire format between the applications.
class HeronBaseMessageObj : public core::Coding {
public:
    static constexpr const char* kClassName = "HeronBaseMessageObj";
    static constexpr std::size_t kMi = 1048576;

    HeronBaseMessageObj() = default;
    explicit HeronBaseMessageObj(std::uint32_t version)
        : m_nVersion(static_cast<std::int32_t>(version)) {}

    std::int32_t nVersion() const { return m_nVersion; }
    void setNVersion(std::int32_t version) { m_nVersion = version; }
    const std::optional<std::string>& sName() const { return m_sName; }
    void setSName(std::optional<std::string> name) { m_sName = std::move(name); }
    const core::Value& dictExpandInfo() const { return m_dictExpandInfo; }
    void setDictExpandInfo(core::Value info) { m_dictExpandInfo = std::move(info); }

    // The name has at most 1 Mi UTF-16 units (no name passes).
    virtual bool isVaild() const;

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

    // Registers every record class of the app-to-app messages. Idempotent.
    static void registerClasses();
    // The class names an unarchive of a Kite record accepts.
    static std::vector<std::string> acceptedClasses();

    // ---- helpers of the message classes ----
    static bool withinUnits(const std::optional<std::string>& text, std::size_t units);
    static bool withinBytes(const std::optional<core::Bytes>& data, std::size_t bytes);
    static bool isPicture(const std::optional<core::Bytes>& data);
    static core::Value textOrNull(const std::optional<std::string>& text);
    static core::Value dataOrNull(const std::optional<core::Bytes>& data);
    static std::optional<std::string> textOf(const core::Value& value);
    static std::optional<core::Bytes> dataOf(const core::Value& value);

protected:
    void decodeBase(core::KeyedUnarchiver& coder);

private:
    std::int32_t m_nVersion{0};
    std::optional<std::string> m_sName;
    core::Value m_dictExpandInfo;
};

} // namespace lirvo
