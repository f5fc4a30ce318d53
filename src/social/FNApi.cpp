#include "social/FNApi.h"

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

bool FNApi::registerApp(const std::string& appId) {
    state().record.note("registerApp: " + appId);
    return state().registerAnswer;
}

bool FNApi::handleOpenURL(const std::string& url, const std::shared_ptr<FNApiDelegate>& delegate) {
    state().record.note(
        "handleOpenURL:delegate: " + url + " " +
        CallRecord::receiverName(delegate.get(), delegate ? typeid(*delegate) : typeid(void)));
    return state().handleAnswer;
}

void FNApi::setRegisterAppAnswer(bool answer) {
    state().registerAnswer = answer;
}

void FNApi::setHandleOpenURLAnswer(bool answer) {
    state().handleAnswer = answer;
}

std::vector<std::string> FNApi::recordedCalls() {
    return state().record.calls();
}

void FNApi::resetForTesting() {
    state().record.clear();
    state().registerAnswer = false;
    state().handleAnswer = false;
}

} // namespace lirvo
