#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kiteweb {

// What a script rule does to a request on its path.
enum class KiteScriptAction {
    Reply, // answer these bytes with this status instead of the service
    Ret,   // answer {"ret": code, "msg": ...} with status 200
    Drop,  // close the connection without answering
};

struct KiteScriptRule {
    std::string path; // exact request path ("/photo/list_album"), or "*"
    KiteScriptAction action{KiteScriptAction::Reply};
    int status{200};
    std::string body;
    std::string contentType{"application/json; charset=utf-8"};
    int ret{0};
    int remaining{-1}; // requests it still applies to; -1 for all
};

// The test script of a running stand-in: rules checked in the order they were
// added, and paths held (logged at once, answered on release). Any thread.
class KiteReplyScript final {
public:
    void add(KiteScriptRule rule);
    // Consumes the first rule that applies to one request on `path`.
    std::optional<KiteScriptRule> decide(const std::string& path);
    void clearAll();

    void hold(const std::string& path);
    void release(const std::string& path);
    void waitWhileHeld(const std::string& path);
    void shutdown();
    void reset();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<KiteScriptRule> m_rules;
    std::set<std::string> m_held;
    bool m_shutdown{false};
};

} // namespace kiteweb
