#pragma once

#include <string>
#include <vector>

namespace support {

// A key pair and a self-signed certificate made at test time (EC P-256,
// valid from an hour ago for two days), both in PEM form.
struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    // Subject and issuer CN=commonName; subjectAltName holds the IP addresses
    // and DNS names given (by default 127.0.0.1 and localhost).
    static TestCertificate selfSigned(const std::string& commonName = "127.0.0.1",
                                      const std::vector<std::string>& ipAddresses = {"127.0.0.1"},
                                      const std::vector<std::string>& dnsNames = {"localhost"});
};

} // namespace support
