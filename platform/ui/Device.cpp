/*
 * Presents device facts to the screens without storing them: getters read through DeviceFacts, and
 * setters write overrides into the shared settings under the same keys. Only the orientation, its
 * notification switch and the idiom live in the object itself.
 */
#include "ui/Device.h"

#include "core/NotificationCenter.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "device/DeviceFacts.h"

namespace ui {

using device::DeviceFacts;

Device& Device::currentDevice() {
    // Built on the first call and shared by all callers.
    static Device device;
    return device;
}

std::string Device::systemVersion() const {
    return DeviceFacts::systemVersion();
}

double Device::systemVersionNumber() const {
    return core::text::doubleValue(systemVersion());
}

std::string Device::systemName() const {
    return DeviceFacts::systemName();
}

std::string Device::model() const {
    return DeviceFacts::model();
}

std::string Device::machine() const {
    return DeviceFacts::machine();
}

std::string Device::name() const {
    return DeviceFacts::name();
}

void Device::setSystemVersion(std::string version) {
    core::Settings::setOverride(DeviceFacts::kSystemVersionKey, std::move(version));
}

void Device::setModel(std::string model) {
    core::Settings::setOverride(DeviceFacts::kModelKey, std::move(model));
}

void Device::setMachine(std::string machine) {
    core::Settings::setOverride(DeviceFacts::kMachineKey, std::move(machine));
}

void Device::setName(std::string name) {
    core::Settings::setOverride(DeviceFacts::kNameKey, std::move(name));
}

// Clears the system name override too, though no setter here writes it. The orientation is
// assigned directly, so a reset posts no notification.
void Device::reset() {
    for (const char* key : {DeviceFacts::kSystemVersionKey, DeviceFacts::kSystemNameKey,
                            DeviceFacts::kModelKey, DeviceFacts::kMachineKey, DeviceFacts::kNameKey}) {
        core::Settings::clearOverride(key);
    }
    m_orientation = DeviceOrientation::Portrait;
    m_generatingOrientation = false;
    m_idiom = UserInterfaceIdiom::Phone;
}

void Device::setOrientation(DeviceOrientation orientation) {
    if (orientation == m_orientation)
        return;
    // Stored before posting, so an observer that asks for the orientation gets the new one. With
    // notifications off the change is still kept, but turning them on later does not announce it.
    m_orientation = orientation;
    if (m_generatingOrientation)
        core::NotificationCenter::defaultCenter().post(kOrientationDidChangeNotification, this);
}

} // namespace ui
