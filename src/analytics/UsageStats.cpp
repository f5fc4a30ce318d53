#include "analytics/UsageStats.h"

#include "analytics/USTEkv.h"
#include "analytics/USTError.h"
#include "analytics/USTEvent.h"
#include "analytics/USTImageInfo.h"
#include "analytics/USTLaunch.h"
#include "analytics/USTTerminate.h"
#include "analytics/USTUtil.h"
#include "analytics/USTWorker.h"
#include "analytics/UncaughtExceptionHandler.h"
#include "analytics/UsageStatsInternal.h"
#include "analytics/UsageStatsState.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/Text.h"
#include "core/Timer.h"
#include "core/UserDefaults.h"
#include "core/ValueText.h"
#include "device/LoadedImages.h"
#include "ui/Application.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace lirvo {

namespace {

constexpr const char* kAgentVersion = "2.2.0.SharedUDID";
constexpr double kEnsureFirstLaunchSeconds = 1.0;
constexpr double kInstallDelaySeconds = 0.01;
constexpr int kExitDurationLimit = 7200;
constexpr int kLongExitDuration = 60;
constexpr auto kPendingWorkRealLimit = std::chrono::seconds(1);

// The facade's process-wide state beyond what records and the header read
// (`UsageStatsState`).
struct Facade {
    std::mutex lock; // guards everything below
    std::shared_ptr<UsageStats> instance{std::make_shared<UsageStats>()};
    bool crashReport{true};
    double interval{10.0};
    int givenPolicy{0};
    bool launched{false};
    bool sessionStarted{false};
    bool observersInstalled{false};
    double latitude{0};
    double longitude{0};
    std::int64_t fixTime{0};
    core::Value pageViews{core::Value::array()};
    std::map<std::string, double> pageViewStarts;
    std::string updateTitle;
    std::string updateCancel;
    std::string updateOK;
    std::optional<std::string> updateURL;
    std::function<void(const core::Value&)> updateSelector;
    std::weak_ptr<UsageStatsDelegate> delegate;
    bool delegateHas[6]{};
    std::vector<std::shared_ptr<core::NotificationObserver>> sessionObservers;
    std::shared_ptr<core::NotificationObserver> crashObserver;
    std::shared_ptr<core::Timer> ensureTimer;
    std::shared_ptr<core::Timer> installTimer;

    Facade() {
        // The bundle carries no translations of these: the built-in texts.
        updateTitle = "有可用的新版本";
        updateCancel = "忽略此版本";
        updateOK = "访问 Store";
    }
    // What it scheduled goes with it, as its observers do: a reset facade's
    // first-launch check or handler install never runs into the next one.
    ~Facade() {
        for (const auto& timer : {ensureTimer, installTimer})
            if (timer)
                timer->invalidate();
    }
};

enum DelegateFlag { kHasAppKey, kHasChannelId, kHasGender, kHasUserId, kHasAge, kHasAppUpdate };
const char* const kDelegateSelectors[] = {"appKey", "channelId", "gender", "user_id", "age", "appUpdate:"};

std::mutex& facadeLock() {
    static auto* lock = new std::mutex; // never destroyed: queues may ask late
    return *lock;
}

std::shared_ptr<Facade>& facadeSlot() {
    static auto* slot = new std::shared_ptr<Facade>(std::make_shared<Facade>());
    return *slot;
}

std::shared_ptr<Facade> facade() {
    std::lock_guard guard(facadeLock());
    return facadeSlot();
}

std::shared_ptr<UsageStatsState> state() {
    return UsageStatsState::shared();
}

std::shared_ptr<UsageStatsInternal> internal() {
    return UsageStatsInternal::sharedInternal();
}

double nowSeconds() {
    return core::Clock::now().timeIntervalSince1970();
}

std::string describe(const core::Value& value) {
    return value.isString() ? value.asString() : value.description();
}

bool nonBlank(const std::string& text) {
    return !core::text::trimWhitespaceAndNewlines(text).empty();
}

std::shared_ptr<UsageStatsDelegate> delegateIf(DelegateFlag flag) {
    auto f = facade();
    std::lock_guard guard(f->lock);
    if (!f->delegateHas[flag])
        return nullptr;
    return f->delegate.lock();
}

std::optional<std::string> postForm(const std::string& url, const core::Value& dictionary, const char* what,
                                    std::string* jsonText) {
    std::optional<std::string> json = USTUtil::JSONFragment(dictionary);
    if (!json)
        return std::nullopt;
    *jsonText = *json;
    UsageStatsLog(std::string("(Request  ") + what + ") content=" + *json);
    const std::string body = "content=" + USTUtil::urlEncode(*json);
    std::optional<core::Error> error;
    std::optional<std::string> reply =
        USTWorker::post(url, {{"Content-Type", "application/x-www-form-urlencoded"}},
                        core::Bytes(body.begin(), body.end()), &error);
    if (!reply && error)
        UsageStatsLog(std::string(std::strcmp(what, "OnlineConfig") == 0 ? "(Error   " : "(Error    ") +
                      what + ") " + error->message);
    return reply;
}

bool isWebAddress(const std::string& url) {
    std::string lowered = url;
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered.rfind("http://", 0) == 0 || lowered.rfind("https://", 0) == 0;
}

} // namespace

