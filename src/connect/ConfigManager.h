#pragma once

#include "connect/APIBaseTarget.h"
#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class APIBase;
class APIResponse;

// The Kite connect layer's policy switches: usage reporting, the refresh
// period and the Kitezone scheme of the app-to-app login. Starts from the
// built-in defaults, keeps them in "HRSdkConfig.plist" in Documents (an XML
// property list written atomically) and refreshes them from the vendor's
// policy cgi on the connect CGI host.
//
// One shared instance, made under a lock on first use; used on the main
// thread (the refresh answer arrives there).
class ConfigManager final : public APIBaseTarget, public std::enable_shared_from_this<ConfigManager> {
public:
    static constexpr const char* kFileName = "HRSdkConfig.plist";
    static constexpr const char* kPolicyPath = "/kiteconnectopen/openapi/policy_conf";

    static constexpr const char* kDataReportEnable = "DataReportEnable";
    static constexpr const char* kSafariEnable = "SafariEnable";
    static constexpr const char* kWebViewEnable = "WebViewEnable";
    static constexpr const char* kConfigTimeStamp = "ConfigTimeStamp";
    static constexpr const char* kConfigTimeFrequency = "ConfigTimeFrequency";
    static constexpr const char* kCommonSSo = "CommonSSo";
    static constexpr const char* kCommonSSoKitezoneVersion = "CommonSSoKitezoneVersion";
    static constexpr const char* kCommonSSOKitezoneSchema = "CommonSSOKitezoneSchema";

    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };
    explicit ConfigManager(ConstructorKey);

    static ConfigManager& GetInstance();
    // Tests: the next GetInstance makes the policy anew from the current home.
    static void resetForTesting();

    core::Value& config() { return m_config; }
    void setConfig(core::Value config) { m_config = std::move(config); }
    const std::optional<std::string>& appid() const { return m_appid; }
    void setAppid(std::optional<std::string> appid) { m_appid = std::move(appid); }
    const std::string& filePath() const { return m_filePath; }

    // The built-in defaults.
    static core::Value defaults();

    // Replaces the whole dictionary with the file's, when the file exists
    // (unreadable: empty, so every switch reads as absent).
    void loadLocalConfig();
    // Stamps the time and writes the file atomically.
    bool saveLocalConfig();
    // Refreshes when the stored policy is older than its period.
    void updateConfig();
    // Sends the refresh request; answers YES.
    bool requestConfig();
    void requestConfigResponse(const std::shared_ptr<APIResponse>& response);
    bool isDataReportEnable() const;
    // Whether a refresh is on its way (its answer not yet handled).
    bool requestInFlight() const;

private:
    core::Value m_config;
    std::optional<std::string> m_appid;
    std::string m_systemVersion;
    std::string m_filePath;
    std::shared_ptr<APIBase> m_request; // made once, reused
};

} // namespace lirvo
