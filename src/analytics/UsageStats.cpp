// The analytics facade: making, start-up, sessions, the send decision, what the shared instance
// answers, and the resets of tests and the launcher. Events and page views, the online
// configuration and update check, and the crash capture lie in files of their own
// (UsageStatsEvents, UsageStatsOnlineConfig, UsageStatsCrashCapture); UsageStatsFacade.h holds
// the state they share.

#include "analytics/UsageStats.h"

#include "analytics/USTLaunch.h"
#include "analytics/USTTerminate.h"
#include "analytics/USTUtil.h"
#include "analytics/UncaughtExceptionHandler.h"
#include "analytics/UsageStatsFacade.h"
#include "analytics/UsageStatsInternal.h"
#include "analytics/UsageStatsState.h"
#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/Timer.h"
#include "core/UserDefaults.h"
#include "ui/Application.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace lirvo {

using namespace usagestats_facade;

namespace {

// The same text as USTUtil::kSdkVersion, which goes out with each upload; a version change has to
// touch both.
constexpr const char* kAgentVersion = "2.2.0.SharedUDID";
constexpr double kEnsureFirstLaunchSeconds = 1.0;
constexpr double kInstallDelaySeconds = 0.01;
constexpr int kExitDurationLimit = 7200;
constexpr int kLongExitDuration = 60;
constexpr auto kPendingWorkRealLimit = std::chrono::seconds(1);

} // namespace

// Only the address matters: a static object gives the notifications a sender that stays the same
// for the whole run.
const void* UsageStats::notificationSender() {
    static const char sender = 0;
    return &sender;
}

// Hands out a shared copy taken under the lock, so the instance outlives a reset that replaces the
// facade meanwhile.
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
    // An empty key leaves the stored key and the current session id as they were.
    if (!appKey.empty()) {
        s->setAppKey(appKey);
        s->setCurrentSessionId(USTUtil::sessionId());
    }
    if (channelId && !channelId->empty())
        s->setChannelId(*channelId);
    auto& defaults = core::UserDefaults::standard();
    // A policy stored in the user defaults beats the one the caller passes.
    if (!defaults.object(kReportPolicyKey).isNull())
        reportPolicy = static_cast<int>(defaults.integerForKey(kReportPolicyKey));
    setReportPolicy(reportPolicy);
    addObserverForSession();
    auto f = facade();
    // The timer is the second way into a session. Normally the become-active notification starts
    // it; if none has done so within a second, ensureFirstLaunch does.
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
        // The delegate is asked once what it implements, and delegateHas keeps the answers in the
        // order of kDelegateSelectors. A delegate that is already gone answers no to everything. A
        // method it gains later is not noticed until setDelegate is called again.
        std::lock_guard guard(f->lock);
        for (int i = 0; i < 6; ++i)
            f->delegateHas[i] = alive && alive->respondsTo(kDelegateSelectors[i]);
    }
    addObserverForSession();
}

// Keeps the given number and maps it to the policy the send decision works with: 4 becomes 3, 6
// stays 6, 7 becomes 2 from system version 4.0 on, and anything else, 2 and 3 included, becomes 1.
// atof stops at the second dot, so "5.1.1" reads as 5.1 and gives 2, while "3.2" gives 1.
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

// Returns the mapped policy, not the given one: after setReportPolicy(4) this is 3.
int UsageStats::reportPolicy() {
    return state()->jobPolicy();
}

// Switching on does not hook anything before it returns: the install waits for a timer on the main
// run loop, 0.01 seconds away at the earliest.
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
    // Written as a negated range test so that NaN fails it too. A value above the maximum also
    // falls to the minimum, not to the maximum.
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

// An empty text is ignored and the earlier value stays; the wrapper setters below follow the same
// rule.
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

// startWithAppkey and setDelegate both come here. The flag is tested and set under one lock, so
// only the first call registers; a second set of observers would start and stop each session
// twice.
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
    // Applies the crash setting read above, so a choice made before start-up is kept.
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
        // Set at once, not in the queued block, so that the one-second timer finds a session even
        // when the queue is still busy.
        std::lock_guard guard(f->lock);
        f->sessionStarted = true;
    }
    UsageStatsInternal::creatQueue().addOperationWithBlock([f] {
        if (facade() != f)
            return; // a fresh start took over
        markAppLaunchedTime();
    });
}

// Runs on creatQueue, since it may block while saves finish. The order matters: the old job is
// read back first, then the new launch is added to it, and only then is sending considered.
void UsageStats::markAppLaunchedTime() {
    auto records = internal();
    auto s = state();
    // Under this policy the exit calls saveJobAndClean with false, so memory is emptied here,
    // before the job file is read back.
    if (s->jobPolicy() == UsageStatsInternal::kSendOnExitPolicy)
        records->clearInstanceData();
    // The save queued by the last exit writes the job file (and clears what it
    // wrote from memory) before this launch reads it back: read first, that
    // exit's records would be cleared from memory after the file was taken,
    // and lost.
    UsageStatsInternal::waitForSaves();
    UsageStatsInternal::loadJobFromFileAndInstance();
    // markTerminatedTime measures the session's length from this moment.
    records->setLastLaunchTime(nowSeconds());
    records->setLastSessionId(s->currentSessionId());
    USTLaunch launch;
    launch.setSession_id(s->sessionID());
    records->addLaunch(launch.attributes());
    auto f = facade();
    {
        std::lock_guard guard(f->lock);
        // Must be set before preparePerformJob, because shouldCommitJob refuses every job until it
        // is.
        f->launched = true;
    }
    preparePerformJob(kLaunchJob);
}

