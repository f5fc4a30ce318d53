/*
 * Runs a small HTTP/1.1 server on loopback, in plain text or TLS, with one thread accepting and
 * one thread for each connection. A connection thread reads a request, records it, waits while its
 * path is held, runs the handler chosen for it, and writes the reply; the result of that write
 * decides whether the connection serves another request. One mutex guards the routes, the recorded
 * requests, the held paths and the connection list. One condition variable announces new requests,
 * released paths, finished connections and stopping, so each waiter rechecks its own condition
 * after a wake-up. Destruction raises the stop flag first, then wakes the waiters, shuts the
 * sockets and joins the threads.
 */
#include "support/TestHttpServer.h"

#include "support/TestCertificate.h"
#include "support/TestSockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace support {

namespace {

// The size is checked before each read, so the buffer can pass this by one chunk: 65536 bytes
// still go on to a read of up to 16384 more.
constexpr std::size_t kMaxRequestHeadBytes = 64 * 1024;

// Used when a reply names no reason of its own. An unlisted status still gets a full status line:
// 418 goes out as "418 Status".
const char* reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

// The sizes are compared first, so strncasecmp never reads past either view, neither of which need
// end in a null.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string gzipBytes(const std::string& input) {
    z_stream stream{};
    // 15 is the largest window (32 KiB); adding 16 makes zlib write a gzip header and trailer
    // instead of its own.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room for all
    // its output and no loop is needed.
    std::string output(deflateBound(&stream, input.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, Z_FINISH);
    // Cuts the unused room off; total_out must be read before deflateEnd releases the stream.
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

// Strips blanks from both ends and a carriage return from the back only. Text of nothing but
// blanks becomes an empty string.
std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

// ---- requests and replies ----

std::optional<std::string> TestHttpRequest::header(std::string_view name) const {
    // The first match wins when a header is repeated; the later ones can be read from the headers
    // list itself.
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name))
            return value;
    }
    return std::nullopt;
}

TestHttpReply TestHttpReply::text(std::string body, std::string contentType) {
    TestHttpReply reply;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    return reply;
}

// The body is shared, not copied, so many replies can serve one large string. A null pointer makes
// sendReply fall back to the reply's own body, which is empty here.
TestHttpReply TestHttpReply::prepared(std::shared_ptr<const std::string> body, std::string contentType) {
    TestHttpReply reply;
    reply.sharedBody = std::move(body);
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    return reply;
}

