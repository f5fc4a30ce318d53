#include "social/ShareView.h"

namespace lirvo {

ShareView::ShareView(const ui::Rect& frame)
    : ui::View(frame) {}

void ShareView::didReceiveRobinRequest(const core::Value& request) {
    m_received.push_back("didReceiveRobinRequest: " + request.description());
}

void ShareView::didReceiveRobinResponse(const core::Value& response) {
    m_received.push_back("didReceiveRobinResponse: " + response.description());
}

void ShareView::onReq(const core::Value& request) {
    m_received.push_back("onReq: " + request.description());
}

void ShareView::onResp(const core::Value& response) {
    m_received.push_back("onResp: " + response.description());
}

} // namespace lirvo
