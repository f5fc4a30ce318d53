// Authentication: credentials for servers and proxies, challenges, the dialog, the credential store.

#include "foundation/http/HTTPRequest.h"

#include "core/BoundTo.h"
#include "core/RunLoop.h"
#include "device/UrlCredentialStorage.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "foundation/http/SessionStore.h"
#include "net/HttpMessage.h"

namespace lirvo {

using namespace httprequest_internal;

// ===================================================================
// Authentication
// ===================================================================

std::recursive_mutex& HTTPRequest::authenticationLock() {
    // Allocated on the heap and never destroyed, so the mutex stays usable by threads that still
    // run while static objects are torn down at exit. It is recursive because resumeAfterChallenge
    // holds it while a presenter may run on the same thread.
    static std::recursive_mutex& lock = *new std::recursive_mutex();
    return lock;
}

// Returns a copy made under the field lock, like the four getters below, so callers hold a
// snapshot that a later challenge does not change. Two getter calls in a row are not one atomic
// read.
std::string HTTPRequest::authenticationRealm() const {
    std::lock_guard guard(m_fieldLock);
    return m_authenticationRealm;
}

std::string HTTPRequest::proxyAuthenticationScheme() const {
    std::lock_guard guard(m_fieldLock);
    return m_proxyAuthenticationScheme;
}

std::string HTTPRequest::proxyAuthenticationRealm() const {
    std::lock_guard guard(m_fieldLock);
    return m_proxyAuthenticationRealm;
}

core::Value HTTPRequest::requestCredentials() const {
    std::lock_guard guard(m_fieldLock);
    return m_requestCredentials;
}

core::Value HTTPRequest::proxyCredentials() const {
    std::lock_guard guard(m_fieldLock);
    return m_proxyCredentials;
}

// Tries the URL, then the main request, then this request's own fields, then the keychain. A
// source counts only with both user and password; a half pair is replaced as a whole, never mixed
// with the next source. A URL that names user "ann" but no password therefore loses "ann" as soon
// as the next source is read.
core::Value HTTPRequest::findCredentials() {
    std::optional<core::Url> requestURL = url();
    std::string user;
    std::string secret;
    if (requestURL) {
        user = requestURL->user();
        secret = requestURL->password();
    }
    if (user.empty() || secret.empty()) {
        if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
            user = main->username();
            secret = main->password();
        }
    }
    if (user.empty() || secret.empty()) {
        user = username();
        secret = password();
    }
    if ((user.empty() || secret.empty()) && useKeychainPersistence() && requestURL) {
        // Host, port, scheme and realm must be built exactly as in saveCredentialsToKeychain, or a
        // saved pair is not found again. That includes filling in the default port when the URL
        // names none. The realm is the one resumeAfterChallenge recorded from the challenge just
        // before this lookup.
        core::Value saved = savedCredentialsForHost(requestURL->host(),
                                                    requestURL->port().value_or(defaultPortFor(*requestURL)),
                                                    requestURL->scheme(), authenticationRealm());
        if (isComplete(saved)) {
            user = saved[Auth::kCredentialsUsername].asString();
            secret = saved[Auth::kCredentialsPassword].asString();
        }
    }
    return completeCredentials(std::move(user), std::move(secret), false);
}

// Same whole-pair rule as findCredentials, but the URL is not consulted, because user and password
// in it belong to the server.
core::Value HTTPRequest::findProxyCredentials() {
    std::string user;
    std::string secret;
    if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
        user = main->proxyUsername();
        secret = main->proxyPassword();
    }
    if (user.empty() || secret.empty()) {
        user = proxyUsername();
        secret = proxyPassword();
    }
    // With NTLM the request's own server account is also tried for the proxy. This reads the
    // recorded scheme, so resumeAfterChallenge must store it before it looks for credentials.
    if ((user.empty() || secret.empty()) && proxyAuthenticationScheme() == Auth::kSchemeNTLM) {
        user = username();
        secret = password();
    }
    if (user.empty() || secret.empty()) {
        core::Value saved =
            savedCredentialsForProxy(proxyHost(), proxyPort(), "", proxyAuthenticationRealm());
        if (isComplete(saved)) {
            user = saved[Auth::kCredentialsUsername].asString();
            secret = saved[Auth::kCredentialsPassword].asString();
        }
    }
    return completeCredentials(std::move(user), std::move(secret), true);
}

