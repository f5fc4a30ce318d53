#pragma once

#include "core/Error.h"

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace net {

// What TLS clients of this process trust: the system's CA store, plus any
// certificate added here (as installing a root certificate on a device
// does). Validation itself is never switched off process-wide; a stream can
// only switch it off for itself.
class TlsTrust final {
public:
    // The client context every TLS connection is made from (validation on,
    // TLS 1.2 at least, the system CA store loaded). Never null.
    static SSL_CTX* clientContext();
    // Trusts one more certificate (PEM) as a root; false when it cannot be read.
    static bool addAnchorCertificate(const std::string& certificatePem, core::Error* error = nullptr);
    // Forgets the added roots (tests).
    static void resetAnchorsForTesting();
};

} // namespace net
