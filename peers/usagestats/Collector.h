#pragma once

#include "usagestats/CollectorRequest.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace usagestats {

// The usage-analytics collector stand-in, as one of its hosts: an HTTP/1.1
// server on 127.0.0.1 serving
//   "/app_logs"              uploads; answers {"success": "ok"} unless scripted
//   "/check_config_update"   the online configuration; answers scripted JSON
//   "/api/check_app_update"  the update check; answers scripted JSON
// Tests and the launcher start one per host:
//
//   usagestats::Collector first, second;
//   ASSERT_TRUE(first.start() && second.start());
//   first.script("/app_logs", usagestats::Collector::Scripted::text("nope"));
//   ... point the hosts at first.hostAddress() and second.hostAddress() ...
//   auto sent = first.requests("/app_logs");
//
// A scripted answer serves one request of its path, in order; without one the
// path's standing answer serves. Any thread may call.
class Collector final {
public:
    static constexpr const char* kAppLogsPath = "/app_logs";
    static constexpr const char* kConfigPath = "/check_config_update";
    static constexpr const char* kUpdatePath = "/api/check_app_update";
    static constexpr const char* kSuccessText = "{\"success\": \"ok\"}";

    struct Scripted {
        enum class Kind { Text, Drop, Hold };
        Kind kind{Kind::Text};
        std::string body;
        int status{200};

        static Scripted text(std::string body, int status = 200) {
            return {Kind::Text, std::move(body), status};
        }
        // Headers go out, then the connection closes before the body.
        static Scripted drop() { return {Kind::Drop, {}, 0}; }
        // Waits for release() (or stop), then answers the standing answer.
        static Scripted hold() { return {Kind::Hold, {}, 200}; }
    };

    Collector();
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Listens on a free port (or `port`); false with a message when it cannot.
    bool start(std::string* error = nullptr, int port = 0);
    // Stops listening, releases held requests and waits for the server thread.
    void stop();
    int port() const;
    // "127.0.0.1:PORT", the form the client's host settings take.
    std::string hostAddress() const;

    void script(const std::string& path, Scripted answer);
    // The answer for requests no script covers.
    void setStandingAnswer(const std::string& path, Scripted answer);
    // Lets held requests go on.
    void release();
    // How many requests are waiting on a hold now.
    int heldCount() const;

    std::vector<CollectorRequest> requests(const std::string& path = "") const;
    // The requests not yet taken, in arrival order.
    std::vector<CollectorRequest> takeNewRequests();
    void clearLog();

    // Decoding, also for tests reading bodies themselves.
    static bool inflate(const std::string& deflated, std::string* out);
    static std::string formDecode(const std::string& text);

private:
    struct Impl;
    void serve(const std::string& method, const std::string& path,
               const std::multimap<std::string, std::string>& headers, const std::string& body, int* status,
               std::string* reply, bool* drop);

    mutable std::mutex m_lock;
    std::condition_variable m_released;
    std::uint64_t m_releaseGeneration{0};
    bool m_stopping{false};
    int m_held{0};
    std::map<std::string, std::deque<Scripted>> m_scripts;
    std::map<std::string, Scripted> m_standing;
    std::vector<CollectorRequest> m_log;
    std::size_t m_taken{0};
    std::unique_ptr<Impl> m_impl;
};

} // namespace usagestats
