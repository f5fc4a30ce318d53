#pragma once

#include "core/Value.h"

namespace lirvo {

// Receives what the Finch app hands back through an opened URL.
class FNApiDelegate {
public:
    virtual ~FNApiDelegate() = default;
    virtual void onReq(const core::Value& /*request*/) {}
    virtual void onResp(const core::Value& /*response*/) {}
};

} // namespace lirvo
