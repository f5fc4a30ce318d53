/*
 * Keeps the process's analytics settings and flags behind two kinds of lock. One process-wide lock
 * guards the shared pointer that shared() hands out and resetSharedForTesting() replaces; a lock
 * inside the object guards its fields. Getters answer copies, so nothing a caller holds refers to
 * guarded data. Neither lock is recursive, so code that holds one must not call back into a method
 * that takes it.
 */
#include "analytics/UsageStatsState.h"

#include "analytics/USTUtil.h"
#include "core/Log.h"

namespace lirvo {

namespace {

std::mutex& stateLock() {
    static std::mutex* lock = new std::mutex; // never destroyed: any thread may ask late
    return *lock;
}

std::shared_ptr<UsageStatsState>& stateSlot() {
    static auto* slot = new std::shared_ptr<UsageStatsState>(std::make_shared<UsageStatsState>());
    return *slot;
}

// Folds an empty text into "none", so the setters that use it clear their field when given "" and
// getters need only test for presence.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty())
        return std::nullopt;
    return text;
}

} // namespace

std::shared_ptr<UsageStatsState> UsageStatsState::shared() {
    std::lock_guard guard(stateLock());
    // The pointer is copied under the lock, so a caller keeps its object alive even when a reset
    // swaps the slot straight afterwards.
    return stateSlot();
}

void UsageStatsState::resetSharedForTesting() {
    std::lock_guard guard(stateLock());
    stateSlot() = std::make_shared<UsageStatsState>();
}

std::string UsageStatsState::appKey() const {
    std::lock_guard guard(m_lock);
    return m_appKey;
}

void UsageStatsState::setAppKey(std::string appKey) {
    std::lock_guard guard(m_lock);
    m_appKey = std::move(appKey);
}

std::string UsageStatsState::channelId() const {
    std::lock_guard guard(m_lock);
    return m_channel ? *m_channel : kDefaultChannel;
}

void UsageStatsState::setChannelId(std::optional<std::string> channel) {
    std::lock_guard guard(m_lock);
    m_channel = nonEmpty(std::move(channel));
}

std::string UsageStatsState::sessionID() {
    {
        std::lock_guard guard(m_lock);
        if (m_sessionId)
            return *m_sessionId;
    }
    // Made outside the lock: the identifier reads the app key.
    std::string made = USTUtil::sessionId();
    // The lock was released while the identifier was made, so two threads can both get here with
    // different texts. The second check lets the first one stored win, and both callers answer
    // that same text.
    std::lock_guard guard(m_lock);
    if (!m_sessionId)
        m_sessionId = std::move(made);
    return *m_sessionId;
}

std::optional<std::string> UsageStatsState::currentSessionId() const {
    std::lock_guard guard(m_lock);
    return m_sessionId;
}

// Passing none ends the current span: the next sessionID() makes a fresh identifier, while
// currentSessionId() answers none until then.
void UsageStatsState::setCurrentSessionId(std::optional<std::string> sessionId) {
    std::lock_guard guard(m_lock);
    m_sessionId = std::move(sessionId);
}

std::optional<std::string> UsageStatsState::appVersion() const {
    std::lock_guard guard(m_lock);
    return m_appVersion;
}

void UsageStatsState::setAppVersion(std::optional<std::string> version) {
    std::lock_guard guard(m_lock);
    m_appVersion = nonEmpty(std::move(version));
}

bool UsageStatsState::logEnabled() const {
    std::lock_guard guard(m_lock);
    return m_logEnabled;
}

void UsageStatsState::setLogEnabled(bool enabled) {
    std::lock_guard guard(m_lock);
    m_logEnabled = enabled;
}

std::optional<std::string> UsageStatsState::wrapperType() const {
    std::lock_guard guard(m_lock);
    return m_wrapperType;
}

std::optional<std::string> UsageStatsState::wrapperVersion() const {
    std::lock_guard guard(m_lock);
    return m_wrapperVersion;
}

void UsageStatsState::setWrapperType(std::optional<std::string> type) {
    std::lock_guard guard(m_lock);
    m_wrapperType = nonEmpty(std::move(type));
}

void UsageStatsState::setWrapperVersion(std::optional<std::string> version) {
    std::lock_guard guard(m_lock);
    m_wrapperVersion = nonEmpty(std::move(version));
}

bool UsageStatsState::crashed() const {
    std::lock_guard guard(m_lock);
    return m_crashed;
}

void UsageStatsState::setCrashed(bool crashed) {
    std::lock_guard guard(m_lock);
    m_crashed = crashed;
}

bool UsageStatsState::jobRunning() const {
    std::lock_guard guard(m_lock);
    return m_jobRunning;
}

void UsageStatsState::setJobRunning(bool running) {
    std::lock_guard guard(m_lock);
    m_jobRunning = running;
}

// Test and set happen under one lock, so of two threads calling together just one gets true. The
// flag then stays up until setJobRunning(false), and until that call further attempts answer
// false.
bool UsageStatsState::tryBeginJob() {
    std::lock_guard guard(m_lock);
    if (m_jobRunning)
        return false;
    m_jobRunning = true;
    return true;
}

int UsageStatsState::jobPolicy() const {
    std::lock_guard guard(m_lock);
    return m_jobPolicy;
}

void UsageStatsState::setJobPolicy(int policy) {
    std::lock_guard guard(m_lock);
    m_jobPolicy = policy;
}

void UsageStatsLog(const std::string& text) {
    // Takes the process-wide lock and then the object's lock, one after the other, and has
    // released both before the line is written.
    if (UsageStatsState::shared()->logEnabled())
        core::Log::line("UsageStats: " + text);
}

} // namespace lirvo
