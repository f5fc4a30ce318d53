/*
 * Turns proxy settings held in environment variables and one application setting into the ordered
 * list of ways to reach a URL. fromVariables parses the texts into optional proxies, bypass
 * patterns and a script address, and proxiesForUrl then only reads those, so one parsed object
 * serves many URLs. withSystem keeps a process-wide parsed object behind a mutex and rebuilds it
 * when a source text has changed; system copies from it. A script named in the settings appears
 * here only as an address entry, while running a script's text is handed to ProxyScriptProcess.
 */
#include "net/ProxySettings.h"

#include "core/Settings.h"
#include "core/Text.h"
#include "net/HttpUrl.h"
#include "net/ProxyScriptProcess.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace net {

namespace {

// "host:port", "http://host:port/", "socks5://host:port", "socks5h://user@host".
std::optional<ProxyEntry> parseProxy(const std::string& text, ProxyEntry::Type plainType) {
    std::string value = core::text::trimWhitespaceAndNewlines(text);
    // Blank and unreadable texts both give nullopt, so proxiesForUrl falls back to all_proxy in
    // either case.
    if (value.empty())
        return std::nullopt;
    ProxyEntry entry;
    entry.type = plainType;
    int defaultPort = 80;
    std::size_t scheme = value.find("://");
    if (scheme != std::string::npos) {
        std::string name = core::text::toLowerAscii(value.substr(0, scheme));
        if (name == "socks" || name == "socks5" || name == "socks5h" || name == "socks4" ||
            name == "socks4a") {
            entry.type = ProxyEntry::Type::Socks;
            defaultPort = 1080;
        } else if (name == "https") {
            defaultPort = 443;
        } else if (name != "http") {
            return std::nullopt;
        }
        value = value.substr(scheme + 3);
    }
    // The path goes first, so an '@' or ':' inside it cannot pass for user info or a port:
    // "host:3128/a@b" leaves "host:3128". With no such character the whole text stays.
    value = value.substr(0, value.find_first_of("/?#"));
    // User info is dropped, not kept in the entry. The last '@' is the one that counts, so a
    // password holding an '@' goes as a whole.
    if (std::size_t at = value.rfind('@'); at != std::string::npos)
        value = value.substr(at + 1);
    std::string host = value;
    int port = defaultPort;
    // An IPv6 address has colons of its own, so its port is looked for only after the bracket:
    // "[::1]:3128" gives host "::1" and port 3128.
    if (!value.empty() && value.front() == '[') {
        std::size_t close = value.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        host = value.substr(1, close - 1);
        if (close + 1 < value.size() && value[close + 1] == ':')
            port = core::text::intValue(value.substr(close + 2));
    } else if (std::size_t colon = value.rfind(':'); colon != std::string::npos) {
        host = value.substr(0, colon);
        port = core::text::intValue(value.substr(colon + 1));
    }
    if (host.empty() || port <= 0 || port > 65535)
        return std::nullopt;
    entry.host = host;
    entry.port = port;
    return entry;
}

// Missing and empty look alike to the caller, which lets fromVariables test for empty before
// trying the upper-case name.
std::string variable(const std::map<std::string, std::string>& variables, const char* name) {
    auto it = variables.find(name);
    return it == variables.end() ? std::string() : it->second;
}

// Expects lower-case patterns, as fromVariables stores them. Each pattern is taken by value
// because the steps below strip it.
bool excluded(const std::vector<std::string>& patterns, const HttpUrl& url) {
    const std::string& host = url.host();
    for (std::string pattern : patterns) {
        if (pattern == "*")
            return true;
        // "host:port" applies to that port only.
        if (std::size_t colon = pattern.rfind(':'); colon != std::string::npos &&
                                                    pattern.find(':') == colon &&
                                                    pattern.find(']') == std::string::npos) {
            // Exactly one colon and no ']' marks a port, so a bare "::1" is not split.
            // "example.com:8080" is skipped for a URL on port 443 and goes on as "example.com" for
            // one on 8080.
            if (core::text::intValue(pattern.substr(colon + 1)) != url.port())
                continue;
            pattern = pattern.substr(0, colon);
        }
        // ".example.com" and "example.com" mean the same: the domain itself and the names below
        // it.
        if (!pattern.empty() && pattern.front() == '.')
            pattern.erase(0, 1);
        if (!pattern.empty() && pattern.front() == '[' && pattern.back() == ']')
            pattern = pattern.substr(1, pattern.size() - 2);
        // "." is empty by now, and so is ":443" for a URL on that port. An empty pattern would
        // pass the suffix test below for a host ending in a dot.
        if (pattern.empty())
            continue;
        if (host == pattern)
            return true;
        if (host.size() > pattern.size() &&
            host.compare(host.size() - pattern.size(), pattern.size(), pattern) == 0 &&
            host[host.size() - pattern.size() - 1] == '.')
            return true;
    }
    return false;
}

// The environment variables the settings come from.
constexpr std::size_t kProxyVariableCount = 8;
// A name's position here ties it to found[i] and values[i] in withSystem. A new name also needs
// the count raised and a lookup in fromVariables.
constexpr std::array<const char*, kProxyVariableCount> kProxyVariableNames = {
    "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
    "ALL_PROXY",  "no_proxy",    "NO_PROXY",    "auto_proxy"};

} // namespace

ProxySettings ProxySettings::system() {
    ProxySettings copy;
    // The copy is made inside the callback, while the lock is held, so a later rebuild cannot
    // touch what the caller gets.
    withSystem([&copy](const ProxySettings& settings) { copy = settings; });
    return copy;
}

