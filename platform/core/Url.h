#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// A URL or relative reference, parsed by the generic syntax of RFC 3986.
//
// Only well-formed text parses: characters outside the URL alphabet (spaces,
// non-ASCII letters, quotes, braces, ...) must arrive percent-escaped, every
// "%" must start an escape of two hexadecimal digits, a port is digits up to
// 65535, and an IPv6 host stands in brackets. A caller escapes free text with
// percentEscape before putting it in a URL.
//
// The components keep the text as written (escapes included), so a request
// line or a resolved address is built from exactly what was given; user,
// password, lastPathComponent and pathExtension are unescaped, as callers
// want them as plain text.
class Url final {
public:
    // Empty text is no URL; anything else that is well formed parses, absolute
    // ("http://h/p") or relative ("images/a.jpg", "//h/p", "?q").
    static std::optional<Url> parse(std::string_view text);
    // The reference resolved against the base (RFC 3986, section 5.2, strict:
    // a reference with a scheme stands alone). An empty reference gives the
    // base without its fragment. A result with no authority whose path starts
    // with "//" gets "/." before its path, so its text cannot read back with a
    // host ("g:/..//h" gives "g:/.//h"). Fails only when the reference is malformed.
    static std::optional<Url> resolve(const Url& base, std::string_view reference);

    // Percent-encodes the UTF-8 bytes of the text: ASCII letters and digits and
    // the ASCII characters in keptCharacters stay, every other byte becomes "%"
    // and two upper-case hexadecimal digits.
    static std::string percentEscape(std::string_view text, std::string_view keptCharacters);
    // Replaces every escape by its byte ("+" stays "+"); nullopt when a "%" is
    // not followed by two hexadecimal digits or the bytes are not UTF-8.
    static std::optional<std::string> percentUnescape(std::string_view text);
    // The same, or the text as it stands when it does not unescape.
    static std::string percentUnescapedOrAsIs(std::string_view text);

    // What a URL can carry as it stands: ASCII letters, digits and these
    // (the unreserved and reserved characters of the older URL grammar, and
    // the "#" of a fragment). "%" is not among them: an escape already in the
    // text is escaped again, as the platform's own escaping does.
    static constexpr std::string_view kCarriedCharacters = "-_.!~*'();/?:@&=+$,#";
    // The platform's URL escaping, in UTF-8: every byte a URL cannot carry
    // becomes "%XX", and so does each character of `alsoEscaped` (ASCII; the
    // rest is always escaped); characters of `leftUnescaped` that a URL cannot
    // carry stay as they are. Python's urllib.parse.quote(text, safe=S) gives
    // the same where S is kCarriedCharacters less `alsoEscaped` plus
    // `leftUnescaped` (it never escapes "-_.~").
    static std::string escapeForURL(std::string_view text, std::string_view alsoEscaped = {},
                                    std::string_view leftUnescaped = {});
    // A whole URL's text escaped so it parses: reserved characters stay.
    static std::string escapeWholeURL(std::string_view text) { return escapeForURL(text); }

    const std::string& scheme() const { return m_scheme; } // as written; empty for a relative reference
    bool isAbsolute() const { return !m_scheme.empty(); }
    bool hasAuthority() const { return m_authority.present; }
    std::string user() const;     // unescaped; empty when absent
    std::string password() const; // unescaped; empty when absent
    const std::string& host() const {
        return m_authority.host;
    } // as written, without the brackets of an IPv6 address
    std::optional<int> port() const { return m_authority.port; }
    const std::string& path() const { return m_path; }
    bool hasQuery() const { return m_hasQuery; }
    const std::string& query() const { return m_query; } // without "?"
    bool hasFragment() const { return m_hasFragment; }
    const std::string& fragment() const { return m_fragment; } // without "#"

    // The last path segment, unescaped, ignoring trailing slashes; "/" for the
    // root path and empty for an empty path.
    std::string lastPathComponent() const;
    // "/" when the path starts with one, then each non-empty segment, unescaped.
    std::vector<std::string> pathComponents() const { return pathComponents(m_path); }
    static std::vector<std::string> pathComponents(std::string_view path);
    // The "name=value" pieces of a query between its "&"s, split at the first
    // "=" and left escaped; pieces without "=" are skipped.
    static std::vector<std::pair<std::string, std::string>> queryPairs(std::string_view query);
    // The text after the last "." of the last path component; empty when there
    // is none or the dot leads the component (".profile").
    std::string pathExtension() const;

    // The whole text: scheme, authority, path, query and fragment recomposed.
    std::string absoluteString() const;
    // The path and query as an HTTP request line carries them ("/" for an empty path).
    std::string requestTarget() const;

    bool operator==(const Url& other) const { return absoluteString() == other.absoluteString(); }

private:
    struct Authority {
        bool present{false};
        std::string text; // as written, for recomposing
        bool hasUserInfo{false};
        std::string userInfo;
        std::string host;
        std::optional<int> port;
    };

    Url() = default;
    static bool parseAuthority(std::string_view text, Authority* authority);

    std::string m_scheme;
    Authority m_authority;
    std::string m_path;
    bool m_hasQuery{false};
    std::string m_query;
    bool m_hasFragment{false};
    std::string m_fragment;
};

} // namespace core
