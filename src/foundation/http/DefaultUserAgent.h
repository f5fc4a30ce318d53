#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace lirvo {

// The "User-Agent" a request sends when it sets none of its own:
// "<app name> <version> (<device model>; <system name> <system version>; <locale>)",
// worked out once from the bundle and the device and then kept.
class DefaultUserAgent final {
public:
    // What the text is made of; each part may be missing in the bundle.
    struct Facts {
        std::optional<std::string> displayName;   // "CFBundleDisplayName"
        std::optional<std::string> bundleName;    // "CFBundleName"
        std::optional<std::string> shortVersion;  // "CFBundleShortVersionString"
        std::optional<std::string> bundleVersion; // "CFBundleVersion"
        std::string deviceModel;
        std::string systemName;
        std::string systemVersion;
        std::string localeIdentifier;
    };

    // Where the locale identifier comes from, and its value when unset.
    static constexpr const char* kLocaleIdentifierSetting = "LocaleIdentifier";
    static constexpr const char* kDefaultLocaleIdentifier = "zh_CN";

    static DefaultUserAgent& shared();

    // The kept text, worked out on first use; none when the bundle has no name.
    std::optional<std::string> defaultUserAgentString();
    // Replaces the kept text; none makes the next call work it out again.
    void setDefaultUserAgentString(std::optional<std::string> userAgent);

    // The text for the given facts; none without an application name.
    static std::optional<std::string> compose(const Facts& facts);
    // The facts of this bundle and device.
    static Facts currentFacts();
    // The device model the platform reports for a hardware identifier
    // ("iPhone6,1" is an "iPhone").
    static std::string modelForMachine(const std::string& machine);

private:
    std::mutex m_lock;
    std::optional<std::string> m_userAgent;
};

} // namespace lirvo
