#include "booking/ReplyScript.h"

#include <chrono>

namespace booking {

void ReplyScript::add(ScriptRule rule) {
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

ReplyScript::Decision ReplyScript::decide(const std::string& path) {
    std::lock_guard lock(m_mutex);
    Decision decision;
    for (auto it = m_rules.begin(); it != m_rules.end();) {
        if (it->path != path && it->path != "*") {
            ++it;
            continue;
        }
        bool isFinal = it->action != ScriptAction::Delay;
        if (isFinal)
            decision.final = *it;
        else
            decision.delaySeconds += it->delaySeconds;
        if (it->remaining > 0 && --it->remaining == 0)
            it = m_rules.erase(it);
        else
            ++it;
        if (isFinal)
            break;
    }
    return decision;
}

void ReplyScript::clear(const std::string& path) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_rules, [&](const ScriptRule& rule) { return rule.path == path; });
    m_held.erase(path);
    m_changed.notify_all();
}

void ReplyScript::clearAll() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
    m_held.clear();
    m_changed.notify_all();
}

void ReplyScript::hold(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_held.insert(path);
}

void ReplyScript::release(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_held.erase(path);
    m_changed.notify_all();
}

bool ReplyScript::isHeld(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return !m_shutdown && (m_held.contains(path) || m_held.contains("*"));
}

void ReplyScript::waitWhileHeld(const std::string& path) {
    std::unique_lock lock(m_mutex);
    auto released = [&] { return m_shutdown || (!m_held.contains(path) && !m_held.contains("*")); };
    if (released())
        return;
    ++m_waiting[path];
    m_changed.wait(lock, released);
    if (--m_waiting[path] == 0)
        m_waiting.erase(path);
}

std::size_t ReplyScript::waitingOn(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_waiting.find(path);
    return found == m_waiting.end() ? 0 : found->second;
}

std::vector<ScriptRule> ReplyScript::rules() const {
    std::lock_guard lock(m_mutex);
    return m_rules;
}

std::vector<std::string> ReplyScript::heldPaths() const {
    std::lock_guard lock(m_mutex);
    return {m_held.begin(), m_held.end()};
}

void ReplyScript::sleep(double seconds) {
    if (seconds <= 0)
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_shutdown; });
}

void ReplyScript::shutdown() {
    std::lock_guard lock(m_mutex);
    m_shutdown = true;
    m_changed.notify_all();
}

void ReplyScript::reset() {
    std::lock_guard lock(m_mutex);
    m_shutdown = false;
    m_rules.clear();
    m_held.clear();
}

} // namespace booking
