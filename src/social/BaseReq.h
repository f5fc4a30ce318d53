#pragma once

#include "social/FNObject.h"

#include <cstdint>

namespace lirvo {

// A request exchanged with the Finch app.
class BaseReq : public FNObject {
public:
    std::int32_t type{0};
};
} // namespace lirvo
