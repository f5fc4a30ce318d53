/*
 * Turns Set-Cookie lines into cookies and decides which requests they belong to. A line is split
 * into its name=value pair and its attributes, then lifetime, domain and path are settled from
 * those attributes or from the URL that answered. The stored form carries the scope: a domain with
 * a leading dot covers subdomains, one without it needs an equal host, and matches relies on that
 * and on a path that is not empty. Dates go through a tolerant token reader and become seconds
 * since 1970.
 */
#include "net/Cookie.h"

#include "core/Clock.h"
#include "core/Text.h"
#include "net/HttpUrl.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace net {

namespace {

constexpr std::size_t kMaxCookieBytes = 4096; // name, value and attributes of one line

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Suffixes under which names are handed out to unrelated owners: a cookie for
// one of them would reach every site below it. Not the whole public list,
// only the zones this client meets.
constexpr std::array kPublicSuffixes{
    "com.cn", "net.cn", "org.cn", "gov.cn", "edu.cn", "ac.cn",  "mil.cn", "com.hk", "net.hk",    "org.hk",
    "com.tw", "net.tw", "org.tw", "com.mo", "co.uk",  "org.uk", "ac.uk",  "co.jp",  "ne.jp",     "or.jp",
    "com.au", "net.au", "org.au", "co.kr",  "com.sg", "com.my", "co.nz",  "com.br", "github.io",
};

bool isPublicSuffix(const std::string& domain) {
    if (domain.find('.') == std::string::npos)
        return true; // a top-level domain
    return std::find(kPublicSuffixes.begin(), kPublicSuffixes.end(), domain) != kPublicSuffixes.end();
}

bool isIpLiteral(const std::string& host) {
    return !host.empty() &&
           (host.find(':') != std::string::npos ||
            std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }));
}

// The directory of the request path: what a cookie without Path belongs to.
std::string defaultPath(const std::string& requestPath) {
    // "/a/b/c" gives "/a/b", while "/a" gives "/" because its last slash is also its first
    // character.
    if (requestPath.empty() || requestPath.front() != '/')
        return "/";
    std::size_t last = requestPath.rfind('/');
    if (last == 0)
        return "/";
    return requestPath.substr(0, last);
}

bool pathMatches(const std::string& cookiePath, const std::string& requestPath) {
    if (requestPath == cookiePath)
        return true;
    if (requestPath.rfind(cookiePath, 0) != 0)
        return false;
    // The prefix has to end at a path segment: "/docs" covers "/docs/x" but not "/docsearch". The
    // index is in range because an equal path returned above, which leaves the request longer than
    // the prefix. back() needs a non-empty cookie path, which parse ensures.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    // Months become 0 for March to 11 for February, and 153 is the length of the five months from
    // March. 1 March 2000 is day 0 of era 5, so the result is 5 * 146097 - 719468 = 11017 days
    // after 1 January 1970.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

bool isDelimiter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // The colon (0x3A) is not in these ranges, so a time such as 10:18:14 stays one token.
    return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E);
}

// Reads 1 to maxDigits digits at the start of the token; -1 when there are none.
int leadingNumber(std::string_view token, int minDigits, int maxDigits, std::size_t* used = nullptr) {
    // Text after the digits is accepted, but too many digits give -1 rather than a cut number:
    // 2015 read with a limit of two is not taken for 20.
    int value = 0;
    int digits = 0;
    while (digits < static_cast<int>(token.size()) && token[static_cast<std::size_t>(digits)] >= '0' &&
           token[static_cast<std::size_t>(digits)] <= '9') {
        if (digits == maxDigits)
            return -1;
        value = value * 10 + (token[static_cast<std::size_t>(digits)] - '0');
        ++digits;
    }
    if (digits < minDigits)
        return -1;
    if (used)
        *used = static_cast<std::size_t>(digits);
    return value;
}

} // namespace

std::optional<core::Date> Cookie::parseCookieDate(std::string_view text) {
    int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
    static constexpr std::array kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    std::size_t i = 0;
    // A token fills at most one field that is still unset, tried in the order time, day, month,
    // year, and is otherwise ignored. In "Wed, 09 Jun 94 10:18:14 GMT" the first number is the day
    // and 94, with the day taken, becomes the year. Wed and GMT match nothing, so the time is read
    // as UTC whatever zone is named.
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !isDelimiter(text[i]))
            ++i;
        std::string_view token = text.substr(start, i - start);
        if (token.empty())
            continue;
        // Tried before the day, since 10:18:14 would otherwise be read as day 10.
        if (hour < 0) {
            // hh:mm:ss
            std::size_t a = 0, b = 0, c = 0;
            int h = leadingNumber(token, 1, 2, &a);
            if (h >= 0 && a < token.size() && token[a] == ':') {
                std::string_view rest = token.substr(a + 1);
                int m = leadingNumber(rest, 1, 2, &b);
                if (m >= 0 && b < rest.size() && rest[b] == ':') {
                    int s = leadingNumber(rest.substr(b + 1), 1, 2, &c);
                    if (s >= 0) {
                        hour = h;
                        minute = m;
                        second = s;
                        continue;
                    }
                }
            }
        }
        if (day < 0) {
            int d = leadingNumber(token, 1, 2);
            if (d >= 0) {
                day = d;
                continue;
            }
        }
        if (month < 0 && token.size() >= 3) {
            std::string prefix = core::text::toLowerAscii(token.substr(0, 3));
            auto it = std::find(kMonths.begin(), kMonths.end(), prefix);
            if (it != kMonths.end()) {
                month = static_cast<int>(it - kMonths.begin()) + 1;
                continue;
            }
        }
        if (year < 0) {
            int y = leadingNumber(token, 2, 4);
            if (y >= 0) {
                year = y;
                continue;
            }
        }
    }
    // Two-digit years are widened: 94 becomes 1994 and 21 becomes 2021. A three-digit year stays
    // as it is and fails the 1601 limit below.
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    // Fields not found are still -1 and fail here. Minute and second need no lower test, as they
    // are set together with hour.
    if (day < 1 || day > 31 || month < 1 || year < 1601 || hour < 0 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    double seconds =
        static_cast<double>(daysFromCivil(year, month, day)) * 86400.0 + hour * 3600 + minute * 60 + second;
    return core::Date(seconds);
}

