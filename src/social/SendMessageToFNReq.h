#pragma once

#include "social/BaseReq.h"
#include "social/FNMediaMessage.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// What the application sends: a plain text (`bText`) or a media message.
// `scene` goes to the Finch app unchanged (0 a chat, 1 the moments feed).
class SendMessageToFNReq final : public BaseReq {
public:
    std::optional<std::string> text;
    std::shared_ptr<FNMediaMessage> message;
    bool bText{false};
    std::int32_t scene{0};
};
} // namespace lirvo
