/*
 * Collects usage events, ties them to a session and hands them to a store or a sender. The track
 * methods and sessionCheck run on the caller's thread and share one locked session state; report
 * then moves the event to the task queue, where reportNow picks between sending and storing by
 * network and strategy. A session gives way to a new one after a timeout or at the end of the
 * local day, and application notifications keep its activity time current. Configuration belongs
 * before the first getInstance, which queues the start-up work.
 */
#include "connect/MHA.h"

#include "connect/MHAAdditionEvent.h"
#include "connect/MHAConfig.h"
#include "connect/MHACustomEvent.h"
#include "connect/MHADataConfigHolder.h"
#include "connect/MHADispatcher.h"
#include "connect/MHAHelper.h"
#include "connect/MHAReachability.h"
#include "connect/MHASessionEnv.h"
#include "connect/MHAStore.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "core/Settings.h"
#include "core/UserDefaults.h"
#include "ui/Application.h"

#include <cmath>

namespace lirvo {

namespace {

// The engine's process-wide session state. The calling threads touch it;
// the lock keeps a stray call from another thread from tearing it.
struct SessionState {
    // Recursive because the holders nest: endTimed calls sessionCheck, which calls newSession,
    // which calls additionEvent, and each takes this lock. A plain mutex would deadlock.
    std::recursive_mutex lock;
    std::uint32_t sessionId{0};
    std::uint32_t lastActivity{0};
    std::uint32_t dayEnd{0};
    bool additionSent{false};
    std::optional<std::map<std::string, std::uint32_t>> runningEvents; // made by the first begin
};

SessionState& state() {
    static SessionState* const shared = new SessionState();
    return *shared;
}

std::uint32_t nowSeconds() {
    return static_cast<std::uint32_t>(core::Clock::now().timeIntervalSince1970());
}

bool isNilOrEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

// The arguments are part of the key, so an end finds its begin only with the same id and
// arguments. The "[" here and the "{" in timedKeyValueKey keep the two kinds apart: "buy" without
// arguments gives "buy[" in one and "buy{" in the other.
std::string timedKey(const std::string& eventId, const core::Value& args) {
    std::string key = eventId + "[";
    for (std::size_t i = 0; args.isArray() && i < args.size(); ++i)
        key += args.at(i).description();
    return key;
}

std::string timedKeyValueKey(const std::string& eventId, const core::Value& props) {
    std::string key = eventId + "{";
    for (std::size_t i = 0; props.isDictionary() && i < props.size(); ++i) {
        key += std::string(props.keyAt(i));
        key += props.valueAt(i).description();
    }
    return key;
}

} // namespace

// Makes the engine and its observers without starting it, which lets resetForTesting reach the
// engine with no start-up work queued.
MHA& MHA::made() {
    static MHA* const instance = [] {
        auto* made = new MHA(); // never released: its queue may run at exit
        made->observeApplication();
        return made;
    }();
    return *instance;
}

MHA& MHA::getInstance() {
    MHA& engine = made();
    // The exchange lets one caller run startUp. The flag is already set when startUp begins, so a
    // getInstance call made from inside it would not start the engine again.
    if (!engine.m_started.exchange(true))
        engine.startUp();
    return engine;
}

void MHA::resetForTesting() {
    MHA& engine = made();
    // Queued tasks still use the store, configuration and session, so the queues are drained
    // before those are reset.
    for (int round = 0; round < 4; ++round) { // work handed on from queue to queue
        engine.waitForQueue();
        MHAStore::made().waitForQueue();
        MHADispatcher::getInstance().waitForQueue();
    }
    MHAStore::resetForTesting();
    MHAHelper::getInstance().resetForTesting();
    MHADataConfigHolder::resetForTesting();
    MHAConfig::getInstance().resetForTesting();
    {
        SessionState& session = state();
        std::lock_guard lock(session.lock);
        session.sessionId = 0;
        session.lastActivity = 0;
        session.dayEnd = 0;
        session.additionSent = false;
        session.runningEvents.reset();
    }
    {
        std::lock_guard lock(engine.m_pageLock);
        engine.m_currentPage.clear();
    }
    engine.m_started = false;
}

MHA& MHA::instanceForReport() {
    return getInstance();
}

void MHA::startUp() {
    // The store and the helper exist before any queued work needs them.
    MHAStore::getInstance();
    MHAHelper::getInstance();
    m_taskQueue.async([] {
        MHADataConfigHolder::initSingleton([] {
            // Under strategy 3 reportNow merely stores events, so those left by earlier runs are
            // sent here, once the configuration holder is ready.
            if (MHAConfig::getInstance().reportStrategy() == 3)
                MHAStore::getInstance().sendCachedEvents(-1);
        });
    });
}

void MHA::observeApplication() {
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(ui::Application::kWillResignActiveNotification, nullptr,
                                             [](const core::Notification&) {
                                                 if (!MHAConfig::getInstance().statEnable())
                                                     return;
                                                 MHAConfig::logDebug("onWillApplicationResignActive");
                                                 // Leaving does not test the timeout; it stamps the
                                                 // last activity, from which the time away is
                                                 // measured on return. With a timeout of 30 seconds,
                                                 // leaving at 1000 and returning at 1040 starts a new
                                                 // session, returning at 1020 does not.
                                                 sessionCheck(false);
                                             }));
    m_observers.push_back(center.addObserver(ui::Application::kDidEnterBackgroundNotification, nullptr,
                                             [](const core::Notification&) {
                                                 if (MHAConfig::getInstance().statEnable())
                                                     sessionCheck(false);
                                             }));
    m_observers.push_back(center.addObserver(ui::Application::kDidBecomeActiveNotification, nullptr,
                                             [](const core::Notification&) {
                                                 if (!MHAConfig::getInstance().statEnable())
                                                     return;
                                                 MHAConfig::logDebug("onDidApplicationBecomeActive");
                                                 // Becoming active and entering the foreground both
                                                 // test the timeout. Whichever runs first refreshes
                                                 // the activity time, so the second normally finds
                                                 // the session current.
                                                 sessionCheck(true);
                                             }));
    m_observers.push_back(center.addObserver(ui::Application::kWillEnterForegroundNotification, nullptr,
                                             [](const core::Notification&) {
                                                 if (MHAConfig::getInstance().statEnable())
                                                     sessionCheck(true);
                                             }));
    m_observers.push_back(center.addObserver(ui::Application::kWillTerminateNotification, nullptr,
                                             [](const core::Notification&) {
                                                 MHAConfig::logDebug("MHA shutdown.");
                                                 MHAStore::getInstance().close();
                                             }));
}

