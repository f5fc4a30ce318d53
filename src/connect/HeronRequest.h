#pragma once

#include "connect/HeronParams.h"
#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

class HTTPRequest;
class HeronRequestDelegate;

// The one HTTP request object of the Kite connect layer: a base URL, a method
// ("GET" or "POST") and parameters become one exchange through the HTTP
// engine; the reply is collected, decoded (UTF-8, else GB 18030), parsed as
// JSON and reported to the delegate. It knows nothing of tokens or cgi paths.
//
// Main thread only; every callback arrives on the main thread. The delegate
// is held weakly and cleared by cancel(), after which nothing is reported.
// Make requests with create() (the engine reports to it through a weak
// reference); destroying one cancels its exchange.
class HeronRequest final : public std::enable_shared_from_this<HeronRequest> {
public:
    static constexpr const char* kBoundary = "ee4ZO4yibte349EH60lz0m95m3R0eBi6iP48BKO9";
    static constexpr const char* kUserAgent = "HeronConnect";
    static constexpr double kTimeOutSeconds = 60;
    static constexpr const char* kErrorDomain = "heronErrDomain";
    static constexpr std::int64_t kGeneralErrorCode = 10000;
    static constexpr const char* kFileNameKey = "filename";
    static constexpr const char* kDefaultFileName = "picture";
    static constexpr double kJpegQuality = 0.4;

    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };
    explicit HeronRequest(ConstructorKey) {}
    ~HeronRequest();
    HeronRequest(const HeronRequest&) = delete;
    HeronRequest& operator=(const HeronRequest&) = delete;

    static std::shared_ptr<HeronRequest> create();
    // Sets delegate, URL and method and copies the parameters; does not start.
    static std::shared_ptr<HeronRequest> getRequestWithParams(const HeronParams& params,
                                                              std::string httpMethod,
                                                              std::weak_ptr<HeronRequestDelegate> delegate,
                                                              std::string requestURL);

    // The base URL, "?" (or "&" when it has a query) and the parameters in
    // their order as "key=escaped value" joined by "&"; pictures and byte
    // blocks are left out.
    static std::string serializeURL(const std::string& baseURL, const HeronParams& params);
    static std::string serializeURL(const std::string& baseURL, const HeronParams& params,
                                    const std::string& httpMethod);

    // ---- properties ----
    std::weak_ptr<HeronRequestDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<HeronRequestDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    const std::string& httpMethod() const { return m_httpMethod; }
    void setHttpMethod(std::string method) { m_httpMethod = std::move(method); }
    HeronParams& params() { return m_params; }
    const HeronParams& params() const { return m_params; }
    // Extra header fields, string to string (a dictionary).
    core::Value& httpHeaders();
    // The exchange under way; null while idle.
    const std::shared_ptr<HTTPRequest>& connection() const { return m_connection; }
    bool loading() const { return m_connection != nullptr; }
    // The reply body collected so far (kept until the outcome is reported).
    const core::Bytes& responseText() const { return m_responseText; }

    // ---- running ----
    // Builds the engine request from the properties and starts it.
    void connect();
    // Sends an engine request built elsewhere, unchanged.
    void connectWithRequest(std::shared_ptr<HTTPRequest> request);
    // Cancels the exchange and clears the delegate; nothing follows. Idle: nothing.
    void cancel();
    // For an owner letting its request go: the delegate is forgotten even
    // when idle, the exchange cancelled and the owner's reference dropped.
    static void drop(std::shared_ptr<HeronRequest>& request);

    // ---- the steps ----
    core::Bytes generatePostBody() const;
    core::Bytes generateOtherPostBody() const;
    static void utfAppendBody(core::Bytes& body, std::string_view text);
    // The reply rules: a result (dictionary, array or null) and maybe an error.
    static core::Value parseJsonResponse(const core::Bytes& data, std::optional<core::Error>* error);
    static core::Error formError(std::int64_t code, core::Value userInfo);
    // UTF-8, else GB 18030; none when neither reads the bytes.
    static std::optional<std::string> decodeText(const core::Bytes& data);

private:
    class EngineListener;

    void start(std::shared_ptr<HTTPRequest> request);
    void handleResponseData(const core::Bytes& data);
    void failWithError(const core::Error& error);
    void finished(HTTPRequest& request);
    void failed(HTTPRequest& request);
    void releaseConnection();

    std::weak_ptr<HeronRequestDelegate> m_delegate;
    std::string m_url;
    std::string m_httpMethod{"GET"};
    HeronParams m_params;
    core::Value m_httpHeaders;
    std::shared_ptr<HTTPRequest> m_connection;
    std::shared_ptr<EngineListener> m_listener; // reports the engine's messages to this object
    core::Bytes m_responseText;
    std::int64_t m_bytesSent{0};
    std::int64_t m_bytesReceived{0};
};

} // namespace lirvo
