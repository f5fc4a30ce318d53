/*
 * Makes a fresh EC key, signs a certificate for its public half with that same key, and writes
 * both as PEM text through memory BIOs. Names, dates and extensions must be in place before
 * X509_sign, because the signature covers them. Failing to make the key, the certificate or an
 * extension, or to sign, throws std::runtime_error.
 */
#include "support/TestCertificate.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace support {

namespace {

// BIO_get_mem_data lends a pointer into the BIO's own buffer, so the text is copied out while bio
// still lives.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

void addExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The same certificate is passed as issuer and as subject, since it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr)
        throw std::runtime_error("cannot make certificate extension");
    // X509_add_ext stores a copy at the end of the list (-1), so ext is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

} // namespace

TestCertificate TestCertificate::selfSigned(const std::string& commonName,
                                            const std::vector<std::string>& ipAddresses,
                                            const std::vector<std::string>& dnsNames) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert)
        throw std::runtime_error("cannot make a test certificate");
    // X.509 versions count from zero: 2 means v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // Shared by all calls in the process, so certificates with equal issuer names still differ in
    // serial number.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Both dates are offsets in seconds from the system's time, so core::Clock in manual mode does
    // not move them.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Lirvo tests"), -1, -1, 0);
    // Copies the name, so both entries have to be added before this.
    X509_set_issuer_name(cert.get(), name);
    std::string altNames;
    for (const std::string& ip : ipAddresses)
        altNames += (altNames.empty() ? "" : ",") + std::string("IP:") + ip;
    for (const std::string& dns : dnsNames)
        altNames += (altNames.empty() ? "" : ",") + std::string("DNS:") + dns;
    if (!altNames.empty())
        addExtension(cert.get(), NID_subject_alt_name, altNames);
    // CA:TRUE together with keyCertSign lets the certificate act as its own issuer, so a client
    // can be given it as the trusted root.
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth");
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the test certificate");

    TestCertificate result;
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(certBio.get(), cert.get());
    result.certificatePem = bioText(certBio.get());
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher and no passphrase: the key is written unencrypted.
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    result.privateKeyPem = bioText(keyBio.get());
    return result;
}

} // namespace support
