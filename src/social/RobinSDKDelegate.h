#pragma once

#include <memory>

namespace lirvo {

class RBBaseRequest;
class RBBaseResponse;

// Receives what the Robin app hands back through an opened URL: a request
// the Robin app makes of this app, or the answer to one this app made.
class RobinSDKDelegate {
public:
    virtual ~RobinSDKDelegate() = default;
    virtual void didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& request) = 0;
    virtual void didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) = 0;
};

} // namespace lirvo
