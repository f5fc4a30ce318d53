#pragma once

#include "core/Value.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// The settings of the connect layer's analytics engine (MHA): one shared
// instance, made on first use and never released. Any thread: scalars are
// atomics, texts sit behind a lock.
class MHAConfig final {
public:
    static MHAConfig& getInstance();

    MHAConfig(const MHAConfig&) = delete;
    MHAConfig& operator=(const MHAConfig&) = delete;

    // Master switch: off, every tracking call, session check, report and
    // batch send returns at once.
    bool statEnable() const { return m_statEnable; }
    void setStatEnable(bool enable) { m_statEnable = enable; }
    // Turns on the lines logDebug writes.
    bool debugEnable() const { return m_debugEnable; }
    void setDebugEnable(bool enable) { m_debugEnable = enable; }
    std::uint32_t sessionTimeoutSecs() const { return m_sessionTimeoutSecs; }
    void setSessionTimeoutSecs(std::uint32_t seconds) { m_sessionTimeoutSecs = seconds; }
    // 1 to 6 (see MHA.h); anything else drops the events.
    std::int32_t reportStrategy() const { return m_reportStrategy; }
    void setReportStrategy(std::int32_t strategy) { m_reportStrategy = strategy; }
    std::uint32_t sendPeriodMinutes() const { return m_sendPeriodMinutes; }
    void setSendPeriodMinutes(std::uint32_t minutes) { m_sendPeriodMinutes = minutes; }
    std::uint32_t minBatchReportCount() const { return m_minBatchReportCount; }
    void setMinBatchReportCount(std::uint32_t count) { m_minBatchReportCount = count; }
    std::uint32_t maxLoadEventCount() const { return m_maxLoadEventCount; }
    void setMaxLoadEventCount(std::uint32_t count) { m_maxLoadEventCount = count; }
    std::uint32_t maxStoreEventCount() const { return m_maxStoreEventCount; }
    void setMaxStoreEventCount(std::uint32_t count) { m_maxStoreEventCount = count; }
    std::uint32_t maxSendRetryCount() const { return m_maxSendRetryCount; }
    void setMaxSendRetryCount(std::uint32_t count) { m_maxSendRetryCount = count; }
    std::uint32_t maxParallelTimingEvents() const { return m_maxParallelTimingEvents; }
    void setMaxParallelTimingEvents(std::uint32_t count) { m_maxParallelTimingEvents = count; }
    // On Wi-Fi every event goes out at once, whatever the strategy.
    bool smartReporting() const { return m_smartReporting; }
    void setSmartReporting(bool smart) { m_smartReporting = smart; }
    // Held only.
    bool autoExceptionCaught() const { return m_autoExceptionCaught; }
    void setAutoExceptionCaught(bool caught) { m_autoExceptionCaught = caught; }

    std::string channel() const;
    void setChannel(std::string channel);
    std::optional<std::string> appkey() const;
    void setAppkey(std::optional<std::string> appkey);
    std::optional<std::string> kite() const;
    void setKite(std::optional<std::string> kite);

    // A value of the online application properties, or the default.
    core::Value getCustomProperty(const std::string& key, core::Value defaultValue) const;

    // The engine's diagnostics: `logDebug` writes only while debugEnable is on.
    static void log(std::string_view line);
    static void logDebug(std::string_view line);

    // Back to the defaults (tests).
    void resetForTesting();

private:
    MHAConfig() = default;

    std::atomic<bool> m_statEnable{true};
    std::atomic<bool> m_debugEnable{false};
    std::atomic<std::uint32_t> m_sessionTimeoutSecs{30};
    std::atomic<std::int32_t> m_reportStrategy{3};
    std::atomic<std::uint32_t> m_sendPeriodMinutes{1440};
    std::atomic<std::uint32_t> m_minBatchReportCount{30};
    std::atomic<std::uint32_t> m_maxLoadEventCount{30};
    std::atomic<std::uint32_t> m_maxStoreEventCount{1024};
    std::atomic<std::uint32_t> m_maxSendRetryCount{3};
    std::atomic<std::uint32_t> m_maxParallelTimingEvents{1024};
    std::atomic<bool> m_smartReporting{true};
    std::atomic<bool> m_autoExceptionCaught{true};

    mutable std::mutex m_lock; // guards the texts below
    std::string m_channel{"appstore"};
    std::optional<std::string> m_appkey;
    std::optional<std::string> m_kite;
};

} // namespace lirvo
