#pragma once

#include "core/Error.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class HttpUrl;

// One way to reach a URL: directly, or through a proxy of some type.
struct ProxyEntry {
    enum class Type { None, Http, Https, Socks, AutoConfigurationUrl };

    Type type{Type::None};
    std::string host; // proxy host name (for Http, Https, Socks)
    int port{0};
    std::string autoConfigurationUrl; // for AutoConfigurationUrl

    bool operator==(const ProxyEntry&) const = default;
};

// The system proxy settings, read the way this platform keeps them: the
// environment variables http_proxy, https_proxy, all_proxy and no_proxy
// (upper-case forms too, except HTTP_PROXY, which a web server's CGI
// environment can set from a request header). An auto-configuration script
// comes from the setting "ProxyAutoConfigURL", else from auto_proxy; when
// one is named, every URL's list is that script's address alone.
class ProxySettings final {
public:
    // The settings of this process's environment now.
    static ProxySettings system();
    // Hands the settings of the environment now to `use` without copying
    // them (every request asks); `use` runs under the settings' lock and
    // must not ask for them again.
    static void withSystem(const std::function<void(const ProxySettings&)>& use);
    // Settings from the given variables (tests).
    static ProxySettings fromVariables(const std::map<std::string, std::string>& variables);

    // The proxies to try for a URL, in order; an entry of type None means a
    // direct connection and an empty list the same. Nothing when the URL
    // cannot be read.
    std::optional<std::vector<ProxyEntry>> proxiesForUrl(std::string_view url) const;
    // The same for a URL already read.
    std::vector<ProxyEntry> proxiesForUrl(const HttpUrl& url) const;

    // The proxies a proxy auto-configuration script chooses for a URL, run in
    // a child process held to the script's budget (ProxyScriptProcess);
    // nothing when the script fails or exceeds its budget, `error` saying why.
    static std::optional<std::vector<ProxyEntry>>
    proxiesForUrlFromScript(std::string_view script, std::string_view url, core::Error* error = nullptr);

    // The same settings (what a script's remembered failures hold to).
    bool operator==(const ProxySettings&) const = default;

private:
    std::optional<ProxyEntry> m_http;
    std::optional<ProxyEntry> m_https;
    std::optional<ProxyEntry> m_all;
    std::vector<std::string> m_noProxy; // lower-case host patterns
    std::string m_autoConfigurationUrl;
};

} // namespace net
