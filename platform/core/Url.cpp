/*
 * Splits URL text into its components, checks each against the characters it may hold, and puts
 * them back together. parse() cuts from left to right (scheme, authority, path, query, fragment),
 * and resolve() builds on it to apply a reference to a base. Components are stored still escaped,
 * exactly as written, so absoluteString() can return the same text; accessors such as user() and
 * lastPathComponent() decode on the way out. Flags record whether a query or fragment was present,
 * because an empty one differs from none.
 */
#include "core/Url.h"

#include "core/Hex.h"
#include "core/PercentEscape.h"
#include "core/Text.h"

#include <arpa/inet.h>
#include <charconv>

namespace core {

namespace {

constexpr int kMaxPort = 65535;

// Compares against ASCII ranges because std::isalpha depends on the locale.
bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUnreserved(char c) {
    return isAlpha(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}
// Accepts "%" by itself, because parse() has run isWellFormedText over the whole text first and
// each "%" is known to start an escape.
bool isPathCharacter(char c) {
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '%';
}

// Every character must come from the URL alphabet and every "%" must start a
// two-digit escape.
bool isWellFormedText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !PercentEscape::isHexDigit(text[i + 1]) ||
                !PercentEscape::isHexDigit(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        // This is the union of what all components allow. A "[" in a path passes here and is
        // refused later by the check on that component.
        if (!isUnreserved(c) && !isSubDelimiter(c) &&
            std::string_view(":/?#[]@").find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// True for empty text, so callers that need at least one character test for that themselves.
template <typename Predicate> bool allOf(std::string_view text, Predicate predicate) {
    for (char c : text) {
        if (!predicate(c))
            return false;
    }
    return true;
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme[0]))
        return false;
    return allOf(scheme,
                 [](char c) { return isAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.'; });
}

// Takes the text between the brackets, without them.
bool isValidIpLiteral(std::string_view literal) {
    if (!literal.empty() && (literal[0] == 'v' || literal[0] == 'V')) {
        // IPvFuture: "v" hex digits "." then unreserved, sub-delimiters or ":".
        std::size_t dot = literal.find('.');
        // The dot must leave at least one hex digit after the "v" and at least one character after
        // itself: "v1.x" passes, "v.x" and "v1." do not.
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == literal.size())
            return false;
        return allOf(literal.substr(1, dot - 1), PercentEscape::isHexDigit) &&
               allOf(literal.substr(dot + 1),
                     [](char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':'; });
    }
    // inet_pton needs a terminated string, which a string_view does not promise.
    std::string address(literal);
    unsigned char bytes[16];
    return inet_pton(AF_INET6, address.c_str(), bytes) == 1;
}

// RFC 3986, 5.2.4: removes "." and ".." segments from a path.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            // The "/./" case removes two characters, not three, because the second slash begins
            // the next segment.
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // Keeps the slash after the dots as the start of the next segment; a final "/.."
            // leaves "/", so the result still ends as a folder.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            std::size_t cut = output.rfind('/');
            // A ".." above the root finds nothing left to remove, so "/../a" becomes "/a".
            output.erase(cut == std::string::npos ? 0 : cut);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // A leading slash belongs to its segment, so the search for the next one starts after
            // it.
            std::size_t end = input.find('/', input[0] == '/' ? 1 : 0);
            if (end == std::string_view::npos)
                end = input.size();
            output.append(input.substr(0, end));
            input.remove_prefix(end);
        }
    }
    return output;
}

} // namespace

