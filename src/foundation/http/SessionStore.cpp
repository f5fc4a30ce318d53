/*
 * Holds two independent groups of state, each behind its own lock: the credential lists with the
 * authentication objects their entries name by token, and the session cookies. Each public change
 * to a credential list ends by dropping the objects that no entry in either list names. Getters
 * return copies, so a caller can walk a list while other threads change it.
 */
#include "foundation/http/SessionStore.h"

#include "net/CookieStorage.h"

#include <algorithm>

namespace lirvo {

namespace {

constexpr const char* kCredentialsKey = "Credentials";
constexpr const char* kAuthenticationKey = "Authentication";

} // namespace

SessionStore& SessionStore::shared() {
    // Never destroyed: the network thread may still use it while the process exits.
    static SessionStore& store = *new SessionStore();
    return store;
}

std::vector<core::Value> SessionStore::sessionCredentialsStore() const {
    std::lock_guard guard(m_credentialsLock);
    return m_credentials;
}

std::vector<core::Value> SessionStore::sessionProxyCredentialsStore() const {
    std::lock_guard guard(m_credentialsLock);
    return m_proxyCredentials;
}

// The old entry goes first, so a repeated store leaves one entry, now last in the list. An entry
// without credentials matches nothing and is simply appended. The caller holds the credentials
// lock.
void SessionStore::store(std::vector<core::Value>& list, const core::Value& entry) {
    remove(list, entry[kCredentialsKey]);
    list.push_back(entry);
}

void SessionStore::remove(std::vector<core::Value>& list, const core::Value& credentials) {
    if (credentials.isNull())
        return;
    // Matching is by identity: another dictionary with the same user name and password does not
    // count.
    auto found = std::find_if(list.begin(), list.end(), [&](const core::Value& entry) {
        return entry[kCredentialsKey].isSameObject(credentials);
    });
    if (found != list.end())
        list.erase(found);
}

void SessionStore::storeAuthenticationCredentialsInSessionStore(const core::Value& entry) {
    std::lock_guard guard(m_credentialsLock);
    store(m_credentials, entry);
    dropUnnamedAuthentications();
}

void SessionStore::storeProxyAuthenticationCredentialsInSessionStore(const core::Value& entry) {
    std::lock_guard guard(m_credentialsLock);
    store(m_proxyCredentials, entry);
    dropUnnamedAuthentications();
}

void SessionStore::removeAuthenticationCredentialsFromSessionStore(const core::Value& credentials) {
    std::lock_guard guard(m_credentialsLock);
    remove(m_credentials, credentials);
    dropUnnamedAuthentications();
}

void SessionStore::removeProxyAuthenticationCredentialsFromSessionStore(const core::Value& credentials) {
    std::lock_guard guard(m_credentialsLock);
    remove(m_proxyCredentials, credentials);
    dropUnnamedAuthentications();
}

// An authentication object that a proxy entry still names survives this.
void SessionStore::clearSessionCredentials() {
    std::lock_guard guard(m_credentialsLock);
    m_credentials.clear();
    dropUnnamedAuthentications();
}

std::string
SessionStore::tokenForAuthentication(const std::shared_ptr<net::HttpAuthentication>& authentication) {
    std::lock_guard guard(m_credentialsLock);
    for (const auto& [token, kept] : m_authentications) {
        if (kept == authentication)
            return token;
    }
    // An object already kept gets its existing token back; a new one gets the next number,
    // "authentication-1" and then "authentication-2". The counter never goes back, not even in
    // resetForTesting, so an old token cannot come to name a different object.
    std::string token = "authentication-" + std::to_string(m_nextToken++);
    m_authentications[token] = authentication;
    return token;
}

std::shared_ptr<net::HttpAuthentication>
SessionStore::authenticationForToken(const core::Value& token) const {
    if (!token.isString())
        return nullptr;
    std::lock_guard guard(m_credentialsLock);
    auto found = m_authentications.find(token.asString());
    return found == m_authentications.end() ? nullptr : found->second;
}

// Runs with the credentials lock held, after a list has changed. A token counts as named only once
// an entry carrying it is in a list, so a caller must store that entry before any other list
// change, or the object is dropped and the token finds nothing.
void SessionStore::dropUnnamedAuthentications() {
    for (auto it = m_authentications.begin(); it != m_authentications.end();) {
        auto names = [&](const core::Value& entry) {
            core::Value token = entry[kAuthenticationKey];
            return token.isString() && token.asString() == it->first;
        };
        if (std::any_of(m_credentials.begin(), m_credentials.end(), names) ||
            std::any_of(m_proxyCredentials.begin(), m_proxyCredentials.end(), names))
            ++it;
        else
            it = m_authentications.erase(it);
    }
}

std::vector<net::Cookie> SessionStore::sessionCookies() {
    std::lock_guard guard(m_cookieLock);
    // The call takes m_cookieLock a second time on this thread, which works only because the mutex
    // is recursive. With no list yet, it deletes nothing from the shared storage.
    if (!m_cookies)
        setSessionCookies(std::vector<net::Cookie>());
    return *m_cookies;
}

// Only the old cookies are removed from the shared storage; the new ones are not written to it
// here.
void SessionStore::setSessionCookies(std::optional<std::vector<net::Cookie>> cookies) {
    std::lock_guard guard(m_cookieLock);
    if (m_cookies) {
        for (const net::Cookie& cookie : *m_cookies)
            net::CookieStorage::shared().deleteCookie(cookie);
    }
    m_cookies = std::move(cookies);
}

void SessionStore::addSessionCookie(const net::Cookie& cookie) {
    std::lock_guard guard(m_cookieLock);
    if (!m_cookies)
        m_cookies.emplace();
    auto same = std::find_if(m_cookies->begin(), m_cookies->end(), [&](const net::Cookie& kept) {
        return kept.domain == cookie.domain && kept.path == cookie.path && kept.name == cookie.name;
    });
    if (same != m_cookies->end())
        m_cookies->erase(same);
    m_cookies->push_back(cookie);
}

// The two locks are taken one after the other, never together. Unlike setSessionCookies with none,
// this leaves the shared cookie storage untouched.
void SessionStore::resetForTesting() {
    {
        std::lock_guard lock(m_credentialsLock);
        m_credentials.clear();
        m_proxyCredentials.clear();
        m_authentications.clear();
    }
    std::lock_guard lock(m_cookieLock);
    m_cookies.reset();
}

} // namespace lirvo
