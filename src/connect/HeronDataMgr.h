#pragma once

#include <optional>
#include <string>

namespace lirvo {

// The application's identity towards the Kite app-to-app interface: app id,
// SDK version, open id and Kite number. One shared instance; main thread.
class HeronDataMgr final {
public:
    static HeronDataMgr& dataCenter();

    const std::optional<std::string>& sdkVersion() const { return m_sdkVersion; }
    void setSdkVersion(std::optional<std::string> value) { m_sdkVersion = std::move(value); }
    const std::optional<std::string>& appId() const { return m_appId; }
    void setAppId(std::optional<std::string> value) { m_appId = std::move(value); }
    const std::optional<std::string>& openId() const { return m_openId; }
    void setOpenId(std::optional<std::string> value) { m_openId = std::move(value); }
    const std::optional<std::string>& uin() const { return m_uin; }
    void setUin(std::optional<std::string> value) { m_uin = std::move(value); }

private:
    std::optional<std::string> m_sdkVersion;
    std::optional<std::string> m_appId;
    std::optional<std::string> m_openId;
    std::optional<std::string> m_uin;
};

} // namespace lirvo
