#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class RBAuthorizeRequest;

// The web authorisation an authorise request falls back to when the Robin
// app cannot take it. For now it records the request it was made with and
// that it was shown ("initWithAuthorizeRequest: <id>", "show <id>").
class RBAuthorizeWebView final {
public:
    explicit RBAuthorizeWebView(std::shared_ptr<RBAuthorizeRequest> request);
    void show();
    const std::shared_ptr<RBAuthorizeRequest>& authorizeRequest() const { return m_request; }

    static std::vector<std::string> recordedCalls();
    static void resetForTesting();

private:
    std::shared_ptr<RBAuthorizeRequest> m_request;
};

} // namespace lirvo
