#include "ui/SystemLook.h"

#include "ui/Device.h"

namespace ui {

bool SystemLook::isSevenOrLater() {
    return Device::currentDevice().systemVersionNumber() >= 7.0;
}

} // namespace ui