TestHttpReply TestHttpReply::withStatus(int status, std::string body) {
    TestHttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

TestHttpReply TestHttpReply::redirect(int status, std::string location) {
    TestHttpReply reply;
    reply.status = status;
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

// sendReply writes these bytes as they are, with no status line or headers added, and then shuts
// the connection down.
TestHttpReply TestHttpReply::rawBytes(std::string bytes) {
    TestHttpReply reply;
    reply.raw = std::move(bytes);
    return reply;
}

// Appends without looking for the same name, so a second call with it gives a second header line.
// The reference returned lets calls be chained.
TestHttpReply& TestHttpReply::withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

TestHttpReply& TestHttpReply::withCookie(std::string setCookieLine) {
    headers.emplace_back("Set-Cookie", std::move(setCookieLine));
    return *this;
}

// ---- connections ----

struct TestHttpServer::Connection {
    int fd{-1};        // owned
    SSL* ssl{nullptr}; // owned
    int index{0};
    std::atomic<bool> idle{false};         // waiting for the next request, nothing of it read
    std::atomic<bool> dropWhenIdle{false}; // close instead of waiting for another request
    std::atomic<bool> finished{false};     // its thread has stopped serving it
    std::string buffer;                    // bytes read but not yet used

    // The SSL object goes before the descriptor it works on; SSL_set_fd leaves closing that
    // descriptor to us. The server's list holds a reference too, so the descriptor number cannot
    // be reused while another thread may still shut it down.
    ~Connection() {
        if (ssl)
            SSL_free(ssl);
        if (fd >= 0)
            ::close(fd);
    }
    // Returns a positive count or -1: an orderly end and an error look the same to the callers,
    // which stop in both cases.
    ssize_t receive(char* data, std::size_t size) {
        if (ssl) {
            int n = SSL_read(ssl, data, static_cast<int>(size));
            return n > 0 ? n : -1;
        }
        ssize_t n = 0;
        do {
            n = ::recv(fd, data, size, 0);
        } while (n < 0 && errno == EINTR);
        return n > 0 ? n : -1;
    }
    bool send(std::string_view bytes) {
        // Nothing to send counts as success, and SSL_write is not called with a zero length, for
        // which its behaviour is undefined.
        if (bytes.empty())
            return true;
        if (ssl)
            return SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) ==
                   static_cast<int>(bytes.size());
        return sockets::sendAll(fd, bytes.data(), bytes.size());
    }
    // Shuts the socket but does not close it: a thread blocked reading it wakes up, while the
    // descriptor stays owned by the destructor. This is what other threads use to interrupt a
    // connection.
    void shutdownBothWays() { ::shutdown(fd, SHUT_RDWR); }
    // Ends the connection the way a server that means it does: TLS says
    // close_notify first, so the peer can tell the end from a cut.
    void closeGracefully() {
        if (ssl)
            SSL_shutdown(ssl);
        shutdownBothWays();
    }
};

TestHttpServer::TestHttpServer()
    : TestHttpServer(Options{}) {}

TestHttpServer::TestHttpServer(Options options)
    : m_options(std::move(options)) {
    m_listenFd = sockets::listenOnLoopback(m_port);
    if (m_listenFd < 0)
        throw std::runtime_error("test server cannot listen on 127.0.0.1");
    if (m_options.tls) {
        TestCertificate certificate =
            m_options.certificate ? *m_options.certificate : TestCertificate::selfSigned();
        m_certificatePem = certificate.certificatePem;
        m_tls = SSL_CTX_new(TLS_server_method());
        // A length of -1 has OpenSSL measure the text up to its null. The BIO reads the string in
        // place, so the certificate must outlive it.
        BIO* certBio = BIO_new_mem_buf(certificate.certificatePem.data(), -1);
        X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
        BIO_free(certBio);
        BIO* keyBio = BIO_new_mem_buf(certificate.privateKeyPem.data(), -1);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        BIO_free(keyBio);
        SSL_CTX_use_certificate(m_tls, cert);
        SSL_CTX_use_PrivateKey(m_tls, key);
        // The context took its own references to the certificate and key, so ours are dropped
        // here.
        X509_free(cert);
        EVP_PKEY_free(key);
        if (!m_options.trustedClientCertificatePem.empty()) {
            BIO* bio = BIO_new_mem_buf(m_options.trustedClientCertificatePem.data(), -1);
            X509* trusted = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
            X509_STORE_add_cert(SSL_CTX_get_cert_store(m_tls), trusted);
            X509_free(trusted);
            // SSL_VERIFY_PEER alone asks for a client certificate but does not insist on one: a
            // client that sends none completes the handshake and its requests carry an empty
            // subject, while a certificate that fails verification ends the handshake.
            SSL_CTX_set_verify(m_tls, SSL_VERIFY_PEER, nullptr);
        }
    }
    // Set before the accept thread starts, since a request may come in at once and handlerFor
    // relies on there being a fallback.
    m_fallback = [](const TestHttpRequest&) { return TestHttpReply::withStatus(404, "not found"); };
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    {
        // Under the lock, so that no waiter checks the flag and then misses the wake-up.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    ::shutdown(m_listenFd, SHUT_RDWR);
    // The accept thread is joined before the list is walked, so no connection can be added after
    // the walk and be left running.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const auto& connection : m_connections)
            connection->shutdownBothWays();
        // The threads are moved out and joined without the lock, because each one takes the mutex
        // on its way out of serve; joining under it would deadlock.
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
    ::close(m_listenFd);
    if (m_tls)
        SSL_CTX_free(m_tls);
}

void TestHttpServer::route(std::string path, Handler handler) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A second route for the same path replaces the first. The key is the path without its query;
    // the key "CONNECT" stands for all CONNECT requests.
    m_routes[std::move(path)] = std::move(handler);
}

void TestHttpServer::setFallback(Handler handler) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_fallback = std::move(handler);
}

