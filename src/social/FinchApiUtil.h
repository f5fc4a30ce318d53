#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// URLs, property-list encoding and platform tests of the Finch interface.
// Main thread only.
class FinchApiUtil final {
public:
    FinchApiUtil() = delete;

    static constexpr const char* kFinchUrlFormatPrefix = "finchapp://app/";
    static constexpr const char* kApiProbeUrl = "finch://";
    static constexpr const char* kPlatformIdSuffix = "platformId=finch";
    static constexpr const char* kSdkInfoPasteboardName = "finch_sdk_infomation";

    // The system version (its leading number) is above 6.9; read once per process.
    static bool isiOS7plus();
    // The main screen's scale is exactly 2; read once per process.
    static bool is2xScreen();
    // Forgets what was read once (tests change the device between cases).
    static void resetForTesting();

    // Any format in; null for no data or data that does not decode.
    static core::Value propertyListFromData(const std::optional<core::Bytes>& data);
    // Binary property list v1.0; none for null or a value that does not encode.
    static std::optional<core::Bytes> dataFromPropertyList(const core::Value& value);

    // "finchapp://app/<app id>/", and with a suffix ("sendreq/?").
    static std::string getFinchUrl(const std::string& appId);
    static std::string getFinchUrl(const std::string& appId, const std::string& extraUrl);
    // "<scheme>://" and "<scheme>://platformId=finch".
    static std::string getAppUrl(const std::string& scheme);
    static std::string getAppUrlWithPlatformId(const std::string& scheme);
    // The URL's full text begins with "<app id>://" (case-sensitive).
    static bool isAppOpenUrl(const std::string& url, const std::optional<std::string>& appId);
    static bool isAppInstalled(const std::string& scheme);
    static bool launchApp(const std::string& scheme);
    static bool isFNAppSupportApi();
    // The version the Finch app published, else "1.0" when it supports the
    // interface at all, else "".
    static std::string _internal_getSDKVersion();
    static std::string getSDKVersion();
};

} // namespace lirvo
