#pragma once

#include <string>
#include <string_view>

namespace lirvo {

// The facts about the phone and the application that the device-statistics
// report sends to the service. Keeps no state: every answer is read when asked,
// from any thread.
class SystemObject final {
public:
    static constexpr const char* kUniqueIdentifierAccount = "uniqueIdentifier";
    static constexpr const char* kAgentId = "182";
    // The outside host whose reachability names the network type.
    static constexpr const char* kNetworkTypeHostKey = "NetworkTypeHost";
    static constexpr const char* kDefaultNetworkTypeHost = "www.example.com";

    // The persistent device identifier, kept in the keychain under the
    // application's bundle identifier and the account "uniqueIdentifier".
    // The first call in a fresh keychain makes and stores a new one; calls are
    // serialised in the process, so two threads asking at once agree on one.
    std::string getUniqueIdentifier() const;
    // The bundle version ("CFBundleVersion" of the information dictionary):
    // the one version the client announces, in the statistics, the version
    // check, crash records and feedback.
    std::string getAppVersion() const;
    // "v" followed by the bundle version, as crash records and feedback send it.
    std::string getSoftVersion() const { return "v" + getAppVersion(); }
    std::string getAppAgentId() const { return kAgentId; }
    std::string getSystemName() const { return "Apple"; }
    // The model name of the hardware machine identifier.
    std::string getSystemModel() const;
    // The main screen in pixels, "<width>x<height>".
    std::string getSystemResolution() const;
    std::string getSystemIOS() const { return "ios"; }
    std::string getSystemVersion() const;
    // "WiFi", "WWAN" or the empty string when the network cannot be reached.
    std::string getSystemNetWorkType() const;
    // The mobile carrier's name, or "WiFi" when the phone has no cellular provider.
    std::string getSystemOperators() const;

    // The model name of a machine identifier; an identifier the table does
    // not know is its own name.
    static std::string modelNameForMachine(std::string_view machine);
};

} // namespace lirvo