std::string MHA::currentPage() const {
    std::lock_guard lock(m_pageLock);
    return m_currentPage;
}

void MHA::setCurrentPage(std::string page) {
    std::lock_guard lock(m_pageLock);
    m_currentPage = std::move(page);
}

void MHA::waitForQueue() {
    // A sync from a task already on this queue would wait for itself forever.
    if (!m_taskQueue.isCurrent())
        m_taskQueue.sync([] {});
}

// ---- start ----

void MHA::startWithAppkey(const std::optional<std::string>& appkey) {
    MHAConfig& config = MHAConfig::getInstance();
    if (!config.statEnable())
        return;
    if (isNilOrEmpty(appkey)) {
        core::Log::line("[ERROR]Failed to star mha sdk with nil/empty appkey.");
        return;
    }
    // The key is set before getInstance so that the queued start-up work finds it in place.
    config.setAppkey(appkey);
    getInstance();
}

void MHA::start4KiteConnect(const std::string& appId) {
    MHAConfig& config = MHAConfig::getInstance();
    // 1440 minutes is one day, the spacing that strategy 5 in reportNow keeps between sends. These
    // values are set first because startWithAppkey may start the engine.
    config.setSendPeriodMinutes(1440);
    config.setReportStrategy(5);
    config.setChannel("KiteConnect");
    startWithAppkey(core::Settings::string(kAppKeyPrefixSetting, kDefaultAppKeyPrefix) + appId);
}

// ---- sessions ----

std::uint32_t MHA::sessionId() {
    // Reads the id without checking or starting a session; it is 0 until the first one.
    std::lock_guard lock(state().lock);
    return state().sessionId;
}

std::uint32_t MHA::sessionCheck(bool testTimeout) {
    SessionState& session = state();
    std::lock_guard lock(session.lock);
    if (!MHAConfig::getInstance().statEnable())
        return session.sessionId;
    const std::uint32_t now = nowSeconds();
    // After stopSession the last activity is 0, so the difference is the whole time since 1970 and
    // the test passes for any ordinary timeout.
    if (testTimeout && now - session.lastActivity >= MHAConfig::getInstance().sessionTimeoutSecs())
        newSession(now);
    // dayEnd starts at 0, so the first check makes a session here even without the timeout test. A
    // session just made above has moved dayEnd ahead and is not replaced again.
    if (now >= session.dayEnd)
        newSession(now);
    session.lastActivity = now;
    if (session.sessionId == 0)
        newSession(now);
    return session.sessionId;
}

