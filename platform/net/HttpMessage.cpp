/*
 * Builds requests and response heads through two factories and writes a request head out as text.
 * createRequest() returns null unless method, version and URL all pass, so a request always holds
 * a parsed URL. serializedRequestHead() relies on that when it dereferences m_url, which stays
 * empty in a response.
 */
#include "net/HttpMessage.h"

#include "core/Text.h"

namespace net {

std::shared_ptr<HttpMessage> HttpMessage::createRequest(const std::string& method, const std::string& url,
                                                        const std::string& version) {
    // The method is written unescaped into the request line, so a space or line break in it would
    // alter that line.
    if (!HttpHeaderFields::isValidName(method))
        return nullptr;
    std::string fullVersion;
    if (version == "1.0" || version == kVersion1_0)
        fullVersion = kVersion1_0;
    else if (version == "1.1" || version == kVersion1_1)
        fullVersion = kVersion1_1;
    else
        return nullptr;
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed)
        return nullptr;
    // The constructor is private, which rules out make_shared here.
    std::shared_ptr<HttpMessage> message(new HttpMessage());
    message->m_method = method;
    message->m_urlText = url;
    message->m_url = std::move(parsed);
    message->m_version = fullVersion;
    return message;
}

std::shared_ptr<HttpMessage> HttpMessage::createResponse(int statusCode, std::string statusLine,
                                                         std::string version, HttpHeaderFields headers) {
    std::shared_ptr<HttpMessage> message(new HttpMessage());
    message->m_isRequest = false;
    message->m_statusCode = statusCode;
    message->m_statusLine = std::move(statusLine);
    message->m_version = std::move(version);
    message->m_headers = std::move(headers);
    message->m_headerComplete = true;
    return message;
}

bool HttpMessage::setHeaderField(const std::string& name, const std::string& value) {
    if (!HttpHeaderFields::isValidName(name) || !HttpHeaderFields::isValidValue(value))
        return false;
    m_headers.set(name, value);
    return true;
}

void HttpMessage::removeHeaderField(const std::string& name) {
    m_headers.remove(name);
}

std::string HttpMessage::serializedRequestHead(bool absoluteForm,
                                               std::optional<std::uint64_t> contentLength) const {
    std::string head;
    head.reserve(256);
    head += m_method;
    head += ' ';
    head += absoluteForm ? m_url->absoluteForm() : m_url->pathAndQuery();
    head += ' ';
    head += m_version;
    head += "\r\n";
    if (!m_headers.contains("Host"))
        head += "Host: " + m_url->hostHeader() + "\r\n";
    for (const auto& [name, value] : m_headers.fields()) {
        // Proxy credentials are dropped from origin-form heads; for a tunnel, HttpReadStream sends
        // them in its CONNECT request instead.
        if (!absoluteForm && core::text::equalsIgnoringCase(name, "Proxy-Authorization"))
            continue;
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    // Presence counts, not the value: a length of 0 still writes "Content-Length: 0", while
    // nullopt writes no line.
    if (contentLength && !m_headers.contains("Content-Length"))
        head += "Content-Length: " + std::to_string(*contentLength) + "\r\n";
    // The blank line ends the head; the body is sent separately.
    head += "\r\n";
    return head;
}

} // namespace net
