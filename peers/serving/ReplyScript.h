#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
        double delaySeconds{0};    // the delay that applies: the first delay rule's
        std::optional<Rule> final; // the first final rule; empty: the service answers
    };

    void add(Rule rule) {
        std::lock_guard lock(m_mutex);
        m_rules.push_back(std::move(rule));
    }

    // Consumes the rules that apply to one request on `path`: the first
    // delay before the first final rule, and that rule. At most one delay
    // applies, as one final rule does: a later delay that matches is left
    // for the next request (two delays of 5 s are two delayed requests, not
    // one request delayed past what a step waits).
    Decision decide(const std::string& path) {
        std::lock_guard lock(m_mutex);
        Decision decision;
        bool delayed = false;
        for (auto it = m_rules.begin(); it != m_rules.end();) {
            if ((it->path != path && it->path != "*") || (delayed && isDelay(*it))) {
                ++it;
                continue;
            }
            const bool isFinal = !isDelay(*it);
            if (isFinal) {
                decision.final = *it;
            } else {
                decision.delaySeconds = delayOf(*it);
                delayed = true;
            }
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

private:
    struct Waiting {
        std::string path;
        std::function<bool()> clientLeft; // whether its client has given up; empty: never
        bool left;                        // seen given up (it stays so)
        bool released;                    // its path was let go: it waits for its turn, or is answered
    };

public:
    // A held request's turn to be answered: requests released together on a
    // path are answered one after another in the order they came, each once
    // the one before it has been answered (a released booking takes the
    // order number its arrival gives it, on every run alike). The turn ends
    // when this goes.
    class Turn {
    public:
        Turn() = default;
        Turn(ReplyScript* script, typename std::list<Waiting>::iterator waiting)
            : m_script(script)
            , m_waiting(waiting) {}
        Turn(Turn&& other) noexcept
            : m_script(std::exchange(other.m_script, nullptr))
            , m_waiting(other.m_waiting) {}
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (m_script != nullptr)
                m_script->endTurn(m_waiting);
        }

    private:
        ReplyScript* m_script{nullptr};
        typename std::list<Waiting>::iterator m_waiting;
    };

    // Blocks while `path` is held, then until the requests on it that came
    // earlier have been answered; returns at once after shutdown(). `clientLeft`
    // tells whether the request's client has given up on it.
    [[nodiscard]] Turn waitWhileHeld(const std::string& path, std::function<bool()> clientLeft = {}) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_shutdown || !m_allAnswersWait; });
        auto released = [&] { return m_shutdown || !heldLocked(path); };
        if (released())
            return {};
        const auto waiting =
            m_waiting.insert(m_waiting.end(), Waiting{path, std::move(clientLeft), false, false});
        m_changed.wait(lock, released);
        waiting->released = true;
        m_changed.wait(lock, [&] {
            return m_shutdown || std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting& each) {
                                     return each.path == path;
                                 }) == waiting;
        });
        return Turn(this, waiting);
    }
    // How many requests on `path` wait for a release at this moment, leaving
    // out those whose client has given up on them (its time-out came first):
    // they wait on, but nobody waits for their answer.
    std::size_t waitingOn(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        std::size_t count = 0;
        for (Waiting& waiting : m_waiting) {
            if (waiting.path != path || waiting.left || waiting.released)
                continue;
            waiting.left = waiting.clientLeft && waiting.clientLeft();
            if (!waiting.left)
                ++count;
        }
        return count;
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
    void endTurn(typename std::list<Waiting>::iterator waiting) {
        std::lock_guard lock(m_mutex);
        m_waiting.erase(waiting);
        m_changed.notify_all();
    }

    mutable std::list<Waiting> m_waiting; // held requests, in the order they came
    bool m_shutdown{false};
    bool m_allAnswersWait{false};
};

} // namespace serving
