#pragma once

#include <string>

namespace ui {

// Facts about the phone that screens branch on: the system version, the
// model, the machine identifier and the phone's name. They are the device
// settings that device::DeviceFacts reads ("DeviceSystemVersion",
// "DeviceModel", "DeviceMachine", ...), so the kit, the statistics report and
// crash records agree; the defaults are a phone on system 7.0. Any thread
// may read; the launcher and tests set.
class Device final {
public:
    static Device& currentDevice();

    std::string systemVersion() const;
    // The version as the screens compare it: the text's leading number
    // ("7.0.4" reads 7, "6.1" reads 6.1).
    double systemVersionNumber() const;
    std::string systemName() const;
    std::string model() const;
    std::string localizedModel() const { return model(); }
    // The machine identifier ("iPhone5,2"), what device facts report as the model name.
    std::string machine() const;
    std::string name() const;

    void setSystemVersion(std::string version);
    void setModel(std::string model);
    void setMachine(std::string machine);
    void setName(std::string name);
    // Back to the defaults (the settings file's, else the documented ones).
    void reset();
};

} // namespace ui
