/*
 * Keeps reply rules and held paths under one mutex. decide() picks a rule for a request and counts
 * it down, while waitWhileHeld() blocks the calling thread until release() or shutdown() wakes it.
 */
#include "kiteweb/KiteReplyScript.h"

namespace kiteweb {

void KiteReplyScript::add(KiteScriptRule rule) {
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

std::optional<KiteScriptRule> KiteReplyScript::decide(const std::string& path) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (it->path != "*" && it->path != path)
            continue;
        // The copy is taken before the countdown, so it outlives the erase. A rule with remaining
        // 1 is returned once and removed; one at 0 or below is not counted down and stays.
        KiteScriptRule rule = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_rules.erase(it);
        return rule;
    }
    return std::nullopt;
}

void KiteReplyScript::clearAll() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

void KiteReplyScript::hold(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_held.insert(path);
}

void KiteReplyScript::release(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_held.erase(path);
    m_changed.notify_all();
}

void KiteReplyScript::waitWhileHeld(const std::string& path) {
    std::unique_lock lock(m_mutex);
    // A hold on "*" stops all paths, so releasing "/a" does not let "/a" through while "*" is
    // still held.
    m_changed.wait(lock, [&] { return m_shutdown || (!m_held.count(path) && !m_held.count("*")); });
}

void KiteReplyScript::shutdown() {
    std::lock_guard lock(m_mutex);
    m_shutdown = true;
    m_changed.notify_all();
}

void KiteReplyScript::reset() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
    m_held.clear();
    // With the flag left set, later holds would have no effect.
    m_shutdown = false;
}

} // namespace kiteweb
