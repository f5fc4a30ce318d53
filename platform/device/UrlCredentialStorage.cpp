/*
 * Keeps one default credential per protection space in two layers: a map for the session and the
 * keychain for permanent ones. ProtectionSpace::key() turns a space into the text that indexes
 * both, so spaces match only when their keys are equal. Lookups try the session map first, and the
 * public calls hold m_lock throughout, so a change across both layers is seen as one step.
 */
#include "device/UrlCredentialStorage.h"

#include "core/Text.h"

namespace device {

namespace {

constexpr const char* kServicePrefix = "URLCredential ";

} // namespace

ProtectionSpace ProtectionSpace::server(std::string host, int port, std::string protocol, std::string realm) {
    ProtectionSpace space;
    // Host and protocol are lowered so that "Shop" and "shop" share one key; the realm keeps its
    // case.
    space.host = core::text::toLowerAscii(host);
    space.port = port;
    space.protocol = core::text::toLowerAscii(protocol);
    space.realm = std::move(realm);
    return space;
}

ProtectionSpace ProtectionSpace::httpProxy(std::string host, int port, std::string realm) {
    ProtectionSpace space;
    space.host = core::text::toLowerAscii(host);
    space.port = port;
    space.isProxy = true;
    space.realm = std::move(realm);
    return space;
}

std::string ProtectionSpace::key() const {
    // Each part is length-prefixed, so no realm can pose as another space.
    auto part = [](const std::string& text) { return std::to_string(text.size()) + ":" + text; };
    // Host "shop", port 443, "https" and realm "A" give "URLCredential server 4:shop 443 5:https
    // 1:A 7:Default".
    return std::string(kServicePrefix) + (isProxy ? "proxy " : "server ") + part(host) + " " +
           std::to_string(port) + " " + part(isProxy ? std::string("HTTPProxy") : protocol) + " " +
           part(realm) + " " + part(authenticationMethod);
}

UrlCredentialStorage& UrlCredentialStorage::shared() {
    // Never destroyed: requests may still ask while the process exits.
    static UrlCredentialStorage& storage = *new UrlCredentialStorage(nullptr);
    return storage;
}

UrlCredentialStorage::UrlCredentialStorage(std::shared_ptr<Keychain> keychain)
    : m_keychain(std::move(keychain)) {}

std::shared_ptr<Keychain> UrlCredentialStorage::keychain() {
    return m_keychain ? m_keychain : Keychain::defaultKeychain();
}

std::optional<UrlCredential> UrlCredentialStorage::defaultCredential(const ProtectionSpace& space) {
    std::lock_guard guard(m_lock);
    std::string key = space.key();
    auto session = m_session.find(key);
    if (session != m_session.end())
        return session->second;
    std::shared_ptr<Keychain> store = keychain();
    KeychainQuery query{key, std::nullopt, std::nullopt};
    KeychainItem attributes;
    KeychainItem data;
    // The account is not known yet, so the first query finds the item by key alone; the second
    // names that account and asks for the password bytes.
    if (store->copyMatching(query, Keychain::Return::Attributes, &attributes) != Keychain::kSuccess)
        return std::nullopt;
    query.account = attributes.account;
    if (store->copyMatching(query, Keychain::Return::Data, &data) != Keychain::kSuccess || !data.data)
        return std::nullopt;
    return UrlCredential{attributes.account, core::stringFromBytes(*data.data),
                         UrlCredential::Persistence::Permanent};
}

bool UrlCredentialStorage::setDefaultCredential(const UrlCredential& credential,
                                                const ProtectionSpace& space) {
    std::lock_guard guard(m_lock);
    std::string key = space.key();
    // Nothing is stored or removed, so an earlier default for the space stays in force.
    if (credential.persistence == UrlCredential::Persistence::None)
        return true;
    std::shared_ptr<Keychain> store = keychain();
    if (credential.persistence == UrlCredential::Persistence::ForSession) {
        // A permanent item in the keychain is left alone; this entry hides it until it is removed
        // or the process ends.
        m_session[key] = credential;
        return true;
    }
    // A session entry left here would hide the new permanent one in defaultCredential.
    m_session.erase(key);
    // One default per space: the item is replaced whoever it was for.
    store->remove(KeychainQuery{key, std::nullopt, std::nullopt});
    return store->add(KeychainItem{key, credential.user, "URL credential",
                                   core::bytesFromString(credential.password)}) == Keychain::kSuccess;
}

void UrlCredentialStorage::removeDefaultCredential(const ProtectionSpace& space) {
    std::lock_guard guard(m_lock);
    std::string key = space.key();
    m_session.erase(key);
    keychain()->remove(KeychainQuery{key, std::nullopt, std::nullopt});
}

} // namespace device
