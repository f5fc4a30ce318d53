#pragma once

#include "core/SerialQueue.h"
#include "core/Value.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace core {
class NotificationObserver;
}

namespace lirvo {

class MHAEvent;

// The connect layer's analytics engine: custom events (plain, timed, with
// arguments or properties), session records and the one "addition" event
// naming the Kite account, each sent at once or stored and sent in batches
// by the report strategy (MHAConfig::reportStrategy):
//   1 send now (stored on failure; on success every stored event follows)
//   2 store; a batch once minBatchReportCount are waiting
//   3 store; sent at the next start
//   4 on Wi-Fi as 1, otherwise store
//   5 store; every stored event once sendPeriodMinutes passed since the last
//     send time ("MHA_SDK_DATA_SENT_TS" in the user defaults)
//   6 store
// Without a network every event is stored; on Wi-Fi with smartReporting each
// is sent at once. Report decisions run on the serial queue "HeronAnalysis".
// The tracking calls and the session check belong to the calling thread (in
// this program the main thread).
class MHA final {
public:
    static constexpr const char* kAppKeyPrefixSetting = "MHAAppKeyPrefix";
    static constexpr const char* kDefaultAppKeyPrefix = "KCA";
    static constexpr const char* kDataSentTimeKey = "MHA_SDK_DATA_SENT_TS";

    // Made on first use (also by the first report), never released.
    static MHA& getInstance();
    // Tests: waits for the queues, then forgets the sessions, the store's file,
    // the user, the configurations and the settings; the next use starts as the first.
    static void resetForTesting();

    MHA(const MHA&) = delete;
    MHA& operator=(const MHA&) = delete;

    // Starts the engine with the application's key (none or empty: refused).
    static void startWithAppkey(const std::optional<std::string>& appkey);
    // Period 1440 minutes, strategy 5, channel "KiteConnect", then the start
    // with the prefix setting followed by the app id.
    static void start4KiteConnect(const std::string& appId);

    // `args`: an array or null; `props`: a dictionary or null.
    static void trackCustomEvent(const std::optional<std::string>& eventId, const core::Value& args);
    static void trackCustomKeyValueEvent(const std::optional<std::string>& eventId, const core::Value& props);
    static void trackCustomEventBegin(const std::optional<std::string>& eventId, const core::Value& args);
    static void trackCustomEventEnd(const std::optional<std::string>& eventId, const core::Value& args);
    static void trackCustomKeyValueEventBegin(const std::optional<std::string>& eventId,
                                              const core::Value& props);
    static void trackCustomKeyValueEventEnd(const std::optional<std::string>& eventId,
                                            const core::Value& props);
    // The session check with the time-out test.
    static void startNewSession();
    // The next check with the time-out test starts a new session.
    static void stopSession();
    // Names the signed-in account and sends the addition event again.
    static void reportKite(const std::string& kite);

    core::SerialQueue& getTaskQueue() { return m_taskQueue; }
    std::string currentPage() const;
    void setCurrentPage(std::string page);

    // The session check: a new session after the time-out (when tested), at
    // the first check on a later local day, or when there is none; returns
    // the session id.
    static std::uint32_t sessionCheck(bool testTimeout);
    // Hands one event to the report pipeline.
    static void report(std::shared_ptr<MHAEvent> event);
    // The current session id (0 before the first check).
    static std::uint32_t sessionId();
    // Returns once the reports made so far were decided (tests).
    void waitForQueue();

private:
    MHA() = default;
    static MHA& made();
    // The first use's work: the stored configuration, then (strategy 3) the stored events.
    void startUp();

    static MHA& instanceForReport();
    static void newSession(std::uint32_t now);
    static void additionEvent(bool force);
    static void trackPlain(const std::optional<std::string>& eventId, const core::Value& args,
                           const core::Value& props);
    static void beginTimed(const std::optional<std::string>& eventId, const std::string& key);
    static void endTimed(const std::optional<std::string>& eventId, const std::string& key,
                         const core::Value& args, const core::Value& props);
    void reportNow(const std::shared_ptr<MHAEvent>& event);
    void observeApplication();

    core::SerialQueue m_taskQueue{"HeronAnalysis"};
    mutable std::mutex m_pageLock;
    std::string m_currentPage;
    std::vector<std::shared_ptr<core::NotificationObserver>> m_observers;
    std::atomic<bool> m_started{false}; // startUp has run (again after a test's reset)
};

} // namespace lirvo
