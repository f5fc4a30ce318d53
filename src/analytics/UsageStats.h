#pragma once

#include "analytics/UsageStatsDelegate.h"
#include "core/Value.h"
#include "ui/AlertView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
struct Notification;
}

namespace lirvo {

// The usage-analytics facade: class operations over one shared instance and
// process-wide state. It records launches (on becoming active) and exits (on
// resigning active or terminating), events, page views and the last place,
// keeps them as jobs (`UsageStatsInternal`) and has them sent under the
// report policy; it fetches the online configuration and checks for updates.
//
// Launch handling, the configuration fetch and the update check run one at a
// time on `UsageStatsInternal::creatQueue()`; uploads on `sendQueue()`. Exit
// handling runs on the calling thread (the main thread for the app's
// notifications). Any thread may call.
class UsageStats final : public ui::AlertViewDelegate {
public:
    static constexpr const char* kOnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";
    static constexpr const char* kCrashCatchNotification = "UsageStatsCrashCatch";
    static constexpr const char* kAppKeySetting = "UsageStatsAppKey";
    static constexpr const char* kDefaultAppKey = "5f3c2a91d0e84b7c6a1e9d20";
    // The hosts (host[:port]) of the collector, the online configuration and
    // the update check, first and second each.
    static constexpr const char* kLogHostKey = "UsageStatsLogHost";
    static constexpr const char* kLogSecondHostKey = "UsageStatsLogSecondHost";
    static constexpr const char* kConfigHostKey = "UsageStatsConfigHost";
    static constexpr const char* kConfigSecondHostKey = "UsageStatsConfigSecondHost";
    static constexpr const char* kUpdateHostKey = "UsageStatsUpdateHost";
    static constexpr const char* kUpdateSecondHostKey = "UsageStatsUpdateSecondHost";
    static constexpr const char* kReportPolicyKey = "report_policy";
    static constexpr const char* kReportIntervalKey = "usagestats_report_interval";
    static constexpr const char* kLastConfigTimeKey = "last_config_time";
    static constexpr const char* kOnlineParamsKey = "online_params";
    static constexpr int kMaxEventIdBytes = 128;
    static constexpr std::int64_t kMaxTimedMilliseconds = 21600000; // 6 hours
    static constexpr double kMinInterval = 10.0;
    static constexpr double kMaxInterval = 86400.0;
    // The sender of the configuration notification: stands for the facade.
    static const void* notificationSender();

    enum JobKind { kLaunchJob = 0, kExitJob = 1, kEventJob = 2 };

    // ---- start-up ----
    static void startWithAppkey(const std::string& appKey, int reportPolicy,
                                const std::optional<std::string>& channelId);
    static void startWithAppkey(const std::string& appKey);
    static void setDelegate(std::weak_ptr<UsageStatsDelegate> delegate);
    static void setDelegate(std::weak_ptr<UsageStatsDelegate> delegate, int reportPolicy);
    static void setReportPolicy(int reportPolicy);
    static int reportPolicy(); // the job policy
    static void setCrashReportEnabled(bool enabled);
    static bool crashReportEnabled();
    static void setLogEnabled(bool enabled);
    static void setLogSendInterval(double seconds);
    static double logSendInterval();
    static void setAppVersion(const std::string& version);
    static std::string appVersion();
    static void setWrapperType(const std::string& type);
    static void setWrapperVersion(const std::string& version);
    static void setWrapperType(const std::string& type, const std::string& version);

    // ---- sessions ----
    static void startSession(const core::Notification* notification = nullptr);
    static void stopSession(const core::Notification* notification = nullptr);
    static std::string sessionID();
    static std::string getAgentVersion();

    // ---- events ----
    static void event(const std::string& eventId);
    static void event(const std::string& eventId, const std::string& label);
    static void eventAcc(const std::string& eventId, int acc);
    static void event(const std::string& eventId, const std::string& label, int acc);
    static void eventDurations(const std::string& eventId, int durations);
    static void eventDurations(const std::string& eventId, const std::string& label, int durations);
    static void beginEvent(const std::string& eventId);
    static void endEvent(const std::string& eventId);
    static void beginEvent(const std::string& eventId, const std::optional<std::string>& label);
    static void endEvent(const std::string& eventId, const std::optional<std::string>& label);
    static void eventAttributes(const std::string& eventId, const core::Value& attributes);
    static void eventAttributes(const std::string& eventId, const core::Value& attributes, int durations);
    static void beginEvent(const std::string& eventId, const std::string& primaryKey,
                           const core::Value& attributes);
    static void endEventPrimaryKey(const std::string& eventId, const std::string& primaryKey);
    static bool validEventID(const std::optional<std::string>& eventId);

    // ---- page views and place ----
    static void beginLogPageView(const std::string& page);
    static void endLogPageView(const std::string& page);
    static void logPageView(const std::string& page, int seconds);
    static void setLatitude(double latitude, double longitude);
    static void setLocation(std::optional<std::pair<double, double>> coordinate);

    // ---- the send decision ----
    static bool shouldCommitJob(int kind);
    static void preparePerformJob(int kind);
    static bool hasUsageStatsJobRunning();
    static void setUsageStatsJobRunning(bool running);

    // ---- online configuration and update check ----
    static void updateOnlineConfig();
    static core::Value getConfigParams();
    static std::optional<std::string> getConfigParams(const std::string& key);
    static void checkUpdate();
    static void checkUpdate(const std::string& title, const std::string& cancelButtonTitle,
                            const std::string& otherButtonTitle);
    // The selector form: `selector` gets the reply on the main thread while
    // `delegate` lives.
    static void checkUpdateWithDelegate(std::weak_ptr<UsageStatsDelegate> delegate,
                                        std::function<void(const core::Value&)> selector);

    // ---- crash capture ----
    static void installUncaughtExceptionHandler();
    static void saveCrashInfo(const core::Notification& notification);
    // A crash note a signal left: becomes an error record of this run (when
    // the version is the same) and is removed.
    static void recoverSignalNote();

    // ---- the shared instance ----
    static std::shared_ptr<UsageStats> sharedInstance();
    std::string appKeyValue() const;
    std::string channelIdValue() const;
    int gender() const;
    int age() const;
    std::string user_id() const;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // A fresh process's state (tests, the launcher's relaunch); work queued
    // before finishes on the old objects and changes nothing.
    static void resetForTesting();
    // Whether launch handling, configuration, update checks, saves or uploads
    // are queued or running.
    static bool busy();

    UsageStats() = default; // through sharedInstance()

private:
    static void markAppLaunchedTime();
    static void markTerminatedTime();
    static void eventJob(const std::string& eventId, const std::optional<std::string>& label, int acc,
                         int du);
    static void addObserverForSession();
    static void ensureFirstLaunch();
    static void ekvPerformJob();
    static void updateOnlineConfigNow();
    static bool getOnlineConfigParams(const std::string& url);
    static void checkAppUpdateResult();
    static bool checkAppUpdate(const std::string& url);
    static void appUpdateWithAlert(const core::Value& reply);
    // Waits (one second at most by the app's clock) for queued saves and uploads.
    static void waitForPendingWork();
};

} // namespace lirvo