std::string TestHttpServer::origin() const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

// The parts are simply joined, so pathAndQuery should begin with a slash: "/a?b=1" gives the
// origin followed by "/a?b=1".
std::string TestHttpServer::url(std::string_view pathAndQuery) const {
    return origin() + std::string(pathAndQuery);
}

std::vector<TestHttpRequest> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Returns a copy made under the lock, which the caller can go through while connection threads
    // add more.
    return m_requests;
}

std::optional<TestHttpRequest> TestHttpServer::lastRequest() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_requests.empty())
        return std::nullopt;
    return m_requests.back();
}

// The count is of all requests recorded so far, not of those since the call. A request is recorded
// before its handler runs, so true does not mean that it has been answered. On timeout the result
// is false.
bool TestHttpServer::waitForRequests(std::size_t count, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return m_requests.size() >= count; });
}

void TestHttpServer::holdReplies(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_heldPaths.insert(path);
}

void TestHttpServer::releaseReplies(const std::string& path) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_heldPaths.erase(path);
    }
    // Wakes all waiters, but a request held on another path finds its own path still in the set
    // and goes on waiting.
    m_changed.notify_all();
}

std::size_t TestHttpServer::heldRequests() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_heldRequests;
}

void TestHttpServer::closeIdleConnections() {
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<Connection>> dropped;
    for (const auto& connection : m_connections) {
        if (connection->finished.load())
            continue;
        // Flag first, then look: the serving thread marks itself idle first,
        // then looks at the flag, so one of the two always sees the other.
        connection->dropWhenIdle = true;
        // An idle connection is blocked in a read, which the shutdown ends. A busy one is left
        // alone to finish its reply and meets the flag at the top of its loop.
        if (connection->idle.load())
            connection->shutdownBothWays();
        dropped.push_back(connection);
    }
    // A connection still sending its last reply closes right after it; wait
    // for that, so the caller knows the connections are gone when this returns.
    m_changed.wait_for(lock, std::chrono::seconds(2), [&] {
        // Waiting gives up the mutex, which the serving threads need in order to report themselves
        // finished. An empty list passes at once; a connection busy for more than two seconds,
        // such as one on a held path, is not waited for any longer.
        return std::all_of(dropped.begin(), dropped.end(), [](const auto& c) { return c->finished.load(); });
    });
}

// A sleep that stopping can interrupt: true when the full time has passed, false when the server
// is stopping and the caller should give up.
bool TestHttpServer::waitOrStop(double seconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                               [&] { return m_stopping.load(); });
}

void TestHttpServer::acceptLoop() {
    while (!m_stopping.load()) {
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A signal, or a client that left before it was accepted, is no reason to stop. Other
            // errors end the loop, among them the one caused by the destructor shutting the
            // listening socket.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Head and body may go out in separate sends; without TCP_NODELAY the second could wait
        // for the first to be acknowledged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        // Copied into each request, so a test can tell whether two requests came over the same
        // connection.
        connection->index = ++m_accepted;
        std::lock_guard<std::mutex> guard(m_mutex);
        // Stopping may have begun since the accept. Returning here drops the only reference to the
        // connection, which closes its socket.
        if (m_stopping.load())
            return;
        m_connections.push_back(connection);
        m_threads.emplace_back([this, connection] { serve(connection); });
    }
}

TestHttpServer::Handler TestHttpServer::handlerFor(const TestHttpRequest& request) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A CONNECT target is a host and port, not a path, so these requests share one key. The
    // handler is returned by copy and runs without the lock, so it may itself call route or
    // requests.
    auto it = m_routes.find(request.method == "CONNECT" ? std::string("CONNECT") : request.path);
    return it != m_routes.end() ? it->second : m_fallback;
}

