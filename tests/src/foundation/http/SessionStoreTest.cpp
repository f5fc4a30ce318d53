#include "RequestTestSupport.h"

#include "foundation/http/SessionStore.h"
#include "net/CookieStorage.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class SessionStoreTest : public RequestTest {};

// A server that sets the same cookie twice leaves one session cookie, the
// later value; clearing the session forgets the server's credentials and
// cookies but keeps what the proxy accepted.
TEST_F(SessionStoreTest, ALaterCookieReplacesItsNamesakeAndClearingKeepsProxyCredentials) {
    server.route("/first", [](const TestHttpRequest&) {
        return TestHttpReply::text("1").withCookie("session=a; Path=/").withCookie("lang=zh; Path=/");
    });
    server.route("/second", [](const TestHttpRequest&) {
        return TestHttpReply::text("2").withCookie("session=b; Path=/");
    });
    request("/first")->startSynchronous();
    request("/second")->startSynchronous();

    std::vector<std::string> kept;
    for (const net::Cookie& cookie : SessionStore::shared().sessionCookies())
        kept.push_back(cookie.name + "=" + cookie.value);
    EXPECT_EQ(kept, (std::vector<std::string>{"lang=zh", "session=b"}));

    SessionStore& store = SessionStore::shared();
    store.storeAuthenticationCredentialsInSessionStore(core::Value::dictionary(
        {{"Credentials", core::Value::dictionary({{"Username", "guest"}, {"Password", "pw"}})},
         {"URL", server.url("/")}}));
    store.storeProxyAuthenticationCredentialsInSessionStore(core::Value::dictionary(
        {{"Credentials", core::Value::dictionary({{"Username", "proxy"}, {"Password", "pw"}})},
         {"Host", "127.0.0.1"}}));

    HTTPRequest::clearSession();
    EXPECT_TRUE(store.sessionCredentialsStore().empty());
    ASSERT_EQ(store.sessionProxyCredentialsStore().size(), 1u);
    EXPECT_EQ(store.sessionProxyCredentialsStore()[0]["Credentials"]["Username"].description(), "proxy");
    EXPECT_TRUE(store.sessionCookies().empty());
    // The cookies left the shared store as well: the next request sends none.
    EXPECT_TRUE(net::CookieStorage::shared().cookiesForUrl(server.url("/")).empty());
    request("/first")->startSynchronous();
    EXPECT_FALSE(server.lastRequest()->header("Cookie"));
}

} // namespace
} // namespace lirvo::testing
