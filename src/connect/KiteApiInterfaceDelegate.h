#pragma once

#include <memory>

namespace lirvo {

class KiteBaseReq;
class KiteBaseResp;

// Hears what Kite asks (onReq) and answers (onResp) through URLs opened in
// the application.
class KiteApiInterfaceDelegate {
public:
    virtual ~KiteApiInterfaceDelegate() = default;
    virtual void onReq(const std::shared_ptr<KiteBaseReq>& req) = 0;
    virtual void onResp(const std::shared_ptr<KiteBaseResp>& resp) = 0;
};

} // namespace lirvo
