#include "connect/HeronOAuth.h"

#include "connect/HeronApiInterface.h"
#include "connect/OpenApi.h"

#include <mutex>

namespace lirvo {

namespace {

struct Record {
    std::mutex lock;
    std::vector<std::string> calls; // guarded by lock
};

Record& record() {
    static Record* r = new Record; // never destroyed: calls may come while statics go away
    return *r;
}

} // namespace

bool HeronOAuth::HandleOpenURL(const std::string& url) {
    {
        std::lock_guard guard(record().lock);
        record().calls.push_back("HandleOpenURL: " + url);
    }
    return OpenApi::handleOpenURL(url);
}

bool HeronOAuth::CanHandleOpenURL(const std::string& url) {
    return HeronApiInterface::canOpenURL(url) || OpenApi::canHandleOpenURL(url);
}

std::vector<std::string> HeronOAuth::recordedCalls() {
    std::lock_guard guard(record().lock);
    return record().calls;
}

void HeronOAuth::resetForTesting() {
    {
        std::lock_guard guard(record().lock);
        record().calls.clear();
    }
    OpenApi::resetForTesting();
}

} // namespace lirvo
