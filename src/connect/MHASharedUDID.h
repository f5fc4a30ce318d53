#pragma once

#include "core/Error.h"

#include <string>

namespace lirvo {

// The connect layer's face of the shared device identifier (the analytics
// engine's `deviceid`). Keeps its own copy of the identifier.
class MHASharedUDID final {
public:
    MHASharedUDID() = delete;

    static std::string value();
    static std::string valueWithError(core::Error* error);
    static void setOptOut(bool optOut);
    // The process ends: the held identifier is forgotten.
    static void resetForTesting();
};

} // namespace lirvo
