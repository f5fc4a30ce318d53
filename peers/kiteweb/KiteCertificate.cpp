/*
 * Builds a new P-256 key and a certificate signed with that same key, all in memory through
 * OpenSSL. make() sets the certificate's fields and extensions first, then signs and only then
 * writes the PEM text, because the signature covers everything set before it. Smart pointers own
 * the OpenSSL objects meanwhile, so an early return through fail() frees them.
 */
#include "kiteweb/KiteCertificate.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace kiteweb {

namespace {

template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

std::string bioText(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes are copied before the caller frees
    // the BIO.
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject here because it signs itself. The "hash" key
    // identifier is computed from the subject's public key, so the key must be set before this
    // runs.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // Position -1 appends. X509_add_ext stores a copy, so the smart pointer still frees this one.
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

KiteCertificate fail(std::string* error, const char* what) {
    if (error)
        *error = what;
    return {};
}

} // namespace

KiteCertificate KiteCertificate::make(std::string* error) {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return fail(error, "cannot make a key");
    CertPtr cert(X509_new());
    if (!cert)
        return fail(error, "cannot make a certificate");
    // X.509 versions count from zero, so 2 means v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Kite open API stand-in"), -1, -1, 0);
    // The issuer name is copied from the subject, so this has to follow the entries added above.
    X509_set_issuer_name(cert.get(), name);
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !addExtension(cert.get(), NID_subject_key_identifier, "hash"))
        return fail(error, "cannot add the certificate's extensions");
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return fail(error, "cannot sign the certificate");

    BioPtr certBio(BIO_new(BIO_s_mem()));
    if (!certBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1)
        return fail(error, "cannot write the certificate's PEM text");
    KiteCertificate made;
    made.certificatePem = bioText(certBio.get());
    // release() gives up the unique ownership first, so the key is freed once, by the last
    // shared_ptr.
    made.privateKey = std::shared_ptr<EVP_PKEY>(key.release(), EVP_PKEY_free);
    made.certificate = std::shared_ptr<X509>(cert.release(), X509_free);
    return made;
}

} // namespace kiteweb
