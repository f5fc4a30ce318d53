#pragma once

#include "social/FNObject.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lirvo {

// A response exchanged with the Finch app. `errCode` of an answer to a send
// is the Finch app's result; negative is a failure.
class BaseResp : public FNObject {
public:
    std::int32_t errCode{0};
    std::optional<std::string> errStr;
    std::int32_t type{0};
};
} // namespace lirvo
