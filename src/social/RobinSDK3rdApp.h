#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// An application that speaks the Robin interface: its name, the app key the
// Robin app knows it by, its bundle identifier and its icon. Two apps are
// the same app when their keys and bundle identifiers agree.
class RobinSDK3rdApp final {
public:
    static constexpr const char* kCallbackSchemePrefix = "rb";
    // The resources tried, in order, when the bundle names no icon that loads.
    static constexpr const char* kFallbackIcons[] = {"icon@2x.png", "Icon@2x.png", "icon.png", "Icon.png"};

    std::optional<std::string> name;
    std::optional<std::string> appKey;
    std::optional<std::string> bundleID;
    std::optional<core::Bytes> iconData;

    // This application: "CFBundleDisplayName", the bundle identifier, the
    // registered app key and the icon's bytes (the second of two or more
    // "CFBundleIconFiles", else the fallbacks).
    static std::shared_ptr<RobinSDK3rdApp> currentApp();
    static std::string callbackSchemePrefix() { return kCallbackSchemePrefix; }
    // "rb" + key + "://".
    static std::string callbackSchemeWithAppKey(const std::string& appKey);
    std::optional<std::string> callbackScheme() const;
    // Whether the phone can open the app's callback scheme; NO without a key.
    bool isAppInstalled() const;

    bool operator==(const RobinSDK3rdApp& other) const {
        return appKey == other.appKey && bundleID == other.bundleID;
    }
    // Same object, or equal apps; a missing app equals only a missing one.
    static bool same(const std::shared_ptr<RobinSDK3rdApp>& a, const std::shared_ptr<RobinSDK3rdApp>& b);

    // {"name", "appKey", "bundleID", "iconData"}, each only when set.
    static core::Value dictionaryWithApp(const RobinSDK3rdApp& app);
    // None for anything but a dictionary.
    static std::shared_ptr<RobinSDK3rdApp> appWithDictionary(const core::Value& dictionary);
};

} // namespace lirvo
