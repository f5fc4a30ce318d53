#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace booking {

// A reply a test puts in place of the service's own.
struct ScriptedReply {
    int status{200};
    std::string body;
    std::string contentType{"application/json;charset=utf-8"};
    std::vector<std::pair<std::string, std::string>> headers;
};

// What a script rule does to a request on its path.
enum class ScriptAction {
    Reply, // answer with `reply` instead of the service
    Fail,  // answer with the HTTP status `failStatus` and an empty body
    Drop,  // close the connection without answering
    Lose,  // let the service act on the request, then close without its answer
    Delay, // wait `delaySeconds`, then go on (to later rules or the service)
};

struct ScriptRule {
    std::string path; // exact request path, or "*" for every path
    ScriptAction action{ScriptAction::Reply};
    ScriptedReply reply;
    int failStatus{500};
    double delaySeconds{0};
    int remaining{-1}; // how many requests it still applies to; -1 for all
};

// The test script of a running service: rules checked in the order they were
// added, and paths held until a test releases them. Safe to use from any thread.
class ReplyScript final {
public:
    struct Decision {
        double delaySeconds{0};          // the sum of the delays that apply
        std::optional<ScriptRule> final; // Reply, Fail, Drop or Lose; empty: the service answers
    };

    void add(ScriptRule rule);
    // Consumes the rules that apply to one request on `path`.
    Decision decide(const std::string& path);
    void clear(const std::string& path);
    void clearAll();

    // Requests on a held path wait (after being logged) until it is released.
    void hold(const std::string& path);
    void release(const std::string& path);
    // Whether requests on `path` wait now (it, or "*", is held).
    bool isHeld(const std::string& path) const;
    // Blocks while `path` is held; returns at once after shutdown().
    void waitWhileHeld(const std::string& path);
    // How many requests on `path` wait for a release at this moment.
    std::size_t waitingOn(const std::string& path) const;
    // Sleeps for `seconds` unless shutdown() comes first.
    void sleep(double seconds);
    // Releases every waiting request for good (the server is stopping).
    void shutdown();
    // A clean script for a restarted server: no rules, nothing held.
    void reset();

    // What is in force, for a listing: the rules in the order they apply, and
    // the held paths in name order.
    std::vector<ScriptRule> rules() const;
    std::vector<std::string> heldPaths() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ScriptRule> m_rules;
    std::set<std::string> m_held;
    std::map<std::string, std::size_t> m_waiting; // requests waiting, by path
    bool m_shutdown{false};
};

} // namespace booking
