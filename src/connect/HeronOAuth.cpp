#include "connect/HeronOAuth.h"

#include <mutex>

namespace lirvo {

namespace {

struct State {
    std::mutex lock;
    std::vector<std::string> calls; // guarded by lock
    bool answer{false};             // guarded by lock
};

State& state() {
    static State* s = new State; // never destroyed: calls may come while statics go away
    return *s;
}

} // namespace

bool HeronOAuth::HandleOpenURL(const std::string& url) {
    std::lock_guard guard(state().lock);
    state().calls.push_back("HandleOpenURL: " + url);
    return state().answer;
}

void HeronOAuth::setHandleOpenURLAnswer(bool answer) {
    std::lock_guard guard(state().lock);
    state().answer = answer;
}

std::vector<std::string> HeronOAuth::recordedCalls() {
    std::lock_guard guard(state().lock);
    return state().calls;
}

void HeronOAuth::resetForTesting() {
    std::lock_guard guard(state().lock);
    state().calls.clear();
    state().answer = false;
}

} // namespace lirvo