const void* UsageStats::notificationSender() {
    static const char sender = 0;
    return &sender;
}

std::shared_ptr<UsageStats> UsageStats::sharedInstance() {
    auto f = facade();
    std::lock_guard guard(f->lock);
    return f->instance;
}

// ===================================================================
// Start-up
// ===================================================================

void UsageStats::startWithAppkey(const std::string& appKey, int reportPolicy,
                                 const std::optional<std::string>& channelId) {
    UsageStatsLog("analytics agent version " + getAgentVersion() + " and app version " +
                  USTUtil::appVersionString());
    auto s = state();
    if (!appKey.empty()) {
        s->setAppKey(appKey);
        s->setCurrentSessionId(USTUtil::sessionId());
    }
    if (channelId && !channelId->empty())
        s->setChannelId(*channelId);
    auto& defaults = core::UserDefaults::standard();
    if (!defaults.object(kReportPolicyKey).isNull())
        reportPolicy = static_cast<int>(defaults.integerForKey(kReportPolicyKey));
    setReportPolicy(reportPolicy);
    addObserverForSession();
    auto f = facade();
    auto timer =
        core::Timer::createSingleShot(kEnsureFirstLaunchSeconds, [](core::Timer&) { ensureFirstLaunch(); });
    {
        std::lock_guard guard(f->lock);
        f->ensureTimer = timer;
    }
    core::RunLoop::main().addTimer(timer, core::RunLoop::kDefaultMode);
}

void UsageStats::startWithAppkey(const std::string& appKey) {
    startWithAppkey(appKey, 1, std::nullopt);
}

void UsageStats::ensureFirstLaunch() {
    auto f = facade();
    bool started;
    {
        std::lock_guard guard(f->lock);
        started = f->sessionStarted;
    }
    if (!started)
        startSession();
}

void UsageStats::setDelegate(std::weak_ptr<UsageStatsDelegate> delegate) {
    setDelegate(std::move(delegate), 1);
}

void UsageStats::setDelegate(std::weak_ptr<UsageStatsDelegate> delegate, int reportPolicy) {
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        f->delegate = delegate;
    }
    setReportPolicy(reportPolicy);
    auto alive = delegate.lock();
    {
        std::lock_guard guard(f->lock);
        for (int i = 0; i < 6; ++i)
            f->delegateHas[i] = alive && alive->respondsTo(kDelegateSelectors[i]);
    }
    addObserverForSession();
}

void UsageStats::setReportPolicy(int reportPolicy) {
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        f->givenPolicy = reportPolicy;
    }
    int jobPolicy = 1;
    if (reportPolicy == 4)
        jobPolicy = 3;
    else if (reportPolicy == 6)
        jobPolicy = 6;
    else if (reportPolicy == 7)
        jobPolicy = std::atof(USTUtil::osVersionString().c_str()) >= 4.0 ? 2 : 1;
    state()->setJobPolicy(jobPolicy);
}

int UsageStats::reportPolicy() {
    return state()->jobPolicy();
}

void UsageStats::setCrashReportEnabled(bool enabled) {
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        f->crashReport = enabled;
    }
    if (!enabled)
        return; // installed handlers stay
    auto timer = core::Timer::createSingleShot(kInstallDelaySeconds,
                                               [](core::Timer&) { installUncaughtExceptionHandler(); });
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        kCrashCatchNotification, nullptr, [](const core::Notification& n) { saveCrashInfo(n); });
    {
        std::lock_guard guard(f->lock);
        f->installTimer = timer;
        f->crashObserver = observer;
    }
    core::RunLoop::main().addTimer(timer, core::RunLoop::kDefaultMode);
}

