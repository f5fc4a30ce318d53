#include "analytics/UsageStats.h"

#include "core/NotificationCenter.h"
#include "core/RunLoop.h"

#include <mutex>

namespace lirvo {

namespace {

struct Record {
    std::mutex lock;
    std::vector<std::string> calls;
};

Record& record() {
    static Record* r = new Record; // never destroyed: calls may come while statics go away
    return *r;
}

void note(std::string line) {
    std::lock_guard guard(record().lock);
    record().calls.push_back(std::move(line));
}

const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

} // namespace

void UsageStats::setCrashReportEnabled(bool enabled) {
    note(std::string("setCrashReportEnabled: ") + yesNo(enabled));
}

void UsageStats::setLogEnabled(bool enabled) {
    note(std::string("setLogEnabled: ") + yesNo(enabled));
}

void UsageStats::startWithAppkey(const std::string& appKey, int reportPolicy,
                                 const std::optional<std::string>& channelId) {
    note("startWithAppkey:reportPolicy:channelId: " + appKey + " " + std::to_string(reportPolicy) + " " +
         channelId.value_or("nil"));
}

void UsageStats::updateOnlineConfig() {
    note("updateOnlineConfig");
    // The collector answers later, never inside the call that asked.
    core::RunLoop::main().perform(
        [] { core::NotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification); });
}

std::vector<std::string> UsageStats::recordedCalls() {
    std::lock_guard guard(record().lock);
    return record().calls;
}

void UsageStats::resetForTesting() {
    std::lock_guard guard(record().lock);
    record().calls.clear();
}

} // namespace lirvo
