#pragma once

#include "core/Coding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace core {
class KeyedUnarchiver;
}

namespace lirvo {

// A registered application as the Finch app lists it: names and
// descriptions per language, its store and picture addresses, and when each
// was last refreshed. Keyed-archivable.
class AppRegisterInfo final : public core::Coding {
public:
    static constexpr const char* kClassName = "AppRegisterInfo";

    bool appAddedByUser{false};
    std::optional<std::string> appID;
    std::optional<std::string> appIdentifier;
    std::optional<std::string> appName;
    std::optional<std::string> appName4ZhTw;
    std::optional<std::string> appName4EnUs;
    std::optional<std::string> appDescription;
    std::optional<std::string> appDescription4EnUs;
    std::optional<std::string> appDescription4ZhTw;
    std::optional<std::string> appInstallUrl;
    bool needUpdateInfo{false};
    bool needUpdateIcon{false};
    bool needUpdateWatermark{false};
    std::uint32_t appInfoVer{0};
    std::optional<std::string> appIconUrl;
    std::optional<std::string> appWatermarkUrl;
    std::uint32_t lastUpdateInfoTime{0};
    std::uint32_t lastUpdateWatermarkTime{0};
    std::uint32_t lastUpdateIconTime{0};
    std::optional<std::string> appTypeList;
    std::optional<std::string> appDevInfo;
    std::uint32_t appInfoFlag{0};
    std::uint32_t appUpdateVersion{0};
    bool appCanShowNew{false};
    bool isNewApp{false};

    // "{ name:<appName> appid:<appID>}" ("(null)" for a missing one).
    std::string description() const;

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);
    static void registerClass();
};

} // namespace lirvo
