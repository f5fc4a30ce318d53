#pragma once

#include "core/Bytes.h"
#include "core/Error.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace net {

class HttpMessage;
class HttpReadStream;
class URLConnection;

// What one URL load asks for: the address, the method, header fields and the
// body sent from memory.
struct URLRequest {
    std::string url;
    std::string method{"GET"};
    std::vector<std::pair<std::string, std::string>> headerFields;
    core::Bytes body;
};

// What a URL connection tells its delegate, on the main thread, in this
// order: the response head once, the body in pieces, then either the end or
// a failure. A cancelled connection tells nothing more.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(URLConnection& /*connection*/,
                                              const HttpMessage& /*response*/) {}
    virtual void connectionDidReceiveData(URLConnection& /*connection*/, const core::Bytes& /*data*/) {}
    virtual void connectionDidFinishLoading(URLConnection& /*connection*/) {}
    virtual void connectionDidFailWithError(URLConnection& /*connection*/, const core::Error& /*error*/) {}
};

// The platform's simple URL loader: one request over a read stream scheduled
// on the main run loop. Redirects, authentication and content codings are
// not followed; the response is reported as the server sent it.
//
// Main thread only. Made with `create`; the delegate is held weakly.
class URLConnection final : public std::enable_shared_from_this<URLConnection> {
    struct Private {};

public:
    // Domain of the failures found before anything is sent (a malformed address).
    static constexpr const char* kErrorDomain = "NSURLErrorDomain";
    static constexpr std::int64_t kBadURLCode = -1000;

    // initWithRequest:delegate:startImmediately:.
    static std::shared_ptr<URLConnection>
    create(URLRequest request, std::weak_ptr<URLConnectionDelegate> delegate, bool startImmediately = true);
    URLConnection(Private, URLRequest request, std::weak_ptr<URLConnectionDelegate> delegate);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Starts the load; a second start, or one after cancel, does nothing.
    void start();
    // Stops the load; the delegate hears nothing more.
    void cancel();

    // Connections started and not yet finished, failed or cancelled, in
    // the process (what a driver waits for before it reads the screen).
    static int runningCount();
    // The addresses those connections load, in the order they started.
    static std::vector<std::string> runningURLs();

    const URLRequest& request() const { return m_request; }
    bool isStarted() const { return m_started; }
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }

private:
    void handle(unsigned events);
    void finishWithError(const core::Error& error);
    void closeStream();
    void setRunning(bool running);

    URLRequest m_request;
    std::weak_ptr<URLConnectionDelegate> m_delegate; // not owned
    std::shared_ptr<HttpReadStream> m_stream;
    bool m_started{false};
    bool m_cancelled{false};
    bool m_finished{false};
    bool m_responded{false};
    bool m_running{false};
};

} // namespace net
