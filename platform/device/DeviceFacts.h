#pragma once

#include <optional>
#include <string>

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
    static constexpr const char* kHasCellularProviderKey = "DeviceHasCellularProvider";
    static constexpr const char* kCarrierNameKey = "DeviceCarrierName";

    static constexpr const char* kDefaultMachine = "iPhone6,1";
    static constexpr const char* kDefaultSystemName = "iPhone OS";
    static constexpr const char* kDefaultSystemVersion = "7.0";
    static constexpr double kDefaultScreenWidthPoints = 320;
    static constexpr double kDefaultScreenHeightPoints = 568;
    static constexpr double kDefaultScreenScale = 2;
    static constexpr const char* kDefaultCarrierName = "中国移动";

    // The hardware machine identifier (the system-control value "hw.machine").
    static std::string machine();
    static std::string systemName();
    static std::string systemVersion();
    // The main screen's size in points and its scale.
    static double screenWidth();
    static double screenHeight();
    static double screenScale();

    // The subscriber's cellular provider as the telephony service reports it.
    struct CellularProvider {
        std::optional<std::string> carrierName; // none when the provider has no name
    };
    // None when the phone has no cellular provider (no SIM, Wi-Fi only).
    // The setting "DeviceCarrierName" set to the empty string stands for a
    // provider without a name.
    static std::optional<CellularProvider> cellularProvider();
};

} // namespace device