void UsageStats::stopSession(const core::Notification* /*notification*/) {
    markTerminatedTime();
}

// Closes the session on the calling thread: it gathers the page views, the duration and the last
// location into one exit record, then saves and perhaps sends. The page views are taken and the
// list emptied under one lock, so a view added at the same time lands either in this exit or in
// the next.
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
    // Whole seconds, rounded toward zero: 59.8 counts as 59. A session over the limit is recorded
    // as one minute: 7200.9 becomes 7200 and is kept, 7201 becomes 60.
    double duration = std::trunc(nowSeconds() - records->lastLaunchTime());
    if (duration > kExitDurationLimit)
        duration = kLongExitDuration;
    exit.setDuration(duration);
    // Read once, so that the exit record and endEkvSession name the same session.
    const std::string sessionId = s->sessionID();
    exit.setSession_id(sessionId);
    {
        std::lock_guard guard(f->lock);
        // Zero stands for no fix, so both coordinates must be nonzero. Clearing them afterwards
        // keeps a fix from being reported again with a later exit.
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
    // The two branches differ in order. Other policies decide on sending first and then save with
    // cleaning. Send-on-exit asks for the save first, without cleaning, then sends, and waits
    // because the process may be suspended soon after. After a crash both branches save but send
    // nothing.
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
    // Cleared last, because the records above still need the session's id.
    s->setCurrentSessionId(std::nullopt);
}

void UsageStats::waitForPendingWork() {
    // Two limits of a second each: steady_clock cannot be set back, so the wait ends even when
    // core::Clock stands still or jumps backwards.
    const core::Date until = core::Clock::now().addingTimeInterval(1.0);
    const auto realLimit = std::chrono::steady_clock::now() + kPendingWorkRealLimit;
    while ((UsageStatsInternal::savesPending() || UsageStatsInternal::sendQueue().operationCount() > 0) &&
           core::Clock::now() < until && std::chrono::steady_clock::now() < realLimit) {
        // The main thread keeps running its loop, so work that needs it can finish; sleeping there
        // would hold that work up until the limit.
        if (core::RunLoop::isMainThread())
            core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode, std::chrono::milliseconds(2));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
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
    // Without a network kind, or before the launch is recorded, no job goes out under any policy.
    if (USTUtil::accessString().empty() || !launched)
        return false;
    auto& defaults = core::UserDefaults::standard();
    // A stored interval replaces the one given to setLogSendInterval, and is read afresh at each
    // decision.
    if (!defaults.object(kReportIntervalKey).isNull()) {
        std::lock_guard guard(f->lock);
        f->interval = static_cast<double>(defaults.integerForKey(kReportIntervalKey));
    }
    const int policy = state()->jobPolicy();
    // Policy 6 looks only at the time since the last post, not at the kind of job. The comparison
    // is strict: with an interval of 90, a job after exactly 90 seconds waits and one after 91
    // goes. With no post on record it goes at once.
    if (policy == 6) {
        const core::Value last = defaults.object(UsageStatsInternal::kLastPostIntervalKey);
        if (last.isNull())
            return true;
        std::lock_guard guard(f->lock);
        return nowSeconds() - last.doubleValue() > f->interval;
    }
    // Policy 1 sends at each launch, 3 at a launch when the last post bears another date than
    // today, and 2 at exit.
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
    // tryBeginJob raises the running flag, so each way out must lower it: the refusal below does
    // so itself, and after beginPerformJob it falls to USTWorker::postData.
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
// The shared instance
// ===================================================================

std::string UsageStats::appKeyValue() const {
    // A stored key wins. The delegate is asked only when it declared the method, and describe
    // turns its value into text; a null value gives the empty string.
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
    // A stored channel equal to the default counts as not given, so the delegate can still
    // override an "App Store" that was set explicitly.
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
        // Values outside 0 to 2 are reported as 0, the same as no delegate; 3 and -1 both give 0.
        if (value >= 0 && value <= 2)
            return value;
    }
    return 0;
}

int UsageStats::age() const {
    if (auto delegate = delegateIf(kHasAge)) {
        const int value = delegate->age();
        // Only 1 to 200 is passed on; 0 means the age is not known.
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
    // Comes first, while the state the handlers report to is still in place. The swaps below then
    // give the facade, state and records new identities, by which queued launch work and a running
    // upload notice that they are outdated.
    UncaughtExceptionHandler::uninstall();
    std::shared_ptr<Facade> old; // let go after the lock, with its timers
    {
        std::lock_guard guard(facadeLock());
        old = std::exchange(facadeSlot(), std::make_shared<Facade>());
    }
    UsageStatsState::resetSharedForTesting();
    UsageStatsInternal::resetSharedForTesting();
}

// True while launch work, an upload or a save is outstanding.
bool UsageStats::busy() {
    return UsageStatsInternal::creatQueue().operationCount() > 0 ||
           UsageStatsInternal::sendQueue().operationCount() > 0 || UsageStatsInternal::savesPending();
}

} // namespace lirvo