bool UsageStats::crashReportEnabled() {
    auto f = facade();
    std::lock_guard guard(f->lock);
    return f->crashReport;
}

void UsageStats::setLogEnabled(bool enabled) {
    state()->setLogEnabled(enabled);
}

void UsageStats::setLogSendInterval(double seconds) {
    if (!(seconds >= kMinInterval && seconds <= kMaxInterval))
        seconds = kMinInterval;
    auto f = facade();
    std::lock_guard guard(f->lock);
    f->interval = seconds;
}

double UsageStats::logSendInterval() {
    auto f = facade();
    std::lock_guard guard(f->lock);
    return f->interval;
}

void UsageStats::setAppVersion(const std::string& version) {
    if (!version.empty())
        state()->setAppVersion(version);
}

std::string UsageStats::appVersion() {
    return USTUtil::appVersionString();
}

void UsageStats::setWrapperType(const std::string& type) {
    if (!type.empty())
        state()->setWrapperType(type);
}

void UsageStats::setWrapperVersion(const std::string& version) {
    if (!version.empty())
        state()->setWrapperVersion(version);
}

void UsageStats::setWrapperType(const std::string& type, const std::string& version) {
    setWrapperType(type);
    setWrapperVersion(version);
}

void UsageStats::addObserverForSession() {
    auto f = facade();
    bool crashReport;
    {
        std::lock_guard guard(f->lock);
        if (f->observersInstalled)
            return;
        f->observersInstalled = true;
        crashReport = f->crashReport;
    }
    // The application object of this run is replaced by a test's reset, so
    // the observers take the notifications of any sender.
    auto& center = core::NotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<core::NotificationObserver>> observers;
    observers.push_back(center.addObserver(ui::Application::kDidBecomeActiveNotification, nullptr,
                                           [](const core::Notification& n) { startSession(&n); }));
    observers.push_back(center.addObserver(ui::Application::kWillResignActiveNotification, nullptr,
                                           [](const core::Notification& n) { stopSession(&n); }));
    observers.push_back(center.addObserver(ui::Application::kWillTerminateNotification, nullptr,
                                           [](const core::Notification& n) { stopSession(&n); }));
    {
        std::lock_guard guard(f->lock);
        f->sessionObservers = std::move(observers);
    }
    setCrashReportEnabled(crashReport);
}

// ===================================================================
// Sessions
// ===================================================================

std::string UsageStats::sessionID() {
    return state()->sessionID();
}

std::string UsageStats::getAgentVersion() {
    return kAgentVersion;
}

void UsageStats::startSession(const core::Notification* /*notification*/) {
    state()->sessionID();
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        f->sessionStarted = true;
    }
    UsageStatsInternal::creatQueue().addOperationWithBlock([f] {
        if (facade() != f)
            return; // a fresh start took over
        markAppLaunchedTime();
    });
}

void UsageStats::markAppLaunchedTime() {
    auto records = internal();
    auto s = state();
    if (s->jobPolicy() == UsageStatsInternal::kSendOnExitPolicy)
        records->clearInstanceData();
    // The save queued by the last exit writes the job file (and clears what it
    // wrote from memory) before this launch reads it back: read first, that
    // exit's records would be cleared from memory after the file was taken,
    // and lost.
    UsageStatsInternal::waitForSaves();
    UsageStatsInternal::loadJobFromFileAndInstance();
    records->setLastLaunchTime(nowSeconds());
    records->setLastSessionId(s->currentSessionId());
    USTLaunch launch;
    launch.setSession_id(s->sessionID());
    records->addLaunch(launch.attributes());
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        f->launched = true;
    }
    preparePerformJob(kLaunchJob);
}

void UsageStats::stopSession(const core::Notification* /*notification*/) {
    markTerminatedTime();
}

