#pragma once

#include "core/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class HttpUrl;

// One HTTP cookie as a server set it.
struct Cookie {
    std::string name;
    std::string value;
    // ".example.com" for a cookie of a domain and its subdomains; the bare
    // host name for a cookie of that host alone.
    std::string domain;
    std::string path{"/"};
    std::optional<core::Date> expiresDate; // none: gone when the session ends
    bool isSecure{false};
    bool isHTTPOnly{false};
    core::Date created;

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    bool isHostOnly() const { return domain.empty() || domain.front() != '.'; }
    bool isExpired(core::Date now) const { return expiresDate && *expiresDate <= now; }
    // Whether the cookie goes with a request to that URL.
    bool matches(const HttpUrl& url) const;

    // The cookies that Set-Cookie lines of a response from `url` set (Max-Age
    // wins over Expires). A line
    // that is malformed, too long, or names a domain the URL's host does not
    // belong to (another site, or a whole public suffix) sets nothing.
    static std::vector<Cookie> cookiesWithResponseHeaderFields(const std::vector<std::string>& setCookieLines,
                                                               std::string_view url);
    static std::optional<Cookie> parse(std::string_view setCookieLine, const HttpUrl& url);

    // The dates Set-Cookie "Expires" carries, read as the cookie rules
    // read them (RFC 1123 and the older forms alike); none when unreadable.
    static std::optional<core::Date> parseCookieDate(std::string_view text);
    // A domain the host may set cookies for.
    static bool hostMaySetDomain(const std::string& host, const std::string& domain);
};

} // namespace net
