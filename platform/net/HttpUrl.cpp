/*
 * Splits an absolute http or https URL into scheme, host, port and path with query, and builds the
 * strings a request needs from them. Parsing cuts from the outside in: scheme first, then the
 * authority with its user info, host and port, and the tail last. A failed check yields no object,
 * so the accessors can rely on a port from 1 to 65535 if one is set and on a path that starts with
 * "/".
 */
#include "net/HttpUrl.h"

#include "core/Text.h"

#include <arpa/inet.h>

namespace net {

std::optional<HttpUrl> HttpUrl::parse(std::string_view text) {
    for (char c : text) {
        // A plain char may be signed; without the cast, bytes from 0x80 up would compare as
        // negative and be refused as control characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return std::nullopt;
    }
    std::size_t colon = text.find("://");
    if (colon == std::string_view::npos)
        return std::nullopt;
    HttpUrl url;
    url.m_scheme = core::text::toLowerAscii(text.substr(0, colon));
    if (url.m_scheme != "http" && url.m_scheme != "https")
        return std::nullopt;
    std::string_view rest = text.substr(colon + 3);
    std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    // Drop user and password: they never travel in the request line.
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view hostPart = authority;
    std::string_view portPart;
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        hostPart = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            portPart = after.substr(1);
        }
        in6_addr address{};
        if (inet_pton(AF_INET6, std::string(hostPart).c_str(), &address) != 1)
            return std::nullopt;
        url.m_hostIsIpv6 = true;
    } else if (std::size_t portColon = authority.rfind(':'); portColon != std::string_view::npos) {
        hostPart = authority.substr(0, portColon);
        portPart = authority.substr(portColon + 1);
    }
    if (hostPart.empty())
        return std::nullopt;
    for (char c : hostPart) {
        if (c == '/' || c == '\\' || c == '@' || c == '[' || c == ']' || (c == ':' && !url.m_hostIsIpv6))
            return std::nullopt;
    }
    url.m_host = core::text::toLowerAscii(hostPart);
    // An empty port, as in "host:", counts as no port.
    if (!portPart.empty()) {
        // Five digits keep the sum far from int overflow. Leading zeros pass, so "00080" is 80.
        if (portPart.size() > 5)
            return std::nullopt;
        int port = 0;
        for (char c : portPart) {
            if (c < '0' || c > '9')
                return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port == 0 || port > 65535)
            return std::nullopt;
        url.m_port = port;
    }
    std::size_t fragment = tail.find('#');
    if (fragment != std::string_view::npos)
        tail = tail.substr(0, fragment);
    url.m_pathAndQuery = std::string(tail);
    if (url.m_pathAndQuery.empty() || url.m_pathAndQuery.front() != '/')
        url.m_pathAndQuery.insert(0, "/");
    return url;
}

bool HttpUrl::hostIsIpLiteral() const {
    if (m_hostIsIpv6)
        return true;
    in_addr address{};
    return inet_pton(AF_INET, m_host.c_str(), &address) == 1;
}

std::string HttpUrl::path() const {
    // Without a "?" find gives npos, and substr returns the whole string.
    return m_pathAndQuery.substr(0, m_pathAndQuery.find('?'));
}

std::string HttpUrl::hostHeader() const {
    std::string host = m_hostIsIpv6 ? "[" + m_host + "]" : m_host;
    // An explicit default port is dropped, so https with 443 gives just the host, also in
    // absoluteForm.
    if (m_port && *m_port != defaultPort())
        host += ":" + std::to_string(*m_port);
    return host;
}

std::string HttpUrl::absoluteForm() const {
    return m_scheme + "://" + hostHeader() + m_pathAndQuery;
}

} // namespace net
