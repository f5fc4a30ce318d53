/*
 * Gathers the device and application facts into one Env value, reading each source once and in
 * sequence. Facts that may be missing stay unset instead of becoming empty text.
 */
#include "connect/Env.h"

#include "connect/MHASharedUDID.h"
#include "core/Bundle.h"
#include "core/DateFormat.h"
#include "core/Text.h"
#include "core/UserDefaults.h"
#include "device/DeviceFacts.h"

#include <cstdio>

namespace lirvo {

Env Env::make() {
    Env env;
    env.platform = device::DeviceFacts::systemName();
    env.os_version = device::DeviceFacts::systemVersion();
    env.devicename = device::DeviceFacts::machine();
    env.modulename = device::DeviceFacts::model();
    const double scale = device::DeviceFacts::screenScale();
    char resolution[64];
    // Points times scale gives pixels, and "%.f" prints no decimals: 320 by 568 at scale 2 becomes
    // "640x1136".
    std::snprintf(resolution, sizeof resolution, "%.fx%.f", device::DeviceFacts::screenWidth() * scale,
                  device::DeviceFacts::screenHeight() * scale);
    env.resolution = resolution;
    // Reads os_version, which must therefore be filled first.
    if (device::DeviceFacts::compareVersions(env.os_version, "6.0") >= 0)
        env.ifa = device::DeviceFacts::identifierForVendor();
    env.deviceid = MHASharedUDID::value();
    core::Value languages = core::UserDefaults::standard().object(core::UserDefaults::kAppleLanguagesKey);
    // The size is tested before at(0), and a first entry that is not text leaves the language
    // unset.
    if (languages.isArray() && languages.size() > 0 && languages.at(0).isString())
        env.language = languages.at(0).asString();
    if (auto provider = device::DeviceFacts::cellularProvider())
        env.mccmnc = provider->mobileCountryCode + provider->mobileNetworkCode;
    env.timezone = core::dates::timeZone().name();
    core::Value version = core::Bundle::objectForInfoDictionaryKey("CFBundleVersion");
    if (version.isString())
        env.app_version = version.asString();
    return env;
}

} // namespace lirvo
