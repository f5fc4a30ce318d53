#pragma once

#include "social/BaseResp.h"

namespace lirvo {

// The application's answer to a show request.
class ShowMessageFromFNResp final : public BaseResp {};
} // namespace lirvo