void UsageStats::markTerminatedTime() {
    auto f = facade();
    auto records = internal();
    auto s = state();
    USTTerminate exit;
    {
        std::lock_guard guard(f->lock);
        f->updateURL.reset();
        exit.setPageViews(f->pageViews);
        f->pageViews = core::Value::array();
    }
    double duration = std::trunc(nowSeconds() - records->lastLaunchTime());
    if (duration > kExitDurationLimit)
        duration = kLongExitDuration;
    exit.setDuration(duration);
    const std::string sessionId = s->sessionID();
    exit.setSession_id(sessionId);
    {
        std::lock_guard guard(f->lock);
        if (f->latitude != 0 && f->longitude != 0) {
            exit.setLatitude(f->latitude);
            exit.setLongitude(f->longitude);
            exit.setGps_time(f->fixTime);
            f->latitude = f->longitude = 0;
            f->fixTime = 0;
        }
    }
    records->addTerminate(exit.attributes());
    records->endEkvSession(sessionId);
    if (s->jobPolicy() != UsageStatsInternal::kSendOnExitPolicy) {
        if (!s->crashed())
            preparePerformJob(kExitJob);
        UsageStatsInternal::saveJobAndClean(true);
    } else {
        UsageStatsInternal::saveJobAndClean(false);
        if (!s->crashed())
            preparePerformJob(kExitJob);
        waitForPendingWork();
    }
    s->setCurrentSessionId(std::nullopt);
}

