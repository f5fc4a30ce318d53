/*
 * Checks which settings pass on when a HEAD request or a copy is made from a request. A table
 * says, for each listed option, which of the two takes it and how to compare it. The first test
 * fills one options object with unusual values, carries it over into fresh objects and holds each
 * table entry against the source and the defaults. The second goes through real request objects
 * and also looks at what the options don't hold, such as the body.
 */
#include "foundation/http/HTTPRequestOptions.h"
#include "foundation/http/CacheDelegate.h"
#include "foundation/http/HTTPRequest.h"
#include "net/ClientIdentity.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using O = HTTPRequestOptions;

// Every setting away from its default, so that what is carried over shows.
O unusualOptions(const std::shared_ptr<CacheDelegate>& cache) {
    // A value set here has to differ from a default-constructed one, or the main test stops at
    // that field. A new table entry therefore needs a line here too.
    O o;
    o.requestMethod = "PUT";
    o.requestHeaders = core::Value::dictionary({{"X-Hotel", "7"}});
    net::Cookie cookie;
    cookie.name = "session";
    cookie.value = "abc";
    cookie.domain = "hotel.example";
    o.requestCookies = {cookie};
    o.useHTTPVersionOne = true;
    o.userAgent = "Lirvo test";
    o.shouldCompressRequestBody = true;
    o.shouldStreamPostDataFromDisk = true;
    o.timeOutSeconds = 33;
    o.numberOfTimesToRetryOnTimeout = 3;
    o.shouldAttemptPersistentConnection = false;
    o.persistentConnectionTimeoutSeconds = 5;
    o.runLoopMode = "AnotherMode";
    o.shouldRedirect = false;
    o.shouldUseRFC2616RedirectBehaviour = true;
    o.allowCompressedResponse = false;
    o.shouldWaitToInflateCompressedResponses = false;
    o.defaultResponseEncoding = 4;
    o.maxResponseBytesInMemory = 1234;
    o.useCookiePersistence = false;
    o.useSessionPersistence = false;
    o.useKeychainPersistence = true;
    o.shouldPresentCredentialsBeforeChallenge = false;
    o.shouldPresentAuthenticationDialog = true;
    o.shouldPresentProxyAuthenticationDialog = false;
    o.validatesSecureCertificate = false;
    o.username = "guest";
    o.password = "secret";
    o.domain = "HOTELS";
    support::TestCertificate certificate = support::TestCertificate::selfSigned("guest");
    o.clientCertificateIdentity =
        net::ClientIdentity::fromPem(certificate.certificatePem, certificate.privateKeyPem);
    o.proxyHost = "proxy.example";
    o.proxyPort = 8080;
    o.proxyType = "SOCKS";
    o.proxyUsername = "proxyUser";
    o.proxyPassword = "proxySecret";
    o.proxyDomain = "PROXY";
    o.PACurl = core::Url::parse("http://proxy.example/proxy.pac");
    o.showAccurateProgress = false;
    o.shouldResetDownloadProgress = false;
    o.shouldResetUploadProgress = false;
    o.downloadDestinationPath = "/tmp/hotel.zip";
    o.temporaryFileDownloadPath = "/tmp/hotel.part";
    o.temporaryUncompressedDataDownloadPath = "/tmp/hotel.inflated";
    o.allowResumeForFileDownloads = true;
    // Held weakly: the table reads it through lock(), so the caller has to keep the cache alive.
    // Once it is gone the pointer reads as null and no longer stands out from an unset one.
    o.downloadCache = cache;
    o.cachePolicy = 4;
    o.cacheStoragePolicy = 1;
    o.secondsToCache = 60;
    o.userInfo = core::Value::dictionary({{"screen", "detail"}});
    o.tag = 42;
    o.shouldContinueWhenAppEntersBackground = true;
    return o;
}

// One option and what should become of it; the comparison looks at that option alone. Nothing
// finds options missing from the table, so one without an entry goes unchecked.
struct Field {
    std::string name;
    bool toHEADRequest;
    bool toCopy;
    std::function<bool(const O&, const O&)> same;
};

// Uses the name twice: as text for the failure trace and as the member to compare. It fits types
// that compare with ==; the cookies and the weakly held cache have comparisons of their own below.
#define LIRVO_FIELD(name, head, copy)                                                                        \
    Field {                                                                                                  \
#name, head, copy, [](const O& a, const O& b) { return a.name == b.name; }                           \
    }

