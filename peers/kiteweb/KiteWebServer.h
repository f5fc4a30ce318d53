#pragma once

#include "kiteweb/KiteLoggedRequest.h"
#include "kiteweb/KiteReplyScript.h"
#include "kiteweb/OpenApiEndpoints.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace kiteweb {

// The stand-in of the Kite vendor's web services, on 127.0.0.1:
//  - a TLS listener for the open-API host, with a certificate made at start
//    (clients trust certificatePem() as an anchor), answering the Open API
//    cgi paths (OpenApiEndpoints) with invented data;
//  - a plain HTTP listener for the other hosts (login page, connect cgi,
//    reports, static pages), whose paths later work adds with addPlain().
// Both log every request (secrets masked) and obey one script: replace a
// reply (any bytes and status), answer a "ret" code, drop the connection,
// hold a path until released. JSON through nlohmann-json only.
//
//   kiteweb::KiteWebServer server;
//   ASSERT_TRUE(server.start());
//   net::TlsTrust::addAnchorCertificate(server.certificatePem());
//   core::Settings::setOverride("KiteOpenAPIHost", server.openApiAddress());
class KiteWebServer final {
public:
    struct Options {
        std::string host{"127.0.0.1"};
        int openApiPort{0}; // 0: any free port
        int plainPort{0};
        // One line per request on standard output: method, path and status.
        bool printRequests{false};
    };

    struct PlainReply {
        int status{200};
        std::string contentType{"text/plain; charset=utf-8"};
        std::string body;
        Fields headers; // further reply headers
    };
    using PlainHandler = std::function<PlainReply(const KiteLoggedRequest& request)>;

    KiteWebServer();
    explicit KiteWebServer(Options options);
    ~KiteWebServer();
    KiteWebServer(const KiteWebServer&) = delete;
    KiteWebServer& operator=(const KiteWebServer&) = delete;

    // Makes the certificate and starts both listeners; false (with a
    // message) when either cannot be made or bound.
    bool start(std::string* error = nullptr);
    // Releases held requests, stops both listeners and waits for them.
    void stop();
    bool isRunning() const;

    int openApiPort() const;
    int plainPort() const;
    // "https://127.0.0.1:<port>": the open-API host.
    std::string openApiAddress() const;
    // "http://127.0.0.1:<port>": every other host of the vendor.
    std::string plainAddress() const;
    const std::string& certificatePem() const { return m_certificatePem; }

    OpenApiEndpoints& openApi() { return m_openApi; }
    // Adds a path of the plain listener (any method).
    void addPlain(const std::string& path, PlainHandler handler);
    // Adds a page of the TLS listener (any method) beside the Open API cgi
    // paths: the vendor's login pages on the open-API host.
    void addSecurePage(const std::string& path, PlainHandler handler);

    // ---- scripting: `path` is a request path ("/photo/list_album") or "*";
    // `times` limits a rule to that many requests (-1: until cleared). ----
    void replaceReply(const std::string& path, std::string body, int status = 200, int times = -1,
                      std::string contentType = "application/json; charset=utf-8");
    void answerRet(const std::string& path, int ret, int times = -1);
    void dropConnection(const std::string& path, int times = -1);
    void holdReplies(const std::string& path);
    void releaseReplies(const std::string& path);
    void clearScripts();

    // ---- the request log ----
    std::vector<KiteLoggedRequest> requests() const;
    std::vector<KiteLoggedRequest> requests(const std::string& path) const;
    std::size_t requestCount(const std::string& path) const;
    bool waitForRequests(const std::string& path, std::size_t count, double timeoutSeconds) const;
    void clearRequests();

private:
    struct Impl;

    bool hasSecurePage(const std::string& path) const;
    void serve(bool secure, const httplib::Request& request, httplib::Response& response);
    KiteLoggedRequest readRequest(bool secure, const httplib::Request& request) const;

    Options m_options;
    OpenApiEndpoints m_openApi;
    std::string m_certificatePem;
    std::map<std::string, PlainHandler> m_plain;  // guarded by m_plainMutex
    std::map<std::string, PlainHandler> m_secure; // guarded by m_plainMutex
    mutable std::mutex m_plainMutex;
    KiteRequestLog m_log;
    KiteReplyScript m_script;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kiteweb
