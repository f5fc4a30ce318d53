#pragma once

#include "core/Bytes.h"
#include "core/Error.h"

#include <memory>
#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace net {

// A client certificate with its private key, presented when a TLS server
// asks who the client is.
class ClientIdentity final {
public:
    // From a PEM certificate (followed by any chain certificates) and a PEM key.
    static std::shared_ptr<ClientIdentity> fromPem(const std::string& certificatePem,
                                                   const std::string& keyPem, core::Error* error = nullptr);
    // From a PKCS#12 bundle and its password.
    static std::shared_ptr<ClientIdentity> fromPkcs12(const core::Bytes& bundle, const std::string& password,
                                                      core::Error* error = nullptr);
    ~ClientIdentity();
    ClientIdentity(const ClientIdentity&) = delete;
    ClientIdentity& operator=(const ClientIdentity&) = delete;

    X509* certificate() const { return m_certificate; }
    EVP_PKEY* privateKey() const { return m_key; }
    const std::vector<X509*>& chain() const { return m_chain; }
    // The certificate's subject, one line ("/CN=...").
    std::string subject() const;

private:
    ClientIdentity() = default;

    X509* m_certificate{nullptr}; // owned
    EVP_PKEY* m_key{nullptr};     // owned
    std::vector<X509*> m_chain;   // owned
};

} // namespace net
