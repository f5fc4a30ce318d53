#pragma once

#include "connect/SharedUDIDFace.h"

namespace lirvo {

// Usage analytics' face of the shared device identifier: the same scheme,
// user-defaults entry and slot boards as the connect layer's, with its own
// copy of the identifier once worked out.
class UsageStatsSharedUDID final : public SharedUDIDFace<UsageStatsSharedUDID> {};

} // namespace lirvo
