#pragma once

#include "connect/MHAEvent.h"

namespace lirvo {

// The record of a new session: the device and application ("ev"), the user
// type ("ut") and the versions of the online configuration ("cfg").
class MHASessionEnv final : public MHAEvent {
public:
    static constexpr std::int32_t kType = 2;

    std::int32_t getType() const override { return kType; }
    void encode(core::Value& dictionary) const override;
};

} // namespace lirvo
