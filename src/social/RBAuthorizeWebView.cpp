#include "social/RBAuthorizeWebView.h"

#include "social/CallRecord.h"
#include "social/RBAuthorizeRequest.h"

namespace lirvo {

namespace {

CallRecord& record() {
    static CallRecord* calls = new CallRecord; // never destroyed: calls may come while statics go away
    return *calls;
}

} // namespace

RBAuthorizeWebView::RBAuthorizeWebView(std::shared_ptr<RBAuthorizeRequest> request)
    : m_request(std::move(request)) {
    record().note("initWithAuthorizeRequest: " + (m_request ? m_request->requestID() : std::string("nil")));
}

void RBAuthorizeWebView::show() {
    record().note("show " + (m_request ? m_request->requestID() : std::string("nil")));
}

std::vector<std::string> RBAuthorizeWebView::recordedCalls() {
    return record().calls();
}

void RBAuthorizeWebView::resetForTesting() {
    record().clear();
}

} // namespace lirvo
