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
//
// It is the open-platform web host too: "/oauth2/authorize" sets the sign-in
// cookie kSessionCookie and answers as scripted: each redirectNextAuthorize
// is one 302 to its address, in order; without one it shows the page, whose
// link "授权" grants (a redirect to the redirect_uri with the token in the
// fragment: kGrantedToken, kGrantedExpiresIn, kGrantedUid) and whose link
// "取消" denies (the redirect_uri with "error" and "error_code" 21330 in the query).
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

    static constexpr const char* kAuthorizePath = "/oauth2/authorize";
    static constexpr const char* kGrantPath = "/oauth2/authorize/grant";
    static constexpr const char* kDenyPath = "/oauth2/authorize/deny";
    static constexpr const char* kPageTitle = "知更 - 应用授权";
    static constexpr const char* kSessionCookie = "RBSESSION";
    static constexpr const char* kGrantedToken = "2.00rbTokenForLirvo";
    static constexpr const char* kGrantedExpiresIn = "157679999";
    static constexpr const char* kGrantedUid = "1904178193";

    // The next authorisation page request redirects to `location`.
    void redirectNextAuthorize(std::string location);

    std::vector<Call> calls() const;
    // "<path> key=value key=value ..." per call.
    std::vector<std::string> log() const;

private:
    struct Impl;
    void record(Call call);

    std::unique_ptr<Impl> m_impl;
    int m_port{0};
    mutable std::mutex m_lock;
    std::vector<Call> m_calls;                     // guarded by m_lock
    std::vector<std::string> m_authorizeRedirects; // guarded by m_lock; first goes first
};

} // namespace robin
