#pragma once

#include "core/Url.h"
#include "core/Value.h"
#include "net/Cookie.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class ClientIdentity;
} // namespace net

namespace lirvo {

class CacheDelegate;

// The settings of one request: what a caller sets before it starts, with
// the defaults a new request has. A plain value; the request keeps one and
// guards it with its options lock. While a request runs the engine itself
// changes a few: the method (a body makes a GET a POST, a redirect makes it
// a GET again), the headers and cookies it builds, the persistent-connection
// switch and time-out (from the server's Keep-Alive), the proxy it found,
// showAccurateProgress (for a body of unknown length) and the download paths
// it makes.
struct HTTPRequestOptions {
    static constexpr double kDefaultTimeOutSeconds = 10.0;
    static constexpr double kDefaultPersistentConnectionTimeoutSeconds = 60.0;
    static constexpr std::uint32_t kISOLatin1Encoding = 5; // platform string-encoding numbers
    static constexpr std::uint64_t kDefaultMaxResponseBytesInMemory = 32 * 1024 * 1024; // bytes
    static constexpr std::uint64_t kDefaultMaxInflatedBytes = 1024ull * 1024 * 1024;    // bytes

    // ---- the message ----
    std::string requestMethod{"GET"};
    core::Value requestHeaders; // a dictionary; null until the first header
    std::vector<net::Cookie> requestCookies;
    bool useHTTPVersionOne{false};
    std::optional<std::string> userAgent;
    bool shouldCompressRequestBody{false};
    bool shouldStreamPostDataFromDisk{false};

    // ---- time-outs and connections ----
    double timeOutSeconds{kDefaultTimeOutSeconds}; // 0 or less: never
    int numberOfTimesToRetryOnTimeout{0};
    bool shouldAttemptPersistentConnection{true};
    double persistentConnectionTimeoutSeconds{kDefaultPersistentConnectionTimeoutSeconds};
    // Whether the request may go out a second time when the kept-alive
    // connection it was sent on turns out to be dead; unset: yes, unless it
    // is a POST or a PUT or has a body.
    std::optional<bool> allowsResend;
    std::string runLoopMode; // the platform's default mode when the request is made

    // ---- redirects and the response ----
    bool shouldRedirect{true};
    bool shouldUseRFC2616RedirectBehaviour{false};
    bool allowCompressedResponse{true};
    bool shouldWaitToInflateCompressedResponses{true};
    std::uint32_t defaultResponseEncoding{kISOLatin1Encoding};
    std::uint64_t maxResponseBytesInMemory{kDefaultMaxResponseBytesInMemory};
    std::uint64_t maxInflatedBytes{kDefaultMaxInflatedBytes};

    // ---- cookies, credentials and certificates ----
    bool useCookiePersistence{true};
    bool useSessionPersistence{true};
    bool useKeychainPersistence{false};
    bool shouldPresentCredentialsBeforeChallenge{true};
    bool shouldPresentAuthenticationDialog{false};
    bool shouldPresentProxyAuthenticationDialog{true};
    bool validatesSecureCertificate{true};
    std::string username;
    std::string password;
    std::string domain; // the NTLM account domain
    std::shared_ptr<net::ClientIdentity> clientCertificateIdentity;

    // ---- proxies ----
    std::string proxyHost;
    int proxyPort{0};
    std::string proxyType;
    std::string proxyUsername;
    std::string proxyPassword;
    std::string proxyDomain;
    std::optional<core::Url> PACurl;

    // ---- progress ----
    bool showAccurateProgress{true};
    bool shouldResetDownloadProgress{true};
    bool shouldResetUploadProgress{true};

    // ---- downloads into a file ----
    std::string downloadDestinationPath;
    std::string temporaryFileDownloadPath;
    std::string temporaryUncompressedDataDownloadPath;
    bool allowResumeForFileDownloads{false};

    // ---- the response cache ----
    std::weak_ptr<CacheDelegate> downloadCache; // not owned: the cache outlives its requests
    int cachePolicy{0};
    int cacheStoragePolicy{0};
    double secondsToCache{0};

    // ---- the caller's own ----
    core::Value userInfo;
    int tag{0};
    bool shouldContinueWhenAppEntersBackground{false};

    // What a HEAD request made for another request takes from it: the
    // headers and cookies (fresh copies), the persistence switches, the
    // compression switch, the credentials, the proxy, both dialog switches,
    // the time-out and its retries, HTTP/1.0, certificate checking and the
    // client identity, the proxy script, credentials before a challenge,
    // RFC 2616 redirects, the persistent-connection settings and whether it
    // may be sent again.
    static void carryOverToHEADRequest(const HTTPRequestOptions& from, HTTPRequestOptions& to);
    // What a copy of a request takes (besides its delegates, selectors and
    // body): the method, the headers and cookies (fresh copies), streaming
    // from disk, the persistence switches, the compression switch, both
    // download paths, the credentials, the proxy, both dialog switches, the
    // time-out, the progress switches, the default encoding, resuming,
    // userInfo (a copy), tag, HTTP/1.0, redirects, certificate checking and
    // the client identity, the proxy script, credentials before a challenge,
    // the time-out's retries, RFC 2616 redirects, the persistent-connection
    // settings, whether it may be sent again and the memory limit of the
    // body. Nothing of the cache.
    static void carryOverToCopy(const HTTPRequestOptions& from, HTTPRequestOptions& to);
};

} // namespace lirvo
