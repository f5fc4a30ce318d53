/*
 * Checks how proxy settings are built from environment variables and which list of entries a URL
 * then gets. The first two tests hand a map to fromVariables(), so the environment of the process
 * plays no part in them. The last one asks system() and has to edit the real environment, so it
 * saves the variables, clears them and puts them back at the end. A default-constructed ProxyEntry
 * is the expected value for a direct connection.
 */
#include "net/ProxySettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using net::ProxyEntry;
using net::ProxySettings;
using Type = net::ProxyEntry::Type;

TEST(ProxySettings, EnvironmentVariablesChooseTheProxyPerScheme) {
    ProxySettings settings = ProxySettings::fromVariables({
        {"http_proxy", "http://proxy.corp:3128/"},
        {"HTTPS_PROXY", "secure.corp:8443"},
        {"no_proxy", "localhost, .internal.test,127.0.0.1,api.test:8080"},
    });
    struct Case {
        const char* url;
        ProxyEntry first;
    };
    const ProxyEntry direct{};
    for (const Case& c : {
             Case{"http://www.hotel.test/list", {Type::Http, "proxy.corp", 3128, ""}},
             Case{"https://www.hotel.test/pay", {Type::Https, "secure.corp", 8443, ""}},
             Case{"http://localhost:8000/", direct},
             Case{"http://db.internal.test/", direct},
             Case{"http://internal.test/", direct},
             Case{"http://notinternal.test/", {Type::Http, "proxy.corp", 3128, ""}},
             Case{"http://127.0.0.1/", direct},
             Case{"http://api.test:8080/", direct},
             Case{"http://api.test/", {Type::Http, "proxy.corp", 3128, ""}},
         }) {
        SCOPED_TRACE(c.url);
        auto entries = settings.proxiesForUrl(c.url);
        ASSERT_TRUE(entries);
        // This has to be fatal: front() and back() below are undefined on an empty list.
        ASSERT_FALSE(entries->empty());
        EXPECT_EQ(entries->front(), c.first);
        // A proxied URL gets a direct entry at the end of its list too, after the proxy; for an
        // exempt host the first and last entries are both direct.
        EXPECT_EQ(entries->back(), direct);
    }
    // Text that is no URL gives no list at all, which differs from a list holding a direct entry.
    EXPECT_FALSE(settings.proxiesForUrl("not a url"));
}

TEST(ProxySettings, AllProxySocksAndIgnoredVariables) {
    struct Case {
        std::map<std::string, std::string> variables;
        const char* url;
        ProxyEntry first;
    };
    const ProxyEntry direct{};
    std::vector<Case> cases{
        // HTTP_PROXY can come from a request's "Proxy:" header in CGI programs.
        {{{"HTTP_PROXY", "http://attacker:1"}}, "http://a.test/", direct},
        {{{"all_proxy", "socks5h://gate:1080"}}, "https://a.test/", {Type::Socks, "gate", 1080, ""}},
        {{{"ALL_PROXY", "socks://gate"}}, "http://a.test/", {Type::Socks, "gate", 1080, ""}},
        {{{"all_proxy", "proxy:8080"}, {"http_proxy", "http://first:81"}},
         "http://a.test/",
         {Type::Http, "first", 81, ""}},
        {{{"all_proxy", "proxy:8080"}, {"no_proxy", "*"}}, "http://a.test/", direct},
        {{{"http_proxy", "ftp://odd:21"}}, "http://a.test/", direct},
        {{{"http_proxy", "http://user:pw@proxy:8000"}}, "http://a.test/", {Type::Http, "proxy", 8000, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto entries = ProxySettings::fromVariables(c.variables).proxiesForUrl(c.url);
        ASSERT_TRUE(entries);
        EXPECT_EQ(entries->front(), c.first);
    }
}

// The settings in force follow the environment as it changes between asks; a
// variable whose name only starts like one of them is not it, and
// "HTTP_PROXY" stays ignored.
TEST(ProxySettings, SystemSettingsFollowTheEnvironmentAsItChanges) {
    // A name set anywhere below has to be in this list, or its value would outlast the test. The
    // others are here because a value on the machine running the test could change the results.
    const std::vector<std::string> names = {"http_proxy", "https_proxy",     "HTTPS_PROXY", "all_proxy",
                                            "ALL_PROXY",  "no_proxy",        "NO_PROXY",    "auto_proxy",
                                            "HTTP_PROXY", "http_proxy_other"};
    // Runs parallel to names: saved[i] belongs to names[i], and nullopt keeps "was not set" apart
    // from "was set to nothing".
    std::vector<std::optional<std::string>> saved;
    for (const std::string& name : names) {
        const char* value = std::getenv(name.c_str());
        // The value is copied before unsetenv(), since the pointer from getenv() need not stay
        // valid after it.
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name.c_str());
    }
    // Calls system() anew at each ask, so a change made in between can show. If there is no list,
    // or an empty one, it returns an entry that equals none of the expected ones, and the check
    // fails without a crash.
    auto first = [](const char* url) {
        auto entries = ProxySettings::system().proxiesForUrl(url);
        return entries && !entries->empty() ? entries->front()
                                            : ProxyEntry{Type::AutoConfigurationUrl, "", 0, ""};
    };
    const ProxyEntry direct{};
    EXPECT_EQ(first("http://a.test/"), direct);
    setenv("http_proxy_other", "other:1", 1);
    setenv("HTTP_PROXY", "attacker:1", 1);
    EXPECT_EQ(first("http://a.test/"), direct);
    setenv("http_proxy", "proxy.corp:3128", 1);
    EXPECT_EQ(first("http://a.test/"), (ProxyEntry{Type::Http, "proxy.corp", 3128, ""}));
    // Replacing a value must be noticed as well as adding one.
    setenv("http_proxy", "other.corp:81", 1);
    EXPECT_EQ(first("http://a.test/"), (ProxyEntry{Type::Http, "other.corp", 81, ""}));
    setenv("NO_PROXY", "a.test", 1);
    EXPECT_EQ(first("http://a.test/"), direct);
    EXPECT_EQ(first("http://b.test/"), (ProxyEntry{Type::Http, "other.corp", 81, ""}));
    unsetenv("NO_PROXY");
    unsetenv("http_proxy");
    EXPECT_EQ(first("http://a.test/"), direct);

    // The checks above are EXPECT and not ASSERT so that a failing one still reaches this loop.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (saved[i])
            setenv(names[i].c_str(), saved[i]->c_str(), 1);
        else
            unsetenv(names[i].c_str());
    }
}