// The two documented lists, field by field: what a HEAD request made for a
// request takes from it, and what a copy takes.
std::vector<Field> fields() {
    // The first flag is for the HEAD request, the second for the copy. Three pairs occur: username
    // goes to both, tag to the copy alone, userAgent to neither. Nothing goes to the HEAD request
    // without also going to the copy.
    return {
        LIRVO_FIELD(requestMethod, false, true),
        {"requestHeaders", true, true,
         [](const O& a, const O& b) { return a.requestHeaders == b.requestHeaders; }},
        {"requestCookies", true, true,
         [](const O& a, const O& b) {
             // Compares the count and the first name, not values or domains, which is enough to
             // tell one cookie from none. Equal sizes and a non-empty first list mean that both
             // have an element to read.
             return a.requestCookies.size() == b.requestCookies.size() &&
                    (a.requestCookies.empty() || a.requestCookies[0].name == b.requestCookies[0].name);
         }},
        LIRVO_FIELD(useHTTPVersionOne, true, true),
        LIRVO_FIELD(userAgent, false, false),
        LIRVO_FIELD(shouldCompressRequestBody, false, false),
        LIRVO_FIELD(shouldStreamPostDataFromDisk, false, true),
        LIRVO_FIELD(timeOutSeconds, true, true),
        LIRVO_FIELD(numberOfTimesToRetryOnTimeout, true, true),
        LIRVO_FIELD(shouldAttemptPersistentConnection, true, true),
        LIRVO_FIELD(persistentConnectionTimeoutSeconds, true, true),
        LIRVO_FIELD(runLoopMode, false, false),
        LIRVO_FIELD(shouldRedirect, false, true),
        LIRVO_FIELD(shouldUseRFC2616RedirectBehaviour, true, true),
        LIRVO_FIELD(allowCompressedResponse, true, true),
        LIRVO_FIELD(shouldWaitToInflateCompressedResponses, false, false),
        LIRVO_FIELD(defaultResponseEncoding, false, true),
        LIRVO_FIELD(maxResponseBytesInMemory, false, true),
        LIRVO_FIELD(useCookiePersistence, true, true),
        LIRVO_FIELD(useSessionPersistence, true, true),
        LIRVO_FIELD(useKeychainPersistence, true, true),
        LIRVO_FIELD(shouldPresentCredentialsBeforeChallenge, true, true),
        LIRVO_FIELD(shouldPresentAuthenticationDialog, true, true),
        LIRVO_FIELD(shouldPresentProxyAuthenticationDialog, true, true),
        LIRVO_FIELD(validatesSecureCertificate, true, true),
        LIRVO_FIELD(username, true, true),
        LIRVO_FIELD(password, true, true),
        LIRVO_FIELD(domain, true, true),
        LIRVO_FIELD(clientCertificateIdentity, true, true),
        LIRVO_FIELD(proxyHost, true, true),
        LIRVO_FIELD(proxyPort, true, true),
        LIRVO_FIELD(proxyType, true, true),
        LIRVO_FIELD(proxyUsername, true, true),
        LIRVO_FIELD(proxyPassword, true, true),
        LIRVO_FIELD(proxyDomain, true, true),
        LIRVO_FIELD(PACurl, true, true),
        LIRVO_FIELD(showAccurateProgress, false, true),
        LIRVO_FIELD(shouldResetDownloadProgress, false, true),
        LIRVO_FIELD(shouldResetUploadProgress, false, true),
        LIRVO_FIELD(downloadDestinationPath, false, true),
        LIRVO_FIELD(temporaryFileDownloadPath, false, true),
        LIRVO_FIELD(temporaryUncompressedDataDownloadPath, false, false),
        LIRVO_FIELD(allowResumeForFileDownloads, false, true),
        {"downloadCache", false, false,
         [](const O& a, const O& b) { return a.downloadCache.lock() == b.downloadCache.lock(); }},
        LIRVO_FIELD(cachePolicy, false, false),
        LIRVO_FIELD(cacheStoragePolicy, false, false),
        LIRVO_FIELD(secondsToCache, false, false),
        {"userInfo", false, true, [](const O& a, const O& b) { return a.userInfo == b.userInfo; }},
        LIRVO_FIELD(tag, false, true),
        LIRVO_FIELD(shouldContinueWhenAppEntersBackground, false, false),
    };
}

