#include "social/ShareView.h"

#include "social/RBBaseRequest.h"
#include "social/RBBaseResponse.h"
#include "social/ShareViewDelegate.h"

#include <typeinfo>

namespace lirvo {

ShareView::ShareView(const ui::Rect& frame)
    : ui::View(frame) {}

void ShareView::didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& request) {
    m_received.push_back("didReceiveRobinRequest: " + (request ? request->className() : std::string("nil")));
}

void ShareView::didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) {
    m_received.push_back("didReceiveRobinResponse: " + (response ? response->className() + " statusCode " +
                                                                       std::to_string(response->statusCode)
                                                                 : std::string("nil")));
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

void ShareView::cancelButtonClicked() {
    if (auto delegate = m_delegate.lock())
        delegate->closePicker(*this);
}

} // namespace lirvo
