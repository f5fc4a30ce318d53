#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace serving {

// The test script of a running stand-in: rules checked in the order they were
// added, and paths held until a test releases them. Safe to use from any thread.
//
// Each stand-in has its own rule type and its own actions; the script needs
// of a rule only its `path` (exact, or "*" for every path) and `remaining`
// (how many requests it still applies to; -1 for all). A rule type with
// `isDelay()` and `delaySeconds` may have rules that only delay a request and
// let later rules (or the service) answer; every other rule is final, so a
// stand-in adds an action without touching the script.
template <typename Rule> class ReplyScript final {
public:
    struct Decision {
        double delaySeconds{0};    // the sum of the delays that apply
        std::optional<Rule> final; // the first final rule; empty: the service answers
    };

    void add(Rule rule) {
        std::lock_guard lock(m_mutex);
        m_rules.push_back(std::move(rule));
    }

    // Consumes the rules that apply to one request on `path`: the delays up
    // to the first final rule, and that rule.
    Decision decide(const std::string& path) {
        std::lock_guard lock(m_mutex);
        Decision decision;
        for (auto it = m_rules.begin(); it != m_rules.end();) {
            if (it->path != path && it->path != "*") {
                ++it;
                continue;
            }
            const bool isFinal = !isDelay(*it);
            if (isFinal)
                decision.final = *it;
            else
                decision.delaySeconds += delayOf(*it);
            if (it->remaining > 0 && --it->remaining == 0)
                it = m_rules.erase(it);
            else
                ++it;
            if (isFinal)
                break;
        }
        return decision;
    }

    // Removes the rules of `path` and its hold.
    void clear(const std::string& path) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_rules, [&](const Rule& rule) { return rule.path == path; });
        m_held.erase(path);
        m_changed.notify_all();
    }
    // Removes every rule; held paths stay held.
    void clearRules() {
        std::lock_guard lock(m_mutex);
        m_rules.clear();
    }
    // Removes every rule and every hold.
    void clearAll() {
        std::lock_guard lock(m_mutex);
        m_rules.clear();
        m_held.clear();
        m_changed.notify_all();
    }

    // Requests on a held path wait (after being logged) until it is released.
    void hold(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_held.insert(path);
    }
    void release(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_held.erase(path);
        m_changed.notify_all();
    }
    // Whether requests on `path` wait now (it, or "*", is held).
    bool isHeld(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        return !m_shutdown && heldLocked(path);
    }
    // Every answer waits until let go, with no path counting as held and no
    // request marked: a caller keeps the answers back while its own work runs.
    void setAllAnswersWait(bool wait) {
        std::lock_guard lock(m_mutex);
        m_allAnswersWait = wait;
        m_changed.notify_all();
    }
    // Blocks while `path` is held; returns at once after shutdown().
    void waitWhileHeld(const std::string& path) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_shutdown || !m_allAnswersWait; });
        auto released = [&] { return m_shutdown || !heldLocked(path); };
        if (released())
            return;
        ++m_waiting[path];
        m_changed.wait(lock, released);
        if (--m_waiting[path] == 0)
            m_waiting.erase(path);
    }
    // How many requests on `path` wait for a release at this moment.
    std::size_t waitingOn(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_waiting.find(path);
        return found == m_waiting.end() ? 0 : found->second;
    }
    // Sleeps for `seconds` unless shutdown() comes first.
    void sleep(double seconds) {
        if (seconds <= 0)
            return;
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_shutdown; });
    }
    // Releases every waiting request for good (the server is stopping).
    void shutdown() {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        m_changed.notify_all();
    }
    // A clean script for a restarted server: no rules, nothing held.
    void reset() {
        std::lock_guard lock(m_mutex);
        m_shutdown = false;
        m_rules.clear();
        m_held.clear();
    }

    // What is in force, for a listing: the rules in the order they apply, and
    // the held paths in name order.
    std::vector<Rule> rules() const {
        std::lock_guard lock(m_mutex);
        return m_rules;
    }
    std::vector<std::string> heldPaths() const {
        std::lock_guard lock(m_mutex);
        return {m_held.begin(), m_held.end()};
    }

private:
    static bool isDelay(const Rule& rule) {
        if constexpr (requires { rule.isDelay(); })
            return rule.isDelay();
        else
            return false;
    }
    static double delayOf(const Rule& rule) {
        if constexpr (requires { rule.delaySeconds; })
            return rule.delaySeconds;
        else
            return 0;
    }
    bool heldLocked(const std::string& path) const { return m_held.contains(path) || m_held.contains("*"); }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Rule> m_rules;
    std::set<std::string> m_held;
    std::map<std::string, std::size_t> m_waiting; // requests waiting, by path
    bool m_shutdown{false};
    bool m_allAnswersWait{false};
};

} // namespace serving
