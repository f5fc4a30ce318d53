/*
 * Runs HTTP requests through a disk cache against a local server and checks which answers come
 * from the store, which files remain and how often the server was asked. The fixture points a new
 * cache at a folder in the test's caches directory, and a manual clock decides when entries
 * expire. Requests mostly run synchronously, so the files can be inspected as soon as a fetch
 * returns. The server's request log and a counter in the served body tell a cached answer from a
 * new one. Later tests cover the two storage folders, clearing them and folder failures.
 */
#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Text.h"
#include "foundation/http/DownloadCache.h"
#include "foundation/http/DownloadCacheException.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class DownloadCacheTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        // Without a storage path the cache keeps and finds nothing, so this has to precede the
        // first fetch.
        cache->setStoragePath(storagePath());
        // The number in the body rises with each answer the server gives, so an unchanged number
        // means the body came from the store. The answer stays current for 60 seconds.
        server.route("/fresh", [this](const TestHttpRequest&) {
            return TestHttpReply::text("fresh " + std::to_string(++served))
                .withHeader("Cache-Control", "max-age=60");
        });
    }

    std::string storagePath() const { return core::FileSystem::cachesDirectory() + "/TestCache"; }
    std::string sessionFolder() const { return storagePath() + "/SessionStore"; }
    std::string permanentFolder() const { return storagePath() + "/PermanentStore"; }

    // Runs a request for the path through the cache, on this thread.
    std::shared_ptr<HTTPRequest> fetch(const std::string& path, int policy = CachePolicy::kUseDefault,
                                       int storagePolicy = 0) {
        auto req = HTTPRequest::requestWithURL(core::Url::parse(server.url(path)), cache, policy);
        req->setCacheStoragePolicy(storagePolicy);
        req->startSynchronous();
        return req;
    }
    // Counts the requests that reached the server for exactly this path; an answer from the cache
    // adds none.
    int hits(const std::string& path) const {
        int count = 0;
        for (const TestHttpRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    core::Url url(const std::string& path) const { return *core::Url::parse(server.url(path)); }
    // A folder that cannot be listed counts as 0, so a missing folder and an empty one look the
    // same to the tests.
    std::size_t filesIn(const std::string& folder) const {
        auto names = core::FileSystem::contentsOfDirectory(folder);
        return names ? names->size() : 0;
    }

    support::ManualClock clock;
    std::shared_ptr<DownloadCache> cache = std::make_shared<DownloadCache>();
    int served{0};
};

TEST(DownloadCacheNames, KeysAndBodyExtensions) {
    auto key = [](const char* text) { return DownloadCache::keyForURL(*core::Url::parse(text)); };
    // The MD5 of "http://h/p" in upper-case hexadecimal (python's hashlib agrees).
    EXPECT_EQ(key("http://h/p"), "48148C8A610106CAD34265B77CAC2479");
    // One trailing slash makes no difference to the key, so both spellings share an entry. A
    // second slash does make a difference.
    EXPECT_EQ(key("http://h/p/"), key("http://h/p"));
    EXPECT_NE(key("http://h/p//"), key("http://h/p"));

    // The extension becomes part of a file name, so the query is left out and the case is kept. A
    // URL without an extension, or with one that unescapes to a slash, dot, NUL or space, gets
    // html.
    struct Case {
        const char* url;
        const char* extension;
    } cases[] = {
        {"http://h/images/room.png", "png"},
        {"http://h/images/room.png?size=2", "png"},
        {"http://h/list", "html"},
        {"http://h/", "html"},
        {"http://h/a.JPEG2", "JPEG2"},
        // Unescaped, these would lead out of the folder or cut the name short.
        {"http://h/a.b%2F..%2F..%2Fx", "html"},
        {"http://h/a.%2E%2E", "html"},
        {"http://h/a.p%00ng", "html"},
        {"http://h/a.ph%20p", "html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DownloadCache::bodyExtensionForURL(*core::Url::parse(c.url)), c.extension);
    }
}

TEST_F(DownloadCacheTest, SharedCacheLivesUnderTheCachesFolder) {
    // Made once per process, under the caches folder of the home it was first used in.
    const std::string shared = DownloadCache::sharedCache()->storagePath();
    const std::string folder = "/Library/Caches/HTTPRequestCache";
    // Guards the subtraction below: with a shorter path the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(shared.size(), folder.size());
    EXPECT_EQ(shared.substr(shared.size() - folder.size()), folder);
    EXPECT_EQ(DownloadCache::sharedCache(), DownloadCache::sharedCache());
    DownloadCache fresh;
    EXPECT_EQ(fresh.storagePath(), "");
    EXPECT_EQ(fresh.defaultCachePolicy(), 4);
    // Setting 0 does not leave the cache without a policy: the default still reads 4, while 16 is
    // taken as given.
    fresh.setDefaultCachePolicy(0);
    EXPECT_EQ(fresh.defaultCachePolicy(), 4);
    fresh.setDefaultCachePolicy(16);
    EXPECT_EQ(fresh.defaultCachePolicy(), 16);
    // Without a storage path nothing is kept or found.
    EXPECT_EQ(fresh.pathToCachedResponseDataForURL(url("/fresh")), "");
    EXPECT_TRUE(fresh.cachedResponseHeadersForURL(url("/fresh")).isNull());
}

TEST_F(DownloadCacheTest, FreshResponseIsServedUntilItExpires) {
    auto first = fetch("/fresh");
    EXPECT_EQ(first->responseString(), "fresh 1");
    EXPECT_FALSE(first->didUseCachedResponse());

    // 59 of the 60 seconds have passed, so the entry is still current and the server is not asked.
    // The 2 seconds added later make 61, which is past the expiry.
    clock.advance(59);
    auto second = fetch("/fresh");
    EXPECT_EQ(second->responseString(), "fresh 1");
    EXPECT_TRUE(second->didUseCachedResponse());
    EXPECT_EQ(second->responseStatusCode(), 200);
    EXPECT_EQ(hits("/fresh"), 1);

    clock.advance(2);
    auto third = fetch("/fresh");
    EXPECT_EQ(third->responseString(), "fresh 2");
    EXPECT_FALSE(third->didUseCachedResponse());
    EXPECT_EQ(hits("/fresh"), 2);
    // The new response replaced the old one.
    EXPECT_EQ(fetch("/fresh")->responseString(), "fresh 2");
    EXPECT_EQ(hits("/fresh"), 2);
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
}

TEST_F(DownloadCacheTest, WhatTheServerForbidsOrFailedIsNotStored) {
    // The flag says whether an entry must exist after the fetch. A max-age does not rescue a 404,
    // a 500 or even a 201. The directive no-cache blocks storing when it stands alone, in either
    // letter case, but not when it is listed with max-age.
    struct Case {
        const char* path;
        TestHttpReply reply;
        bool stored;
    };
    std::vector<Case> cases = {
        {"/missing", TestHttpReply::withStatus(404, "gone").withHeader("Cache-Control", "max-age=60"), false},
        {"/error", TestHttpReply::withStatus(500, "down").withHeader("Cache-Control", "max-age=60"), false},
        {"/no-store", TestHttpReply::text("x").withHeader("Cache-Control", "no-store"), false},
        {"/no-cache", TestHttpReply::text("x").withHeader("Cache-Control", "No-Cache"), false},
        {"/pragma", TestHttpReply::text("x").withHeader("Pragma", "no-cache"), false},
        {"/no-cache-among-others",
         TestHttpReply::text("x").withHeader("Cache-Control", "no-cache, max-age=60"), true},
        {"/private", TestHttpReply::text("x").withHeader("Cache-Control", "private, max-age=60"), true},
        {"/created", TestHttpReply::withStatus(201, "made").withHeader("Cache-Control", "max-age=60"), false},
    };
    for (Case& c : cases)
        server.route(c.path, [reply = c.reply](const TestHttpRequest&) { return reply; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fetch(c.path);
        // The headers path is empty when no entry exists, so one comparison covers both outcomes.
        EXPECT_EQ(cache->pathToCachedResponseHeadersForURL(url(c.path)) != "", c.stored);
    }

    // Told not to write, or a request that failed on the wire, stores nothing.
    fetch("/fresh", CachePolicy::kDoNotWriteToCache | CachePolicy::kDoNotReadFromCache);
    EXPECT_EQ(cache->pathToCachedResponseDataForURL(url("/fresh")), "");
    server.route("/cut", [](const TestHttpRequest&) {
        TestHttpReply reply =
            TestHttpReply::text(std::string(5000, 'x')).withHeader("Cache-Control", "max-age=60");
        // The reply promises 5000 bytes and stops after 2000. Its max-age would allow storing, so
        // what keeps it out of the store is the failed transfer.
        reply.cutAfterBytes = 2000;
        return reply;
    });
    auto cut = fetch("/cut");
    EXPECT_TRUE(cut->error());
    EXPECT_EQ(cache->pathToCachedResponseDataForURL(url("/cut")), "");
    EXPECT_EQ(filesIn(sessionFolder()), 4u); // the two stored responses, two files each
}

TEST_F(DownloadCacheTest, HeadRequestIsNotStored) {
    auto head = HTTPRequest::requestWithURL(core::Url::parse(server.url("/fresh")), cache);
    head->setRequestMethod("HEAD");
    head->startSynchronous();
    EXPECT_EQ(head->responseStatusCode(), 200);
    EXPECT_EQ(cache->pathToCachedResponseDataForURL(url("/fresh")), "");
    // The HEAD request used up number 1. Reading number 2 shows that the GET went to the server
    // and was not answered from an entry without a body.
    EXPECT_EQ(fetch("/fresh")->responseString(), "fresh 2");
}

TEST_F(DownloadCacheTest, StoredValidatorsRevalidateAndA304ServesTheStoredBody) {
    int revalidations = 0;
    // The first request carries no tag and gets the body with both validators. A request with the
    // stored tag gets a 304 without a body, so text read after that can only come from the store.
    server.route("/tagged", [&](const TestHttpRequest& request) {
        if (request.header("If-None-Match") == "\"v1\"") {
            ++revalidations;
            return TestHttpReply::withStatus(304)
                .withHeader("Etag", "\"v1\"")
                .withHeader("Cache-Control", "max-age=30");
        }
        return TestHttpReply::text("tagged body")
            .withHeader("ETag", "\"v1\"")
            .withHeader("Last-Modified", "Mon, 15 Jan 2024 00:00:00 GMT");
    });
    auto first = fetch("/tagged");
    EXPECT_EQ(first->responseString(), "tagged body");
    // No expiry was given, so the entry is never current by itself.
    EXPECT_FALSE(cache->cachedResponseHeadersForURL(url("/tagged")).contains("X-HTTPRequest-Expires"));

    auto second = fetch("/tagged");
    EXPECT_EQ(server.lastRequest()->header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(server.lastRequest()->header("If-Modified-Since"), "Mon, 15 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(revalidations, 1);
    EXPECT_FALSE(second->error());
    EXPECT_TRUE(second->didUseCachedResponse());
    // The caller sees the stored status 200, not the 304 that confirmed the entry.
    EXPECT_EQ(second->responseStatusCode(), 200);
    EXPECT_EQ(second->responseString(), "tagged body");
    // The 304 gave the entry a new expiry: the next request is answered at once.
    auto stored = cache->cachedResponseHeadersForURL(url("/tagged"));
    // The clock has not moved since the 304 arrived, so the expiry is exactly 30 seconds from now.
    EXPECT_DOUBLE_EQ(stored["X-HTTPRequest-Expires"].asDouble(), clock.now().timeIntervalSince1970() + 30);
    fetch("/tagged");
    // Three fetches made two requests: the full load and the revalidation. The third was answered
    // from the store within the new 30 seconds.
    EXPECT_EQ(hits("/tagged"), 2);
    // The connection the 304 came on was handed back, not left busy.
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
}

TEST_F(DownloadCacheTest, StoredBodyServesWhenTheServerIsDown) {
    // This server is held by pointer so that it can be destroyed halfway through. Its address is
    // copied to a string first, because the later requests need it when the server is gone.
    auto down = std::make_unique<support::TestHttpServer>();
    down->route("/rooms", [](const TestHttpRequest&) { return TestHttpReply::text("stored rooms"); });
    const std::string address = down->url("/rooms");
    auto first = HTTPRequest::requestWithURL(core::Url::parse(address), cache);
    first->startSynchronous();
    ASSERT_EQ(first->responseString(), "stored rooms");
    down.reset();

    auto fallback = HTTPRequest::requestWithURL(core::Url::parse(address), cache,
                                                CachePolicy::kFallbackToCacheIfLoadFails);
    auto delegate = std::make_shared<RecordingDelegate>();
    fallback->setDelegate(delegate);
    // Runs asynchronously so that the delegate's events show the failed load ending as finished,
    // not as failed.
    fallback->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_FALSE(fallback->error());
    EXPECT_TRUE(fallback->didUseCachedResponse());
    EXPECT_EQ(fallback->responseString(), "stored rooms");

    // Without the fallback bit the failure is reported.
    auto plain =
        HTTPRequest::requestWithURL(core::Url::parse(address), cache, CachePolicy::kDoNotReadFromCache);
    // The body is still in the store, but this policy neither reads it nor falls back to it, so
    // the connection error reaches the caller.
    plain->startSynchronous();
    ASSERT_TRUE(plain->error());
    EXPECT_EQ(plain->error()->code, 1);
}

TEST_F(DownloadCacheTest, DontLoadAnswersAsCachedWithNothingStored) {
    // With this policy a request completes without touching the network even when nothing is
    // stored. There is no error to tell the caller so; the signs are status 0, no response string
    // and no cached response.
    auto req = fetch("/never", CachePolicy::kDontLoad);
    EXPECT_TRUE(req->complete());
    EXPECT_FALSE(req->error());
    EXPECT_FALSE(req->didUseCachedResponse());
    EXPECT_EQ(req->responseStatusCode(), 0);
    EXPECT_FALSE(req->responseString());
    EXPECT_EQ(hits("/never"), 0);
}

TEST_F(DownloadCacheTest, CanUseCachedDataFollowsThePolicyBits) {
    fetch("/fresh"); // stored, current for 60 s
    server.route("/stale", [](const TestHttpRequest&) { return TestHttpReply::text("stale"); });
    fetch("/stale"); // stored, never current
    // The requests are asked about before they start, so they have no response headers and are not
    // complete, which rules out two of the policies. kDontLoad is usable even for an unknown URL,
    // yet kDoNotReadFromCache wins when both bits are set. kOnlyLoadIfNotCached accepts an entry
    // of any age but needs one to exist.
    struct Case {
        const char* path;
        int policy;
        bool usable;
    } cases[] = {
        {"/fresh", CachePolicy::kAskServerIfModifiedWhenStale, true},
        {"/stale", CachePolicy::kAskServerIfModifiedWhenStale, false},
        {"/fresh", CachePolicy::kAskServerIfModified, false}, // no response headers yet
        {"/fresh", CachePolicy::kDoNotReadFromCache | CachePolicy::kDontLoad, false},
        {"/stale", CachePolicy::kOnlyLoadIfNotCached, true},
        {"/unknown", CachePolicy::kOnlyLoadIfNotCached, false},
        {"/unknown", CachePolicy::kDontLoad, true},
        {"/stale", CachePolicy::kFallbackToCacheIfLoadFails, false}, // not complete
        {"/fresh", CachePolicy::kDoNotWriteToCache, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.policy));
        auto req = HTTPRequest::requestWithURL(url(c.path), cache, c.policy);
        EXPECT_EQ(cache->canUseCachedDataForRequest(*req), c.usable);
    }
    // With the server's cache headers ignored, a stored entry counts as current although it has no
    // expiry.
    cache->setShouldRespectCacheControlHeaders(false);
    auto stale =
        HTTPRequest::requestWithURL(url("/stale"), cache, CachePolicy::kAskServerIfModifiedWhenStale);
    EXPECT_TRUE(cache->isCachedDataCurrentForRequest(*stale));
}

TEST_F(DownloadCacheTest, ExpiryComesFromMaxAgeExpiresOrSecondsToCache) {
    // expiresIn is counted from now, and an empty one means that no expiry may be stored.
    // secondsToCache beats max-age (300 over 10), and max-age beats Expires (10 over the date). A
    // max-age of 0 stores no expiry at all, while the entry itself is still kept.
    struct Case {
        const char* path;
        TestHttpReply reply;
        double secondsToCache;
        std::optional<double> expiresIn;
    };
    // The manual clock stands still during the test, so one reading serves all cases and the
    // expiries can be compared exactly.
    const double now = clock.now().timeIntervalSince1970();
    std::vector<Case> cases = {
        {"/max-age", TestHttpReply::text("a").withHeader("Cache-Control", "public, Max-Age = 120"), 0, 120},
        {"/expires", TestHttpReply::text("b").withHeader("Expires", "Mon, 15 Jan 2024 00:00:00 GMT"), 0,
         1705276800 - now},
        {"/both",
         TestHttpReply::text("c")
             .withHeader("Cache-Control", "max-age=10")
             .withHeader("Expires", "Mon, 15 Jan 2024 00:00:00 GMT"),
         0, 10},
        {"/given", TestHttpReply::text("d").withHeader("Cache-Control", "max-age=10"), 300, 300},
        {"/none", TestHttpReply::text("e"), 0, std::nullopt},
        {"/zero", TestHttpReply::text("f").withHeader("Cache-Control", "max-age=0"), 0, std::nullopt},
        // Ages past 2^31 seconds count as 2^31, so the expiry stays a time.
        {"/forever", TestHttpReply::text("g").withHeader("Cache-Control", "max-age=1e400"), 0, 2147483648.0},
        {"/long-ago", TestHttpReply::text("h").withHeader("Cache-Control", "max-age=-1e400"), 0,
         -2147483648.0},
        {"/long", TestHttpReply::text("i").withHeader("Cache-Control", "max-age=99999999999"), 0,
         2147483648.0},
    };
    for (Case& c : cases)
        server.route(c.path, [reply = c.reply](const TestHttpRequest&) { return reply; });
    // For the Expires case the table subtracts now and the check adds it again, so the stored
    // value must be the header's own time, 1705276800.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = HTTPRequest::requestWithURL(url(c.path), cache);
        req->setSecondsToCache(c.secondsToCache);
        req->startSynchronous();
        core::Value stored = cache->cachedResponseHeadersForURL(url(c.path));
        ASSERT_TRUE(stored.isDictionary());
        EXPECT_EQ(stored["X-HTTPRequest-Response-Status-Code"].asInteger(), 200);
        if (c.expiresIn) {
            EXPECT_DOUBLE_EQ(stored["X-HTTPRequest-Expires"].asDouble(), now + *c.expiresIn);
        } else {
            EXPECT_FALSE(stored.contains("X-HTTPRequest-Expires"));
            // An entry without an expiry is kept but is not current, so it needs revalidation
            // before use.
            EXPECT_FALSE(cache->isCachedDataCurrentForRequest(*req));
        }
    }
}

TEST_F(DownloadCacheTest, HeadersFileIsAPropertyListPythonReads) {
    server.route("/hotel.json", [](const TestHttpRequest&) {
        return TestHttpReply::text("{\"isok\":1}", "application/json")
            .withHeader("Cache-Control", "max-age=60")
            .withHeader("ETag", "\"h1\"");
    });
    // The server sends ETag and the script below reads Etag, so this also checks that header names
    // are stored in one fixed spelling.
    fetch("/hotel.json");
    std::string headersPath = cache->pathToCachedResponseHeadersForURL(url("/hotel.json"));
    std::string key = *DownloadCache::keyForURL(url("/hotel.json"));
    // Both files of an entry share the URL's key as their base name. The headers get an extension
    // of their own, and the body takes the one from the URL.
    EXPECT_EQ(headersPath, sessionFolder() + "/" + key + ".cachedheaders");
    EXPECT_EQ(cache->pathToCachedResponseDataForURL(url("/hotel.json")),
              sessionFolder() + "/" + key + ".json");

    // Prints the type names next to the values, because the expiry must load as a real number and
    // the status as an integer. Equal text alone would not show that.
    std::string command = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                          "print(d['Content-Type'], d['Etag'], d['Cache-Control'], d['Content-Length'], "
                          "type(d['X-HTTPRequest-Expires']).__name__, repr(d['X-HTTPRequest-Expires']), "
                          "d['X-HTTPRequest-Response-Status-Code'], "
                          "type(d['X-HTTPRequest-Response-Status-Code']).__name__)\" '" +
                          headersPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    // If the script prints nothing, fgets returns null and the line becomes empty, so the
    // comparison fails instead of reading an unset buffer.
    std::string printed = fgets(line, sizeof line, pipe) ? line : "";
    ASSERT_EQ(pclose(pipe), 0);
    // Python prints a whole float with .0 at the end. The cast drops any fraction and the expected
    // text adds .0, which matches as long as the clock stands on a whole second.
    const std::string expires =
        std::to_string(static_cast<long long>(clock.now().timeIntervalSince1970() + 60));
    EXPECT_EQ(printed, "application/json \"h1\" max-age=60 10 float " + expires + ".0 200 int\n");
}

TEST_F(DownloadCacheTest, GzipResponseIsKeptInflatedWithItsOwnLength) {
    const std::string body(3000, 'z');
    server.route("/zipped", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(body).withHeader("Cache-Control", "max-age=60");
        reply.gzip = true;
        return reply;
    });
    auto first = fetch("/zipped");
    ASSERT_TRUE(first->isResponseCompressed());
    // While loading, the content length is the compressed size sent by the server, far below the
    // 3000 bytes of the inflated body.
    EXPECT_LT(first->contentLength(), body.size());
    core::Value stored = cache->cachedResponseHeadersForURL(url("/zipped"));
    // The store holds the inflated body, so its headers must describe that: no encoding, and a
    // length of 3000. With the old headers a cached answer would announce gzip data and a length
    // that do not match the file.
    EXPECT_FALSE(stored.contains("Content-Encoding"));
    EXPECT_EQ(stored["Content-Length"].asString(), "3000");
    EXPECT_EQ(text(cache->cachedResponseDataForURL(url("/zipped"))), body);

    auto second = fetch("/zipped");
    EXPECT_TRUE(second->didUseCachedResponse());
    EXPECT_FALSE(second->isResponseCompressed());
    EXPECT_EQ(second->contentLength(), 3000u);
    EXPECT_EQ(second->totalBytesRead(), 3000u);
    EXPECT_TRUE(sameText(second->responseString().value_or(""), body));
}

TEST_F(DownloadCacheTest, FileDownloadIsCopiedIntoTheCacheAndServedFromThere) {
    server.route("/map.png", [](const TestHttpRequest&) {
        return TestHttpReply::text("PNG bytes", "image/png").withHeader("Cache-Control", "max-age=60");
    });
    const std::string destination = home.path() + "/Documents/map.png";
    auto first = HTTPRequest::requestWithURL(url("/map.png"), cache);
    first->setDownloadDestinationPath(destination);
    first->startSynchronous();
    ASSERT_FALSE(first->error());
    std::string stored = cache->pathToCachedResponseDataForURL(url("/map.png"));
    // The stored copy gets its extension from the URL. The destination file is still there
    // afterwards, so the body was copied into the cache and not moved.
    EXPECT_TRUE(core::text::hasSuffix(stored, ".png"));
    EXPECT_EQ(text(core::FileSystem::readFile(stored)), "PNG bytes");
    EXPECT_EQ(text(core::FileSystem::readFile(destination)), "PNG bytes");

    auto second = HTTPRequest::requestWithURL(url("/map.png"), cache);
    second->setDownloadDestinationPath(home.path() + "/Documents/again.png");
    second->startSynchronous();
    EXPECT_TRUE(second->didUseCachedResponse());
    // A cached answer does not write again.png; the request's destination path is changed to the
    // stored file. Callers have to read the path back from the request instead of relying on the
    // one they set.
    EXPECT_EQ(second->downloadDestinationPath(), stored);
    EXPECT_EQ(hits("/map.png"), 1);
}

TEST_F(DownloadCacheTest, SessionEntriesLastTheRunAndPermanentOnesStay) {
    server.route("/a", [](const TestHttpRequest&) {
        return TestHttpReply::text("a").withHeader("Cache-Control", "max-age=60");
    });
    server.route("/b", [](const TestHttpRequest&) {
        return TestHttpReply::text("b").withHeader("Cache-Control", "max-age=60");
    });
    fetch("/a");
    fetch("/b");
    // The last argument picks the permanent folder for this entry; the two fetches above use the
    // default session folder.
    fetch("/fresh", CachePolicy::kUseDefault, DownloadCache::kCachePermanentlyCacheStoragePolicy);
    // Every session entry of the run is kept, not only the last one stored.
    EXPECT_EQ(filesIn(sessionFolder()), 4u);
    EXPECT_EQ(filesIn(permanentFolder()), 2u);
    EXPECT_NE(cache->pathToCachedResponseDataForURL(url("/a")), "");

    // A response stored again under the other policy moves there.
    fetch("/b", CachePolicy::kDoNotReadFromCache, DownloadCache::kCachePermanentlyCacheStoragePolicy);
    EXPECT_EQ(filesIn(sessionFolder()), 2u);
    // rfind starting at position 0 succeeds only if the path begins with the permanent folder.
    EXPECT_EQ(cache->pathToCachedResponseDataForURL(url("/b")).rfind(permanentFolder(), 0), 0u);

    // Clearing the session (as the engine does) empties only the session folder.
    HTTPRequest::setDefaultCache(cache);
    HTTPRequest::clearSession();
    HTTPRequest::setDefaultCache(nullptr);
    EXPECT_EQ(filesIn(sessionFolder()), 0u);
    // /fresh and the moved /b are left, with two files each.
    EXPECT_EQ(filesIn(permanentFolder()), 4u);

    // A later run (the path set again) starts with an empty session store.
    fetch("/a");
    auto nextRun = std::make_shared<DownloadCache>();
    nextRun->setStoragePath(storagePath());
    EXPECT_EQ(filesIn(sessionFolder()), 0u);
    EXPECT_NE(nextRun->pathToCachedResponseDataForURL(url("/fresh")), "");

    cache->clearCachedResponsesForStoragePolicy(DownloadCache::kCachePermanentlyCacheStoragePolicy);
    EXPECT_EQ(filesIn(permanentFolder()), 0u);
}

TEST_F(DownloadCacheTest, BodyWithoutHeadersIsNeverServed) {
    fetch("/fresh");
    std::string headersPath = cache->pathToCachedResponseHeadersForURL(url("/fresh"));
    // Removes only the headers and leaves the body file, the state of a half-deleted entry.
    ASSERT_TRUE(core::FileSystem::removeItem(headersPath));
    EXPECT_EQ(cache->pathToCachedResponseDataForURL(url("/fresh")), "");
    EXPECT_FALSE(cache->cachedResponseDataForURL(url("/fresh")));
    // This policy would take an entry of any age, so getting number 2 shows that a body alone does
    // not count as cached.
    EXPECT_EQ(fetch("/fresh", CachePolicy::kOnlyLoadIfNotCached)->responseString(), "fresh 2");

    cache->removeCachedDataForURL(url("/fresh"));
    EXPECT_EQ(filesIn(sessionFolder()), 0u);
}

TEST_F(DownloadCacheTest, FolderFailuresRaiseAndLeaveTheRequestFinished) {
    // A plain file now stands where the cache wants its folder, so creating the folder cannot
    // succeed.
    ASSERT_TRUE(core::FileSystem::writeAtomically(storagePath() + "-file", core::bytesFromString("x")));
    cache->setStoragePath(storagePath() + "-file");
    try {
        cache->createDirectoryForStoragePath();
        FAIL() << "no exception";
    } catch (const FileExistsAtCachePath& e) {
        EXPECT_STREQ(e.name(), "FileExistsAtCachePath");
        EXPECT_EQ(std::string(e.reason()), "Cannot create a directory for the cache at '" + storagePath() +
                                               "-file', because a file already exists");
    }
    // The engine offers the response, the cache cannot keep it, the request still finishes.
    auto req = fetch("/fresh");
    EXPECT_FALSE(req->error());
    EXPECT_EQ(req->responseString(), "fresh 1");

    cache->setStoragePath(storagePath());
    fetch("/fresh");
    ASSERT_EQ(filesIn(sessionFolder()), 2u);
    // Read and search permission without write: the folder can be listed, but its entries cannot
    // be deleted.
    ASSERT_TRUE(core::FileSystem::setPermissions(sessionFolder(), 0500));
    bool raised = false;
    if (::geteuid() != 0) { // root may remove what it likes
        try {
            cache->clearCachedResponsesForStoragePolicy(0);
        } catch (const FailedToRemoveCacheFile& e) {
            raised = true;
            EXPECT_EQ(std::string(e.what()),
                      "Failed to remove cached data at path '" + sessionFolder() + "'");
        }
        // Passes if the removal raised or if it did empty the folder; what fails is leaving files
        // behind silently.
        EXPECT_TRUE(raised || filesIn(sessionFolder()) == 0);
    }
    // Gives the owner write permission again so that the temporary home can be deleted afterwards.
    core::FileSystem::setPermissions(sessionFolder(), 0700);
}

} // namespace
} // namespace lirvo::testing