bool Cookie::hostMaySetDomain(const std::string& host, const std::string& domain) {
    if (domain.empty())
        return false;
    if (host == domain)
        return true;
    if (isIpLiteral(host) || isPublicSuffix(domain))
        return false;
    // The character before the suffix has to be a dot: a.example.com may set example.com,
    // badexample.com may not. The strings are compared as they are, so both must already be in the
    // same case.
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

std::optional<Cookie> Cookie::parse(std::string_view line, const HttpUrl& url) {
    if (line.size() > kMaxCookieBytes)
        return std::nullopt;
    for (char c : line) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u == 0 || u == '\r' || u == '\n')
            return std::nullopt;
    }
    std::size_t semicolon = line.find(';');
    std::string_view pair = line.substr(0, semicolon);
    // The split is at the first equals sign, so "a=b=c" names a with the value b=c.
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    Cookie cookie;
    cookie.name = std::string(trim(pair.substr(0, equals)));
    cookie.value = std::string(trim(pair.substr(equals + 1)));
    if (cookie.name.empty())
        return std::nullopt;
    cookie.created = core::Clock::now();

    std::optional<std::string> domainAttribute;
    std::optional<std::string> pathAttribute;
    std::optional<core::Date> expires;
    std::optional<double> maxAge;
    std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : line.substr(semicolon + 1);
    // A repeated attribute replaces the earlier one, with a difference for bad values: an
    // unreadable Max-Age or a Path without a leading slash leaves the earlier value, whereas an
    // unreadable Expires clears it.
    while (!attributes.empty()) {
        std::size_t next = attributes.find(';');
        std::string_view attribute = trim(attributes.substr(0, next));
        attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next + 1);
        std::size_t eq = attribute.find('=');
        std::string key = core::text::toLowerAscii(trim(attribute.substr(0, eq)));
        std::string_view value =
            eq == std::string_view::npos ? std::string_view() : trim(attribute.substr(eq + 1));
        if (key == "expires") {
            expires = parseCookieDate(value);
        } else if (key == "max-age") {
            bool negative = !value.empty() && value.front() == '-';
            std::string_view digits = negative ? value.substr(1) : value;
            if (!digits.empty() &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                // stod throws on a number too large for a double, so more than 12 digits become
                // 1e12 seconds.
                double seconds = digits.size() > 12 ? 1e12 : std::stod(std::string(digits));
                maxAge = negative ? -seconds : seconds;
            }
        } else if (key == "domain") {
            std::string domain = core::text::toLowerAscii(value);
            if (!domain.empty() && domain.front() == '.')
                domain.erase(0, 1);
            domainAttribute = domain;
        } else if (key == "path") {
            if (!value.empty() && value.front() == '/')
                pathAttribute = std::string(value);
        } else if (key == "secure") {
            cookie.isSecure = true;
        } else if (key == "httponly") {
            cookie.isHTTPOnly = true;
        }
    }

    // Max-Age wins over Expires wherever the two stand in the line. Zero or less gives date 0,
    // long past.
    if (maxAge)
        cookie.expiresDate = *maxAge <= 0 ? core::Date(0) : cookie.created.addingTimeInterval(*maxAge);
    else if (expires)
        cookie.expiresDate = expires;

    const std::string& host = url.host();
    if (domainAttribute && !domainAttribute->empty()) {
        // A domain the host may not set drops the whole cookie; there is no fall back to the host
        // alone.
        if (!hostMaySetDomain(host, *domainAttribute))
            return std::nullopt;
        // An IP host that names itself is stored without the dot, as an address has no subdomains
        // to cover.
        cookie.domain = *domainAttribute == host && isIpLiteral(host) ? host : "." + *domainAttribute;
    } else {
        cookie.domain = host;
    }
    cookie.path = pathAttribute ? *pathAttribute : defaultPath(url.path());
    return cookie;
}

std::vector<Cookie> Cookie::cookiesWithResponseHeaderFields(const std::vector<std::string>& lines,
                                                            std::string_view url) {
    std::vector<Cookie> cookies;
    if (lines.empty())
        return cookies; // most replies set none: their URL need not be parsed
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed)
        return cookies;
    for (const std::string& line : lines) {
        if (std::optional<Cookie> cookie = parse(line, *parsed))
            cookies.push_back(std::move(*cookie));
    }
    return cookies;
}

bool Cookie::matches(const HttpUrl& url) const {
    if (isSecure && !url.isSecure())
        return false;
    const std::string& host = url.host();
    if (isHostOnly()) {
        if (host != domain)
            return false;
    } else {
        std::string bare = domain.substr(1);
        // The domain keeps its dot in the suffix comparison, so the match falls on a label
        // boundary: .example.com is found in a.example.com from index 1.
        if (host != bare && !(host.size() > domain.size() &&
                              host.compare(host.size() - domain.size(), domain.size(), domain) == 0))
            return false;
    }
    return pathMatches(path, url.path());
}

} // namespace net
