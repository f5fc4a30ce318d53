/*
 * Parses the device's version text anew at each call, so an answer follows whatever DeviceFacts
 * reports at that moment.
 */
#include "sysversion/SystemVersion.h"

#include "core/Text.h"
#include "device/DeviceFacts.h"

namespace sysversion {

double number() {
    return core::text::doubleValue(device::DeviceFacts::systemVersion());
}

int major() {
    return core::text::intValue(device::DeviceFacts::systemVersion());
}

bool isAtLeast(double version) {
    return number() >= version;
}

} // namespace sysversion
