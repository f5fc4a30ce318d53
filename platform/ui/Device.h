#pragma once

#include <string>

namespace ui {

enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6
};

// What kind of device the interface is laid out for, in the platform's numbering.
enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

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
    // A phone unless a test or the launcher says it is a pad.
    UserInterfaceIdiom userInterfaceIdiom() const { return m_idiom; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { m_idiom = idiom; }
    // Back to the defaults (the settings file's, else the documented ones),
    // a phone, upright, without orientation notifications.
    void reset();

    // ---- how the phone is held (main thread) ----
    // The screens stay upright whatever this says; it is what the motion
    // sensors report, and only screens that ask for it follow it.
    static constexpr const char* kOrientationDidChangeNotification =
        "UIDeviceOrientationDidChangeNotification";
    DeviceOrientation orientation() const { return m_orientation; }
    // Turns the phone (tests and the launcher): posts the did-change
    // notification while notifications are generated and the value changed.
    void setOrientation(DeviceOrientation orientation);
    bool isGeneratingDeviceOrientationNotifications() const { return m_generatingOrientation; }
    void beginGeneratingDeviceOrientationNotifications() { m_generatingOrientation = true; }
    void endGeneratingDeviceOrientationNotifications() { m_generatingOrientation = false; }

private:
    DeviceOrientation m_orientation{DeviceOrientation::Portrait};
    bool m_generatingOrientation{false};
    UserInterfaceIdiom m_idiom{UserInterfaceIdiom::Phone};
};

} // namespace ui