// Turns a user and password into the dictionary the authentication object takes, or null when
// something needed is absent, so callers test only for null. The domain stays unset unless the
// current scheme requires one, which is why the authentication object must exist before this is
// called.
core::Value HTTPRequest::completeCredentials(std::string user, std::string secret, bool proxy) {
    const std::shared_ptr<Auth>& authentication = proxy ? m_proxyAuthentication : m_requestAuthentication;
    std::optional<std::string> accountDomain;
    if (authentication && authentication->requiresAccountDomain()) {
        // "DOMAIN\\user" names the domain when none is set; a proxy
        // falls back to the server's domain.
        accountDomain = proxy ? proxyDomain() : domain();
        // A domain that was set wins and leaves the user name as it is. With none set, "CORP\ann"
        // becomes domain "CORP" and user "ann". A plain "ann" keeps an empty domain for a server,
        // while a proxy takes domain() instead.
        if (accountDomain->empty()) {
            if (auto split = splitDomainUser(user)) {
                accountDomain = split->first;
                user = split->second;
            } else if (proxy) {
                accountDomain = domain();
            }
        }
    }
    core::Value credentials = credentialsDictionary(user, secret, accountDomain);
    return isComplete(credentials) ? credentials : core::Value();
}

// Walks the entries once and returns the first one whose URL equals the request's and that passes
// the filters. Failing that, it returns the first entry for the same server that passes them. With
// entries for /a and then /b on one host, a request for /b gets the second, and a request for /c
// gets the first.
core::Value HTTPRequest::findSessionAuthenticationCredentials() {
    // The store is usually empty: then nothing of the request is read.
    const std::vector<core::Value> entries = SessionStore::shared().sessionCredentialsStore();
    if (entries.empty())
        return core::Value();
    std::optional<core::Url> requestURL = url();
    if (!requestURL)
        return core::Value();
    const std::string realm = authenticationRealm();
    const std::string user = username();
    const std::string secret = password();
    const std::string text = requestURL->absoluteString();
    core::Value closeMatch;
    for (const core::Value& entry : entries) {
        std::optional<core::Url> entryURL =
            entry[kEntryURL].isString() ? core::Url::parse(entry[kEntryURL].asString()) : std::nullopt;
        if (!entryURL)
            continue;
        bool exact = entry[kEntryURL].asString() == text;
        if (!exact) {
            // Once a close match is held only an exact one can replace it, so other candidates are
            // skipped before their host is compared.
            if (!closeMatch.isNull())
                continue;
            // Only the server the entry was made for: same host, port and scheme.
            if (!core::text::equalsIgnoringCase(entryURL->host(), requestURL->host()) ||
                entryURL->port() != requestURL->port() ||
                !core::text::equalsIgnoringCase(entryURL->scheme(), requestURL->scheme()))
                continue;
        }
        // A realm excludes an entry only when both sides know one. applyCredentials leaves the
        // realm out of the entry when it is empty, and such entries pass here.
        if (!realm.empty() && entry[kEntryRealm].isString() && entry[kEntryRealm].asString() != realm)
            continue;
        // A request with its own user and password accepts only an entry holding the same pair.
        // Without this it would be sent under another account that happened to log in to the same
        // server earlier.
        if (!user.empty() && !secret.empty()) {
            const core::Value& stored = entry[kEntryCredentials];
            if (stored[Auth::kCredentialsUsername] != core::Value(user) ||
                stored[Auth::kCredentialsPassword] != core::Value(secret))
                continue;
        }
        if (exact)
            return entry;
        // Reached only after the realm and user filters, so a rejected entry does not block a
        // later candidate.
        closeMatch = entry;
    }
    return closeMatch;
}

