#include "net/TlsTrust.h"

#include "net/StreamError.h"

#include <mutex>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <vector>

namespace net {

namespace {

struct Contexts {
    std::mutex lock;
    SSL_CTX* client{nullptr}; // lives for the process; made when a connection first needs it
    // The roots added so far: the context takes them when it is made (loading
    // the system's store is most of a start's TLS cost, so it waits for a connection).
    std::vector<X509*> anchors;
};

Contexts& contexts() {
    static Contexts* shared = new Contexts(); // never destroyed: connections may outlive statics
    return *shared;
}

SSL_CTX* makeClientContext() {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A server that closes without close_notify ends the stream like a plain
    // socket's end; the HTTP framing decides whether the response was whole.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    return context;
}

// The context, made (with every added root) if there is none; under the lock.
SSL_CTX* clientContextLocked(Contexts& shared) {
    if (!shared.client) {
        shared.client = makeClientContext();
        for (X509* anchor : shared.anchors)
            X509_STORE_add_cert(SSL_CTX_get_cert_store(shared.client), anchor);
        ERR_clear_error(); // adding a certificate the store already holds is not a failure
    }
    return shared.client;
}

} // namespace

SSL* TlsTrust::newClientConnection() {
    Contexts& shared = contexts();
    std::lock_guard<std::mutex> guard(shared.lock);
    return SSL_new(clientContextLocked(shared));
}

bool TlsTrust::addAnchorCertificate(const std::string& certificatePem, core::Error* error) {
    BIO* bio = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!certificate) {
        ERR_clear_error();
        if (error)
            *error = StreamError::make(StreamErrorKind::Tls, "certificate cannot be read",
                                       StreamError::kTlsBadCertificateCode);
        return false;
    }
    Contexts& shared = contexts();
    std::lock_guard<std::mutex> guard(shared.lock);
    for (X509* anchor : shared.anchors) {
        if (X509_cmp(anchor, certificate) == 0) {
            X509_free(certificate);
            return true;
        }
    }
    shared.anchors.push_back(certificate);
    if (shared.client) {
        X509_STORE_add_cert(SSL_CTX_get_cert_store(shared.client), certificate);
        ERR_clear_error(); // adding a certificate the store already holds is not a failure
    }
    return true;
}

void TlsTrust::resetAnchorsForTesting() {
    Contexts& shared = contexts();
    std::lock_guard<std::mutex> guard(shared.lock);
    // Connections hold their own reference to the context they came from.
    if (shared.client)
        SSL_CTX_free(shared.client);
    shared.client = nullptr;
    for (X509* anchor : shared.anchors)
        X509_free(anchor);
    shared.anchors.clear();
}

} // namespace net
