#pragma once

#include "social/BaseReq.h"
#include "social/FNMediaMessage.h"

#include <memory>

namespace lirvo {

// The Finch app asks the application to show a message.
class ShowMessageFromFNReq final : public BaseReq {
public:
    std::shared_ptr<FNMediaMessage> message;
};
} // namespace lirvo
