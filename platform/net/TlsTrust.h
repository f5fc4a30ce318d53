#pragma once

#include "core/Error.h"

#include <string>

typedef struct ssl_st SSL;

namespace net {

// What TLS clients of this process trust: the system's CA store, plus any
// certificate added here (as installing a root certificate on a device
// does). Validation itself is never switched off process-wide; a stream can
// only switch it off for itself.
class TlsTrust final {
public:
    // A new connection of the client context every TLS connection is made
    // from (validation on, TLS 1.2 at least, the system CA store loaded). It
    // holds its own reference to that context, taken under the context's
    // lock, so forgetting the roots meanwhile frees nothing it uses. Null
    // only when OpenSSL cannot make one; the caller frees it (SSL_free).
    static SSL* newClientConnection();
    // Trusts one more certificate (PEM) as a root; false when it cannot be read.
    static bool addAnchorCertificate(const std::string& certificatePem, core::Error* error = nullptr);
    // Forgets the added roots (tests).
    static void resetAnchorsForTesting();
};

} // namespace net
