#pragma once

#include "social/BaseReq.h"

namespace lirvo {

// The Finch app asks the application for content.
class GetMessageFromFNReq final : public BaseReq {};
} // namespace lirvo