// Fills `authority` as it goes, so after a false result it may be half set and must be dropped, as
// parse() does. An empty text is accepted and gives an empty host.
bool Url::parseAuthority(std::string_view text, Authority* authority) {
    authority->present = true;
    authority->text = std::string(text);
    std::string_view hostAndPort = text;
    // Cuts at the first "@". A second one would end up in the host, where it is not an allowed
    // character, so the text is refused.
    if (std::size_t at = text.find('@'); at != std::string_view::npos) {
        std::string_view userInfo = text.substr(0, at);
        if (!allOf(userInfo,
                   [](char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '%'; }))
            return false;
        authority->hasUserInfo = true;
        authority->userInfo = std::string(userInfo);
        hostAndPort = text.substr(at + 1);
    }

    std::string_view portText;
    bool hasPort = false;
    // An IP literal holds colons of its own, so the port can only be looked for after the closing
    // bracket.
    if (!hostAndPort.empty() && hostAndPort[0] == '[') {
        std::size_t close = hostAndPort.find(']');
        if (close == std::string_view::npos || !isValidIpLiteral(hostAndPort.substr(1, close - 1)))
            return false;
        authority->host = std::string(hostAndPort.substr(1, close - 1));
        std::string_view after = hostAndPort.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return false;
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        std::size_t colon = hostAndPort.find(':');
        // With no colon, substr gets npos and takes the whole text as host.
        std::string_view host = hostAndPort.substr(0, colon);
        if (!allOf(host, [](char c) { return isUnreserved(c) || isSubDelimiter(c) || c == '%'; }))
            return false;
        authority->host = std::string(host);
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = hostAndPort.substr(colon + 1);
        }
    }
    // "http://host:/" has an empty port, which means none.
    if (hasPort && !portText.empty()) {
        // from_chars would accept a minus sign, so the digits are checked first. A number too
        // large for int comes back as an error, and 65536 fails against kMaxPort.
        if (!allOf(portText, isAsciiDigit))
            return false;
        int port = 0;
        auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec != std::errc() || end != portText.data() + portText.size() || port > kMaxPort)
            return false;
        authority->port = port;
    }
    return true;
}

// Returns nullopt as soon as one component is malformed. After each step `rest` starts at the
// delimiter of the next component, so the steps must stay in this order.
std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty() || !isWellFormedText(text))
        return std::nullopt;
    Url url;
    std::string_view rest = text;

    // Only the first delimiter counts: in "a/b:c" that is "/", so the colon is part of the path.
    // ":b" has an empty scheme and is refused.
    std::size_t delimiter = rest.find_first_of(":/?#");
    if (delimiter != std::string_view::npos && rest[delimiter] == ':') {
        // A colon before any "/" either ends a scheme or makes the text
        // malformed: a relative path may not start with a segment holding ":".
        std::string_view scheme = rest.substr(0, delimiter);
        if (!isValidScheme(scheme))
            return std::nullopt;
        url.m_scheme = std::string(scheme);
        rest.remove_prefix(delimiter + 1);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t end = rest.find_first_of("/?#");
        if (end == std::string_view::npos)
            end = rest.size();
        if (!parseAuthority(rest.substr(0, end), &url.m_authority))
            return std::nullopt;
        rest.remove_prefix(end);
    }

    std::size_t pathEnd = rest.find_first_of("?#");
    if (pathEnd == std::string_view::npos)
        pathEnd = rest.size();
    std::string_view path = rest.substr(0, pathEnd);
    if (!allOf(path, [](char c) { return isPathCharacter(c) || c == '/'; }))
        return std::nullopt;
    url.m_path = std::string(path);
    rest.remove_prefix(pathEnd);

    // Serves the fragment too. "#" is not in the set, so a second one makes the text malformed.
    auto isQueryCharacter = [](char c) { return isPathCharacter(c) || c == '/' || c == '?'; };
    if (rest.starts_with('?')) {
        std::size_t end = rest.find('#');
        if (end == std::string_view::npos)
            end = rest.size();
        std::string_view query = rest.substr(1, end - 1);
        if (!allOf(query, isQueryCharacter))
            return std::nullopt;
        url.m_hasQuery = true;
        url.m_query = std::string(query);
        rest.remove_prefix(end);
    }
    if (rest.starts_with('#')) {
        std::string_view fragment = rest.substr(1);
        if (!allOf(fragment, isQueryCharacter))
            return std::nullopt;
        url.m_hasFragment = true;
        url.m_fragment = std::string(fragment);
    }
    return url;
}

