#pragma once

#include "core/Value.h"

#include <cstdint>

namespace lirvo {

// What every analytics event says of itself: its type and its own fields.
class MHAEventProtocol {
public:
    virtual ~MHAEventProtocol() = default;
    virtual std::int32_t getType() const = 0;
    // Adds the kind's own fields to the event's dictionary.
    virtual void encode(core::Value& dictionary) const = 0;
};

} // namespace lirvo
