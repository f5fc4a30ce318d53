/*
 * Gathers the facts for the device-statistics report from the bundle, the device, the network and
 * the keychain. Each answer is fetched anew on every call, and only the unique identifier is ever
 * written back. A fact that cannot be had becomes a substitute text rather than an error, so
 * callers can put each answer straight into a report.
 */
#include "service/SystemObject.h"

#include "core/Bundle.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/ValueText.h"
#include "device/DeviceFacts.h"
#include "device/Uuid.h"
#include "foundation/http/Reachability.h"
#include "storage/KeychainUtils.h"

#include <array>
#include <mutex>
#include <utility>

namespace lirvo {

namespace {

// The row count is part of the type: when adding a row, raise it too, or the table does not
// compile. Identifiers must be unique, since the first match wins, but names may repeat: iPad2,1
// and iPad2,4 share one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 37> kModelNames{{
    {"iPhone1,1", "iPhone 1G"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,3", "Verizon iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5 (GSM)"},
    {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
    {"iPhone5,3", "iPhone 5c (GSM)"},
    {"iPhone5,4", "iPhone 5c (Global)"},
    {"iPhone6,1", "iPhone 5s (GSM)"},
    {"iPhone6,2", "iPhone 5s (Global)"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch 5G"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2 (GSM)"},
    {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad2,4", "iPad 2 (WiFi)"},
    {"iPad2,5", "iPad Mini (WiFi)"},
    {"iPad2,6", "iPad Mini (GSM)"},
    {"iPad2,7", "iPad Mini (GSM+CDMA)"},
    {"iPad3,1", "iPad 3 (WiFi)"},
    {"iPad3,2", "iPad 3 (GSM+CDMA)"},
    {"iPad3,3", "iPad 3 (GSM)"},
    {"iPad3,4", "iPad 4 (WiFi)"},
    {"iPad3,5", "iPad 4 (GSM)"},
    {"iPad3,6", "iPad 4 (GSM+CDMA)"},
    {"iPad4,1", "iPad Air (WiFi)"},
    {"iPad4,2", "iPad Air (GSM)"},
    {"iPad4,4", "iPad Mini Retina (WiFi)"},
    {"iPad4,5", "iPad Mini Retina (GSM)"},
    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
}};

} // namespace

std::string SystemObject::modelNameForMachine(std::string_view machine) {
    for (const auto& [identifier, name] : kModelNames) {
        if (identifier == machine)
            return std::string(name);
    }
    // Only exact matches count. "iPhone6,2" gives "iPhone 5s (Global)", while "iPad4,3" has no row
    // and comes back as "iPad4,3", so newer hardware is still told apart in the report.
    return std::string(machine);
}

std::string SystemObject::getUniqueIdentifier() const {
    // Two threads asking at once in a fresh keychain must not each make an
    // identifier: only one would be kept, and the other caller would report
    // an identifier that is never seen again.
    static std::mutex lock;
    std::lock_guard guard(lock);
    KeychainUtils::OptionalText service;
    // An empty bundle identifier leaves the service unset instead of passing empty text. The
    // lookup and the store below must use this same value, or the next call would not find what
    // this one kept.
    if (std::string bundleIdentifier = core::Bundle::identifier(); !bundleIdentifier.empty())
        service = std::move(bundleIdentifier);
    if (auto existing = KeychainUtils::getPasswordForUsername(kUniqueIdentifierAccount, service))
        return *existing;
    // A failed store still answers the new identifier: the report goes out
    // either way, and the next call tries to keep one again.
    std::string identifier = device::Uuid::createString();
    KeychainUtils::storeUsername(kUniqueIdentifierAccount, identifier, service, false);
    return identifier;
}

std::string SystemObject::getAppVersion() const {
    core::Value version = core::Bundle::objectForInfoDictionaryKey("CFBundleVersion");
    // An empty version makes getSoftVersion answer a bare "v".
    return core::textOrEmpty(version);
}

std::string SystemObject::getSystemModel() const {
    return modelNameForMachine(device::DeviceFacts::machine());
}

std::string SystemObject::getSystemResolution() const {
    double scale = device::DeviceFacts::screenScale();
    // Size times scale gives pixels, printed without decimals: a 320 by 480 screen at scale 2
    // becomes "640x960".
    return core::text::format("%.0fx%.0f", device::DeviceFacts::screenWidth() * scale,
                              device::DeviceFacts::screenHeight() * scale);
}

std::string SystemObject::getSystemVersion() const {
    return device::DeviceFacts::systemVersion();
}

std::string SystemObject::getSystemNetWorkType() const {
    // The host can be replaced through the settings; the constant applies when none is set there.
    std::string host = core::Settings::string(kNetworkTypeHostKey, kDefaultNetworkTypeHost);
    std::shared_ptr<Reachability> reachability = Reachability::reachabilityWithHostName(host);
    // No reachability object is answered like an unreachable network, with empty text.
    if (!reachability)
        return "";
    switch (reachability->currentReachabilityStatus()) {
    case ReachableViaWiFi:
        return "WiFi";
    case ReachableViaWWAN:
        return "WWAN";
    default:
        return "";
    }
}

std::string SystemObject::getSystemOperators() const {
    std::optional<device::DeviceFacts::CellularProvider> provider = device::DeviceFacts::cellularProvider();
    // "WiFi" here stands for a missing provider and says nothing about the current connection. A
    // provider without a carrier name gives empty text, so the two cases stay distinct.
    if (!provider)
        return "WiFi";
    return provider->carrierName.value_or("");
}

} // namespace lirvo