std::optional<Url> Url::resolve(const Url& base, std::string_view reference) {
    Url relative;
    // parse() refuses empty text, but an empty reference is valid here: it stands for the base
    // without its fragment.
    if (!reference.empty()) {
        std::optional<Url> parsed = parse(reference);
        if (!parsed)
            return std::nullopt;
        relative = std::move(*parsed);
    }

    Url target;
    if (relative.isAbsolute()) {
        target = relative;
        target.m_path = removeDotSegments(relative.m_path);
    } else {
        if (relative.hasAuthority()) {
            target.m_authority = relative.m_authority;
            target.m_path = removeDotSegments(relative.m_path);
            target.m_hasQuery = relative.m_hasQuery;
            target.m_query = relative.m_query;
        } else {
            if (relative.m_path.empty()) {
                target.m_path = base.m_path;
                // The base's query is inherited only along with its whole path, and only if the
                // reference has no query of its own.
                target.m_hasQuery = relative.m_hasQuery || base.m_hasQuery;
                target.m_query = relative.m_hasQuery ? relative.m_query : base.m_query;
            } else {
                if (relative.m_path.starts_with('/')) {
                    target.m_path = removeDotSegments(relative.m_path);
                } else {
                    // Merge: the base path up to its last "/", or "/" under an authority with no path.
                    std::string merged;
                    if (base.hasAuthority() && base.m_path.empty()) {
                        merged = "/" + relative.m_path;
                    } else {
                        std::size_t slash = base.m_path.rfind('/');
                        // For the base path "/a/b" and the reference "../c" the merged text is
                        // "/a/../c", which becomes "/c". A base path without a slash contributes
                        // nothing.
                        merged =
                            (slash == std::string::npos ? std::string() : base.m_path.substr(0, slash + 1)) +
                            relative.m_path;
                    }
                    target.m_path = removeDotSegments(merged);
                }
                target.m_hasQuery = relative.m_hasQuery;
                target.m_query = relative.m_query;
            }
            target.m_authority = base.m_authority;
        }
        target.m_scheme = base.m_scheme;
    }
    // Without an authority a path must not start with "//", or the text would
    // read back with its first segment as a host ("g:/..//h" resolves to the
    // path "//h"). A leading "/." keeps the same path in a form that cannot be
    // mistaken.
    if (!target.m_authority.present && target.m_path.starts_with("//"))
        target.m_path.insert(0, "/.");
    // The fragment is taken from the reference in every case, never from the base.
    target.m_hasFragment = relative.m_hasFragment;
    target.m_fragment = relative.m_fragment;
    return target;
}

std::string Url::percentEscape(std::string_view text, std::string_view keptCharacters) {
    return PercentEscape::escapeBytes(text, PercentEscape::Kept::lettersAndDigits().plus(keptCharacters));
}

std::string Url::escapeForURL(std::string_view text, std::string_view alsoEscaped,
                              std::string_view leftUnescaped) {
    constexpr PercentEscape::Kept kCarried = PercentEscape::Kept::lettersAndDigits().plus(kCarriedCharacters);
    // `leftUnescaped` adds only what a URL cannot carry; a carried character
    // named in `alsoEscaped` stays escaped.
    std::string added;
    // Filtering first matters because plus() runs after minus(): a carried character named in both
    // lists would otherwise be put back.
    for (char c : leftUnescaped) {
        if (!kCarried.contains(static_cast<unsigned char>(c)))
            added += c;
    }
    return PercentEscape::escapeBytes(text, kCarried.minus(alsoEscaped).plus(added));
}

