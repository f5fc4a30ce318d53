#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OperationQueue.h"
#include "core/Settings.h"
#include "support/TempDir.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class HTTPRequestProxyScriptTest : public RequestTest {
protected:
    void TearDown() override {
        core::Settings::clearOverride("ProxyAutoConfigURL");
        RequestTest::TearDown();
    }

    std::string writeScript(const std::string& body) {
        std::string path = dir.file("proxy.pac");
        core::FileSystem::writeAtomically(path, core::bytesFromString(body));
        return "file://" + path;
    }
    std::shared_ptr<HTTPRequest> runWithScript(const std::string& url, const std::string& script) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = HTTPRequest::requestWithURL(url);
        req->setPACurl(core::Url::parse(script));
        req->setDelegate(delegate);
        req->startAsynchronous();
        EXPECT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(delegate->outcomes(), 1);
        return req;
    }

    support::TempDir dir;
};

TEST_F(HTTPRequestProxyScriptTest, TheScriptChoosesAProxyForOneHostAndDirectForOthers) {
    support::TestHttpServer proxy;
    proxy.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("from the proxy"); });
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    std::string script = writeScript("function FindProxyForURL(url, host) {\n"
                                     "  if (host === 'localhost') return 'PROXY 127.0.0.1:" +
                                     std::to_string(proxy.port()) +
                                     "; DIRECT';\n"
                                     "  return 'DIRECT';\n"
                                     "}\n");
    auto viaProxy = runWithScript("http://localhost:" + std::to_string(server.port()) + "/a", script);
    EXPECT_EQ(text(viaProxy->responseData()), "from the proxy");
    EXPECT_EQ(viaProxy->proxyHost(), "127.0.0.1");
    EXPECT_EQ(viaProxy->proxyPort(), proxy.port());
    EXPECT_EQ(viaProxy->proxyType(), HTTPRequest::kProxyTypeHTTP);

    auto direct = runWithScript(server.url("/a"), script);
    EXPECT_EQ(text(direct->responseData()), "direct");
    EXPECT_TRUE(direct->proxyHost().empty());
    EXPECT_EQ(proxy.requests().size(), 1u);
    ASSERT_EQ(server.requests().size(), 1u);
}

TEST_F(HTTPRequestProxyScriptTest, AScriptThatThrowsLoopsOrCannotBeReadEndsDirect) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    core::Log::Capture log;
    for (std::string body : {"function FindProxyForURL() { throw new Error('broken'); }",
                             "function FindProxyForURL() { for (;;) {} }", "not a script at all ("}) {
        SCOPED_TRACE(body);
        auto req = runWithScript(server.url("/a"), writeScript(body));
        EXPECT_FALSE(req->error());
        EXPECT_EQ(text(req->responseData()), "direct");
    }
    auto missing = runWithScript(server.url("/a"), "file://" + dir.file("missing.pac"));
    EXPECT_EQ(text(missing->responseData()), "direct");
    auto otherScheme = runWithScript(server.url("/a"), "ftp://127.0.0.1/proxy.pac");
    EXPECT_EQ(text(otherScheme->responseData()), "direct");
    EXPECT_EQ(server.requests().size(), 5u);
}

TEST_F(HTTPRequestProxyScriptTest, ADownloadedScriptIsFetchedOnceWhileTheQueueRunsOneWider) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    server.route("/proxy.pac", [](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'DIRECT'; }",
                                   "application/x-ns-proxy-autoconfig");
    });
    server.holdReplies("/proxy.pac");
    core::Settings::setOverride("ProxyAutoConfigURL", server.url("/proxy.pac"));
    EXPECT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 4);

    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/a");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, 5));
    EXPECT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 5);
    EXPECT_TRUE(req->PACFileRequest());
    server.releaseReplies("/proxy.pac");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_TRUE(delegate->has("finished"));
    EXPECT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 4);
    EXPECT_EQ(text(req->responseData()), "direct");
    EXPECT_FALSE(req->PACFileRequest());
    int fetched = 0;
    for (const TestHttpRequest& seen : server.requests())
        fetched += seen.path == "/proxy.pac";
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(req->PACurl()->absoluteString(), server.url("/proxy.pac"));
}

TEST_F(HTTPRequestProxyScriptTest, ASynchronousRequestDownloadsItsScriptFirst) {
    support::TestHttpServer proxy;
    proxy.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("from the proxy"); });
    server.route("/proxy.pac", [&](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'PROXY 127.0.0.1:" +
                                   std::to_string(proxy.port()) + "'; }");
    });
    core::Settings::setOverride("ProxyAutoConfigURL", server.url("/proxy.pac"));
    auto req = HTTPRequest::requestWithURL("http://localhost:" + std::to_string(server.port()) + "/a");
    req->startSynchronous();
    EXPECT_FALSE(req->error());
    EXPECT_EQ(text(req->responseData()), "from the proxy");
}

} // namespace
} // namespace lirvo::testing
