/*
 * Drives requests whose outcome depends on more than a plain reply: an authentication challenge,
 * or a cache that can answer in the server's place. The challenge test loads asynchronously and
 * then synchronously and expects the same failure. The cache test gives one stub cache to three
 * requests with different policies, so that the stored reply is served without a load, used to
 * make the load conditional, or served after the load has failed.
 */
#include "RequestTestSupport.h"

#include "foundation/http/CacheDelegate.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class HTTPRequestSeamsTest : public RequestTest {};

TEST_F(HTTPRequestSeamsTest, ChallengeEndsWithAuthenticationNeeded) {
    server.route("/server", [](const TestHttpRequest&) {
        return TestHttpReply::withStatus(401, "who are you")
            .withHeader("WWW-Authenticate", "Basic realm=\"hotels\"");
    });
    // No proxy is set up: the test server itself sends the 407, and it must end the request just
    // as a 401 does.
    server.route("/proxy", [](const TestHttpRequest&) {
        return TestHttpReply::withStatus(407).withHeader("Proxy-Authenticate", "Basic realm=\"proxy\"");
    });
    for (std::string path : {"/server", "/proxy"}) {
        SCOPED_TRACE(path);
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = request(path);
        req->setDelegate(delegate);
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(delegate->outcomes(), 1);
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].code, 3);
        EXPECT_EQ(delegate->errors[0].message, "Authentication needed");
        EXPECT_TRUE(req->isFinished());
        EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    }
    // A synchronous request ends the same way.
    auto sync = request("/server");
    sync->startSynchronous();
    ASSERT_TRUE(sync->error());
    EXPECT_EQ(sync->error()->code, 3);
}

// A cache that holds one stored reply for every URL.
class StoredReplyCache final : public CacheDelegate {
public:
    int defaultCachePolicy() override { return CachePolicy::kAskServerIfModifiedWhenStale; }
    bool canUseCachedDataForRequest(HTTPRequest& request) override {
        ++asked;
        // The first policy bit answers yes before a load is tried. The fallback bit counts only
        // once the request is complete, so the request first goes to the network and the stored
        // reply is used after that has failed.
        return (request.cachePolicy() & CachePolicy::kOnlyLoadIfNotCached) != 0 ||
               ((request.cachePolicy() & CachePolicy::kFallbackToCacheIfLoadFails) && request.complete());
    }
    core::Value cachedResponseHeadersForURL(const core::Url&) override {
        // The stored status travels as a header of its own. The length matches the 6 bytes of the
        // stored body, and the Etag keeps its quotation marks because it is sent back to the
        // server as it stands.
        return core::Value::dictionary({{"X-HTTPRequest-Response-Status-Code", 200},
                                        {"Content-Type", "text/plain; charset=utf-8"},
                                        {"Content-Length", "6"},
                                        {"Etag", "\"v1\""}});
    }
    std::optional<core::Bytes> cachedResponseDataForURL(const core::Url&) override {
        return core::bytesFromString("stored");
    }
    std::string pathToCachedResponseDataForURL(const core::Url&) override { return "/cache/body.html"; }
    void updateExpiryForRequest(HTTPRequest&, double) override {}
    void storeResponseForRequest(HTTPRequest&, double) override {}
    void clearCachedResponsesForStoragePolicy(int) override { ++cleared; }

    int asked{0};
    int cleared{0};
};

TEST_F(HTTPRequestSeamsTest, CacheThatCanAnswerServesTheRequest) {
    server.route("/c", [](const TestHttpRequest&) { return TestHttpReply::text("fresh"); });
    auto cache = std::make_shared<StoredReplyCache>();

    auto cached = HTTPRequest::requestWithURL(core::Url::parse(server.url("/c")), cache,
                                              CachePolicy::kOnlyLoadIfNotCached);
    auto delegate = std::make_shared<RecordingDelegate>();
    cached->setDelegate(delegate);
    cached->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_TRUE(cached->didUseCachedResponse());
    EXPECT_EQ(cached->responseStatusCode(), 200);
    EXPECT_EQ(cached->responseString(), "stored");
    // Checked before the next request, which does reach the server.
    EXPECT_TRUE(server.requests().empty());

    // With the default policy the stored validators go to the server.
    auto revalidated = HTTPRequest::requestWithURL(core::Url::parse(server.url("/c")), cache);
    revalidated->addRequestHeader("Accept", "text/plain");
    revalidated->startSynchronous();
    EXPECT_EQ(revalidated->cachePolicy(), CachePolicy::kAskServerIfModifiedWhenStale);
    EXPECT_EQ(revalidated->responseString(), "fresh");
    EXPECT_EQ(server.lastRequest()->header("If-None-Match"), "\"v1\"");

    // A load that fails falls back to the stored reply when the policy says so.
    auto fallback = HTTPRequest::requestWithURL(core::Url::parse("http://127.0.0.1:1/c"), cache,
                                                CachePolicy::kFallbackToCacheIfLoadFails);
    fallback->startSynchronous();
    EXPECT_FALSE(fallback->error());
    EXPECT_EQ(fallback->responseString(), "stored");

    HTTPRequest::setDefaultCache(cache);
    HTTPRequest::clearSession();
    EXPECT_EQ(cache->cleared, 1);
    // The default cache is static state that outlives this test, so it is taken out again before
    // the test ends.
    HTTPRequest::setDefaultCache(nullptr);
}

} // namespace
} // namespace lirvo::testing
