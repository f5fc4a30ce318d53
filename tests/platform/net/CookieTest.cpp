#include "StreamTestSupport.h"

#include "net/Cookie.h"
#include "net/CookieStorage.h"
#include "net/HttpUrl.h"
#include "support/ManualClock.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using net::Cookie;
using net::CookieStorage;

namespace {

std::vector<std::string> names(const std::vector<Cookie>& cookies) {
    std::vector<std::string> result;
    for (const Cookie& cookie : cookies)
        result.push_back(cookie.name);
    return result;
}

class CookieTest : public ::testing::Test {
protected:
    void TearDown() override { CookieStorage::shared().removeAll(); }
    support::ManualClock clock;
};

} // namespace

TEST_F(CookieTest, AServerCannotSetCookiesForAnotherDomain) {
    // The loopback server answers as www.hotel.test through the proxy path.
    support::TestHttpServer server;
    server.setFallback([](const support::TestHttpRequest&) {
        return support::TestHttpReply::text("ok")
            .withCookie("session=abc; Path=/; HttpOnly")
            .withCookie("shared=1; Domain=hotel.test; Path=/")
            .withCookie("theirs=2; Domain=other.test; Path=/")
            .withCookie("everyone=3; Domain=.test; Path=/")
            .withCookie("sibling=4; Domain=img.hotel.test; Path=/")
            .withCookie("malformed");
    });
    const std::string url = "http://www.hotel.test/login";
    auto stream = makeStream("GET", url);
    stream->setHttpProxy(net::ProxyServer{"127.0.0.1", server.port()}, std::nullopt);
    StreamRun run(stream);
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.ended) << run.error.message;

    auto lines = run.stream->responseHeader()->headerFieldValues("Set-Cookie");
    ASSERT_EQ(lines.size(), 6u);
    std::vector<Cookie> cookies = Cookie::cookiesWithResponseHeaderFields(lines, url);
    EXPECT_EQ(names(cookies), (std::vector<std::string>{"session", "shared"}));
    CookieStorage::shared().setCookies(cookies, url);

    EXPECT_EQ(names(CookieStorage::shared().cookiesForUrl("http://www.hotel.test/rooms")),
              (std::vector<std::string>{"session", "shared"}));
    EXPECT_EQ(names(CookieStorage::shared().cookiesForUrl("http://img.hotel.test/a.png")),
              (std::vector<std::string>{"shared"}));
    EXPECT_TRUE(CookieStorage::shared().cookiesForUrl("http://other.test/").empty());
    EXPECT_TRUE(CookieStorage::shared().cookiesForUrl("http://evilhotel.test/").empty());

    // Cookies parsed for one site are refused when handed in for another.
    CookieStorage::shared().removeAll();
    CookieStorage::shared().setCookies(cookies, "http://other.test/");
    EXPECT_TRUE(CookieStorage::shared().cookies().empty());
}

TEST_F(CookieTest, DomainsAHostMaySet) {
    struct Case {
        const char* host;
        const char* domain;
        bool allowed;
    };
    // "invented-label" is an invented name under a two-level suffix (com.cn), which no host may set.
    for (const Case& c :
         {Case{"www.invented-label.com.cn", "invented-label.com.cn", true},
          Case{"www.invented-label.com.cn", "com.cn", false}, Case{"www.invented-label.com.cn", "cn", false},
          Case{"example.com", "example.com", true}, Case{"notexample.com", "example.com", false},
          Case{"127.0.0.1", "0.0.1", false}, Case{"127.0.0.1", "127.0.0.1", true},
          Case{"localhost", "localhost", true}}) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.domain);
        EXPECT_EQ(Cookie::hostMaySetDomain(c.host, c.domain), c.allowed);
    }
}