void UsageStats::waitForPendingWork() {
    const core::Date until = core::Clock::now().addingTimeInterval(1.0);
    const auto realLimit = std::chrono::steady_clock::now() + kPendingWorkRealLimit;
    while ((UsageStatsInternal::savesPending() || UsageStatsInternal::sendQueue().operationCount() > 0) &&
           core::Clock::now() < until && std::chrono::steady_clock::now() < realLimit) {
        if (core::RunLoop::isMainThread())
            core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode, std::chrono::milliseconds(2));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// ===================================================================
// Events
// ===================================================================

bool UsageStats::validEventID(const std::optional<std::string>& eventId) {
    if (eventId && nonBlank(*eventId) && eventId->size() <= static_cast<std::size_t>(kMaxEventIdBytes))
        return true;
    core::Log::line("(Warning) UsageStats event_id (" + eventId.value_or("(null)") + ") max bytes length > " +
                    std::to_string(kMaxEventIdBytes));
    return false;
}

void UsageStats::eventJob(const std::string& eventId, const std::optional<std::string>& label, int acc,
                          int du) {
    if (!validEventID(eventId))
        return;
    USTEvent event;
    event.setEvent_id(eventId);
    event.setLabel(label);
    event.setAcc(acc);
    event.setDu(du);
    event.setSession_id(state()->currentSessionId());
    internal()->addEvent(event.attributes());
    if (!hasUsageStatsJobRunning())
        preparePerformJob(kEventJob);
}

void UsageStats::event(const std::string& eventId) {
    eventJob(eventId, eventId, 1, 0);
}

void UsageStats::event(const std::string& eventId, const std::string& label) {
    eventJob(eventId, label, 1, 0);
}

void UsageStats::eventAcc(const std::string& eventId, int acc) {
    eventJob(eventId, std::string(), acc, 0);
}

void UsageStats::event(const std::string& eventId, const std::string& label, int acc) {
    eventJob(eventId, label, acc, 0);
}

void UsageStats::eventDurations(const std::string& eventId, int durations) {
    eventJob(eventId, eventId, 1, durations);
}

void UsageStats::eventDurations(const std::string& eventId, const std::string& label, int durations) {
    eventJob(eventId, label, 1, durations);
}

void UsageStats::beginEvent(const std::string& eventId) {
    beginEvent(eventId, std::optional<std::string>(eventId));
}

void UsageStats::endEvent(const std::string& eventId) {
    endEvent(eventId, std::optional<std::string>(eventId));
}

void UsageStats::beginEvent(const std::string& eventId, const std::optional<std::string>& label) {
    if (!validEventID(eventId))
        return;
    auto event = std::make_shared<USTEvent>();
    event->setEvent_id(eventId);
    event->setLabel(label && !label->empty() ? *label : eventId);
    event->setAcc(0);
    event->setSession_id(state()->currentSessionId());
    internal()->beginTimedEvent(eventId + label.value_or("(null)"), std::move(event));
}

void UsageStats::endEvent(const std::string& eventId, const std::optional<std::string>& label) {
    if (!validEventID(eventId))
        return;
    std::shared_ptr<USTEvent> event = internal()->takeTimedEvent(eventId + label.value_or("(null)"));
    if (!event)
        return;
    event->updateDu();
    if (event->du() < kMaxTimedMilliseconds) {
        internal()->addEvent(event->attributes());
        if (!hasUsageStatsJobRunning())
            preparePerformJob(kEventJob);
    }
}

void UsageStats::eventAttributes(const std::string& eventId, const core::Value& attributes) {
    eventAttributes(eventId, attributes, 0);
}

void UsageStats::eventAttributes(const std::string& eventId, const core::Value& attributes, int durations) {
    if (!validEventID(eventId) || !attributes.isDictionary() || attributes.empty())
        return;
    USTEkv record(eventId, "", attributes.mutableCopy());
    if (durations >= 1)
        record.setDu(durations);
    internal()->addEkvRecord(sessionID(), record.attributes());
    ekvPerformJob();
}

void UsageStats::beginEvent(const std::string& eventId, const std::string& primaryKey,
                            const core::Value& attributes) {
    if (!validEventID(eventId) || primaryKey.empty() || !attributes.isDictionary() || attributes.empty())
        return;
    internal()->beginTimedEkv(eventId + primaryKey,
                              std::make_shared<USTEkv>(eventId, primaryKey, attributes.mutableCopy()));
}

void UsageStats::endEventPrimaryKey(const std::string& eventId, const std::string& primaryKey) {
    if (!validEventID(eventId) || primaryKey.empty())
        return;
    std::shared_ptr<USTEkv> record = internal()->takeTimedEkv(eventId + primaryKey);
    if (!record)
        return;
    record->updateDu();
    if (record->du() < kMaxTimedMilliseconds)
        internal()->addEkvRecord(sessionID(), record->attributes());
    ekvPerformJob();
}

void UsageStats::ekvPerformJob() {
    if (!hasUsageStatsJobRunning())
        preparePerformJob(kEventJob);
}

// ===================================================================
// Page views and place
// ===================================================================

void UsageStats::beginLogPageView(const std::string& page) {
    if (page.empty())
        return;
    auto f = facade();
    std::lock_guard guard(f->lock);
    f->pageViewStarts[page] = nowSeconds();
}

void UsageStats::endLogPageView(const std::string& page) {
    auto f = facade();
    int seconds;
    {
        std::lock_guard guard(f->lock);
        auto found = f->pageViewStarts.find(page);
        if (found == f->pageViewStarts.end())
            return;
        seconds = static_cast<int>(std::trunc(nowSeconds()) - std::trunc(found->second));
        f->pageViewStarts.erase(found);
    }
    logPageView(page, seconds);
}

void UsageStats::logPageView(const std::string& page, int seconds) {
    UsageStatsLog("(logPageView) " + page + " " + std::to_string(seconds) + " seconds");
    if (seconds < 1)
        return;
    auto f = facade();
    std::lock_guard guard(f->lock);
    f->pageViews.append(
        core::Value::array({core::Value(page), core::Value(static_cast<std::int64_t>(seconds))}));
}

void UsageStats::setLatitude(double latitude, double longitude) {
    if (latitude == 0 || longitude == 0) {
        UsageStatsLog("Latitude or longitude may be wrong.");
        return;
    }
    auto f = facade();
    std::lock_guard guard(f->lock);
    f->latitude = latitude;
    f->longitude = longitude;
    f->fixTime = static_cast<std::int64_t>(nowSeconds() * 1000);
}

void UsageStats::setLocation(std::optional<std::pair<double, double>> coordinate) {
    setLatitude(coordinate ? coordinate->first : 0, coordinate ? coordinate->second : 0);
}

// ===================================================================
// The send decision
// ===================================================================

bool UsageStats::shouldCommitJob(int kind) {
    auto f = facade();
    bool launched;
    {
        std::lock_guard guard(f->lock);
        launched = f->launched;
    }
    if (USTUtil::accessString().empty() || !launched)
        return false;
    auto& defaults = core::UserDefaults::standard();
    if (!defaults.object(kReportIntervalKey).isNull()) {
        std::lock_guard guard(f->lock);
        f->interval = static_cast<double>(defaults.integerForKey(kReportIntervalKey));
    }
    const int policy = state()->jobPolicy();
    if (policy == 6) {
        const core::Value last = defaults.object(UsageStatsInternal::kLastPostIntervalKey);
        if (last.isNull())
            return true;
        std::lock_guard guard(f->lock);
        return nowSeconds() - last.doubleValue() > f->interval;
    }
    switch (kind) {
    case kLaunchJob:
        if (policy == 1)
            return true;
        if (policy == 3) {
            const core::Value last = defaults.object(UsageStatsInternal::kLastPostDateKey);
            return last.isNull() || describe(last) != USTUtil::dateString();
        }
        return false;
    case kExitJob:
        return policy == 2;
    default:
        return false;
    }
}

void UsageStats::preparePerformJob(int kind) {
    auto s = state();
    if (!s->tryBeginJob())
        return; // one job at a time
    if (!shouldCommitJob(kind)) {
        s->setJobRunning(false);
        return;
    }
    internal()->beginPerformJob();
}

bool UsageStats::hasUsageStatsJobRunning() {
    return state()->jobRunning();
}

void UsageStats::setUsageStatsJobRunning(bool running) {
    state()->setJobRunning(running);
}

// ===================================================================
// Online configuration and update check
// ===================================================================

void UsageStats::updateOnlineConfig() {
    auto f = facade();
    UsageStatsInternal::creatQueue().addOperationWithBlock([f] {
        if (facade() == f)
            updateOnlineConfigNow();
    });
}

void UsageStats::updateOnlineConfigNow() {
    if (!getOnlineConfigParams(
            USTWorker::urlFor(kConfigHostKey, "oc.usagestats.example", "/check_config_update")))
        getOnlineConfigParams(
            USTWorker::urlFor(kConfigSecondHostKey, "oc2.usagestats.example", "/check_config_update"));
    auto f = facade();
    core::RunLoop::main().perform([f] {
        if (facade() != f)
            return;
        core::NotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification,
                                                       notificationSender(), getConfigParams());
    });
}