// The first entry with this host and port wins. Realm and user are not compared, and the host must
// match in case too.
core::Value HTTPRequest::findSessionProxyAuthenticationCredentials() {
    const std::vector<core::Value> entries = SessionStore::shared().sessionProxyCredentialsStore();
    if (entries.empty())
        return core::Value();
    const std::string host = proxyHost();
    const int port = proxyPort();
    for (const core::Value& entry : entries) {
        if (entry[kEntryHost].isString() && entry[kEntryHost].asString() == host &&
            entry[kEntryPort].isNumber() && entry[kEntryPort].intValue() == port)
            return entry;
    }
    return core::Value();
}

bool HTTPRequest::applyCredentials(const core::Value& credentials) {
    return applyCredentials(credentials, false);
}

bool HTTPRequest::applyProxyCredentials(const core::Value& credentials) {
    return applyCredentials(credentials, true);
}

// Gives the credentials to the authentication object, which writes them into m_request, and on
// success records them in the keychain, the session store and the request. Callers must restart
// the request themselves when it returns true.
bool HTTPRequest::applyCredentials(const core::Value& credentials, bool proxy) {
    // Counted before the early returns, so a failed attempt counts too. resumeAfterChallenge uses
    // the count to end an NTLM exchange.
    ++(proxy ? m_proxyAuthenticationRetryCount : m_authenticationRetryCount);
    std::shared_ptr<Auth> authentication = proxy ? m_proxyAuthentication : m_requestAuthentication;
    if (credentials.isNull() || !authentication || !m_request)
        return false;
    SessionStore& store = SessionStore::shared();
    // Credentials that cannot be applied are passed to the session store for removal, so that the
    // next lookup does not offer them again.
    if (!authentication->applyCredentials(*m_request, credentials)) {
        if (proxy)
            store.removeProxyAuthenticationCredentialsFromSessionStore(credentials);
        else
            store.removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    const bool keychain = useKeychainPersistence();
    const bool session = useSessionPersistence();
    if (proxy) {
        if (keychain)
            saveProxyCredentialsToKeychain(credentials);
        if (session) {
            // Host and port are the keys findSessionProxyAuthenticationCredentials compares, so
            // they must be written in the same form as it reads them.
            store.storeProxyAuthenticationCredentialsInSessionStore(
                core::Value::dictionary({{kEntryAuthentication, store.tokenForAuthentication(authentication)},
                                         {kEntryCredentials, credentials},
                                         {kEntryHost, proxyHost()},
                                         {kEntryPort, static_cast<std::int64_t>(proxyPort())},
                                         {kEntryScheme, proxyAuthenticationScheme()}}));
        }
        // Taken only around the assignment: proxyAuthenticationScheme() and similar getters used
        // above lock m_fieldLock themselves.
        std::lock_guard guard(m_fieldLock);
        m_proxyCredentials = credentials;
        return true;
    }
    if (keychain)
        saveCredentialsToKeychain(credentials);
    std::optional<core::Url> requestURL = url();
    if (session && requestURL) {
        core::Value entry =
            core::Value::dictionary({{kEntryAuthentication, store.tokenForAuthentication(authentication)},
                                     {kEntryCredentials, credentials},
                                     {kEntryURL, requestURL->absoluteString()},
                                     {kEntryScheme, authenticationScheme()}});
        // An entry without a realm matches a request with any realm in
        // findSessionAuthenticationCredentials, so the key is written only when a realm is known.
        if (std::string realm = authenticationRealm(); !realm.empty())
            entry.set(kEntryRealm, realm);
        store.storeAuthenticationCredentialsInSessionStore(entry);
    }
    std::lock_guard guard(m_fieldLock);
    m_requestCredentials = credentials;
    return true;
}

// Without a URL there is no host to file the credentials under, and nothing is saved.
void HTTPRequest::saveCredentialsToKeychain(const core::Value& credentials) {
    std::optional<core::Url> requestURL = url();
    if (requestURL)
        saveCredentials(credentials, requestURL->host(),
                        requestURL->port().value_or(defaultPortFor(*requestURL)), requestURL->scheme(),
                        authenticationRealm());
}

void HTTPRequest::saveProxyCredentialsToKeychain(const core::Value& credentials) {
    saveCredentialsForProxy(credentials, proxyHost(), proxyPort(), proxyAuthenticationRealm());
}

// Goes on after a challenge or an answer to one. m_authenticationNeeded chooses the side: 2 means
// the proxy, 1 the server. This method and its proxy twin forward to each other, but no value
// makes both forward, so they cannot loop. Both take m_requestLock again when nested, so that lock
// has to be recursive.
void HTTPRequest::attemptToApplyCredentialsAndResume() {
    std::lock_guard lock(m_requestLock);
    if (hasError() || isCancelled())
        return;
    if (m_authenticationNeeded == 2) {
        attemptToApplyProxyCredentialsAndResume();
        return;
    }
    resumeAfterChallenge(false);
}

void HTTPRequest::attemptToApplyProxyCredentialsAndResume() {
    std::lock_guard lock(m_requestLock);
    if (hasError() || isCancelled())
        return;
    if (m_authenticationNeeded == 1) {
        attemptToApplyCredentialsAndResume();
        return;
    }
    resumeAfterChallenge(true);
}

// Decides what follows a challenge: restart with credentials, wait for an answer, or fail. The
// steps are to create or update the authentication object, record scheme and realm, deal with an
// object that became invalid, reuse credentials already applied, and last look for new ones. Its
// callers here hold m_requestLock.
void HTTPRequest::resumeAfterChallenge(bool proxy) {
    // A reference to the member, not a copy: resetting or assigning it changes what
    // applyCredentials and completeCredentials see.
    std::shared_ptr<Auth>& authentication = proxy ? m_proxyAuthentication : m_requestAuthentication;
    const char* applyFailure =
        proxy ? "Failed to apply proxy credentials to request" : "Failed to apply credentials to request";
    std::shared_ptr<net::HttpMessage> head = m_readStream ? m_readStream->responseHeader() : nullptr;
    if (!authentication) {
        if (head)
            authentication = Auth::createFromResponse(*head);
        // A challenge from the other side is treated as if there were none, so server credentials
        // are not used to answer a proxy or the reverse.
        if (authentication && authentication->isProxy() != proxy)
            authentication.reset();
        if (!authentication) {
            cancelLoad();
            failWithError(makeError(HTTPRequestError::kInternalErrorWhileApplyingCredentials,
                                    "Failed to get authentication object from response headers"));
            return;
        }
        std::lock_guard guard(m_fieldLock);
        (proxy ? m_proxyAuthenticationScheme : m_authenticationScheme) = authentication->method();
    } else if (head && head->statusCode() == (proxy ? 407 : 401)) {
        // A later challenge of the same exchange: after credentials were
        // sent it tells whether they were taken.
        int& stale = proxy ? m_staleProxyNonceChallenges : m_staleNonceChallenges;
        // Counts stale challenges in a row: stale, stale, then one that is not gives 1, 2, 0.
        stale = authentication->updateFromResponse(*head) ? stale + 1 : 0;
        // Without this limit a server that calls every nonce stale would make the request resend
        // the same credentials without end.
        if (stale >= kMaxStaleNonceChallengesInARow) {
            cancelLoad();
            failWithError(authenticationError());
            return;
        }
    }
    {
        // Schemes that need an account domain get an empty realm, which also clears one left from
        // an earlier challenge. The inner block frees m_fieldLock before the lookups below, whose
        // getters take it.
        std::optional<std::string> realm =
            authentication->requiresAccountDomain() ? std::nullopt : authentication->realm();
        std::lock_guard guard(m_fieldLock);
        (proxy ? m_proxyAuthenticationRealm : m_authenticationRealm) = realm.value_or(std::string());
    }
    const bool sessionPersistence = useSessionPersistence();
    // True only when a session entry was found and applied; the caller then has to restart the
    // request.
    auto applySessionEntry = [&]() {
        if (!sessionPersistence)
            return false;
        core::Value entry =
            proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
        return !entry.isNull() && applyCredentials(entry[kEntryCredentials], proxy);
    };
    // Hands the question out; false when nobody can be asked.
    auto ask = [&]() {
        // Set before anyone is asked, because the presenter may run inside this call and the
        // queued delegate block checks the value. Set later, a quick answer would find no wait and
        // be dropped. When this returns true the request neither restarts nor fails until
        // retryUsingSuppliedCredentials or cancelAuthentication ends the wait.
        m_waitingForCredentials = proxy ? 2 : 1;
        if (willAskDelegateForCredentials(proxy) || showAuthenticationDialog(proxy))
            return true;
        m_waitingForCredentials = 0;
        return false;
    };

    core::Error why;
    if (!authentication->isValid(&why)) {
        authentication.reset();
        if (why.domain == Auth::kErrorDomain &&
            (why.code == Auth::kErrorBadUserName || why.code == Auth::kErrorBadPassword)) {
            std::unique_lock auth(authenticationLock());
            core::Value refused;
            {
                std::lock_guard guard(m_fieldLock);
                // Takes the refused credentials out and leaves null behind, so a later pass does
                // not see them as already applied and send them again.
                std::swap(refused, proxy ? m_proxyCredentials : m_requestCredentials);
            }
            if (proxy)
                SessionStore::shared().removeProxyAuthenticationCredentialsFromSessionStore(refused);
            else
                SessionStore::shared().removeAuthenticationCredentialsFromSessionStore(refused);
            // The state is checked again because the request may have been cancelled while this
            // thread waited for authenticationLock.
            if (hasError() || isCancelled())
                return;
            if (applySessionEntry()) {
                auth.unlock();
                startRequest();
                return;
            }
            {
                std::lock_guard guard(m_fieldLock);
                m_lastActivityTime.reset();
            }
            // The load is not cancelled before the question: the authentication object was dropped
            // above, and when an answer comes it is rebuilt from the response header of the read
            // stream.
            if (ask())
                return;
        }
        cancelLoad();
        failWithError(authenticationError());
        return;
    }

    // The challenged connection is not used again for this attempt.
    cancelLoad();
    // Credentials present here were already applied and the authentication object is still valid,
    // so the exchange goes on with the same ones, as in the second step of NTLM or after a stale
    // nonce.
    core::Value applied = proxy ? proxyCredentials() : requestCredentials();
    if (!applied.isNull()) {
        // Read before applyCredentials raises it. With NTLM and a counter starting at 0, the first
        // credentials make it 1, the next challenge reads 1 and applies them again, making it 2,
        // and a third challenge reads 2 and ends as an authentication error.
        const int count = proxy ? m_proxyAuthenticationRetryCount.load() : m_authenticationRetryCount.load();
        const bool ntlm = authentication->method() == Auth::kSchemeNTLM;
        if (!(ntlm && count > 1) && applyCredentials(applied, proxy)) {
            startRequest();
            return;
        }
        // The count is the copy from before this attempt. NTLM credentials that fail to apply at
        // count 1 are thus reported as an internal error, not as a refused login.
        if (ntlm && count == 2)
            failWithError(authenticationError());
        else
            failWithError(makeError(HTTPRequestError::kInternalErrorWhileApplyingCredentials, applyFailure));
        return;
    }
    if (!authentication->requiresUserNameAndPassword()) {
        // Nothing this request could supply answers such a challenge; it
        // ends as one that found no credentials.
        failWithError(authenticationError());
        return;
    }
    // Held over lookup and question, so requests challenged at the same time take turns, and a
    // later one can find what an earlier one put in the session store.
    std::unique_lock auth(authenticationLock());
    if (hasError() || isCancelled())
        return;
    // The session store comes before the request's own sources. For a server this cannot override
    // an explicit user and password, since the lookup accepts only an entry with that same pair.
    if (applySessionEntry()) {
        auth.unlock();
        startRequest();
        return;
    }
    core::Value found = proxy ? findProxyCredentials() : findCredentials();
    if (!found.isNull()) {
        // Released before applying and restarting, so other challenged requests do not wait for
        // this one to start.
        auth.unlock();
        if (applyCredentials(found, proxy))
            startRequest();
        else
            failWithError(makeError(HTTPRequestError::kInternalErrorWhileApplyingCredentials, applyFailure));
        return;
    }
    if (ask())
        return;
    failWithError(authenticationError());
}

// Returns true once the question is queued, before the delegate has seen it. The block holds only
// a weak pointer, so a request released in the meantime is not kept alive just to be asked.
bool HTTPRequest::willAskDelegateForCredentials(bool proxy) {
    if (m_isSynchronous || !m_reporter.asksForCredentials(proxy))
        return false;
    std::weak_ptr<HTTPRequest> weak = self();
    core::RunLoop::performOnMain([weak, proxy] {
        std::shared_ptr<HTTPRequest> request = weak.lock();
        // A request that stopped waiting (cancelled, answered) is not asked.
        if (request && request->m_waitingForCredentials == (proxy ? 2 : 1) && !request->isCancelled())
            request->m_reporter.askForCredentials(*request, proxy);
    });
    return true;
}

bool HTTPRequest::showAuthenticationDialog(bool proxy) {
    if (m_isSynchronous)
        return false;
    if (!(proxy ? shouldPresentProxyAuthenticationDialog() : shouldPresentAuthenticationDialog()))
        return false;
    // A copy taken under the presenter lock, so the presenter runs without that lock and may
    // itself install another one.
    DialogPresenter presenter = dialogPresenter();
    if (!presenter)
        return false;
    std::shared_ptr<HTTPRequest> request = self();
    // On the main thread the presenter runs before this returns, while resumeAfterChallenge still
    // holds authenticationLock. From another thread it is queued, and the block's strong pointer
    // keeps the request alive until then.
    if (core::RunLoop::isMainThread())
        presenter(request);
    else
        core::RunLoop::performOnMain([presenter, request] { presenter(request); });
    return true;
}

// Moves the answer to the request thread, so the caller may be on the main thread and does not
// wait for the request lock there.
void HTTPRequest::retryUsingSuppliedCredentials() {
    std::weak_ptr<HTTPRequest> weak = self();
    performOnRequestThread([weak] {
        std::shared_ptr<HTTPRequest> request = weak.lock();
        if (!request)
            return;
        std::lock_guard lock(request->m_requestLock);
        // Only a request that waits for an answer takes one: a late or second
        // answer, or one for a request that ended, changes nothing.
        if (request->m_waitingForCredentials.exchange(0) == 0 || request->isCancelled() ||
            request->hasError())
            return;
        // Without a message there is nothing to apply credentials to, as applyCredentials refuses
        // a null m_request, so the request runs from its beginning.
        if (request->m_request)
            request->attemptToApplyCredentialsAndResume();
        else
            request->main();
    });
}

// Posted to the request thread just like retryUsingSuppliedCredentials, so an answer and a cancel
// are handled there rather than on the caller's thread.
void HTTPRequest::cancelAuthentication() {
    std::weak_ptr<HTTPRequest> weak = self();
    performOnRequestThread(core::boundTo(weak)(&HTTPRequest::failAuthentication));
}

void HTTPRequest::failAuthentication() {
    std::lock_guard lock(m_requestLock);
    // The exchange clears the wait in one step. If an answer and a cancel both arrive, whichever
    // is handled first takes the wait and the other finds 0 and does nothing.
    if (m_waitingForCredentials.exchange(0) == 0 || isCancelled() || hasError())
        return;
    cancelLoad();
    failWithError(authenticationError());
}

// Drops the server side only; proxy credentials stay, since the proxy does not change with the
// origin. Without this, resumeAfterChallenge would treat the new server's first challenge as a
// continuation and send it the credentials meant for the old one.
void HTTPRequest::forgetAuthenticationForNewOrigin() {
    m_requestAuthentication.reset();
    std::lock_guard guard(m_fieldLock);
    m_requestCredentials = core::Value();
    m_authenticationScheme.clear();
    m_authenticationRealm.clear();
}

// Returns the bare object, so it may be read or written only while dialogPresenterLock() is held.
HTTPRequest::DialogPresenter& HTTPRequest::dialogPresenterStorage() {
    static DialogPresenter& presenter = *new DialogPresenter();
    return presenter;
}

std::mutex& HTTPRequest::dialogPresenterLock() {
    static std::mutex& lock = *new std::mutex();
    return lock;
}

HTTPRequest::DialogPresenter HTTPRequest::dialogPresenter() {
    std::lock_guard guard(dialogPresenterLock());
    return dialogPresenterStorage();
}

// An empty presenter turns the dialog off. A challenge that finds no credentials and no delegate
// to ask then fails with the authentication error.
void HTTPRequest::setAuthenticationDialogPresenter(DialogPresenter presenter) {
    std::lock_guard guard(dialogPresenterLock());
    dialogPresenterStorage() = std::move(presenter);
}

namespace {

// No stored credential becomes a null value, which the finders reject through isComplete. The
// result carries no account domain.
core::Value credentialValue(const std::optional<device::UrlCredential>& credential) {
    if (!credential)
        return core::Value();
    return core::Value::dictionary(
        {{Auth::kCredentialsUsername, credential->user}, {Auth::kCredentialsPassword, credential->password}});
}

void saveToStore(const core::Value& credentials, const device::ProtectionSpace& space) {
    // Incomplete credentials are skipped silently, so an entry already stored for this space is
    // left as it is.
    if (!isComplete(credentials))
        return;
    // Only user and password are stored. An account domain in the credentials is left out, and
    // completeCredentials works it out again after a lookup.
    device::UrlCredentialStorage::shared().setDefaultCredential(
        {credentials[Auth::kCredentialsUsername].asString(),
         credentials[Auth::kCredentialsPassword].asString(), device::UrlCredential::Persistence::Permanent},
        space);
}

} // namespace

// Host, port, protocol and realm together form the key. Lookup and removal must pass the same four
// values to reach this entry.
void HTTPRequest::saveCredentials(const core::Value& credentials, const std::string& host, int port,
                                  const std::string& protocol, const std::string& realm) {
    saveToStore(credentials, device::ProtectionSpace::server(host, port, protocol, realm));
}

void HTTPRequest::saveCredentialsForProxy(const core::Value& credentials, const std::string& host, int port,
                                          const std::string& realm) {
    saveToStore(credentials, device::ProtectionSpace::httpProxy(host, port, realm));
}

core::Value HTTPRequest::savedCredentialsForHost(const std::string& host, int port,
                                                 const std::string& protocol, const std::string& realm) {
    return credentialValue(device::UrlCredentialStorage::shared().defaultCredential(
        device::ProtectionSpace::server(host, port, protocol, realm)));
}

// The third parameter is ignored, since the proxy space is built from host, port and realm alone.
// The empty string findProxyCredentials passes has no effect.
core::Value HTTPRequest::savedCredentialsForProxy(const std::string& host, int port, const std::string&,
                                                  const std::string& realm) {
    return credentialValue(device::UrlCredentialStorage::shared().defaultCredential(
        device::ProtectionSpace::httpProxy(host, port, realm)));
}

// Clears only the credential store. Pairs held in SessionStore or in a running request remain in
// use.
void HTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                           const std::string& realm) {
    device::UrlCredentialStorage::shared().removeDefaultCredential(
        device::ProtectionSpace::server(host, port, protocol, realm));
}

// The realm is part of the key, so removing for one realm leaves credentials saved for another
// realm of the same proxy.
void HTTPRequest::removeCredentialsForProxy(const std::string& host, int port, const std::string& realm) {
    device::UrlCredentialStorage::shared().removeDefaultCredential(
        device::ProtectionSpace::httpProxy(host, port, realm));
}

} // namespace lirvo
