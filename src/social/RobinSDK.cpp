#include "social/RobinSDK.h"

#include "social/CallRecord.h"

#include <atomic>

namespace lirvo {

namespace {

struct State {
    CallRecord record;
    std::atomic<bool> registerAnswer{false};
    std::atomic<bool> handleAnswer{false};
};

State& state() {
    static State* s = new State; // never destroyed: calls may come while statics go away
    return *s;
}

} // namespace

bool RobinSDK::registerApp(const std::string& appKey) {
    state().record.note("registerApp: " + appKey);
    return state().registerAnswer;
}

bool RobinSDK::handleOpenURL(const std::string& url, const std::shared_ptr<RobinSDKDelegate>& delegate) {
    state().record.note(
        "handleOpenURL:delegate: " + url + " " +
        CallRecord::receiverName(delegate.get(), delegate ? typeid(*delegate) : typeid(void)));
    return state().handleAnswer;
}

void RobinSDK::setRegisterAppAnswer(bool answer) {
    state().registerAnswer = answer;
}

void RobinSDK::setHandleOpenURLAnswer(bool answer) {
    state().handleAnswer = answer;
}

std::vector<std::string> RobinSDK::recordedCalls() {
    return state().record.calls();
}

void RobinSDK::resetForTesting() {
    state().record.clear();
    state().registerAnswer = false;
    state().handleAnswer = false;
}

} // namespace lirvo