#undef LIRVO_FIELD

// Gives downloadCache something other than null to point to. The test compares the pointer and
// runs no request, so the answers are those of a cache that holds nothing.
class NoCache final : public CacheDelegate {
public:
    int defaultCachePolicy() override { return 0; }
    bool canUseCachedDataForRequest(HTTPRequest&) override { return false; }
    core::Value cachedResponseHeadersForURL(const core::Url&) override { return {}; }
    std::optional<core::Bytes> cachedResponseDataForURL(const core::Url&) override { return std::nullopt; }
    std::string pathToCachedResponseDataForURL(const core::Url&) override { return {}; }
    void updateExpiryForRequest(HTTPRequest&, double) override {}
    void storeResponseForRequest(HTTPRequest&, double) override {}
    void clearCachedResponsesForStoragePolicy(int) override {}
};

// Goes through the table twice, once for each kind of carry-over. The source's tag is 42, for
// example: the copy must hold 42 too, while the HEAD request must still match a
// default-constructed object.
TEST(HTTPRequestOptions, HEADRequestsAndCopiesCarryOverTheirDocumentedLists) {
    auto cache = std::make_shared<NoCache>();
    const O from = unusualOptions(cache);
    const O defaults;
    for (bool toHEAD : {true, false}) {
        // A fresh target for each pass, since values from the HEAD pass would otherwise count as
        // carried in the copy pass.
        O to;
        if (toHEAD)
            O::carryOverToHEADRequest(from, to);
        else
            O::carryOverToCopy(from, to);
        for (const Field& field : fields()) {
            SCOPED_TRACE(field.name + (toHEAD ? " (HEAD request)" : " (copy)"));
            // The unusual value really is unusual, so a carry-over shows.
            ASSERT_FALSE(field.same(from, defaults));
            bool carried = toHEAD ? field.toHEADRequest : field.toCopy;
            EXPECT_EQ(field.same(to, from), carried);
            // Differing from the source isn't enough for an option left behind: it must keep its
            // default and not take some third value.
            if (!carried) {
                EXPECT_TRUE(field.same(to, defaults));
            }
        }
        // Shared containers are copied, never shared.
        EXPECT_FALSE(to.requestHeaders.isSameObject(from.requestHeaders));
        // The HEAD request doesn't take userInfo, so sharing is a question for the copy alone. The
        // table has already compared the contents; this asks for two separate objects.
        if (!toHEAD) {
            EXPECT_FALSE(to.userInfo.isSameObject(from.userInfo));
        }
    }
}

// The same lists through the requests themselves, with what lives beside
// the options: the HEAD request's method and main request, the copy's
// listeners and body.
TEST(HTTPRequestOptions, TheRequestsUseTheLists) {
    auto request = HTTPRequest::requestWithURL("http://127.0.0.1:9/rooms");
    request->setUsername("guest");
    request->setTag(7);
    request->setUserAgent("Lirvo test");
    request->appendPostData(core::bytesFromString("a=1"));

    // The method comes out as HEAD although requestMethod isn't on that list. The user name
    // arrives, the tag is back at 0 and the body stays behind.
    auto head = request->HEADRequest();
    EXPECT_EQ(head->requestMethod(), "HEAD");
    EXPECT_EQ(head->mainRequest(), request);
    EXPECT_EQ(head->username(), "guest");
    EXPECT_EQ(head->tag(), 0);
    EXPECT_FALSE(head->postBody());

    // The copy keeps the tag of 7 and also the body, which isn't one of the options. The user
    // agent stays unset, and there is no main request because a copy stands on its own.
    auto copy = request->copy();
    EXPECT_EQ(copy->url(), request->url());
    EXPECT_EQ(copy->username(), "guest");
    EXPECT_EQ(copy->tag(), 7);
    EXPECT_FALSE(copy->userAgent());
    EXPECT_EQ(copy->postBody(), core::bytesFromString("a=1"));
    EXPECT_FALSE(copy->mainRequest());
}

} // namespace
} // namespace lirvo
