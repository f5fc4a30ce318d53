#pragma once

#include "analytics/USTBaseEvent.h"

namespace lirvo {

// The app became active: the base dictionary only.
class USTLaunch final : public USTBaseEvent {
public:
    USTLaunch()
        : USTBaseEvent("launch") {}
};

} // namespace lirvo