void MHA::newSession(std::uint32_t now) {
    SessionState& session = state();
    std::lock_guard lock(session.lock);
    std::uint32_t id = 0;
    // 0 stands for no session, so a draw whose low 32 bits are all zero is repeated.
    while (id == 0)
        id = static_cast<std::uint32_t>(core::RandomSource::next64());
    session.sessionId = id;
    const core::dates::Components local = core::dates::components(core::Date(static_cast<double>(now)));
    const auto second = static_cast<std::uint32_t>(std::floor(local.second));
    // The local time of day is taken off and 24 hours added. At 14:30:20 that is 52220 seconds off
    // and 86400 on, so dayEnd is now + 34180, the next midnight on a 24-hour day.
    session.dayEnd = now - 3600u * static_cast<std::uint32_t>(local.hour) -
                     60u * static_cast<std::uint32_t>(local.minute) - second + 86400u;
    auto record = std::make_shared<MHASessionEnv>();
    record->setSid(id);
    report(record);
    // Forced, because the flag may still be set from the previous session; it comes after the id
    // is stored so that the event carries the new one.
    additionEvent(true);
}

// The current session goes on unless its timeout has passed or its day has ended.
void MHA::startNewSession() {
    sessionCheck(true);
}

// The id stays in place. A following sessionCheck(false) on the same day continues that session
// and stamps the activity time again.
void MHA::stopSession() {
    std::lock_guard lock(state().lock);
    state().lastActivity = 0;
}

void MHA::reportKite(const std::string& kite) {
    // The value must be set first, as additionEvent reports nothing without one.
    MHAConfig::getInstance().setKite(kite);
    sessionCheck(false);
    additionEvent(true);
}

void MHA::additionEvent(bool force) {
    if (!MHAConfig::getInstance().statEnable())
        return;
    SessionState& session = state();
    std::lock_guard lock(session.lock);
    if (!force && session.additionSent)
        return;
    if (MHAConfig::getInstance().kite()) {
        auto event = std::make_shared<MHAAdditionEvent>();
        event->setSid(session.sessionId);
        report(event);
    }
    // Set even when there was no kite value to report, so unforced calls stay quiet until
    // reportKite or a new session forces one.
    session.additionSent = true;
}

// ---- custom events ----

void MHA::trackPlain(const std::optional<std::string>& eventId, const core::Value& args,
                     const core::Value& props) {
    additionEvent(false);
    auto event = std::make_shared<MHACustomEvent>();
    event->setEventID(*eventId);
    if (!args.isNull())
        event->setArgs(args);
    if (!props.isNull())
        event->setKvs(props);
    event->setSid(sessionCheck(false));
    event->setDuration(0);
    report(event);
}

void MHA::trackCustomEvent(const std::optional<std::string>& eventId, const core::Value& args) {
    if (!MHAConfig::getInstance().statEnable())
        return;
    // An empty id is accepted here, unlike in the key-value and timed methods.
    if (!eventId) {
        core::Log::line("[ERROR]Failed to trace nil event_id.");
        return;
    }
    trackPlain(eventId, args, core::Value());
}