bool UsageStats::getOnlineConfigParams(const std::string& url) {
    auto f = facade();
    auto shared = sharedInstance();
    core::Value request = core::Value::dictionary({
        {"package", core::Value(USTUtil::appPackageNameString())},
        {"sdk_version", core::Value(USTUtil::sdkVersionString())},
        {"appkey", core::Value(shared->appKeyValue())},
        {"sdk_type", core::Value(USTUtil::sdkTypeString())},
        {"type", core::Value("online_config")},
        {"channel", core::Value(shared->channelIdValue())},
        {"time", core::Value(USTUtil::timeString())},
    });
    for (const char* key : {kReportPolicyKey, kLastConfigTimeKey}) {
        const core::Value stored = core::UserDefaults::standard().object(key);
        if (!stored.isNull())
            request.set(key, core::Value(describe(stored)));
    }
    std::string jsonText;
    std::optional<std::string> reply = postForm(url, request, "OnlineConfig", &jsonText);
    if (!reply)
        return false;
    if (facade() != f)
        return true; // a fresh start took over
    // Taken after the wait: the defaults object may have been replaced meanwhile (a fresh start in tests).
    auto& defaults = core::UserDefaults::standard();
    std::optional<core::Value> parsed = USTUtil::JSONValue(*reply);
    UsageStatsLog("(Response OnlineConfig) " + (parsed ? parsed->description() : std::string("(null)")));
    if (!parsed || !parsed->isDictionary())
        return true;
    const core::Value& answer = *parsed;
    if (answer.contains("report_policy")) {
        const int policy = static_cast<int>(answer["report_policy"].intValue());
        defaults.setInteger(kReportPolicyKey, policy);
        defaults.synchronize();
        setReportPolicy(policy);
    }
    if (answer.contains("report_interval")) {
        std::int64_t interval = answer["report_interval"].intValue();
        if (interval < kMinInterval || interval > kMaxInterval)
            interval = static_cast<std::int64_t>(kMinInterval);
        defaults.setInteger(kReportIntervalKey, interval);
        defaults.synchronize();
        setLogSendInterval(static_cast<double>(interval));
    }
    if (answer["config_update"].isString() && answer["config_update"].asString() == "Yes") {
        if (answer.contains(kLastConfigTimeKey))
            defaults.setObject(kLastConfigTimeKey, answer[kLastConfigTimeKey]);
        else
            defaults.removeObject(kLastConfigTimeKey);
        if (answer.contains(kOnlineParamsKey))
            defaults.setObject(kOnlineParamsKey, answer[kOnlineParamsKey]);
    }
    defaults.synchronize();
    return true;
}

core::Value UsageStats::getConfigParams() {
    core::Value params = core::UserDefaults::standard().object(kOnlineParamsKey);
    if (!params.isNull())
        UsageStatsLog("(online_params) " + params.description());
    return params;
}

std::optional<std::string> UsageStats::getConfigParams(const std::string& key) {
    const core::Value params = getConfigParams();
    if (!params.isDictionary() || !params.contains(key))
        return std::nullopt;
    return describe(params[key]);
}

