#pragma once

#include "social/BaseReq.h"

namespace lirvo {

// The Finch app launched the application.
class LaunchFromFNReq final : public BaseReq {};
} // namespace lirvo
