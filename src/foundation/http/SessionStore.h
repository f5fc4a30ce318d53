#pragma once

#include "core/Value.h"
#include "net/Cookie.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace net {
class HttpAuthentication;
}

namespace lirvo {

// What requests of this process remember between them: credentials that
// worked (for servers and for proxies) and the cookies servers set. Process
// wide; each list is made on first use and lives until the process ends.
//
// A credential entry is a dictionary whose "Credentials" value is itself a
// dictionary (user name, password and, for NTLM, the account domain).
class SessionStore final {
public:
    static SessionStore& shared();

    std::vector<core::Value> sessionCredentialsStore() const;
    std::vector<core::Value> sessionProxyCredentialsStore() const;
    // Replaces any entry holding the very same credentials dictionary, then appends.
    void storeAuthenticationCredentialsInSessionStore(const core::Value& entry);
    void storeProxyAuthenticationCredentialsInSessionStore(const core::Value& entry);
    // Removes the first entry whose "Credentials" is that very dictionary.
    void removeAuthenticationCredentialsFromSessionStore(const core::Value& credentials);
    void removeProxyAuthenticationCredentialsFromSessionStore(const core::Value& credentials);
    // Empties the server credentials (the proxy list stays).
    void clearSessionCredentials();

    // An entry's "Authentication" is the authentication object that applied
    // its credentials, which a dictionary cannot hold: the entry holds the
    // token given here, and the object lives as long as an entry names it.
    std::string tokenForAuthentication(const std::shared_ptr<net::HttpAuthentication>& authentication);
    std::shared_ptr<net::HttpAuthentication> authenticationForToken(const core::Value& token) const;

    // The session cookies, made empty on first use.
    std::vector<net::Cookie> sessionCookies();
    // Deletes the cookies of the current list from the shared cookie storage,
    // then keeps the new list (none drops it).
    void setSessionCookies(std::optional<std::vector<net::Cookie>> cookies);
    // Replaces a kept cookie of the same domain, path and name, then appends.
    void addSessionCookie(const net::Cookie& cookie);

    // Tests: both credential lists, the authentications and the cookies forgotten.
    void resetForTesting();

private:
    static void store(std::vector<core::Value>& list, const core::Value& entry);
    static void remove(std::vector<core::Value>& list, const core::Value& credentials);
    // Forgets the objects no entry names any more.
    void dropUnnamedAuthentications();

    mutable std::recursive_mutex m_credentialsLock; // both credential lists
    std::vector<core::Value> m_credentials;
    std::vector<core::Value> m_proxyCredentials;
    std::map<std::string, std::shared_ptr<net::HttpAuthentication>> m_authentications; // by token
    std::uint64_t m_nextToken{1};
    std::recursive_mutex m_cookieLock;
    std::optional<std::vector<net::Cookie>> m_cookies; // none until first asked for
};

} // namespace lirvo
