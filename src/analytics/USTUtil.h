#pragma once

#include "core/Bytes.h"
#include "core/Value.h"
#include "device/DeviceFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The facts a job's header carries about the app and the device, and the
// small services of usage analytics: digests, span identifiers, URL escaping,
// compression, JSON text, byte-bounded cutting and the unscrambling of texts.
// A fact the phone does not give is the empty string. Any thread may call.
class USTUtil final {
public:
    USTUtil() = delete;

    static constexpr const char* kSdkType = "iOS";
    static constexpr const char* kSdkVersion = "2.2.0.SharedUDID";

    static std::string sdkTypeString() { return kSdkType; }
    static std::string osString() { return kSdkType; }
    static std::string sdkVersionString() { return kSdkVersion; }
    static std::string osVersionString();
    static std::string deviceModelString();
    static std::string appVersionString();
    static std::string appShortVersionString();
    static std::string appPackageNameString();
    static std::string appDisplayNameString();
    static std::string countryString();
    static std::string languageString();
    static std::string timezoneString();
    static std::string resolutionString();
    static std::string accessString();
    static std::string carrierString();
    // The Wi-Fi interface's link-level address; nullopt (and one line in the
    // system log) when it cannot be read.
    static std::optional<std::string> deviceMacAddressString();
    static std::string sharedUDIDString();
    static std::string timeString();
    static std::string dateString();

    static std::string md5Value(const std::string& text);
    static std::string sessionId();
    static std::string urlEncode(const std::string& text);
    static std::optional<core::Bytes> deflatedData(const core::Bytes& source);
    static std::optional<core::Bytes> deflatedDataPrefixedWith(const core::Bytes& prefix, int level,
                                                               const core::Bytes& source);
    static std::optional<std::string> JSONFragment(const core::Value& object);
    static std::optional<core::Value> JSONValue(const std::string& text);
    static std::string getString(const std::string& text, int bytesLength);
    // Whole milliseconds from `fromSeconds` to `toSeconds` (seconds since
    // 1970), in 64 bits: a span of weeks does not wrap; beyond what 64 bits
    // hold (a broken clock) it stays at the largest count.
    static std::int64_t millisecondsBetween(double fromSeconds, double toSeconds);
    static std::string usStringDecode(const std::string& text);
    static std::string usStringEncode(const std::string& text);

    // The header of a job: 19 keys, and the wrapper pair when set.
    static core::Value header();

    // The network kind for the given model name, machine and interfaces.
    static std::string accessStringFor(const std::string& model, const std::string& machine,
                                       const std::vector<device::DeviceFacts::NetworkInterface>& interfaces);
    // The time-zone text for an offset from GMT in seconds.
    static std::string timezoneStringForOffset(int seconds);
};

} // namespace lirvo
