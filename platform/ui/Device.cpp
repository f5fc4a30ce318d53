#include "ui/Device.h"

#include "core/Text.h"

namespace ui {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

double Device::systemVersionNumber() const {
    return core::text::doubleValue(m_systemVersion);
}

void Device::reset() {
    *this = Device{};
}

} // namespace ui