void UsageStats::checkUpdate() {
    auto f = facade();
    std::string title, cancel, ok;
    {
        std::lock_guard guard(f->lock);
        title = f->updateTitle;
        cancel = f->updateCancel;
        ok = f->updateOK;
    }
    checkUpdate(title, cancel, ok);
}

void UsageStats::checkUpdate(const std::string& title, const std::string& cancelButtonTitle,
                             const std::string& otherButtonTitle) {
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        f->updateTitle = title;
        f->updateCancel = cancelButtonTitle;
        f->updateOK = otherButtonTitle;
    }
    UsageStatsInternal::creatQueue().addOperationWithBlock([f] {
        if (facade() == f)
            checkAppUpdateResult();
    });
}

void UsageStats::checkUpdateWithDelegate(std::weak_ptr<UsageStatsDelegate> delegate,
                                         std::function<void(const core::Value&)> selector) {
    if (!selector)
        core::Log::line(
            "[UsageStats checkUpdate:selector] selector must have one parameter of NSDictionary * !");
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        f->delegate = std::move(delegate);
        f->updateSelector = std::move(selector);
    }
    checkUpdate();
}

void UsageStats::checkAppUpdateResult() {
    if (!checkAppUpdate(USTWorker::urlFor(kUpdateHostKey, "au.usagestats.example", "/api/check_app_update")))
        checkAppUpdate(
            USTWorker::urlFor(kUpdateSecondHostKey, "au2.usagestats.example", "/api/check_app_update"));
}

bool UsageStats::checkAppUpdate(const std::string& url) {
    auto shared = sharedInstance();
    core::Value request = core::Value::dictionary({
        {"package", core::Value(USTUtil::appPackageNameString())},
        {"current_version", core::Value(USTUtil::appVersionString())},
        {"appkey", core::Value(shared->appKeyValue())},
        {"sdk_type", core::Value(USTUtil::sdkTypeString())},
        {"type", core::Value("update")},
        {"time", core::Value(USTUtil::timeString())},
        {"channel", core::Value(shared->channelIdValue())},
    });
    std::string jsonText;
    std::optional<std::string> reply = postForm(url, request, "checkAppUpdate", &jsonText);
    if (!reply)
        return false;
    UsageStatsLog("(Response checkAppUpdate) " + *reply);
    std::optional<core::Value> parsed = USTUtil::JSONValue(*reply);
    core::Value answer = parsed && parsed->isDictionary() ? parsed->mutableCopy() : core::Value::dictionary();
    answer.set("current_version", core::Value(USTUtil::appVersionString()));
    const bool update = answer["update"].isString() && answer["update"].asString() == "YES";
    auto f = facade();
    std::shared_ptr<UsageStatsDelegate> delegate;
    std::function<void(const core::Value&)> selector;
    std::weak_ptr<UsageStatsDelegate> weakDelegate;
    bool hasAppUpdate;
    {
        std::lock_guard guard(f->lock);
        hasAppUpdate = f->delegateHas[kHasAppUpdate];
        weakDelegate = f->delegate;
        selector = f->updateSelector;
    }
    if (hasAppUpdate) {
        if (auto alive = weakDelegate.lock())
            alive->appUpdate(answer);
    } else if (selector) {
        core::RunLoop::main().perform([weakDelegate, selector, answer] {
            if (weakDelegate.lock())
                selector(answer); // a delegate that is gone is not called
        });
    } else if (update) {
        core::RunLoop::main().perform([f, answer] {
            if (facade() == f)
                appUpdateWithAlert(answer);
        });
    }
    return true;
}

void UsageStats::appUpdateWithAlert(const core::Value& reply) {
    auto f = facade();
    std::string title, cancel, ok;
    {
        std::lock_guard guard(f->lock);
        f->updateURL = describe(reply["path"]);
        title = f->updateTitle;
        cancel = f->updateCancel;
        ok = f->updateOK;
    }
    const std::string version = core::textOrEmpty(reply["version"]);
    const std::string log = core::textOrEmpty(reply["update_log"]);
    auto alert = ui::AlertView::create(title + version, log, sharedInstance(), cancel, {ok});
    alert->show();
}

void UsageStats::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex) {
    if (buttonIndex != 1)
        return;
    auto f = facade();
    std::optional<std::string> url;
    {
        std::lock_guard guard(f->lock);
        url = f->updateURL;
    }
    if (!url)
        return;
    if (!isWebAddress(*url)) {
        core::Log::line("UsageStats: the update address is not a web address and is not opened: " + *url);
        return;
    }
    ui::Application::shared().openURL(*url);
}

