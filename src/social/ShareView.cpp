#include "social/ShareView.h"

#include <typeinfo>

namespace lirvo {

ShareView::ShareView(const ui::Rect& frame)
    : ui::View(frame) {}

void ShareView::didReceiveRobinRequest(const core::Value& request) {
    m_received.push_back("didReceiveRobinRequest: " + request.description());
}

void ShareView::didReceiveRobinResponse(const core::Value& response) {
    m_received.push_back("didReceiveRobinResponse: " + response.description());
}

void ShareView::onReq(const std::shared_ptr<BaseReq>& request) {
    m_received.push_back(std::string("onReq: ") + (request ? typeid(*request).name() : "nil"));
}

void ShareView::onResp(const std::shared_ptr<BaseResp>& response) {
    m_received.push_back("onResp: errCode " +
                         (response ? std::to_string(response->errCode) : std::string("nil")));
}

std::vector<std::string> ShareView::shownTexts() const {
    std::vector<std::string> texts;
    for (const std::string* text : {&m_title, &m_content}) {
        if (!text->empty())
            texts.push_back(*text);
    }
    return texts;
}

void ShareView::cancel() {
    if (auto told = m_delegate.lock())
        told->closePicker(*this);
}

} // namespace lirvo