// Decodes each "%" escape: "%41" is 4 * 16 + 1 = 65, "A". "+" stays a plus sign. Returns nullopt
// for a broken escape or if the decoded bytes are not UTF-8.
std::optional<std::string> Url::percentUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !PercentEscape::isHexDigit(text[i + 1]) ||
            !PercentEscape::isHexDigit(text[i + 2]))
            return std::nullopt;
        out +=
            static_cast<char>(core::Hex::digitValue(text[i + 1]) * 16 + core::Hex::digitValue(text[i + 2]));
        i += 2;
    }
    // Checked on the whole result, since one character may be spread over several escapes:
    // "%C3%A9" is a single letter.
    if (!text::isValidUtf8(out))
        return std::nullopt;
    return out;
}

// For accessors that have no way to report failure: text that cannot be decoded, such as "%FF",
// comes back still escaped.
std::string Url::percentUnescapedOrAsIs(std::string_view text) {
    std::optional<std::string> plain = percentUnescape(text);
    return plain ? *plain : std::string(text);
}

std::string Url::user() const {
    if (!m_authority.hasUserInfo)
        return {};
    const std::string& info = m_authority.userInfo;
    // Split before decoding, so an escaped colon ("%3A") stays part of the user name.
    return percentUnescapedOrAsIs(info.substr(0, info.find(':')));
}

std::string Url::password() const {
    std::size_t colon = m_authority.userInfo.find(':');
    if (!m_authority.hasUserInfo || colon == std::string::npos)
        return {};
    // Takes everything after the first colon, so a password may itself contain colons.
    return percentUnescapedOrAsIs(m_authority.userInfo.substr(colon + 1));
}

// Trailing slashes are ignored: "/a/b/" gives "b". A path of slashes alone gives "/", and an empty
// path gives an empty string.
std::string Url::lastPathComponent() const {
    std::string_view path = m_path;
    if (path.empty())
        return {};
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return "/";
    std::size_t slash = path.rfind('/');
    return percentUnescapedOrAsIs(
        std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

// The leading slash becomes a component of its own and empty segments are dropped: "/a//b/" gives
// "/", "a", "b". Splitting comes before decoding, so "%2F" does not divide a segment.
std::vector<std::string> Url::pathComponents(std::string_view path) {
    std::vector<std::string> components;
    if (!path.empty() && path[0] == '/')
        components.emplace_back("/");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            components.push_back(percentUnescapedOrAsIs(std::string(path.substr(start, end - start))));
        start = end + 1;
    }
    return components;
}

// Keeps order and duplicates and splits each piece at its first "=", so "a=1=2" gives "a" and
// "1=2". A piece without "=" is left out. Names and values stay escaped, so decoding is up to the
// caller.
std::vector<std::pair<std::string, std::string>> Url::queryPairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view piece = query.substr(start, end - start);
        if (const std::size_t equals = piece.find('='); equals != std::string_view::npos)
            pairs.emplace_back(std::string(piece.substr(0, equals)), std::string(piece.substr(equals + 1)));
        start = end + 1;
    }
    return pairs;
}

// Works on the decoded last component: "a.tar.gz" gives "gz". A name whose only dot comes first,
// such as ".profile", has no extension.
std::string Url::pathExtension() const {
    std::string last = lastPathComponent();
    std::size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0 || last == "/")
        return {};
    return last.substr(dot + 1);
}

std::string Url::absoluteString() const {
    std::string out;
    if (!m_scheme.empty())
        out += m_scheme + ":";
    if (m_authority.present)
        out += "//" + m_authority.text;
    out += m_path;
    if (m_hasQuery)
        out += "?" + m_query;
    if (m_hasFragment)
        out += "#" + m_fragment;
    return out;
}

// The path and query as sent in an HTTP request line; the fragment is left out and an empty path
// becomes "/".
std::string Url::requestTarget() const {
    std::string out = m_path.empty() ? "/" : m_path;
    if (m_hasQuery)
        out += "?" + m_query;
    return out;
}

} // namespace core
