#pragma once

#include "social/FNApiDelegate.h"
#include "social/RobinSDKDelegate.h"
#include "ui/View.h"

#include <vector>

namespace lirvo {

// The share panel: one instance, made by the application delegate at launch
// just below the bottom edge of the screen and kept for the whole run; it is
// also the receiver of the Robin and Finch answers.
//
// Until the sharing screens are built this is an empty panel that records
// the answers it receives, one line each ("didReceiveRobinResponse: ...").
class ShareView final : public ui::View, public RobinSDKDelegate, public FNApiDelegate {
public:
    static constexpr double kPanelHeight = 246; // points

    explicit ShareView(const ui::Rect& frame);

    void didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& request) override;
    void didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) override;
    void onReq(const std::shared_ptr<BaseReq>& request) override;
    void onResp(const std::shared_ptr<BaseResp>& response) override;

    const std::vector<std::string>& receivedAnswers() const { return m_received; }

private:
    std::vector<std::string> m_received;
};

} // namespace lirvo