TEST_F(CookieTest, PathsSecureFlagAndDefaults) {
    auto url = net::HttpUrl::parse("http://shop.test/account/orders/list");
    ASSERT_TRUE(url);
    struct Case {
        const char* line;
        const char* path;
        const char* matching;
        const char* notMatching;
    };
    for (const Case& c :
         {Case{"a=1", "/account/orders", "http://shop.test/account/orders/7",
               "http://shop.test/account/ordersx"},
          Case{"a=1; Path=/account", "/account", "http://shop.test/account", "http://shop.test/acc"},
          Case{"a=1; Path=/", "/", "http://shop.test/anything", "https://elsewhere.test/"},
          Case{"a=1; Path=relative", "/account/orders", "http://shop.test/account/orders",
               "http://shop.test/"},
          Case{"a=1; Secure", "/account/orders", "https://shop.test/account/orders",
               "http://shop.test/account/orders"}}) {
        SCOPED_TRACE(c.line);
        auto cookie = Cookie::parse(c.line, *url);
        ASSERT_TRUE(cookie);
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_TRUE(cookie->matches(*net::HttpUrl::parse(c.matching)));
        EXPECT_FALSE(cookie->matches(*net::HttpUrl::parse(c.notMatching)));
    }
}

TEST_F(CookieTest, ExpiryFromMaxAgeAndExpires) {
    auto url = *net::HttpUrl::parse("http://shop.test/");
    core::Date now = clock.now();
    struct Case {
        const char* line;
        std::optional<double> expiresAt; // seconds since 1970; none: session cookie
    };
    for (const Case& c :
         {Case{"a=1", std::nullopt}, Case{"a=1; Max-Age=3600", now.timeIntervalSince1970() + 3600},
          Case{"a=1; Expires=Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
          Case{"a=1; Expires=Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
          Case{"a=1; Expires=Sun Nov  6 08:49:37 1994", 784111777},
          Case{"a=1; Max-Age=60; Expires=Sun, 06 Nov 1994 08:49:37 GMT", now.timeIntervalSince1970() + 60},
          Case{"a=1; Expires=not a date", std::nullopt}, Case{"a=1; Max-Age=0", 0}}) {
        SCOPED_TRACE(c.line);
        auto cookie = Cookie::parse(c.line, url);
        ASSERT_TRUE(cookie);
        ASSERT_EQ(cookie->expiresDate.has_value(), c.expiresAt.has_value());
        if (c.expiresAt) {
            EXPECT_DOUBLE_EQ(cookie->expiresDate->timeIntervalSince1970(), *c.expiresAt);
        }
    }
}

TEST_F(CookieTest, StorageReplacesExpiresAndOrders) {
    const std::string url = "http://shop.test/a/b";
    auto set = [&](const char* line) {
        CookieStorage::shared().setCookies(Cookie::cookiesWithResponseHeaderFields({line}, url), url);
    };
    set("id=1; Path=/");
    set("deep=2; Path=/a");
    set("id=3; Path=/");
    clock.advance(10);
    set("short=4; Path=/; Max-Age=5");
    auto cookies = CookieStorage::shared().cookiesForUrl(url);
    ASSERT_EQ(names(cookies), (std::vector<std::string>{"deep", "id", "short"}));
    EXPECT_EQ(cookies[1].value, "3");

    clock.advance(6);
    EXPECT_EQ(names(CookieStorage::shared().cookiesForUrl(url)), (std::vector<std::string>{"deep", "id"}));
    set("id=gone; Path=/; Max-Age=0");
    EXPECT_EQ(names(CookieStorage::shared().cookiesForUrl(url)), (std::vector<std::string>{"deep"}));

    // Emptied, the jar says so (requests then pass it by), and fills again.
    CookieStorage::shared().removeAll();
    EXPECT_TRUE(CookieStorage::shared().isEmpty());
    EXPECT_TRUE(CookieStorage::shared().cookiesForUrl(url).empty());
    set("back=5; Path=/");
    EXPECT_FALSE(CookieStorage::shared().isEmpty());
    EXPECT_EQ(names(CookieStorage::shared().cookiesForUrl(url)), (std::vector<std::string>{"back"}));
    set("back=gone; Path=/; Max-Age=0");
    EXPECT_TRUE(CookieStorage::shared().isEmpty());
}

TEST_F(CookieTest, MalformedLinesSetNothing) {
    auto url = *net::HttpUrl::parse("http://shop.test/");
    for (const std::string& line :
         {std::string("novalue"), std::string("=nameless"), std::string("a=1\r\nX: y"),
          std::string("big=") + std::string(5000, 'x')}) {
        EXPECT_FALSE(Cookie::parse(line, url)) << line.substr(0, 20);
    }
}
