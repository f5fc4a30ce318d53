#include "connect/CertificateTrust.h"

#include "foundation/http/HTTPRequest.h"
#include "net/TlsTrust.h"

#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using lirvo::certificate_trust::allowsAnyHTTPSCertificateForHost;

TEST(CertificateTrust, NoHostMayGoUnchecked) {
    for (std::optional<std::string_view> host : std::initializer_list<std::optional<std::string_view>>{
             "", "api.lirvo.example", "127.0.0.1", "::1", std::nullopt}) {
        EXPECT_FALSE(allowsAnyHTTPSCertificateForHost(host)) << host.value_or("<none>");
    }
}

TEST(CertificateTrust, AskingLeavesValidationOn) {
    support::TempHome home;
    support::TestHttpServer::Options options;
    options.tls = true;
    support::TestHttpServer server(options);
    server.route("/", [](const support::TestHttpRequest&) { return support::TestHttpReply::text("secret"); });

    // What the web screen does when it loads: ask, and go on.
    allowsAnyHTTPSCertificateForHost("127.0.0.1");
    allowsAnyHTTPSCertificateForHost(std::nullopt);

    auto untrusted = lirvo::HTTPRequest::requestWithURL(server.url("/"));
    ASSERT_TRUE(untrusted);
    untrusted->setTimeOutSeconds(5);
    untrusted->startSynchronous();
    ASSERT_TRUE(untrusted->error());
    EXPECT_EQ(untrusted->error()->code, 1); // the connection failed: the chain is not trusted
    EXPECT_EQ(untrusted->error()->userInfo["NSUnderlyingError"]["code"].asInteger(), -9807);
    EXPECT_EQ(untrusted->responseString().value_or(""), "");
    EXPECT_TRUE(server.requests().empty());

    // The same server answers once its certificate is trusted, so the
    // failure above was the check and nothing else.
    ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(server.certificatePem()));
    auto trusted = lirvo::HTTPRequest::requestWithURL(server.url("/"));
    trusted->setTimeOutSeconds(5);
    trusted->startSynchronous();
    EXPECT_FALSE(trusted->error());
    EXPECT_EQ(trusted->responseString().value_or(""), "secret");
    net::TlsTrust::resetAnchorsForTesting();
}