void ProxySettings::withSystem(const std::function<void(const ProxySettings&)>& use) {
    // Every request asks; the settings are read again only when what they
    // come from changed since the last ask. The comparison makes nothing:
    // the texts are compared in place.
    std::array<const char*, kProxyVariableCount> found{};
    for (std::size_t i = 0; i < kProxyVariableCount; ++i)
        found[i] = std::getenv(kProxyVariableNames[i]);
    std::string configured =
        core::text::trimWhitespaceAndNewlines(core::Settings::string("ProxyAutoConfigURL"));
    // values and configured are the texts that settings was parsed from, and the four change
    // together under the lock. The optional keeps an unset variable apart from one set to nothing.
    struct Last {
        std::mutex lock;
        bool known{false};
        std::array<std::optional<std::string>, kProxyVariableCount> values;
        std::string configured;
        ProxySettings settings;
    };
    static Last& last = *new Last(); // never destroyed: requests may run while the process exits
    std::lock_guard guard(last.lock);
    bool same = last.known && last.configured == configured;
    // A set variable must equal a stored text and an unset one must have none stored, so going
    // from unset to empty counts as a change.
    for (std::size_t i = 0; same && i < kProxyVariableCount; ++i)
        same = found[i] ? last.values[i] && *last.values[i] == found[i] : !last.values[i];
    if (!same) {
        std::map<std::string, std::string> variables;
        for (std::size_t i = 0; i < kProxyVariableCount; ++i) {
            last.values[i] = found[i] ? std::optional<std::string>(found[i]) : std::nullopt;
            if (found[i])
                variables[std::string(kProxyVariableNames[i])] = found[i];
        }
        // Written after the loop, so the setting replaces an auto_proxy from the environment.
        if (!configured.empty())
            variables["auto_proxy"] = configured;
        last.settings = fromVariables(variables);
        last.configured = std::move(configured);
        last.known = true;
    }
    // The guard is still held here, so the settings cannot change while they are read; a reference
    // kept after the call has no such protection.
    use(last.settings);
}

ProxySettings ProxySettings::fromVariables(const std::map<std::string, std::string>& variables) {
    ProxySettings settings;
    settings.m_http = parseProxy(variable(variables, "http_proxy"), ProxyEntry::Type::Http);
    // The lower-case name wins; the upper-case one is read when the first is missing or empty.
    // all_proxy and no_proxy follow the same rule.
    std::string https = variable(variables, "https_proxy");
    if (https.empty())
        https = variable(variables, "HTTPS_PROXY");
    settings.m_https = parseProxy(https, ProxyEntry::Type::Https);
    std::string all = variable(variables, "all_proxy");
    if (all.empty())
        all = variable(variables, "ALL_PROXY");
    // The type given here is provisional: proxiesForUrl sets Http or Https from the URL's scheme,
    // and only Socks is kept.
    settings.m_all = parseProxy(all, ProxyEntry::Type::Http);
    settings.m_autoConfigurationUrl =
        core::text::trimWhitespaceAndNewlines(variable(variables, "auto_proxy"));
    std::string noProxy = variable(variables, "no_proxy");
    if (noProxy.empty())
        noProxy = variable(variables, "NO_PROXY");
    // Commas and spaces both separate, so "a.com, b.com" yields "a.com", an empty item that is
    // dropped, and "b.com". Lower-casing happens once here instead of at each request.
    std::string_view rest = noProxy;
    while (!rest.empty()) {
        std::size_t comma = rest.find_first_of(", ");
        std::string item = core::text::toLowerAscii(core::text::trimWhitespace(rest.substr(0, comma)));
        if (!item.empty())
            settings.m_noProxy.push_back(item);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return settings;
}

std::optional<std::vector<ProxyEntry>> ProxySettings::proxiesForUrl(std::string_view url) const {
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed)
        return std::nullopt;
    return proxiesForUrl(*parsed);
}

std::vector<ProxyEntry> ProxySettings::proxiesForUrl(const HttpUrl& url) const {
    const HttpUrl* parsed = &url;
    std::vector<ProxyEntry> entries;
    // This comes before the bypass list, so no_proxy has no effect on the result while a script is
    // named.
    if (!m_autoConfigurationUrl.empty()) {
        ProxyEntry script;
        script.type = ProxyEntry::Type::AutoConfigurationUrl;
        script.autoConfigurationUrl = m_autoConfigurationUrl;
        entries.push_back(script);
        return entries;
    }
    if (excluded(m_noProxy, *parsed)) {
        entries.push_back(ProxyEntry{});
        return entries;
    }
    // The proxy for the URL's own scheme comes first; all_proxy fills in only when that one is
    // absent.
    std::optional<ProxyEntry> chosen = parsed->isSecure() ? m_https : m_http;
    if (!chosen)
        chosen = m_all;
    if (chosen) {
        ProxyEntry entry = *chosen;
        // For an https URL a plain HTTP proxy is reached with CONNECT: the
        // proxy type that says so is Https.
        if (entry.type != ProxyEntry::Type::Socks)
            entry.type = parsed->isSecure() ? ProxyEntry::Type::Https : ProxyEntry::Type::Http;
        entries.push_back(entry);
    }
    // A direct connection ends the list even after a proxy, so the list is never empty: http_proxy
    // "proxy:3128" gives an http URL that proxy, then None.
    entries.push_back(ProxyEntry{});
    return entries;
}

std::optional<std::vector<ProxyEntry>>
ProxySettings::proxiesForUrlFromScript(std::string_view script, std::string_view url, core::Error* error) {
    return ProxyScriptProcess::proxiesForUrl(script, url, error);
}

} // namespace net
