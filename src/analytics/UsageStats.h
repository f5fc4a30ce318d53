#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// Usage analytics as the launch sequence sees it: four class operations.
//
// Until the analytics collector is built, this records each call (in order,
// as one line: the operation and its arguments) and answers as the collector
// would when its service is quiet: the online configuration "arrives" one
// main-loop turn after it was asked for, with
// "OnlineConfigDidFinishedNotification". Any thread may call; the
// notification is posted on the main thread.
class UsageStats final {
public:
    UsageStats() = delete;

    static constexpr const char* kOnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";
    // The analytics app key: a deployment value.
    static constexpr const char* kAppKeySetting = "UsageStatsAppKey";
    static constexpr const char* kDefaultAppKey = "5f3c2a91d0e84b7c6a1e9d20";

    static void setCrashReportEnabled(bool enabled);
    static void setLogEnabled(bool enabled);
    // `channelId` absent is nil.
    static void startWithAppkey(const std::string& appKey, int reportPolicy,
                                const std::optional<std::string>& channelId);
    static void updateOnlineConfig();

    // The calls so far, one line each ("setLogEnabled: NO").
    static std::vector<std::string> recordedCalls();
    static void resetForTesting();
};

} // namespace lirvo
