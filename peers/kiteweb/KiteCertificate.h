#pragma once

#include <string>

namespace kiteweb {

// The stand-in's TLS identity, made when it starts: an EC P-256 key and a
// self-signed certificate for 127.0.0.1 and localhost (valid from an hour
// ago for thirty days), both PEM. Clients trust it by adding it as an anchor.
struct KiteCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    // Empty PEM texts (and a message) when OpenSSL refuses.
    static KiteCertificate make(std::string* error = nullptr);
};

} // namespace kiteweb