void TestHttpServer::serve(std::shared_ptr<Connection> connection) {
    // Runs on each return from serve. The flag is set under the mutex, so closeIdleConnections
    // cannot check it and then miss the wake-up.
    struct Finish {
        TestHttpServer& server;
        Connection& connection;
        ~Finish() {
            std::lock_guard<std::mutex> guard(server.m_mutex);
            connection.finished = true;
            server.m_changed.notify_all();
        }
    } finish{*this, *connection};
    // The handshake runs on the connection's own thread, so a slow client does not hold up the
    // accepting of others.
    if (m_tls) {
        connection->ssl = SSL_new(m_tls);
        SSL_set_fd(connection->ssl, connection->fd);
        if (SSL_accept(connection->ssl) != 1) {
            connection->shutdownBothWays();
            return;
        }
    }
    std::string peerSubject;
    if (connection->ssl) {
        // The get1 call hands over a reference, which has to be freed below.
        if (X509* peer = SSL_get1_peer_certificate(connection->ssl)) {
            char line[512] = {};
            X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
            peerSubject = line;
            X509_free(peer);
        }
    }

    char chunk[16384];
    while (!m_stopping.load()) {
        // Read one request head.
        connection->idle = connection->buffer.empty();
        // Bytes left over from a previous read mean that another request has begun, so the
        // connection is not idle and serves that one before it is dropped.
        if (connection->idle && connection->dropWhenIdle) {
            connection->closeGracefully();
            return;
        }
        std::size_t headEnd = std::string::npos;
        // Requests sent back to back may already lie in the buffer; then the head is found without
        // a read.
        while ((headEnd = connection->buffer.find("\r\n\r\n")) == std::string::npos) {
            if (connection->buffer.size() > kMaxRequestHeadBytes)
                return;
            ssize_t n = connection->receive(chunk, sizeof chunk);
            if (n <= 0)
                return;
            connection->idle = false;
            connection->buffer.append(chunk, static_cast<std::size_t>(n));
            // Not a request line (a TLS hello sent to a plain port): answer
            // as web servers do instead of waiting for a head that never ends.
            char first = connection->buffer.front();
            // HTTP methods begin with a capital letter, whereas a TLS handshake record begins with
            // byte 0x16.
            if (first < 'A' || first > 'Z') {
                connection->send(
                    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                connection->closeGracefully();
                return;
            }
        }
        connection->idle = false;
        std::string head = connection->buffer.substr(0, headEnd);
        // The 4 covers the blank line's "\r\n\r\n". What stays in the buffer is the body or the
        // start of the next request.
        connection->buffer.erase(0, headEnd + 4);

        TestHttpRequest request;
        request.connection = connection->index;
        request.peerCertificateSubject = peerSubject;
        std::size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        // The line is split at its first and last space. In "GET /a?b=1 HTTP/1.1" these are at 3
        // and 10, so the target is the 6 characters from 4, "/a?b=1". With fewer than two spaces
        // the thread stops serving without an answer.
        std::size_t sp1 = requestLine.find(' ');
        std::size_t sp2 = requestLine.rfind(' ');
        if (sp1 == std::string::npos || sp2 == sp1)
            return;
        request.method = requestLine.substr(0, sp1);
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        request.version = requestLine.substr(sp2 + 1);
        // A head that is only a request line has no line break; the position then starts at the
        // end and the header loop is skipped.
        std::size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (position < head.size()) {
            std::size_t next = head.find("\r\n", position);
            if (next == std::string::npos)
                next = head.size();
            std::string line = head.substr(position, next - position);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
            position = next + 2;
        }
        std::string pathAndQuery = request.target;
        if (pathAndQuery.rfind("http://", 0) == 0 || pathAndQuery.rfind("https://", 0) == 0) {
            std::size_t slash = pathAndQuery.find('/', pathAndQuery.find("//") + 2);
            pathAndQuery = slash == std::string::npos ? "/" : pathAndQuery.substr(slash);
        }
        std::size_t question = pathAndQuery.find('?');
        request.path = pathAndQuery.substr(0, question);
        if (question != std::string::npos)
            request.query = pathAndQuery.substr(question + 1);

        if (auto length = request.header("Content-Length")) {
            std::size_t wanted = std::stoul(*length);
            // Part of the body may have come in with the head, so only the shortfall is read.
            // Bytes beyond the stated length stay for the next request.
            while (connection->buffer.size() < wanted) {
                ssize_t n = connection->receive(chunk, sizeof chunk);
                if (n <= 0)
                    return;
                connection->buffer.append(chunk, static_cast<std::size_t>(n));
            }
            request.body = connection->buffer.substr(0, wanted);
            connection->buffer.erase(0, wanted);
        } else if (request.header("Transfer-Encoding")) {
            // Chunked request bodies are not decoded, so the start of the next request could not
            // be found; hence serving ends here.
            connection->send(
                "HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }

        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Recorded before the hold, so waitForRequests can see a request that is still waiting
            // for its path to be released.
            m_requests.push_back(request);
            m_changed.notify_all();
            if (m_heldPaths.contains(request.path)) {
                ++m_heldRequests;
                // The wait gives up the mutex, so other connections go on. Stopping ends it too,
                // and then no reply is sent.
                m_changed.wait(lock,
                               [&] { return m_stopping.load() || !m_heldPaths.contains(request.path); });
                --m_heldRequests;
                if (m_stopping.load())
                    return;
            }
        }

        if (request.method == "CONNECT") {
            bool routed = false;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                routed = m_routes.count("CONNECT") > 0;
            }
            if (!routed) {
                // No CONNECT route: tunnel to a loopback port when allowed.
                if (m_options.allowConnectTunnel && !m_tls)
                    tunnel(*connection, request);
                else
                    connection->send("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
                return;
            }
        }
        Handler handler = handlerFor(request);
        TestHttpReply reply = handler(request);
        // A CONNECT handler decides by its reply. Without openTunnel the reply goes out like any
        // other, so a 407 challenge can be answered by another CONNECT on the same connection.
        if (request.method == "CONNECT" && reply.openTunnel) {
            if (m_options.allowConnectTunnel && !m_tls)
                tunnel(*connection, request);
            else
                connection->send("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        if (!sendReply(*connection, request, std::move(reply)))
            return;
    }
}

void TestHttpServer::tunnel(Connection& connection, const TestHttpRequest& request) {
    std::size_t colon = request.target.rfind(':');
    std::string host = request.target.substr(0, colon);
    int port = colon == std::string::npos ? 0 : std::atoi(request.target.c_str() + colon + 1);
    int upstream = -1;
    if (sockets::isLoopbackHost(host) && port > 0 && port < 65536)
        upstream = sockets::connectToLoopback(static_cast<std::uint16_t>(port));
    if (upstream < 0) {
        connection.send("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    connection.send("HTTP/1.1 200 Connection established\r\n\r\n");
    // Bytes sent right behind the CONNECT head are already in our buffer. The relay reads the
    // socket and would never see them, so they are passed on first.
    if (!connection.buffer.empty())
        sockets::sendAll(upstream, connection.buffer.data(), connection.buffer.size());
    // The relay works on the bare descriptor, past any SSL object, which is why serve opens
    // tunnels only when the server itself runs without TLS.
    sockets::relay(connection.fd, upstream, m_stopping);
    ::close(upstream);
}

// Returns true only if the whole reply went out and the connection may take another request.
bool TestHttpServer::sendReply(Connection& connection, const TestHttpRequest& request, TestHttpReply reply) {
    if (reply.delaySeconds > 0 && !waitOrStop(reply.delaySeconds))
        return false;
    // Keeps the connection open and silent until the server stops; a client that gives up does not
    // end this wait.
    if (reply.neverAnswer) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopping.load(); });
        return false;
    }
    if (reply.raw) {
        std::string bytes = *reply.raw;
        // The minimum matters: resize with a cut beyond the end would pad the reply with null
        // bytes.
        if (reply.cutAfterBytes)
            bytes.resize(std::min(bytes.size(), *reply.cutAfterBytes));
        connection.send(bytes);
        connection.shutdownBothWays();
        return false;
    }

    // Without a Content-Length the client can take only the end of the connection as the end of
    // the body, so leaving it out forces a close.
    bool closeAfter = reply.closeConnection || !m_options.keepAlive || reply.omitContentLength;
    bool headOnly = request.method == "HEAD";
    // HTTP gives these statuses no body, so neither a length nor any body bytes are sent. A HEAD
    // reply differs: it keeps the length header and drops only the body.
    bool bodyless = reply.status == 204 || reply.status == 304 || (reply.status >= 100 && reply.status < 200);
    auto has = [&](std::string_view name) {
        return std::any_of(reply.headers.begin(), reply.headers.end(),
                           [&](const auto& h) { return equalsNoCase(h.first, name); });
    };
    // The body is sent from where it lies: the reply's own, a shared prepared
    // one, or its gzip form.
    if (reply.gzip) {
        // Compression comes before the head is built, because Content-Length must count the
        // compressed bytes. The shared body is let go since the view below would prefer it.
        reply.body = gzipBytes(reply.sharedBody ? *reply.sharedBody : reply.body);
        reply.sharedBody.reset();
    }
    std::string_view body =
        reply.sharedBody ? std::string_view(*reply.sharedBody) : std::string_view(reply.body);
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       (reply.reason.empty() ? reasonPhrase(reply.status) : reply.reason) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.gzip && !has("Content-Encoding"))
        head += "Content-Encoding: gzip\r\n";
    if (!bodyless) {
        if (reply.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!reply.omitContentLength && !has("Content-Length"))
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (closeAfter && !has("Connection"))
        head += "Connection: close\r\n";
    head += "\r\n";

    // The limit counts head, body and chunk framing together. With a cut at 100 and a head of 80
    // bytes, a 50-byte body gets 20 bytes out and sendLimited reports false.
    std::size_t limit = reply.cutAfterBytes.value_or(std::string::npos);
    auto sendLimited = [&](std::string_view bytes, std::size_t& sent) {
        if (sent >= limit)
            return false;
        std::size_t n = std::min(bytes.size(), limit - sent);
        bool ok = connection.send(bytes.substr(0, n));
        sent += n;
        return ok && n == bytes.size();
    };
    // A chunked body is framed from where it lies through a buffer on this
    // thread's stack, sent each time it fills: a large prepared body is never
    // copied onto the heap (tests count the heap), and a small one still
    // goes in one piece.
    auto sendChunked = [&](std::size_t& sent) {
        char out[65536];
        std::size_t used = 0;
        // A piece may be split over two sends when the buffer fills in the middle of it. False
        // means that a send failed or the cut was reached.
        auto put = [&](std::string_view piece) {
            while (!piece.empty()) {
                const std::size_t n = std::min(piece.size(), sizeof out - used);
                std::memcpy(out + used, piece.data(), n);
                used += n;
                piece.remove_prefix(n);
                if (used == sizeof out) {
                    if (!sendLimited(std::string_view(out, used), sent))
                        return false;
                    used = 0;
                }
            }
            return true;
        };
        // At least 1, since a chunk size of 0 would never move the offset forward.
        const std::size_t size = std::max<std::size_t>(1, reply.chunkSize);
        // A 10-byte body with a chunk size of 4 goes out as chunks of 4, 4 and 2. An empty body
        // skips the loop and sends only the closing chunk.
        for (std::size_t offset = 0; offset < body.size(); offset += size) {
            const std::size_t n = std::min(size, body.size() - offset);
            char sizeLine[32];
            // Chunk sizes are written in hexadecimal: 26 bytes are announced as "1a".
            std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", n);
            if (!put(sizeLine) || !put(body.substr(offset, n)) || !put("\r\n"))
                return false;
        }
        // The zero-sized chunk ends the body, and the rest of the buffer is then flushed. If it
        // was filled exactly, nothing is left and the empty send succeeds.
        return put("0\r\n\r\n") && sendLimited(std::string_view(out, used), sent);
    };
    std::size_t sent = 0;
    bool complete = sendLimited(head, sent);
    if (complete && reply.pauseAfterHeadSeconds > 0 && !waitOrStop(reply.pauseAfterHeadSeconds))
        return false;
    if (complete && !headOnly && !bodyless)
        complete = reply.chunked ? sendChunked(sent) : sendLimited(body, sent);
    // A cut reply ends without a TLS close_notify, so the client can tell it from a proper end.
    if (!complete) {
        connection.shutdownBothWays();
        return false;
    }
    if (closeAfter) {
        connection.closeGracefully();
        return false;
    }
    return true;
}

} // namespace support
