#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device {

// Facts about the phone the client runs on. On this stand-in they are
// settings (core::Settings) that the launcher and tests set; each has a
// default that describes a common phone of the client's time. Other parts
// of the stand-in that need the screen or the system version read the same
// keys. The network type is no fact of its own: it is the reachability status.
class DeviceFacts final {
public:
    DeviceFacts() = delete;

    static constexpr const char* kMachineKey = "DeviceMachine";
    static constexpr const char* kSystemNameKey = "DeviceSystemName";
    static constexpr const char* kSystemVersionKey = "DeviceSystemVersion";
    static constexpr const char* kScreenWidthKey = "DeviceScreenWidth";   // points
    static constexpr const char* kScreenHeightKey = "DeviceScreenHeight"; // points
    static constexpr const char* kScreenScaleKey = "DeviceScreenScale";   // pixels per point
    static constexpr const char* kScreenHasCurrentModeKey = "DeviceScreenHasCurrentMode";
    static constexpr const char* kModelKey = "DeviceModel"; // the kind of device: "iPhone", "iPod touch"
    static constexpr const char* kNameKey = "DeviceName";   // the name its owner gave it
    static constexpr const char* kHasCellularProviderKey = "DeviceHasCellularProvider";
    static constexpr const char* kCarrierNameKey = "DeviceCarrierName";

    static constexpr const char* kDefaultMachine = "iPhone6,1";
    static constexpr const char* kDefaultSystemName = "iPhone OS";
    static constexpr const char* kDefaultSystemVersion = "7.0";
    static constexpr double kDefaultScreenWidthPoints = 320;
    static constexpr double kDefaultScreenHeightPoints = 568;
    static constexpr double kDefaultScreenScale = 2;
    static constexpr const char* kDefaultCarrierName = "青鸾移动";
    static constexpr const char* kDefaultModel = "iPhone";
    static constexpr const char* kDefaultName = "iPhone";

    // The hardware machine identifier (the system-control value "hw.machine").
    static std::string machine();
    static std::string systemName();
    static std::string systemVersion();
    static std::string model();
    static std::string name();
    // The main screen's size in points and its scale, and whether the
    // screen class reports its current mode (YES unless set to NO). The UI
    // kit's screen and device read these same facts, so layout, reports and
    // crash records describe one phone.
    static double screenWidth();
    static double screenHeight();
    static double screenScale();
    static bool screenHasCurrentMode();

    // The subscriber's cellular provider as the telephony service reports it.
    struct CellularProvider {
        std::optional<std::string> carrierName; // none when the provider has no name
        std::string mobileCountryCode;          // "460"
        std::string mobileNetworkCode;          // "00"
        std::string isoCountryCode;             // "cn"
    };
    // None when the phone has no cellular provider (no SIM, Wi-Fi only).
    // The setting "DeviceCarrierName" set to the empty string stands for a
    // provider without a name.
    static std::optional<CellularProvider> cellularProvider();

    // ---- further facts: network, locale, languages, vendor, multitasking ----

    static constexpr const char* kCarrierMobileCountryCodeKey = "DeviceCarrierMobileCountryCode";
    static constexpr const char* kCarrierMobileNetworkCodeKey = "DeviceCarrierMobileNetworkCode";
    static constexpr const char* kCarrierISOCountryCodeKey = "DeviceCarrierISOCountryCode";
    // An array of dictionaries: "name", "ipv4" (bool), "loopback" (bool),
    // "up" (bool) and "mac" ("02:4C:52:56:4F:01"; absent for none).
    static constexpr const char* kNetworkInterfacesKey = "DeviceNetworkInterfaces";
    // The locale, as the platform names it ("zh_CN"); the same setting the
    // default user agent reads.
    static constexpr const char* kLocaleIdentifierKey = "LocaleIdentifier";
    static constexpr const char* kMultitaskingSupportedKey = "DeviceMultitaskingSupported";

    static constexpr const char* kDefaultMobileCountryCode = "460";
    static constexpr const char* kDefaultMobileNetworkCode = "00";
    static constexpr const char* kDefaultISOCountryCode = "cn";
    static constexpr const char* kDefaultLocaleIdentifier = "zh_CN";
    // An invented address with the locally administered bit set, so it names
    // no real card.
    static constexpr const char* kDefaultWiFiMacAddress = "02:4C:52:56:4F:01";

    using MacAddress = std::array<std::uint8_t, 6>;
    struct NetworkInterface {
        std::string name; // "lo0", "en0", "pdp_ip0"
        bool ipv4{false}; // has an IPv4 address
        bool loopback{false};
        bool up{false};
        std::optional<MacAddress> mac; // the link-level address
    };
    // The phone's interfaces in the order the system lists them; by default
    // the loopback "lo0" and Wi-Fi "en0", both up with an IPv4 address.
    // Entries of the setting without a name are left out.
    static std::vector<NetworkInterface> networkInterfaces();
    // The interface's index (its place in the list, from 1); 0 for none.
    static unsigned interfaceIndex(const std::string& name);
    // The link-level address of the interface; none when there is no such
    // interface or it has none.
    static std::optional<MacAddress> macAddress(const std::string& interfaceName);
    // Six bytes as "%02X:%02X:%02X:%02X:%02X:%02X".
    static std::string macAddressText(const MacAddress& address);

    static std::string localeIdentifier();
    // The region of the locale ("CN" of "zh_CN", "zh_Hans_CN"); empty when it names none.
    static std::string localeCountryCode();
    // The languages the user prefers, most preferred first (also the user
    // defaults' "AppleLanguages").
    static std::vector<std::string> preferredLanguages();

    // The identifier the phone gives the applications of one vendor: from
    // system version 6.0 on, made on first use and kept with the app home (so
    // it stays the same across launches of one installation); none before 6.0.
    static std::optional<std::string> identifierForVendor();
    // Compares two version texts number by number ("6.1.3" > "6.1", "10.0" > "9.3").
    static int compareVersions(const std::string& a, const std::string& b);

    // Whether the phone runs applications in the background (YES by default).
    static bool isMultitaskingSupported();
};

} // namespace device
