#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace robin {

// The microblog vendor's web API on 127.0.0.1 and a free port: it answers
// "/oauth2/revokeoauth2" and "/2/direct_messages/invite" with a small JSON
// object and logs each call's path and query pairs, unescaped, in the order
// they came. Anything else is a 404. The log may be read from any thread.
class RobinApiServer final {
public:
    struct Call {
        std::string path;
        std::vector<std::pair<std::string, std::string>> query;
    };

    RobinApiServer();
    ~RobinApiServer();
    RobinApiServer(const RobinApiServer&) = delete;
    RobinApiServer& operator=(const RobinApiServer&) = delete;

    // Listens on a free loopback port; false with the reason when it cannot.
    bool start(std::string* error = nullptr);
    void stop();
    int port() const { return m_port; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    std::vector<Call> calls() const;
    // "<path> key=value key=value ..." per call.
    std::vector<std::string> log() const;

private:
    struct Impl;
    void record(Call call);

    std::unique_ptr<Impl> m_impl;
    int m_port{0};
    mutable std::mutex m_lock;
    std::vector<Call> m_calls; // guarded by m_lock
};

} // namespace robin
