#pragma once

#include "connect/SharedUDIDFace.h"

namespace lirvo {

// The connect layer's face of the shared device identifier (the analytics
// engine's `deviceid`). Keeps its own copy of the identifier.
class MHASharedUDID final : public SharedUDIDFace<MHASharedUDID> {};

} // namespace lirvo
