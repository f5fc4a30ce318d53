#pragma once

#include <openssl/types.h>

#include <memory>
#include <string>

namespace kiteweb {

// The stand-in's TLS identity, made when it starts: an EC P-256 key and a
// self-signed certificate for 127.0.0.1 and localhost (valid from an hour
// ago for thirty days). The server takes the key and certificate as they are
// (the key is never written out); clients trust the certificate by adding its
// PEM text as an anchor.
struct KiteCertificate {
    std::shared_ptr<EVP_PKEY> privateKey;
    std::shared_ptr<X509> certificate;
    std::string certificatePem;

    // Nothing (and a message) when OpenSSL refuses.
    static KiteCertificate make(std::string* error = nullptr);
};

} // namespace kiteweb
