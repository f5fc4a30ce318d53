#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// The parts of an http or https URL that a request on the wire needs. Strict:
// a URL with white space or control characters, without a host, or of
// another scheme is refused, so nothing in a URL can end up as extra lines
// of a request.
class HttpUrl final {
public:
    static std::optional<HttpUrl> parse(std::string_view text);

    const std::string& scheme() const { return m_scheme; } // "http" or "https", lower case
    const std::string& host() const { return m_host; }     // lower case; an IPv6 address without brackets
    bool hostIsIpv6() const { return m_hostIsIpv6; }
    bool hostIsIpLiteral() const;
    // The explicit port, or the scheme's default.
    int port() const { return m_port ? *m_port : defaultPort(); }
    bool hasExplicitPort() const { return m_port.has_value(); }
    int defaultPort() const { return m_scheme == "https" ? 443 : 80; }
    bool isSecure() const { return m_scheme == "https"; }
    // Path and query as sent in an origin-form request target ("/" at least).
    const std::string& pathAndQuery() const { return m_pathAndQuery; }
    // The path alone ("/" at least).
    std::string path() const;
    // "host" or "host:port" when the port is not the default; IPv6 in brackets.
    std::string hostHeader() const;
    // scheme://host[:port]/path?query, without user, password or fragment.
    std::string absoluteForm() const;

private:
    std::string m_scheme;
    std::string m_host;
    bool m_hostIsIpv6{false};
    std::optional<int> m_port;
    std::string m_pathAndQuery;
};

} // namespace net
