#pragma once

#include "core/Error.h"

#include <string>

namespace lirvo {

// Usage analytics' face of the shared device identifier: the same scheme,
// user-defaults entry and slot boards as the connect layer's, with its own
// copy of the identifier once worked out.
class UsageStatsSharedUDID final {
public:
    UsageStatsSharedUDID() = delete;

    static std::string value();
    static std::string valueWithError(core::Error* error);
    static void setOptOut(bool optOut);
    static void resetForTesting();
};

} // namespace lirvo
