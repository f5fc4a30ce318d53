/*
 * Compares the device's system version number with the asked one, inclusively.
 */
#include "ui/SystemLook.h"

#include "ui/Device.h"

namespace ui {

bool SystemLook::isAtLeast(double version) {
    return Device::currentDevice().systemVersionNumber() >= version;
}

} // namespace ui
