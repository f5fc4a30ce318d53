#pragma once

#include "support/TestHttpServer.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace support {

// Challenges for the test server: wraps a handler so that it answers only
// requests carrying the right credentials, and challenges the others with
// 401 (a server) or 407 (a proxy). Checks are written here from the
// protocols themselves, apart from the client's code.
//
//   support::TestHttpAuth auth(support::TestHttpAuth::Scheme::Digest, "staff", "ann", "secret");
//   server.route("/private", auth.protect([](const auto&) { return support::TestHttpReply::text("ok"); }));
class TestHttpAuth final {
public:
    enum class Scheme { Basic, DigestMD5, DigestSHA256, NTLM };

    TestHttpAuth(Scheme scheme, std::string realm, std::string user, std::string password,
                 bool proxy = false);

    TestHttpServer::Handler protect(TestHttpServer::Handler inner);

    // Digest: the next challenge says stale=true (as for an expired nonce)
    // and issues a new nonce; credentials sent for the old nonce are refused.
    void expireNonce();

    // NTLM: the account domain the client must name (the realm is unused).
    void setDomain(std::string domain) { m_domain = std::move(domain); }
    // NTLM: whether every answer came on the connection its challenge went out on.
    bool sameConnectionThroughout() const { return !m_connectionSwitched.load(); }

    int challenges() const { return m_challenges.load(); }
    int accepted() const { return m_accepted.load(); }
    int refused() const { return m_refused.load(); }

private:
    bool check(const TestHttpRequest& request);
    TestHttpReply challenge(bool stale);
    std::optional<TestHttpReply> ntlmStep(const TestHttpRequest& request, const std::string& token,
                                          bool& accepted);

    Scheme m_scheme;
    std::string m_realm;
    std::string m_user;
    std::string m_password;
    bool m_proxy;
    mutable std::mutex m_lock;
    std::string m_nonce;
    int m_nonceSerial{0};
    bool m_stale{false};
    std::string m_domain;
    std::map<int, std::string> m_ntlmChallenges; // connection to the server challenge sent on it
    std::atomic<bool> m_connectionSwitched{false};
    std::atomic<int> m_challenges{0};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_refused{0};
};

} // namespace support
