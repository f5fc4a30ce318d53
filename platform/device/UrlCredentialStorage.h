#pragma once

#include "device/Keychain.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace device {

// Where a credential is good: a server (host, port, protocol "http" or
// "https", realm, authentication method) or a proxy (host, port, type HTTP
// proxy, realm, authentication method).
struct ProtectionSpace {
    static constexpr const char* kMethodDefault = "Default";

    std::string host;
    int port{0};
    std::string protocol; // a server's URL scheme; unused for a proxy
    bool isProxy{false};
    std::string realm;
    std::string authenticationMethod{kMethodDefault};

    static ProtectionSpace server(std::string host, int port, std::string protocol, std::string realm);
    static ProtectionSpace httpProxy(std::string host, int port, std::string realm);
    // The text that names the space in the keychain (no secret in it).
    std::string key() const;
};

struct UrlCredential {
    enum class Persistence { None, ForSession, Permanent };
    std::string user;
    std::string password;
    Persistence persistence{Persistence::ForSession};
};

// The platform's URL credential store: one default credential per
// protection space. Permanent credentials live in the keychain (its file is
// readable by the owner only), the password as the item's data and nowhere
// else; session credentials live in memory until the process ends; a
// credential with persistence None is not kept at all. Any thread may call.
class UrlCredentialStorage final {
public:
    // The store of the process, over the default keychain.
    static UrlCredentialStorage& shared();
    // A store over the given keychain (tests).
    explicit UrlCredentialStorage(std::shared_ptr<Keychain> keychain);

    std::optional<UrlCredential> defaultCredential(const ProtectionSpace& space);
    // False when a permanent credential could not be written.
    bool setDefaultCredential(const UrlCredential& credential, const ProtectionSpace& space);
    // Removes the space's default credential, if there is one.
    void removeDefaultCredential(const ProtectionSpace& space);

private:
    std::shared_ptr<Keychain> keychain();

    std::mutex m_lock;
    std::shared_ptr<Keychain> m_keychain; // null: the default keychain at each use
    std::map<std::string, UrlCredential> m_session;
};

} // namespace device
