#pragma once

#include "social/BaseResp.h"

namespace lirvo {

// The Finch app's answer to a send.
class SendMessageToFNResp final : public BaseResp {};
} // namespace lirvo
