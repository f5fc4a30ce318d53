#pragma once

#include "connect/MHAEvent.h"

namespace lirvo {

// The one-off event that names the signed-in Kite account ("kite").
class MHAAdditionEvent final : public MHAEvent {
public:
    static constexpr std::int32_t kType = 1001;

    std::int32_t getType() const override { return kType; }
    void encode(core::Value& dictionary) const override;
};

} // namespace lirvo
