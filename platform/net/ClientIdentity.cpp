/*
 * Builds a client certificate, its private key and its chain from PEM text or a PKCS#12 bundle,
 * using OpenSSL. Both factories fill a fresh object and hand it out only when certificate and key
 * are present; otherwise they report through the optional error and drop the object, whose
 * destructor frees what was already read.
 */
#include "net/ClientIdentity.h"

#include "net/StreamError.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace net {

namespace {

core::Error identityError(const std::string& what) {
    // This takes the oldest queued error. The rest are cleared below so that they do not surface
    // in a later OpenSSL call on this thread.
    unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    core::Error error;
    error.domain = StreamError::kOSStatusDomain;
    error.code = -25300; // item not found / unusable, as the keychain says it
    error.message = what + (code != 0 ? std::string(": ") + text : std::string());
    error.userInfo = core::Value::dictionary({{StreamError::kDescriptionKey, error.message}});
    return error;
}

} // namespace

ClientIdentity::~ClientIdentity() {
    // The OpenSSL free functions accept null, so a half-filled identity can be destroyed too.
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
    for (X509* cert : m_chain)
        X509_free(cert);
}

std::shared_ptr<ClientIdentity> ClientIdentity::fromPem(const std::string& certificatePem,
                                                        const std::string& keyPem, core::Error* error) {
    std::shared_ptr<ClientIdentity> identity(new ClientIdentity());
    BIO* certs = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    identity->m_certificate = PEM_read_bio_X509(certs, nullptr, nullptr, nullptr);
    // The first certificate is the client's own; the ones after it join the chain in their PEM
    // order until a read fails.
    while (identity->m_certificate) {
        X509* extra = PEM_read_bio_X509(certs, nullptr, nullptr, nullptr);
        if (!extra)
            break;
        identity->m_chain.push_back(extra);
    }
    BIO_free(certs);
    ERR_clear_error(); // the end of the PEM text reads as an error
    BIO* key = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    identity->m_key = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    BIO_free(key);
    if (!identity->m_certificate || !identity->m_key ||
        X509_check_private_key(identity->m_certificate, identity->m_key) != 1) {
        if (error)
            *error = identityError("client identity is not a matching certificate and key");
        return nullptr;
    }
    return identity;
}

std::shared_ptr<ClientIdentity> ClientIdentity::fromPkcs12(const core::Bytes& bundle,
                                                           const std::string& password, core::Error* error) {
    const unsigned char* cursor = bundle.data();
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bundle.size()));
    if (!p12) {
        if (error)
            *error = identityError("client identity bundle cannot be read");
        return nullptr;
    }
    std::shared_ptr<ClientIdentity> identity(new ClientIdentity());
    STACK_OF(X509)* chain = nullptr;
    int ok = PKCS12_parse(p12, password.c_str(), &identity->m_key, &identity->m_certificate, &chain);
    PKCS12_free(p12);
    if (chain) {
        // The certificates now belong to m_chain, so sk_X509_free releases just the stack;
        // sk_X509_pop_free would lead to a second free in the destructor. This runs before the
        // success test so that a failure frees them too.
        for (int i = 0; i < sk_X509_num(chain); ++i)
            identity->m_chain.push_back(sk_X509_value(chain, i));
        sk_X509_free(chain);
    }
    if (ok != 1 || !identity->m_certificate || !identity->m_key) {
        if (error)
            *error = identityError("client identity bundle cannot be opened");
        return nullptr;
    }
    return identity;
}

std::string ClientIdentity::subject() const {
    char line[512] = {};
    // A subject too long for the buffer is cut short. The factories ensure that the certificate is
    // not null.
    X509_NAME_oneline(X509_get_subject_name(m_certificate), line, sizeof line);
    return line;
}

} // namespace net
