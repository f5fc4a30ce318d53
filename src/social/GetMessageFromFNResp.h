#pragma once

#include "social/BaseResp.h"
#include "social/FNMediaMessage.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The content the application gives for a GetMessageFromFNReq.
class GetMessageFromFNResp final : public BaseResp {
public:
    std::optional<std::string> text;
    std::shared_ptr<FNMediaMessage> message;
    bool bText{false};
};
} // namespace lirvo
