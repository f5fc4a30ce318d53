#pragma once

#include "social/BaseReq.h"
#include "social/BaseResp.h"

#include <memory>

namespace lirvo {

// Receives what the Finch app hands back through an opened URL. Both
// operations do nothing unless overridden.
class FNApiDelegate {
public:
    virtual ~FNApiDelegate() = default;
    // The Finch app sends a request (show, get or launch).
    virtual void onReq(const std::shared_ptr<BaseReq>& /*request*/) {}
    // The Finch app answers a request of the application.
    virtual void onResp(const std::shared_ptr<BaseResp>& /*response*/) {}
};

} // namespace lirvo
