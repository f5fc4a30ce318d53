#pragma once

#include "core/Bytes.h"
#include "core/Value.h"
#include "net/HttpHeaderFields.h"
#include "net/HttpUrl.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// One HTTP message: a request built by the client (method, URL, version,
// header fields, an optional body in memory), or a response head read from
// the network (status, status line, version, header fields).
class HttpMessage final {
public:
    static constexpr const char* kVersion1_0 = "HTTP/1.0";
    static constexpr const char* kVersion1_1 = "HTTP/1.1";

    // Null when the URL has no scheme or host, its scheme is not http or
    // https, the method is not a token, or the version is neither "1.0" nor
    // "1.1" (also accepted as "HTTP/1.0" and "HTTP/1.1").
    static std::shared_ptr<HttpMessage> createRequest(const std::string& method, const std::string& url,
                                                      const std::string& version);
    static std::shared_ptr<HttpMessage> createResponse(int statusCode, std::string statusLine,
                                                       std::string version, HttpHeaderFields headers);

    bool isRequest() const { return m_isRequest; }

    // Request side.
    const std::string& requestMethod() const { return m_method; }
    const std::string& requestUrlText() const { return m_urlText; }
    const HttpUrl& requestUrl() const { return *m_url; }
    // Sets one header field as given, replacing one of the same name. A name
    // that is not a token, or a value holding CR, LF or NUL, is refused
    // (false): such a field could forge further lines of the request.
    bool setHeaderField(const std::string& name, const std::string& value);
    void removeHeaderField(const std::string& name);
    // A body sent from memory when the stream has no body stream.
    void setBody(core::Bytes body) { m_body = std::move(body); }
    const core::Bytes& body() const { return m_body; }

    // The request head as sent: request line (origin form, or absolute form
    // for a plain-http proxy), then "Host" unless the caller set one, then
    // every field in order. `contentLength` adds "Content-Length" when the
    // caller gave none. "Proxy-Authorization" goes only into absolute-form
    // heads: only an HTTP proxy reading those is meant to see it, never the
    // server at the end of a tunnel.
    std::string serializedRequestHead(bool absoluteForm, std::optional<std::uint64_t> contentLength) const;

    // Response side.
    int statusCode() const { return m_statusCode; }
    const std::string& statusLine() const { return m_statusLine; } // "HTTP/1.1 200 OK"
    bool isHeaderComplete() const { return m_headerComplete; }

    // Both sides.
    const std::string& version() const { return m_version; } // "HTTP/1.1"
    std::optional<std::string> headerField(const std::string& name) const { return m_headers.value(name); }
    // Every line of that name (Set-Cookie, which cannot be joined).
    std::vector<std::string> headerFieldValues(const std::string& name) const {
        return m_headers.values(name);
    }
    // Name to value with canonical names (see HttpHeaderFields::dictionary).
    core::Value allHeaderFields() const { return m_headers.dictionary(); }
    const HttpHeaderFields& headerFields() const { return m_headers; }

private:
    HttpMessage() = default;

    bool m_isRequest{true};
    std::string m_method;
    std::string m_urlText;
    std::optional<HttpUrl> m_url;
    std::string m_version{kVersion1_1};
    HttpHeaderFields m_headers;
    core::Bytes m_body;
    int m_statusCode{0};
    std::string m_statusLine;
    bool m_headerComplete{false};
};

} // namespace net
