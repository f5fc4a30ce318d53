#include "net/ProxySettings.h"

#include <gtest/gtest.h>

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
        ASSERT_FALSE(entries->empty());
        EXPECT_EQ(entries->front(), c.first);
        EXPECT_EQ(entries->back(), direct);
    }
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
