#include "net/HttpAuthentication.h"

#include "net/HttpMessage.h"

#include <gtest/gtest.h>

using net::HttpAuthentication;
using net::HttpHeaderFields;
using net::HttpMessage;

namespace {

std::shared_ptr<HttpMessage> challenge(int status, std::vector<std::string> lines) {
    HttpHeaderFields headers;
    for (std::string& line : lines)
        headers.add(status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate", line);
    return HttpMessage::createResponse(status, "HTTP/1.1 " + std::to_string(status), "HTTP/1.1", headers);
}

core::Value credentials(std::string user, std::string password) {
    return core::Value::dictionary({{HttpAuthentication::kCredentialsUsername, user},
                                    {HttpAuthentication::kCredentialsPassword, password}});
}

const char* kRfcNonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
const char* kRfcClientNonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
const char* kRfcOpaque = "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS";

} // namespace

TEST(HttpAuthenticationTest, DigestGivesTheWorkedExampleResponses) {
    struct Case {
        const char* algorithm;
        const char* response;
    } cases[] = {{"MD5", "8ca523f5e9506fed4657c9700eebdbec"},
                 {"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(HttpAuthentication::digestResponse(c.algorithm, "Mufasa", "http-auth@example.org",
                                                     "Circle of Life", "GET", "/dir/index.html", kRfcNonce,
                                                     "00000001", kRfcClientNonce, "auth"),
                  c.response)
            << c.algorithm;
    }
    EXPECT_FALSE(
        HttpAuthentication::digestResponse("SHA-512-256", "u", "r", "p", "GET", "/", "n", "1", "c", "auth"));
}

TEST(HttpAuthenticationTest, DigestHeaderCarriesTheExampleFieldsAndCountsNonces) {
    auto head = challenge(401, {std::string("Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", "
                                            "algorithm=SHA-256, nonce=\"") +
                                    kRfcNonce + "\", opaque=\"" + kRfcOpaque + "\"",
                                std::string("Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", "
                                            "algorithm=MD5, nonce=\"") +
                                    kRfcNonce + "\", opaque=\"" + kRfcOpaque + "\""});
    auto auth = HttpAuthentication::createFromResponse(*head);
    ASSERT_TRUE(auth);
    EXPECT_TRUE(auth->isValid());
    EXPECT_EQ(auth->method(), "Digest");
    EXPECT_EQ(auth->realm(), "http-auth@example.org");
    EXPECT_TRUE(auth->requiresUserNameAndPassword());
    EXPECT_FALSE(auth->requiresAccountDomain());
    auth->setClientNonceForTesting(kRfcClientNonce);

    auto request = HttpMessage::createRequest("GET", "http://www.example.org/dir/index.html", "1.1");
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("Mufasa", "Circle of Life")));
    std::string header = request->headerField("Authorization").value_or("");
    EXPECT_NE(header.find("algorithm=SHA-256"), std::string::npos) << header; // the stronger offer
    EXPECT_NE(header.find("response=\"753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1\""),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("uri=\"/dir/index.html\""), std::string::npos);
    EXPECT_NE(header.find("nc=00000001"), std::string::npos);
    EXPECT_NE(header.find(std::string("opaque=\"") + kRfcOpaque + "\""), std::string::npos);
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("Mufasa", "Circle of Life")));
    EXPECT_NE(request->headerField("Authorization")->find("nc=00000002"), std::string::npos);
}

TEST(HttpAuthenticationTest, ClientNoncesDifferBetweenApplications) {
    auto auth = HttpAuthentication::createFromResponse(
        *challenge(401, {"Digest realm=\"r\", nonce=\"n\", qop=auth"}));
    ASSERT_TRUE(auth);
    auto request = HttpMessage::createRequest("GET", "http://h/", "1.1");
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("u", "p")));
    std::string first = *request->headerField("Authorization");
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("u", "p")));
    std::string second = *request->headerField("Authorization");
    auto cnonce = [](const std::string& h) { return h.substr(h.find("cnonce=")); };
    EXPECT_NE(cnonce(first), cnonce(second));
}

TEST(HttpAuthenticationTest, BasicEncodesUserAndPasswordAndProxiesUseTheirOwnHeader) {
    auto server = HttpAuthentication::createFromResponse(*challenge(401, {"Basic realm=\"WallyWorld\""}));
    ASSERT_TRUE(server);
    EXPECT_EQ(server->method(), "Basic");
    EXPECT_EQ(server->realm(), "WallyWorld");
    auto request = HttpMessage::createRequest("GET", "http://h/", "1.1");
    ASSERT_TRUE(server->applyCredentials(*request, credentials("Aladdin", "open sesame")));
    EXPECT_EQ(request->headerField("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");

    auto proxy = HttpAuthentication::createFromResponse(*challenge(407, {"Basic realm=\"proxy\""}));
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->isProxy());
    auto other = HttpMessage::createRequest("GET", "http://h/", "1.1");
    ASSERT_TRUE(proxy->applyCredentials(*other, credentials("p", "q")));
    EXPECT_TRUE(other->headerField("Proxy-Authorization"));
    EXPECT_FALSE(other->headerField("Authorization"));
}

