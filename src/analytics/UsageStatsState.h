#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lirvo {

// What the analytics facade knows that records, the header and the job read:
// the app key, the channel, the identifier of the current launch-to-exit
// span, the log switch, the wrapper texts and the flags. One object for the
// process; any thread may read or change it.
class UsageStatsState final {
public:
    static constexpr const char* kDefaultChannel = "App Store";
    static constexpr int kDefaultJobPolicy = 1;

    static std::shared_ptr<UsageStatsState> shared();
    // A new object takes the place of the old; holders of the old keep it.
    static void resetSharedForTesting();

    std::string appKey() const;
    void setAppKey(std::string appKey);
    // The stored channel, or "App Store" when none.
    std::string channelId() const;
    void setChannelId(std::optional<std::string> channel);

    // The current span's identifier, made (from the clock and the app key)
    // when there is none.
    std::string sessionID();
    std::optional<std::string> currentSessionId() const;
    void setCurrentSessionId(std::optional<std::string> sessionId);

    // A non-empty text overrides the bundle's version.
    std::optional<std::string> appVersion() const;
    void setAppVersion(std::optional<std::string> version);

    bool logEnabled() const;
    void setLogEnabled(bool enabled);

    std::optional<std::string> wrapperType() const;
    std::optional<std::string> wrapperVersion() const;
    void setWrapperType(std::optional<std::string> type);
    void setWrapperVersion(std::optional<std::string> version);

    bool crashed() const;
    void setCrashed(bool crashed);
    bool jobRunning() const;
    void setJobRunning(bool running);
    // Sets the job-running flag when it is down: true when this call set it.
    bool tryBeginJob();
    int jobPolicy() const;
    void setJobPolicy(int policy);

private:
    mutable std::mutex m_lock; // guards everything below
    std::string m_appKey;
    std::optional<std::string> m_channel;
    std::optional<std::string> m_sessionId;
    std::optional<std::string> m_appVersion;
    std::optional<std::string> m_wrapperType;
    std::optional<std::string> m_wrapperVersion;
    bool m_logEnabled{false};
    bool m_crashed{false};
    bool m_jobRunning{false};
    int m_jobPolicy{kDefaultJobPolicy};
};

// A diagnostic line of usage analytics: "UsageStats: <text>" in the system
// log while the log switch is on, nothing otherwise.
void UsageStatsLog(const std::string& text);

} // namespace lirvo
