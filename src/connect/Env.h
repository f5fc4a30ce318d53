#pragma once

#include <optional>
#include <string>

namespace lirvo {

// The analytics engine's description of the device and the application,
// built once per process (MHAHelper) and read by every session record.
class Env final {
public:
    static constexpr const char* kSdkVersion = "0.5.2";

    // From the device facts, the operating system, the screen, the user
    // defaults, the carrier and the main bundle, in that order.
    static Env make();

    std::string platform;                   // the system name
    std::string os_version;                 // the system version
    std::string devicename;                 // the hardware machine name ("iPhone6,1")
    std::string modulename;                 // the model name ("iPhone")
    std::string resolution;                 // pixels, "640x1136"
    std::optional<std::string> ifa;         // the vendor identifier, from system 6.0 on
    std::string deviceid;                   // the shared device identifier
    std::optional<std::string> language;    // first of "AppleLanguages"
    std::optional<std::string> mccmnc;      // mobile country and network code; none without a carrier
    std::string timezone;                   // the system time zone's name
    std::optional<std::string> app_version; // "CFBundleVersion"
    std::string sdk_version{kSdkVersion};
};

} // namespace lirvo