TEST(HttpAuthenticationTest, CredentialsThatCannotBeSentAreRefused) {
    auto auth = HttpAuthentication::createFromResponse(*challenge(401, {"Basic realm=\"r\""}));
    auto request = HttpMessage::createRequest("GET", "http://h/", "1.1");
    core::Error error;
    EXPECT_FALSE(auth->applyCredentials(*request, core::Value::dictionary({{"Username", "u"}}), &error));
    EXPECT_FALSE(auth->applyCredentials(*request, credentials("a:b", "p"), &error)); // would split elsewhere
    auto digest =
        HttpAuthentication::createFromResponse(*challenge(401, {"Digest realm=\"r\", nonce=\"n\""}));
    EXPECT_FALSE(digest->applyCredentials(*request, credentials("u\r\nX-Evil: 1", "p"), &error));
    EXPECT_FALSE(request->headerField("Authorization"));
}

TEST(HttpAuthenticationTest, ARechallengeAfterCredentialsMeansTheyWereWrongUnlessOnlyTheNonceWasStale) {
    auto basic = HttpAuthentication::createFromResponse(*challenge(401, {"Basic realm=\"r\""}));
    auto request = HttpMessage::createRequest("GET", "http://h/", "1.1");
    basic->updateFromResponse(*challenge(401, {"Basic realm=\"r\""})); // nothing sent yet: same question
    EXPECT_TRUE(basic->isValid());
    ASSERT_TRUE(basic->applyCredentials(*request, credentials("u", "wrong")));
    basic->updateFromResponse(*challenge(401, {"Basic realm=\"r\""}));
    core::Error error;
    EXPECT_FALSE(basic->isValid(&error));
    EXPECT_EQ(error.domain, HttpAuthentication::kErrorDomain);
    EXPECT_EQ(error.code, HttpAuthentication::kErrorBadPassword);
    EXPECT_FALSE(basic->applyCredentials(*request, credentials("u", "p")));

    auto digest = HttpAuthentication::createFromResponse(
        *challenge(401, {"Digest realm=\"r\", nonce=\"one\", qop=\"auth\""}));
    ASSERT_TRUE(digest->applyCredentials(*request, credentials("u", "p")));
    digest->updateFromResponse(
        *challenge(401, {"Digest realm=\"r\", nonce=\"two\", qop=\"auth\", stale=true"}));
    EXPECT_TRUE(digest->isValid());
    ASSERT_TRUE(digest->applyCredentials(*request, credentials("u", "p")));
    std::string header = *request->headerField("Authorization");
    EXPECT_NE(header.find("nonce=\"two\""), std::string::npos);
    EXPECT_NE(header.find("nc=00000001"), std::string::npos); // a new nonce counts from one
    digest->updateFromResponse(*challenge(401, {"Digest realm=\"r\", nonce=\"three\", qop=\"auth\""}));
    EXPECT_FALSE(digest->isValid(&error));
    EXPECT_EQ(error.code, HttpAuthentication::kErrorBadPassword);
}

TEST(HttpAuthenticationTest, SchemesWeDoNotSpeakAreReportedNotGuessed) {
    struct Case {
        const char* line;
        bool valid;
        const char* method;
    } cases[] = {
        {"Negotiate", false, "Negotiate"},
        {"Bearer realm=\"api\"", false, "Bearer"},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", false, "Digest"},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256", false, "Digest"},
        {"Digest realm=\"r\"", false, "Digest"}, // no nonce
        {"Bearer realm=\"api\", Basic realm=\"site\"", true, "Basic"},
        {"basic realm=\"lower\"", true, "Basic"},
    };
    for (const Case& c : cases) {
        auto auth = HttpAuthentication::createFromResponse(*challenge(401, {c.line}));
        ASSERT_TRUE(auth) << c.line;
        core::Error error;
        EXPECT_EQ(auth->isValid(&error), c.valid) << c.line;
        EXPECT_EQ(auth->method(), c.method) << c.line;
        if (!c.valid) {
            EXPECT_EQ(error.code, HttpAuthentication::kErrorUnsupportedScheme) << c.line;
        }
    }
    EXPECT_FALSE(HttpAuthentication::createFromResponse(*challenge(401, {})));
    EXPECT_FALSE(HttpAuthentication::createFromResponse(*challenge(200, {"Basic realm=\"r\""})));
}

TEST(HttpAuthenticationTest, ChallengeListsAreParsedWithQuotedCommasAndTokens) {
    auto list = HttpAuthentication::parseChallenges(
        {"Newauth realm=\"apps\", type=1, title=\"Login to \\\"apps\\\", please\", Basic realm=\"simple\"",
         "NTLM TlRMTVNTUAACAAAA==", "NTLM"});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].scheme, "Newauth");
    EXPECT_EQ(list[0].params["title"], "Login to \"apps\", please");
    EXPECT_EQ(list[0].params["type"], "1");
    EXPECT_EQ(list[1].scheme, "Basic");
    EXPECT_EQ(list[1].params["realm"], "simple");
    EXPECT_EQ(list[2].token, "TlRMTVNTUAACAAAA==");
    EXPECT_EQ(list[3].scheme, "NTLM");
    EXPECT_TRUE(list[3].token.empty());
}