void MHA::trackCustomKeyValueEvent(const std::optional<std::string>& eventId, const core::Value& props) {
    if (!MHAConfig::getInstance().statEnable())
        return;
    if (isNilOrEmpty(eventId)) {
        core::Log::line("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    trackPlain(eventId, core::Value(), props);
}

void MHA::beginTimed(const std::optional<std::string>& eventId, const std::string& key) {
    additionEvent(false);
    SessionState& session = state();
    std::lock_guard lock(session.lock);
    if (!session.runningEvents)
        session.runningEvents.emplace();
    auto& running = *session.runningEvents;
    // A second begin with the same key is refused, so the first start time stands.
    if (running.count(key) != 0) {
        core::Log::line("[ERROR]Duplicate key " + key + " for event_id:" + *eventId);
        return;
    }
    // The limit counts events still running: with a limit of 10, the eleventh begin is refused
    // until one ends.
    if (running.size() >= MHAConfig::getInstance().maxParallelTimingEvents()) {
        core::Log::line("[ERROR]Too many parallel events in memory.");
        return;
    }
    running[key] = nowSeconds();
}

void MHA::endTimed(const std::optional<std::string>& eventId, const std::string& key, const core::Value& args,
                   const core::Value& props) {
    SessionState& session = state();
    std::lock_guard lock(session.lock);
    if (!session.runningEvents)
        return;
    auto& running = *session.runningEvents;
    auto found = running.find(key);
    if (found == running.end()) {
        core::Log::line("[ERROR]NULL key " + key + " for event_id:" + *eventId);
        return;
    }
    auto event = std::make_shared<MHACustomEvent>();
    event->setEventID(*eventId);
    if (!args.isNull())
        event->setArgs(args);
    if (!props.isNull())
        event->setKvs(props);
    // If the day ended since the begin, this starts a new session, and the event belongs to the
    // session in which it ends.
    event->setSid(sessionCheck(false));
    const std::uint32_t now = nowSeconds();
    // A timed event lasts at least 1 second, which sets it apart from the 0 of plain events. The
    // start time is read through found, so the erase must come after.
    event->setDuration(now == found->second ? 1 : now - found->second);
    running.erase(found);
    report(event);
}

void MHA::trackCustomEventBegin(const std::optional<std::string>& eventId, const core::Value& args) {
    if (!MHAConfig::getInstance().statEnable())
        return;
    if (isNilOrEmpty(eventId)) {
        core::Log::line("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    beginTimed(eventId, timedKey(*eventId, args));
}

void MHA::trackCustomEventEnd(const std::optional<std::string>& eventId, const core::Value& args) {
    if (!MHAConfig::getInstance().statEnable())
        return;
    if (isNilOrEmpty(eventId)) {
        core::Log::line("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    endTimed(eventId, timedKey(*eventId, args), args, core::Value());
}

void MHA::trackCustomKeyValueEventBegin(const std::optional<std::string>& eventId, const core::Value& props) {
    if (!MHAConfig::getInstance().statEnable())
        return;
    if (isNilOrEmpty(eventId)) {
        core::Log::line("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    beginTimed(eventId, timedKeyValueKey(*eventId, props));
}

void MHA::trackCustomKeyValueEventEnd(const std::optional<std::string>& eventId, const core::Value& props) {
    if (!MHAConfig::getInstance().statEnable())
        return;
    if (isNilOrEmpty(eventId)) {
        core::Log::line("[ERROR]Failed to trace nil/empty event_id.");
        return;
    }
    endTimed(eventId, timedKeyValueKey(*eventId, props), core::Value(), props);
}

// ---- reporting ----

void MHA::report(std::shared_ptr<MHAEvent> event) {
    if (!event) {
        MHAConfig::logDebug("[WARN]NULL event to report.");
        return;
    }
    // The first report also starts the engine, which puts the start-up task on the queue ahead of
    // this event.
    MHA& engine = instanceForReport();
    engine.m_taskQueue.async([&engine, event = std::move(event)] { engine.reportNow(event); });
}

void MHA::reportNow(const std::shared_ptr<MHAEvent>& event) {
    MHAConfig& config = MHAConfig::getInstance();
    // Tested again because statistics may have been turned off while the event waited in the
    // queue.
    if (!config.statEnable())
        return;
    if (config.debugEnable())
        MHAConfig::logDebug("Report event :" + event->toJsonString());
    std::int32_t strategy = config.reportStrategy();
    std::shared_ptr<MHAReachability> reachability = MHAReachability::reachabilityForInternetConnection();
    MHAStore& store = MHAStore::getInstance();
    // Without a network the event is stored whatever the strategy, and the batch and period checks
    // below are not reached.
    if (!reachability || !reachability->isReachable()) {
        core::Log::line("Store event since no active network.");
        store.storeEvent(event);
        return;
    }
    const bool onWiFi = reachability->isReachableViaWiFi();
    // Changes the local copy, so the configured strategy is back in force for the next event.
    if (config.smartReporting() && onWiFi)
        strategy = 1;
    // The lambdas hold their own shared pointer, as the answer may come after reportNow has
    // returned. A success also sends what was cached earlier; a failure stores this event for
    // later.
    auto sendNow = [&store, event] {
        MHADispatcher::getInstance().sendEvent(event, [&store, event](bool success) {
            if (success)
                store.sendCachedEvents(-1);
            else
                store.storeEvent(event);
        });
    };
    switch (strategy) {
    case 1:
        sendNow();
        break;
    case 2:
        // The count is taken in the store's callback so that it includes this event: with a batch
        // of 10, the tenth stored event triggers the send.
        store.storeEvent(event, [&store] {
            const std::uint32_t batch = MHAConfig::getInstance().minBatchReportCount();
            if (store.storedEventCount() >= batch)
                store.sendCachedEvents(static_cast<std::int32_t>(batch));
        });
        break;
    case 3:
    case 6:
        store.storeEvent(event);
        break;
    case 4:
        if (onWiFi)
            sendNow();
        else
            store.storeEvent(event);
        break;
    case 5: {
        store.storeEvent(event);
        core::UserDefaults& defaults = core::UserDefaults::standard();
        const std::int64_t sent = defaults.integerForKey(kDataSentTimeKey);
        const std::int64_t now = nowSeconds();
        // With 1440 minutes the period is 86400 seconds: after a send at 1000000, an event at
        // 1050000 is just stored, and one at 1086400 triggers the next send. Widening before the
        // multiplication keeps it from overflowing 32 bits.
        if (sent != 0 && now - sent < static_cast<std::int64_t>(config.sendPeriodMinutes()) * 60)
            break;
        // 0 means no time was recorded yet; the first event then starts the period without
        // sending.
        if (sent != 0)
            store.sendCachedEvents(-1);
        defaults.setInteger(kDataSentTimeKey, now);
        defaults.synchronize();
        break;
    }
    default:
        core::Log::line("Not supported report strategy:" + std::to_string(strategy));
        break;
    }
}

} // namespace lirvo
