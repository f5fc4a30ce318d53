#pragma once

#include "support/TestCertificate.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace support {

// One request as the test server read it.
struct TestHttpRequest {
    std::string method;
    std::string target;  // as sent: "/a?b=1", "http://host/a" through a proxy, "host:443" for CONNECT
    std::string version; // "HTTP/1.1"
    std::string path;    // the target's path without the query, also for the absolute form
    std::string query;   // without "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<const std::string> sharedBody; // sent instead of body when set (no copy per reply)
    int connection{0};                             // which accepted connection it came on, from 1
    std::string peerCertificateSubject;            // TLS client certificate's subject, when one was sent

    // The first header of that name (case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
};

// What the server answers. Start from one of the factories and adjust fields.
struct TestHttpReply {
    int status{200};
    std::string reason; // empty: the usual phrase for the status
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<const std::string> sharedBody; // sent instead of body when set (no copy per reply)

    bool chunked{false}; // Transfer-Encoding: chunked, in pieces of chunkSize
    std::size_t chunkSize{1000};
    bool gzip{false};                         // gzip the body and say so in Content-Encoding
    bool omitContentLength{false};            // body delimited by closing the connection
    bool closeConnection{false};              // "Connection: close", then close
    double delaySeconds{0};                   // wait before answering
    double pauseAfterHeadSeconds{0};          // wait between the head and the body
    std::optional<std::size_t> cutAfterBytes; // close after sending this many bytes of the reply
    bool neverAnswer{false};                  // keep the connection open and silent
    std::optional<std::string> raw;           // send exactly these bytes, then close
    bool openTunnel{false};                   // CONNECT route: open the tunnel instead of replying

    static TestHttpReply text(std::string body, std::string contentType = "text/plain; charset=utf-8");
    // A body made once and sent by every reply that shares it.
    static TestHttpReply prepared(std::shared_ptr<const std::string> body,
                                  std::string contentType = "text/plain; charset=utf-8");
    static TestHttpReply withStatus(int status, std::string body = {});
    static TestHttpReply redirect(int status, std::string location);
    static TestHttpReply rawBytes(std::string bytes);
    TestHttpReply& withHeader(std::string name, std::string value);
    TestHttpReply& withCookie(std::string setCookieLine);
};

// A scriptable HTTP/1.1 server on 127.0.0.1 and a free port, for tests.
// Handlers run on the server's connection threads, one per connection; the
// server counts the connections it accepts and records every request.
//
//   support::TestHttpServer server;
//   server.route("/hello", [](const support::TestHttpRequest&) { return support::TestHttpReply::text("hi");
//   });
//   ... request server.url("/hello") ...
//   EXPECT_EQ(server.acceptedConnections(), 1);
//
// The TLS variant (Options::tls) serves https with a self-signed certificate
// made when the server starts (certificatePem()). As a proxy, the server
// sees absolute-form targets (routed by their path) and tunnels CONNECT to
// other loopback ports.
class TestHttpServer final {
public:
    using Handler = std::function<TestHttpReply(const TestHttpRequest&)>;

    struct Options {
        bool tls{false};
        std::optional<TestCertificate> certificate; // TLS: served instead of a fresh self-signed one
        bool keepAlive{true};                       // false: every reply closes its connection
        std::string trustedClientCertificatePem;    // TLS: ask for a client certificate signed by this one
        bool allowConnectTunnel{true};              // answer CONNECT to 127.0.0.1/localhost by tunnelling
    };

    TestHttpServer();
    explicit TestHttpServer(Options options);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Handler for an exact path ("CONNECT" for tunnel requests); the fallback
    // answers everything else (404 by default).
    void route(std::string path, Handler handler);
    void setFallback(Handler handler);

    std::uint16_t port() const { return m_port; }
    std::string origin() const; // "http://127.0.0.1:port" or "https://..."
    std::string url(std::string_view pathAndQuery) const;
    const std::string& certificatePem() const { return m_certificatePem; }

    int acceptedConnections() const { return m_accepted.load(); }
    std::vector<TestHttpRequest> requests() const;
    std::optional<TestHttpRequest> lastRequest() const;
    // Waits (up to the time-out) until at least `count` requests arrived.
    bool waitForRequests(std::size_t count, double timeoutSeconds) const;
    // Requests on a held path are recorded at once but answered only once the
    // path is released (or the server stops), so a test decides when a reply
    // leaves instead of racing a delay.
    void holdReplies(const std::string& path);
    void releaseReplies(const std::string& path);
    // How many requests wait on held paths right now.
    std::size_t heldRequests() const;
    // Drops every kept-alive connection once it waits for its next request,
    // as a server does when its idle time-out runs out, and returns when they
    // are closed (a connection busy with a reply closes after it).
    void closeIdleConnections();

private:
    struct Connection;

    void acceptLoop();
    void serve(std::shared_ptr<Connection> connection);
    bool sendReply(Connection& connection, const TestHttpRequest& request, TestHttpReply reply);
    void tunnel(Connection& connection, const TestHttpRequest& request);
    Handler handlerFor(const TestHttpRequest& request) const;
    bool waitOrStop(double seconds);

    Options m_options;
    int m_listenFd{-1}; // owned
    std::uint16_t m_port{0};
    std::string m_certificatePem;
    SSL_CTX* m_tls{nullptr}; // owned; null for plain http

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, Handler> m_routes;
    std::set<std::string> m_heldPaths;
    std::size_t m_heldRequests{0};
    Handler m_fallback;
    std::vector<TestHttpRequest> m_requests;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
};

} // namespace support
