#pragma once

#include "core/Value.h"

namespace lirvo {

// Receives what the Robin app hands back through an opened URL: a request
// the Robin app makes of this app, or the answer to one this app made.
class RobinSDKDelegate {
public:
    virtual ~RobinSDKDelegate() = default;
    virtual void didReceiveRobinRequest(const core::Value& /*request*/) {}
    virtual void didReceiveRobinResponse(const core::Value& /*response*/) {}
};

} // namespace lirvo