// ===================================================================
// The shared instance
// ===================================================================

std::string UsageStats::appKeyValue() const {
    const std::string stored = state()->appKey();
    if (!stored.empty())
        return stored;
    if (auto delegate = delegateIf(kHasAppKey)) {
        const core::Value value = delegate->appKey();
        if (!value.isNull())
            return describe(value);
    }
    return "";
}

std::string UsageStats::channelIdValue() const {
    // The stored channel, unless none was given ("App Store" then).
    const std::string stored = state()->channelId();
    if (stored != UsageStatsState::kDefaultChannel)
        return stored;
    if (auto delegate = delegateIf(kHasChannelId)) {
        const core::Value value = delegate->channelId(); // asked once
        const std::string text = describe(value);
        if (!value.isNull() && !text.empty())
            return text;
    }
    return UsageStatsState::kDefaultChannel;
}

int UsageStats::gender() const {
    if (auto delegate = delegateIf(kHasGender)) {
        const int value = delegate->gender();
        if (value >= 0 && value <= 2)
            return value;
    }
    return 0;
}

int UsageStats::age() const {
    if (auto delegate = delegateIf(kHasAge)) {
        const int value = delegate->age();
        if (value >= 1 && value <= 200)
            return value;
    }
    return 0;
}

std::string UsageStats::user_id() const {
    if (auto delegate = delegateIf(kHasUserId)) {
        const core::Value value = delegate->user_id();
        if (!value.isNull())
            return describe(value);
    }
    return "";
}

// ===================================================================
// Tests and the launcher
// ===================================================================

void UsageStats::resetForTesting() {
    UncaughtExceptionHandler::uninstall();
    std::shared_ptr<Facade> old; // let go after the lock, with its timers
    {
        std::lock_guard guard(facadeLock());
        old = std::exchange(facadeSlot(), std::make_shared<Facade>());
    }
    UsageStatsState::resetSharedForTesting();
    UsageStatsInternal::resetSharedForTesting();
}

bool UsageStats::busy() {
    return UsageStatsInternal::creatQueue().operationCount() > 0 ||
           UsageStatsInternal::sendQueue().operationCount() > 0 || UsageStatsInternal::savesPending();
}

// ===================================================================
// Crash capture
// ===================================================================

void UsageStats::installUncaughtExceptionHandler() {
    UncaughtExceptionHandler::install();
    device::LoadedImages::addImageCallback([](const device::LoadedImage& image) {
        if (image.path.empty()) {
            UsageStatsLog("dladdr(" + std::to_string(image.address) + ", ...) failed");
            return;
        }
        if (!USTImageInfo::qualifies(image.path))
            return;
        if (std::optional<core::Value> info = USTImageInfo::read(image.header, image.address, image.path))
            internal()->updateErrorSupportInfo(*info); // the last one seen wins
    });
    recoverSignalNote();
}

void UsageStats::saveCrashInfo(const core::Notification& notification) {
    auto& defaults = core::UserDefaults::standard();
    defaults.setString(UsageStatsInternal::kAppVersionDefaultsKey, USTUtil::appVersionString());
    defaults.synchronize();
    const core::Value& failure = notification.userInfo;
    std::string stack = failure["callStackSymbols"].description();
    const core::Value addresses = failure[UncaughtExceptionHandler::kAddressesKey];
    const std::string text = describe(failure["reason"]) + "\n" + describe(addresses) + "\n" + stack;
    UsageStatsInternal::error(text);
    waitForPendingWork();
}

void UsageStats::recoverSignalNote() {
    const std::string path = UncaughtExceptionHandler::signalNotePath();
    if (!core::FileSystem::exists(path))
        return;
    std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    core::FileSystem::removeItem(path);
    if (!bytes)
        return;
    const std::string note(bytes->begin(), bytes->end());
    const std::size_t lineEnd = note.find('\n');
    if (lineEnd == std::string::npos)
        return;
    const std::string version = note.substr(0, lineEnd);
    std::string name = note.substr(lineEnd + 1);
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    if (version != USTUtil::appVersionString())
        return; // another version's crash is not sent
    std::optional<std::string> context =
        internal()->errorContext("Application received signal " + name + "\n(null)\n(null)");
    if (!context) {
        UsageStatsLog("Read binary image info failed!");
        return;
    }
    internal()->addError(USTError(*context).attributes());
}

} // namespace lirvo
